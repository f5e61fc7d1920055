// Display and edit text, the write into the record and the refusal of bad input.
#include "DbLineEdit.h"

#include "Formatter.h"
#include "Messages.h"
#include "PostedMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <utility>

namespace kvl {

DbLineEdit::DbLineEdit(QWidget *parent) : QLineEdit(parent), DataBound(this)
{
    connect(dataLink(), &DataLink::refresh, this, &DbLineEdit::showValue);
    connect(dataLink(), &DataLink::editableChanged, this, &DbLineEdit::updateEditable);
    // Typed text comes with textEdited, which the window's own handlers of it may rely on
    // finding the text pending; text set through the accessibility interface (dictation tools,
    // screen readers, test scripts) comes with textChanged alone, and is stored all the same.
    connect(this, &QLineEdit::textEdited, this, &DbLineEdit::onTextArrived);
    connect(this, &QLineEdit::textChanged, this, &DbLineEdit::onTextArrived);
    dataLink()->setCommitter([this] { return commit(); });
    updateEditable();
}

void DbLineEdit::setDisplayFormat(const QString &format)
{
    m_format = format;
    showValue(false);
}

QString DbLineEdit::editText(const Value &v) const
{
    return v.isNull() ? QString() : v.toString();
}

QString DbLineEdit::shownText(const Value &v) const
{
    const FieldDef *f = dataLink()->field();
    if (!f)
        return QString();
    if (hasFocus())
        return editText(v);
    QString format = m_format.isEmpty() ? f->displayFormat : m_format;
    if (format.isEmpty())
        format = defaultFormat();
    return Formatter::displayText(v, f->type, format, f->currency);
}

void DbLineEdit::showText(const QString &text)
{
    // Setting the same text again would move the cursor under the user's hands.
    if (text != QLineEdit::text())
        setText(text);
    m_arrived = QLineEdit::text();
}

void DbLineEdit::onTextArrived()
{
    // One change of the text sends both signals.
    if (m_showing || text() == m_arrived)
        return;
    m_arrived = text();
    onEdited();
}

void DbLineEdit::showValue(bool rowMoved)
{
    // Text being typed stays until the user leaves the box, unless the record goes away.
    if (m_pending && !rowMoved)
        return;
    m_pending = false;
    const Value v = dataLink()->value();
    const bool outer = std::exchange(m_showing, true);
    prepareFor(v);
    showText(shownText(v));
    m_showing = outer;
}

void DbLineEdit::updateEditable()
{
    setReadOnly(!dataLink()->canModify());
}

void DbLineEdit::onEdited()
{
    // Pending before the edit state comes, so its notification leaves the typed text alone.
    m_pending = true;
    if (!dataLink()->startEdit()) {
        // The dataset refused (its message is shown): the field's value comes back.
        m_pending = false;
        showValue(false);
        return;
    }
    if (writesWhileTyping()) {
        commit();
    } else if (!hasFocus()) {
        // Set from outside while the user is elsewhere: no leaving of the box will come to
        // write it, so it is written (or refused) now, the refusal after the request that set it.
        m_posting = true;
        commit();
        m_posting = false;
    }
}

bool DbLineEdit::holdsUnreadableText() const
{
    Value v;
    QString why;
    return m_pending && !parse(text(), &v, &why);
}

bool DbLineEdit::anyHoldsUnreadableText(const QWidget *root)
{
    for (const DbLineEdit *box : root->findChildren<DbLineEdit *>())
        if (box->holdsUnreadableText())
            return true;
    return false;
}

bool DbLineEdit::commit()
{
    if (!m_pending)
        return true;
    Value v;
    QString why;
    if (!parse(text(), &v, &why)) {
        if (m_refusing)
            return false;
        const FieldDef *f = dataLink()->field();
        const QString message = f ? f->caption() + QStringLiteral("：") + why : why;
        m_refusing = true;
        if (m_posting) {
            // Inside the focus change or the request: the box comes after it, then the box
            // gets the focus back.
            PostWarning(this, message, [this] {
                m_refusing = false;
                setFocus(Qt::OtherFocusReason);
            });
            return false;
        }
        Messages::warning(message, window());
        m_refusing = false;
        setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!dataLink()->write(v)) {
        setFocus(Qt::OtherFocusReason);
        return false;
    }
    m_pending = false;
    return true;
}

void DbLineEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (!m_pending)
        showValue(false);
}

void DbLineEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // A message box or a menu takes the focus only for a moment; the edit goes on after it.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason || m_refusing)
        return;
    // A button of the same window acts on the record itself (确定 saves it, 取消 asks), and
    // the text is checked then, once, instead of here and there again.
    QWidget *to = QApplication::focusWidget();
    if (to && to != this && to->window() == window() && qobject_cast<QAbstractButton *>(to))
        return;
    m_posting = true;
    const bool written = commit();
    m_posting = false;
    if (written)
        showValue(false);
}

void DbLineEdit::keyPressEvent(QKeyEvent *e)
{
    // Enter ends the typing as leaving the box does, also where Enter does not move on.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !commit())
        return;
    QLineEdit::keyPressEvent(e);
}

} // namespace kvl
