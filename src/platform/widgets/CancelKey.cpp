// Application-wide key filter that turns Esc inside one root into a click of its cancel button.
#include "CancelKey.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

namespace kvl {

namespace {
const char *const kWantsEscape = "kvlWantsEscape";

// Claims Esc for the pop-up it is typed in: the shortcut is then not matched and the key
// reaches the pop-up, which closes itself.
class PopupEscape : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        if (static_cast<QWidget *>(watched)->window()->windowType() != Qt::Popup)
            return false;
        event->accept();
        return true;
    }
};
} // namespace

void CancelKey::leaveEscapeToPopups()
{
    static QPointer<PopupEscape> guard;
    if (guard)
        return;
    guard = new PopupEscape;
    guard->setParent(qApp);
    qApp->installEventFilter(guard);
}

CancelKey *CancelKey::attach(QAbstractButton *button, QWidget *root)
{
    return new CancelKey(button, root ? root : button->window());
}

CancelKey::CancelKey(QAbstractButton *button, QWidget *root)
    : QObject(button)
    , m_button(button)
    , m_root(root)
{
    qApp->installEventFilter(this);
    leaveEscapeToPopups();
}

void CancelKey::setWantsEscape(QWidget *control, bool wants)
{
    control->setProperty(kWantsEscape, wants);
}

bool CancelKey::keepsEscape(const QWidget *control) const
{
    for (const QWidget *w = control; w && w != m_root; w = w->parentWidget()) {
        if (w->property(kWantsEscape).toBool())
            return true;
        // A cell editor lives in the grid's viewport; Esc there ends the edit, not the window.
        if (auto *view = qobject_cast<const QAbstractItemView *>(w);
            view && control != view && view->viewport()->isAncestorOf(control))
            return true;
    }
    return false;
}

bool CancelKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_button || !m_root || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    auto *control = static_cast<QWidget *>(watched);
    // Only the first delivery: the focused control, or the root when nothing in it has focus.
    QWidget *focus = m_root->focusWidget();
    const bool ours = (control == m_root && (!focus || focus == m_root))
        || (m_root->isAncestorOf(control) && focus == control);
    if (!ours || keepsEscape(control))
        return false;
    if (!m_button->isEnabled() || !m_button->isVisibleTo(m_root))
        return false;
    // The button may ask a question: its box comes after the key has been handled.
    QMetaObject::invokeMethod(m_button, [b = m_button] {
        if (b && b->isEnabled())
            b->click();
    }, Qt::QueuedConnection);
    return true;
}

} // namespace kvl
