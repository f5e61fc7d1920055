// The date box's day number and a whole date typed over its text.
#include "DateBox.h"

#include "Formatter.h"
#include "PostedMessage.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kvl {

namespace {

bool isDateCharacter(const QString &text)
{
    return text.size() == 1 && (text[0].isDigit() || text[0] == u'/' || text[0] == u'-' || text[0] == u'.');
}

} // namespace

DateBox::DateBox(QWidget *parent)
    : QDateEdit(parent)
{
}

bool DateBox::selectionSpansParts() const
{
    const QLineEdit *line = lineEdit();
    if (!line->hasSelectedText())
        return false;
    const QString selected = line->selectedText();
    for (const QChar c : selected)
        if (!c.isDigit())
            return true;
    return selected.size() == line->text().size();
}

void DateBox::showTyped()
{
    // Shown as typed: the box's own check of the text would fold it into the parts it has
    // (and take "2024/02/3" for the 3rd) while it is still being typed.
    QLineEdit *line = lineEdit();
    if (line->validator()) {
        m_check = line->validator();
        line->setValidator(nullptr);
    }
    const QSignalBlocker quiet(line);
    line->setText(m_typed);
    line->setCursorPosition(int(m_typed.size()));
}

void DateBox::endTyping()
{
    if (m_typed.isNull())
        return;
    const QString typed = m_typed;
    m_typed = QString();
    qint64 secs = 0;
    QString error;
    if (Formatter::parseDate(typed, &secs, &error))
        setDate(QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).date());
    else
        PostWarning(this, error);
    showDate();
}

void DateBox::showDate()
{
    // The box shows its date again, changed or kept, and checks what is typed next.
    QLineEdit *line = lineEdit();
    const QSignalBlocker quiet(line);
    line->setText(textFromDateTime(dateTime()));
    if (m_check)
        line->setValidator(m_check);
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const QString text = event->text();
    if (!m_typed.isNull() && plain) {
        if (isDateCharacter(text)) {
            m_typed += text;
            showTyped();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Backspace) {
            m_typed.chop(1);
            showTyped();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            m_typed = QString();
            showDate();
            event->accept();
            return;
        }
    }
    if (m_typed.isNull() && plain && !text.isEmpty() && text[0].isDigit() && selectionSpansParts()) {
        m_typed = text;
        showTyped();
        event->accept();
        return;
    }
    endTyping();
    QDateEdit::keyPressEvent(event);
}

bool DateBox::focusNextPrevChild(bool next)
{
    // Tab reads the text before the key comes to the box.
    endTyping();
    return QDateEdit::focusNextPrevChild(next);
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    endTyping();
    QDateEdit::focusOutEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent *event)
{
    endTyping();
    QDateEdit::mousePressEvent(event);
}

} // namespace kvl
