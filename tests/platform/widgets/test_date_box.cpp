// A date typed into the date box over a selection, a part typed into one part, and a date
// that does not exist, on a shown box as the clerk types.
#include "DateBox.h"
#include "MessageRecorder.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace kvl;

class TestDateBox : public QObject
{
    Q_OBJECT
private slots:
    // Each row either selects the whole text (selectFrom -1, selectLength unused) or selects
    // selectLength characters of the inner line edit from selectFrom, types keys over it, then
    // presses endKey. Every row starts from 2026/12/13.
    void typedOverSelection_data()
    {
        QTest::addColumn<int>("selectFrom"); // -1: all
        QTest::addColumn<int>("selectLength");
        QTest::addColumn<QString>("keys"); // '\b' is Backspace
        QTest::addColumn<int>("endKey");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("message");
        // This is the date the box starts with. Rows whose typing does not give a real date expect
        // it unchanged, plus a message quoting what was typed.
        const QDate kept(2026, 12, 13);
        QTest::newRow("whole date, Tab") << -1 << 0 << "2025/03/01" << int(Qt::Key_Tab) << QDate(2025, 3, 1) << "";
        QTest::newRow("dashes, one digit, Enter")
            << -1 << 0 << "2025-3-1" << int(Qt::Key_Return) << QDate(2025, 3, 1) << "";
        // The extra "1" makes the day 011, and Backspace removes it, so the box must end at
        // 2025/03/01 as if the day were typed cleanly.
        QTest::newRow("corrected with Backspace")
            << -1 << 0 << "2025/03/011\b" << int(Qt::Key_Tab) << QDate(2025, 3, 1) << "";
        QTest::newRow("no such day") << -1 << 0 << "2024/02/30" << int(Qt::Key_Tab) << kept
                                     << "“2024/02/30”不是有效的日期。";
        QTest::newRow("a year alone over all")
            << -1 << 0 << "2025" << int(Qt::Key_Tab) << kept << "“2025”不是有效的日期。";
        // In "2026/12/13", positions 5 to 9 are "12/13", the month and day. A whole date typed
        // over that selection still sets all three parts to 2025/03/01.
        QTest::newRow("month and day over two parts")
            << 5 << 5 << "2025/03/01" << int(Qt::Key_Tab) << QDate(2025, 3, 1) << "";
        // Positions 0 to 3 are the year "2026". Typing "2025" there keeps the month and day,
        // giving 2025/12/13.
        QTest::newRow("the year part") << 0 << 4 << "2025" << int(Qt::Key_Tab) << QDate(2025, 12, 13) << "";
        // Positions 8 and 9 are the day "13". Typing "01" keeps 2026/12 and gives 2026/12/01.
        QTest::newRow("the day part") << 8 << 2 << "01" << int(Qt::Key_Tab) << QDate(2026, 12, 1) << "";
    }
    void typedOverSelection()
    {
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        QFETCH(QString, keys);
        QFETCH(int, endKey);
        QFETCH(QDate, date);
        QFETCH(QString, message);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new DateBox;
        box->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        box->setCalendarPopup(true);
        box->setDate(QDate(2026, 12, 13));
        layout->addWidget(box);
        // A second focusable control gives Tab somewhere to go, so the box loses focus the way it
        // does when the clerk moves on.
        auto *next = new QLineEdit;
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        // The spy starts after setDate, so it counts only changes caused by the typed keys.
        QSignalSpy changed(box, &QDateEdit::dateChanged);
        // The recorder exists before any key is pressed, so a message the box raises lands in
        // rec.texts().
        MessageRecorder rec;
        if (selectFrom < 0)
            box->selectAll();
        else
            box->findChild<QLineEdit *>()->setSelection(selectFrom, selectLength);
        for (const QChar c : keys) {
            if (c == u'\b')
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClick(box, char(c.unicode()));
        }
        QTest::keyClick(box, Qt::Key(endKey));
        QCOMPARE(box->date(), date);
        QCOMPARE(box->text(), date.toString(QStringLiteral("yyyy/MM/dd")));
        // dateChanged must fire exactly when the final date differs from the starting 2026/12/13.
        // The rows that keep the date expect no signal at all.
        QCOMPARE(changed.isEmpty(), date == QDate(2026, 12, 13));
        // With no message expected, one round of events gives a late message the chance to appear
        // before checking that none did. Otherwise QTRY waits for the message to come.
        if (message.isEmpty()) {
            QCoreApplication::processEvents();
            QCOMPARE(rec.texts(), QStringList());
        } else {
            QTRY_COMPARE(rec.texts(), QStringList{message});
        }
    }
};

QTEST_MAIN(TestDateBox)
#include "test_date_box.moc"
