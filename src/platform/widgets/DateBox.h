// The date box of the working windows and dialogs. Beside its date it presents the day as a
// number with its bounds and a step of one day, the value assistive technology reads and
// steps, so the increase and decrease actions move the date by a day.
#pragma once

#include <QDateEdit>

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
};

} // namespace kvl
