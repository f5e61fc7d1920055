// Push and tool buttons for assistive technology.
#include "AccessibleButton.h"

#include "AccessibleText.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace kvl {

namespace {

// After the accessibility request that asked for it has returned.
template <typename Act>
void Later(QAbstractButton *button, Act act)
{
    // The timer belongs to the button, so a destroyed button drops the call. The zero delay runs
    // the act on a later pass of the event loop, after the accessibility request has returned.
    QTimer::singleShot(0, button, [b = QPointer<QAbstractButton>(button), act] {
        // The button may have been deleted or disabled between the request and that pass; then
        // nothing is done.
        if (b && b->isEnabled())
            act(b.data());
    });
}

} // namespace

AccessibleButton::AccessibleButton(QAbstractButton *button)
    : QAccessibleWidget(button)
{
    // A checkable button reports its control through toggled(bool), any other through clicked().
    addControllingSignal(button->isCheckable() ? QStringLiteral("toggled(bool)") : QStringLiteral("clicked()"));
}

QAbstractButton *AccessibleButton::button() const
{
    return static_cast<QAbstractButton *>(object());
}

// Only tool and push buttons carry a menu; any other kind of button gives null, so it has no child
// and no menu action.
QMenu *AccessibleButton::menu() const
{
    if (auto *t = qobject_cast<QToolButton *>(object()))
        return t->menu();
    if (auto *p = qobject_cast<QPushButton *>(object()))
        return p->menu();
    return nullptr;
}

int AccessibleButton::childCount() const
{
    return hasMenu() ? 1 : 0;
}

QAccessibleInterface *AccessibleButton::child(int index) const
{
    // Index 0 is the menu's own interface when there is a menu; every other index gives null.
    return index == 0 && hasMenu() ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
}

int AccessibleButton::indexOfChild(const QAccessibleInterface *child) const
{
    return child && hasMenu() && child->object() == menu() ? 0 : -1;
}

QAccessible::Role AccessibleButton::role() const
{
    // A menu outranks checkability. A checkable auto-exclusive button reads as a radio button, any
    // other checkable one as a check box.
    if (hasMenu())
        return QAccessible::ButtonMenu;
    if (button()->isCheckable())
        return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    return QAccessible::Button;
}

QAccessible::State AccessibleButton::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    QAbstractButton *b = button();
    s.checkable = b->isCheckable();
    s.checked = b->isChecked();
    s.pressed = b->isDown();
    s.hasPopup = hasMenu();
    if (auto *p = qobject_cast<QPushButton *>(b))
        s.defaultButton = p->isDefault();
    if (auto *t = qobject_cast<QToolButton *>(b))
        s.hotTracked = t->autoRaise();
    return s;
}

QString AccessibleButton::text(QAccessible::Text t) const
{
    QString s;
    // The name falls back from the set accessible name to the caption without its mnemonic. The
    // accelerator falls back from the mnemonic key to the shortcut's native text. An empty result
    // falls back to the base class.
    if (t == QAccessible::Name) {
        s = widget()->accessibleName();
        if (s.isEmpty())
            s = CaptionWithoutMnemonic(button()->text());
    } else if (t == QAccessible::Accelerator) {
        s = MnemonicKey(button()->text());
        if (s.isEmpty())
            s = button()->shortcut().toString(QKeySequence::NativeText);
    }
    return s.isEmpty() ? QAccessibleWidget::text(t) : s;
}

QStringList AccessibleButton::actionNames() const
{
    QStringList names;
    // A disabled button offers only the base class's actions. An enabled one lists press or toggle
    // first, then the menu action when there is a menu.
    if (widget()->isEnabled()) {
        names << (button()->isCheckable() ? toggleAction() : pressAction());
        if (hasMenu())
            names << showMenuAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void AccessibleButton::doAction(const QString &actionName)
{
    if (!widget()->isEnabled())
        return;
    // Both press and toggle go through click(), which flips a checkable button and emits its
    // signals as a mouse click would.
    if (actionName == pressAction() || actionName == toggleAction()) {
        Later(button(), [](QAbstractButton *b) { b->click(); });
    } else if (actionName == showMenuAction()) {
        Later(button(), [](QAbstractButton *b) {
            if (auto *t = qobject_cast<QToolButton *>(b))
                t->showMenu();
            else if (auto *p = qobject_cast<QPushButton *>(b))
                p->showMenu();
        });
    } else {
        QAccessibleWidget::doAction(actionName);
    }
}

QStringList AccessibleButton::keyBindingsForAction(const QString &actionName) const
{
    // Only the press action names the shortcut, so a checkable button's toggle action has no key
    // binding.
    if (actionName == pressAction() && !button()->shortcut().isEmpty())
        return {button()->shortcut().toString(QKeySequence::NativeText)};
    return {};
}

} // namespace kvl
