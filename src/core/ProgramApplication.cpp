// Errors caught at the event loop, shown after the event that failed.
#include "ProgramApplication.h"

#include "DbError.h"
#include "DbErrorText.h"
#include "Messages.h"

#include <QAction>
#include <QKeyEvent>
#include <QShortcut>

#include <new>

namespace kvl {

namespace {

// The widget a shortcut event is for: a button's own, an action's window, a QShortcut's parent.
QWidget *shortcutOwner(QObject *receiver)
{
    if (auto *w = qobject_cast<QWidget *>(receiver))
        return w;
    if (auto *a = qobject_cast<QAction *>(receiver)) {
        for (QObject *o : a->associatedObjects())
            if (auto *w = qobject_cast<QWidget *>(o))
                return w;
    }
    if (auto *s = qobject_cast<QShortcut *>(receiver))
        return s->parentWidget();
    return nullptr;
}

// The modal box or dialog on top when `receiver` is a shortcut of a window beneath it. Qt
// offers the shortcuts of the active window, and for a moment after a box comes up the
// window system may still have the window beneath active: a key pressed then (Esc at
// once) would be that window's 返回, closing it under the box.
QWidget *modalAbove(QObject *receiver)
{
    QWidget *modal = QApplication::activeModalWidget();
    QWidget *owner = modal ? shortcutOwner(receiver) : nullptr;
    if (!owner)
        return nullptr;
    for (QWidget *w = owner; w; w = w->parentWidget())
        if (w == modal)
            return nullptr;
    return modal;
}

// The key of a shortcut taken from the window beneath, given to the box on top instead.
void passKeyTo(QWidget *modal, const QKeySequence &keys)
{
    if (keys.isEmpty())
        return;
    QWidget *to = modal->focusWidget() ? modal->focusWidget() : modal;
    const QKeyCombination k = keys[0];
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, k.key(), k.keyboardModifiers()));
    QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, k.key(), k.keyboardModifiers()));
}

} // namespace

ProgramApplication::ProgramApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ProgramApplication::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        if (QWidget *modal = modalAbove(receiver)) {
            passKeyTo(modal, static_cast<QShortcutEvent *>(event)->key());
            return true;
        }
    }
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
