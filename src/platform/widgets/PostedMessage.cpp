// The queued call that shows a warning after the event that asked for it.
#include "PostedMessage.h"

#include "Messages.h"

#include <QPointer>
#include <QWidget>

namespace kvl {

void PostWarning(QWidget *context, const QString &text, std::function<void()> then)
{
    // Tied to `context`: a queued call to a destroyed object is dropped.
    QMetaObject::invokeMethod(
        context,
        [context, text, then = std::move(then)] {
            const QPointer<QWidget> guard(context);
            Messages::warning(text, context->window());
            if (guard && then)
                then();
        },
        Qt::QueuedConnection);
}

} // namespace kvl
