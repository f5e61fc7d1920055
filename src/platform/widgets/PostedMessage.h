// Message boxes asked for while an event is being handled: inside an event
// filter, a focus handler or an item delegate's commit. A modal box opened
// there runs a nested event loop in the middle of the event; the focus it takes
// re-enters the same handler (a second box), and the widget the event was for
// can be destroyed before the handler returns to it. Such a box is posted
// instead and shown once the event has been handled.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kvl {

// Shows `text` as a warning over `context`'s window after the current event; `then` runs
// after the box has closed. Nothing is shown when `context` is destroyed first.
void PostWarning(QWidget *context, const QString &text, std::function<void()> then = {});

} // namespace kvl
