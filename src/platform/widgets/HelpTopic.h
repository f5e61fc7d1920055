// Which page of the manual a window is about: each window names its page, and F1
// opens the page of the window in front.
#pragma once

#include <QString>

class QWidget;

namespace kvl::HelpTopic {

// Names the manual's page (a file name such as "business.html") of `window`.
void set(QWidget *window, const QString &page);
QString of(const QWidget *window); // empty when `window` names none

// The page of the window in front: the modal dialog or box in front of the others, else
// the active window. Inside it the working window or panel holding the focus wins, and a
// window inside that names no page of its own (a message box, a file dialog) borrows the
// page of the window it stands over. Empty when none of them names a page.
QString front();

} // namespace kvl::HelpTopic
