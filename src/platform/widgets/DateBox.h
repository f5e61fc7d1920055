// The date box of the working windows and dialogs. Beside its date it presents the day as a
// number with its bounds and a step of one day, the value assistive technology reads and
// steps, so the increase and decrease actions move the date by a day.
//
// Digits typed over a selection that spans more than one part of the date (select all, then
// type) are collected as a whole date and set together when the typing ends (Enter, Tab,
// leaving the box, any other key); a date that does not exist is refused with a message and
// the box keeps its date. What is typed into one part edits that part, as the box always does.
#pragma once

#include <QDateEdit>
#include <QPointer>
#include <QValidator>

namespace kvl {

class DateBox : public QDateEdit
{
    Q_OBJECT
    Q_PROPERTY(qint64 value READ dayNumber WRITE setDayNumber)
    Q_PROPERTY(qint64 minimum READ minimumDayNumber)
    Q_PROPERTY(qint64 maximum READ maximumDayNumber)
    Q_PROPERTY(int stepSize READ stepSize)

public:
    explicit DateBox(QWidget *parent = nullptr);

    qint64 dayNumber() const { return date().toJulianDay(); }
    void setDayNumber(qint64 day) { setDate(QDate::fromJulianDay(day)); }
    qint64 minimumDayNumber() const { return minimumDate().toJulianDay(); }
    qint64 maximumDayNumber() const { return maximumDate().toJulianDay(); }
    int stepSize() const { return 1; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool selectionSpansParts() const;
    void showTyped();
    void showDate();
    void endTyping();

    // The whole date being typed over the selection; null while the box edits part by part.
    QString m_typed;
    QPointer<const QValidator> m_check;
};

} // namespace kvl
