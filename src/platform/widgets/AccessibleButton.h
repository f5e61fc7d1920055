// What assistive technology sees of a push or tool button, and what its actions do: a press or a
// menu drop asked for through accessibility is carried out after the request has returned, so a
// button that opens a modal dialog or a menu never holds the asking client until it closes.
#pragma once

#include <QAccessibleWidget>

class QAbstractButton;
class QMenu;

namespace kvl {

class AccessibleButton : public QAccessibleWidget
{
public:
    explicit AccessibleButton(QAbstractButton *button);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    // A button's menu is its child: a pop-up is no window of the program's own for
    // assistive technology, which finds its entries here.
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QAbstractButton *button() const;
    QMenu *menu() const;
    bool hasMenu() const { return menu() != nullptr; }
};

} // namespace kvl
