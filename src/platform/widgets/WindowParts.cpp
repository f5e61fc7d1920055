// The controls working windows share.
#include "WindowParts.h"

#include "DateBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QPointer>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QLocale>
#include <QLabel>
#include <QTextCharFormat>
#include <QToolButton>

namespace kvl {

QLabel *MakeTitleLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    // The title is 1.6 times the label's default point size, so a 9 pt default gives 14.4 pt.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    l->setFont(f);
    return l;
}

QToolButton *MakeToolButton(QWidget *parent, const char *name, const QString &caption, const QString &hint,
                            const QKeySequence &key)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    // Even a one- or two-character caption gets a button at least 56 pixels wide.
    b->setMinimumWidth(56);
    // With the default empty sequence, the button gets no shortcut.
    if (!key.isEmpty())
        b->setShortcut(key);
    return b;
}

QWidget *MakeToolSeparator(QWidget *parent, const char *name)
{
    auto *sep = new QFrame(parent);
    sep->setObjectName(QString::fromLatin1(name));
    sep->setFrameShape(QFrame::VLine);
    sep->setFrameShadow(QFrame::Sunken);
    return sep;
}

QDateEdit *MakeDatePicker(QWidget *parent, const char *name)
{
    auto *d = new DateBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    // The calendar widget belongs to the box, so styling it here applies to the pop-up that will
    // show it.
    StyleCalendar(d->calendarWidget());
    return d;
}

void StyleCalendar(QCalendarWidget *calendar)
{
    QTextCharFormat today;
    today.setFontWeight(QFont::Bold);
    today.setForeground(Qt::red);
    // Only the day that is current at the time of this call is marked.
    calendar->setDateTextFormat(QDate::currentDate(), today);
    // Month and day names in Chinese, whatever the system's language.
    calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
}

namespace {

// Watches the calendar's pop-up window for being hidden.
class CalendarCloseWatch : public QObject
{
public:
    // The watch is a child of the box, so it is deleted with the box. m_box itself is a plain
    // pointer and is wrapped in QPointer only when a call is posted.
    CalendarCloseWatch(QDateEdit *box, QObject *context, std::function<void()> action)
        : QObject(box), m_box(box), m_context(context), m_action(std::move(action))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits only on the pop-up, so this picks out the pop-up's own hiding as a
        // window.
        if (event->type() == QEvent::Hide && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            // Posted: the pop-up is still closing and hands the focus back to the box.
            QPointer<QDateEdit> box(m_box);
            // Both are guarded because the queued call runs later, when the box or the pop-up may
            // already be gone.
            QPointer<QWidget> popup(static_cast<QWidget *>(watched));
            // The call is tied to m_context, so it is dropped if the context object is destroyed
            // first.
            QMetaObject::invokeMethod(
                m_context,
                [box, popup, action = m_action] {
                    const QWidget *focus = QApplication::focusWidget();
                    // The focus is elsewhere only when some widget has it and that widget is
                    // neither the box, the pop-up, nor inside either. For example, a click on a
                    // button in the window moves the focus there, so the action is skipped. With
                    // no focus widget at all, the action still runs.
                    const bool elsewhere = focus && focus != box && !(box && box->isAncestorOf(focus))
                                           && !(popup && popup->isAncestorOf(focus)) && focus != popup;
                    if (box && !elsewhere)
                        action();
                },
                Qt::QueuedConnection);
        }
        // Returning false lets the pop-up hide as usual.
        return false;
    }

private:
    QDateEdit *m_box;
    QObject *m_context;
    std::function<void()> m_action;
};

} // namespace

void WhenCalendarClosed(QDateEdit *box, QObject *context, std::function<void()> action)
{
    // The calendar lives in the box's pop-up window, which exists once it is asked for.
    QWidget *popup = box->calendarWidget()->window();
    // Each call adds its own watch, so two calls for one box run both actions.
    popup->installEventFilter(new CalendarCloseWatch(box, context, std::move(action)));
}

} // namespace kvl
