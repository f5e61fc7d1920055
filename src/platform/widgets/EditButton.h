// The small button at the right end of a one-line edit, and the keys that press it:
// F4 and a double click in the edit, optionally Enter. Shared by the plain and the
// data-aware button edits.
#pragma once

#include <QObject>

#include <functional>

class QAction;
class QLineEdit;

namespace kvl {

class EditButton : public QObject
{
    Q_OBJECT
public:
    // Owned by the edit.
    explicit EditButton(QLineEdit *edit);

    // Enter presses the button instead of moving on (the edit then keeps Enter for itself).
    void setEnterTriggers(bool on);
    bool enterTriggers() const { return m_enter; }

    QAction *action() const { return m_action; }
    // Presses the button, as a click, F4 or a double click do; nothing while the edit is
    // disabled or while `pressable` (when given) says no.
    void trigger();
    void setPressable(std::function<bool()> pressable) { m_pressable = std::move(pressable); }

signals:
    // The button was pressed, and may be acted on.
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    QAction *m_action;
    bool m_enter = false;
    std::function<bool()> m_pressable;
};

// What the plain and the data-aware button edits and the date boxes' calendar share: the
// button in the edit (its clicked() is the press), and whether Enter presses it.
class HasEditButton
{
public:
    EditButton *button() const { return m_button; }
    void setEnterTriggers(bool on) { m_button->setEnterTriggers(on); }

protected:
    explicit HasEditButton(QLineEdit *edit) : m_button(new EditButton(edit)) {}
    ~HasEditButton() = default;

private:
    EditButton *m_button;
};

} // namespace kvl
