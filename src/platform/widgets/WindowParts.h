// Controls the working windows build alike: the title, tool-bar buttons and
// separators, date pickers.
#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

class QCalendarWidget;
class QDateEdit;
class QLabel;
class QToolButton;
class QWidget;

namespace kvl {

// The window's caption in large bold type at the top of a working window.
QLabel *MakeTitleLabel(QWidget *parent, const char *name, const QString &caption);
// A flat text button of a window's tool bar, named `name`, with its hint.
QToolButton *MakeToolButton(QWidget *parent, const char *name, const QString &caption, const QString &hint,
                            const QKeySequence &key = {});
// The sunken line between groups of tool buttons.
QWidget *MakeToolSeparator(QWidget *parent, const char *name);
// A date box with a drop-down calendar, "yyyy/MM/dd", its calendar as StyleCalendar makes it.
QDateEdit *MakeDatePicker(QWidget *parent, const char *name);
// The program's calendars: today in bold red, month and day names in Chinese.
void StyleCalendar(QCalendarWidget *calendar);
// Runs `action` (in `context`) once the box's calendar has closed, however it closed: a day
// clicked, Enter, Esc. It runs after the closing is over, unless the focus went to another
// control meanwhile: a click that closed the calendar by choosing that control keeps its aim.
void WhenCalendarClosed(QDateEdit *box, QObject *context, std::function<void()> action);

} // namespace kvl
