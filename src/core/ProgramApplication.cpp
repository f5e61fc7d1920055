// Errors caught at the event loop, shown after the event that failed.
#include "ProgramApplication.h"

#include "DbError.h"
#include "DbErrorText.h"
#include "Messages.h"

#include <new>

namespace kvl {

ProgramApplication::ProgramApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ProgramApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report(textOfCurrentException());
    }
    return false;
}

QString ProgramApplication::textOfCurrentException()
{
    try {
        throw;
    } catch (const DbError &e) {
        return DbErrorText(e.message(), QString(), e.errors());
    } catch (const std::bad_alloc &) {
        return QStringLiteral("内存不足，刚才的操作没有完成。请关闭其它程序后再试。");
    } catch (...) {
        return QStringLiteral("程序内部出错，刚才的操作没有完成。");
    }
}

void ProgramApplication::report(const QString &text)
{
    emit uncaughtError(text);
    if (m_boxPending)
        return;
    m_boxPending = true;
    // The failed event is still being dispatched here, possibly inside a widget's own
    // state (a grid's edit, a focus change): the box waits until it has unwound.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            Messages::warning(text);
            m_boxPending = false;
        },
        Qt::QueuedConnection);
}

} // namespace kvl
