// Memo binding, its length limit and its Enter key.
#include "DbMemo.h"

#include <QKeyEvent>
#include <QTextBlock>

namespace kvl {

// Connects the record's refresh, its editable state and the user's typing to the memo, then sets
// the read-only state at once so the memo starts out matching the link.
DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent), DataBound(this)
{
    // Tab moves to the next control instead of being typed into the memo.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(dataLink(), &DataLink::refresh, this, [this] { showValue(); });
    connect(dataLink(), &DataLink::editableChanged, this, &DbMemo::updateEditable);
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::onChanged);
    updateEditable();
}

void DbMemo::setMaxLength(int characters)
{
    m_maxLength = characters;
}

int DbMemo::maxLength() const
{
    // The field's size counts only for a text field with a positive size: with the memo's 1000 and
    // a field size of 200 the limit is 200, with a size of 0 it stays 1000.
    const FieldDef *f = dataLink()->field();
    if (f && f->type == ValueType::Text && f->size > 0)
        return std::min(m_maxLength, f->size);
    return m_maxLength;
}

void DbMemo::showValue()
{
    const Value v = dataLink()->value();
    const QString text = v.isNull() ? QString() : v.toString();
    // Leaving equal text alone keeps the cursor and the undo history and sends no textChanged.
    if (text == toPlainText())
        return;
    // While set, onChanged ignores the change, so showing the record's value never writes it back.
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

void DbMemo::updateEditable()
{
    setReadOnly(!dataLink()->canModify());
}

void DbMemo::onChanged()
{
    if (m_showing)
        return;
    QString text = toPlainText();
    const int limit = maxLength();
    if (text.size() > limit) {
        // What goes beyond the limit is not taken, as a one-line edit with a maximum length does.
        QTextCursor c = textCursor();
        // E.g. limit 10, a paste brings the text to 14 with the cursor at 14: the text is cut to
        // 10 and the cursor goes to 10, since setPlainText moved it to the start.
        const int at = c.position();
        text.truncate(limit);
        m_showing = true;
        setPlainText(text);
        m_showing = false;
        c = textCursor();
        c.setPosition(std::min(at, int(text.size())));
        setTextCursor(c);
    }
    // A refused write puts the record's value back in the memo, so it never shows text the record
    // does not hold.
    if (!dataLink()->write(Value(text)))
        showValue();
}

void DbMemo::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && m_enterMovesFocus) {
        if (e->modifiers() & Qt::ControlModifier) {
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        // Keypad Enter counts as plain Enter; Shift or Alt with Enter fall through to the ordinary
        // line break.
        if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            focusNextChild();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

} // namespace kvl
