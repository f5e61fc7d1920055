// The drop-down calendar of a date box.
#include "CalendarDropDown.h"

#include "DbDateEdit.h"
#include "EditButton.h"
#include "WindowParts.h"

#include <QAction>
#include <QCalendarWidget>

namespace kvl {

CalendarDropDown *CalendarDropDown::attach(DbDateEdit *box)
{
    return new CalendarDropDown(box);
}

// The QObject parent is the box, so the drop-down is deleted with it.
CalendarDropDown::CalendarDropDown(DbDateEdit *box) : QObject(box), HasEditButton(box), m_box(box)
{
    button()->action()->setText(QStringLiteral("日历"));
    button()->action()->setToolTip(QStringLiteral("日历 F4"));
    connect(button(), &EditButton::clicked, this, &CalendarDropDown::dropDown);
}

void CalendarDropDown::dropDown()
{
    // A second press while the calendar is up does nothing. A field that cannot be modified gets
    // no calendar at all.
    if (m_calendar || !m_box->dataLink()->canModify())
        return;
    auto *c = new QCalendarWidget(m_box);
    c->setWindowFlags(Qt::Popup);
    // Close in choose then frees the pop-up. Because m_calendar is a QPointer, it also turns null
    // when the pop-up closes by Esc or a click outside, so a later press opens a new one.
    c->setAttribute(Qt::WA_DeleteOnClose);
    c->setGridVisible(true);
    StyleCalendar(c);
    // Text typed but not yet written counts: the calendar opens on what the box shows.
    m_box->commit();
    const Value v = m_box->dataLink()->value();
    // A null field opens the calendar on today.
    c->setSelectedDate(v.isNull() ? QDate::currentDate() : v.toDateTime().date());
    connect(c, &QCalendarWidget::clicked, this, &CalendarDropDown::choose);
    connect(c, &QCalendarWidget::activated, this, &CalendarDropDown::choose);
    c->adjustSize();
    // Placed under the box's bottom-left corner, in screen coordinates, because the pop-up is a
    // top-level window.
    c->move(m_box->mapToGlobal(QPoint(0, m_box->height())));
    m_calendar = c;
    c->show();
    c->setFocus(Qt::PopupFocusReason);
}

void CalendarDropDown::choose(const QDate &day)
{
    if (!m_calendar)
        return;
    m_calendar->close();
    // Cleared before writing, so a refused write still leaves the calendar closed, and sends no
    // closedUp.
    m_calendar = nullptr;
    if (!m_box->dataLink()->write(Value::dateTime(day.startOfDay())))
        return;
    emit closedUp();
}

} // namespace kvl
