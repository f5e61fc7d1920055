// Pop-up menu entries for assistive technology.
#include "AccessibleMenuItem.h"

#include "AccessibleText.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QTimer>

namespace kvl {

AccessibleMenuItem::AccessibleMenuItem(QMenu *menu, QAction *action)
    : m_menu(menu), m_action(action)
{
}

bool AccessibleMenuItem::isValid() const
{
    return m_menu && m_action;
}

// The entry is identified to clients by its action, not by the menu widget that draws it.
QObject *AccessibleMenuItem::object() const
{
    return m_action;
}

QAccessibleInterface *AccessibleMenuItem::parent() const
{
    return QAccessible::queryAccessibleInterface(m_menu.data());
}

QAccessibleInterface *AccessibleMenuItem::child(int index) const
{
    // A submenu entry has the submenu as its one child at index 0; any other index, or an entry
    // without a submenu, gives null.
    return index == 0 && m_action->menu() ? QAccessible::queryAccessibleInterface(m_action->menu()) : nullptr;
}

int AccessibleMenuItem::childCount() const
{
    return m_action->menu() ? 1 : 0;
}

int AccessibleMenuItem::indexOfChild(const QAccessibleInterface *child) const
{
    return child && m_action->menu() && child->object() == m_action->menu() ? 0 : -1;
}

// Only the open submenu can be hit; a point on the entry itself gives null.
QAccessibleInterface *AccessibleMenuItem::childAt(int x, int y) const
{
    QAccessibleInterface *sub = child(0);
    return sub && sub->rect().contains(x, y) ? sub : nullptr;
}

QString AccessibleMenuItem::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return CaptionWithoutMnemonic(m_action->text());
    // A shortcut set on the action wins over the caption's mnemonic key.
    if (t == QAccessible::Accelerator) {
        if (!m_action->shortcut().isEmpty())
            return m_action->shortcut().toString(QKeySequence::NativeText);
        return MnemonicKey(m_action->text());
    }
    // The tooltip counts as a description only when it says more than the name; a tooltip equal to
    // the caption gives an empty text.
    if (t == QAccessible::Description)
        return m_action->toolTip() != CaptionWithoutMnemonic(m_action->text()) ? m_action->toolTip() : QString();
    return {};
}

QRect AccessibleMenuItem::rect() const
{
    // actionGeometry is in the menu's own coordinates; shifting it by the menu's global origin
    // gives screen coordinates.
    return m_menu->actionGeometry(m_action).translated(m_menu->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role AccessibleMenuItem::role() const
{
    return m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State AccessibleMenuItem::state() const
{
    QAccessible::State s;
    s.invisible = !m_menu->isVisible() || !m_action->isVisible();
    s.focused = m_menu->activeAction() == m_action;
    s.hotTracked = m_menu->style()->styleHint(QStyle::SH_Menu_MouseTracking);
    // Separators read as disabled, so they are not offered as something to activate.
    s.disabled = m_action->isSeparator() || !m_action->isEnabled();
    s.checkable = m_action->isCheckable();
    s.checked = m_action->isChecked();
    s.hasPopup = m_action->menu() != nullptr;
    return s;
}

void *AccessibleMenuItem::interface_cast(QAccessible::InterfaceType t)
{
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}

QStringList AccessibleMenuItem::actionNames() const
{
    if (!m_action || m_action->isSeparator() || !m_action->isEnabled())
        return {};
    // An entry offers ShowMenu or Press, never both: ShowMenu when it has a submenu.
    return {m_action->menu() ? showMenuAction() : pressAction()};
}

void AccessibleMenuItem::doAction(const QString &actionName)
{
    if (!isValid() || !m_action->isEnabled())
        return;
    if (actionName == showMenuAction() && m_action->menu()) {
        // The submenu entry is only highlighted in its menu, not triggered.
        m_menu->setActiveAction(m_action);
        return;
    }
    if (actionName != pressAction())
        return;
    // As a click on the entry: the menus close (ending a menu's own loop), then the action runs.
    for (QWidget *w = m_menu; w; w = w->parentWidget()) {
        if (auto *menu = qobject_cast<QMenu *>(w))
            menu->hide();
        else
            break;
    }
    // Runs once the request has returned; the action is checked again, since it may be gone or
    // disabled by then.
    QTimer::singleShot(0, m_action.data(), [a = m_action] {
        if (a && a->isEnabled())
            a->trigger();
    });
}

QStringList AccessibleMenuItem::keyBindingsForAction(const QString &actionName) const
{
    // Only Press has a key binding, and only when the action has a shortcut.
    if (actionName == pressAction() && !m_action->shortcut().isEmpty())
        return {m_action->shortcut().toString(QKeySequence::NativeText)};
    return {};
}

} // namespace kvl
