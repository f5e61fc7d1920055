// The data-aware controls on a real data file: they show the current row (formatted at
// rest, raw while edited), follow the dataset, write into it putting it into edit state,
// respect read-only fields and field sizes, and refuse bad input with a message.
#include "AccessibleBuddy.h"
#include "ButtonEdit.h"
#include "Connection.h"
#include "Dataset.h"
#include "DbButtonEdit.h"
#include "DbCheckBox.h"
#include "DbDateEdit.h"
#include "DbEdit.h"
#include "DbMemo.h"
#include "DbNumericEdit.h"
#include "EditButton.h"
#include "ClerkAtKeyboard.h"
#include "MessageRecorder.h"
#include "TypeText.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace kvl;

namespace {

// Builds one field definition for the dataset; fields given no size keep -1, and fields given no
// display format keep an empty string.
FieldDef def(const char *name, ValueType type, int size = -1, const char *format = "")
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    f.displayFormat = QString::fromUtf8(format);
    return f;
}

} // namespace

// Runs every test against one data file opened once, while init and cleanup rebuild the dataset,
// the window and its bound controls around each test function and each data row.
class TestDataControls : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Opened once in initTestCase and shared by every test, including the separate query in
    // stored().
    Connection m_conn;
    // Created in init and deleted in cleanup, so each test starts browsing the first of the same
    // two rows.
    Dataset *m_ds = nullptr;
    QWidget *m_window = nullptr;
    DbEdit *m_name = nullptr;
    DbNumericEdit *m_price = nullptr;
    DbDateEdit *m_day = nullptr;
    DbCheckBox *m_flag = nullptr;
    DbMemo *m_memo = nullptr;
    DbEdit *m_fixed = nullptr;
    // An unbound box used only as a place to move the focus to, so that leaving a bound box runs
    // its focus-out handling.
    QLineEdit *m_other = nullptr;

    // Reads a column through a second dataset on the same connection, so the check sees what post
    // wrote to the file rather than m_ds's buffer.
    Value stored(const char *column, int id)
    {
        Dataset q(m_conn);
        q.setSql(QStringLiteral("SELECT %1 FROM goods WHERE id=%2").arg(QString::fromUtf8(column)).arg(id));
        q.open();
        return q.value(0);
    }
    // Leaves the box as a user does, by moving the focus on.
    void leave(QWidget *w)
    {
        w->setFocus();
        m_other->setFocus(Qt::TabFocusReason);
    }

private slots:
    // Creates the password-protected file inside the temporary directory only once; the table
    // outlives each test and init refills it.
    void initTestCase()
    {
        const QString path = m_dir.filePath(QStringLiteral("T.DTA"));
        Connection::createDataFile(path, QStringLiteral("pw"));
        m_conn.connect(path, QStringLiteral("pw"));
        m_conn.exec(QStringLiteral("CREATE TABLE goods(id INTEGER PRIMARY KEY, name TEXT, price INTEGER, qty INTEGER,"
                                   " day TEXT, flag INTEGER, memo TEXT, fixed TEXT)"));
    }

    void init()
    {
        // Empties the table and inserts the same two rows before each test, so writes made by one
        // test never reach the next; money is stored as an integer, 12345000 showing as 1234.5,
        // which 5000 showing as 0.50 confirms.
        m_conn.exec(QStringLiteral("DELETE FROM goods;"
                                   "INSERT INTO goods VALUES(1, '螺丝', 12345000, 7, '2024-03-05 00:00:00', 1, '第一行', '甲');"
                                   "INSERT INTO goods VALUES(2, '螺母', 5000, 0, '2023-12-31 00:00:00', 0, '', '乙');"));
        m_ds = new Dataset(m_conn);
        m_ds->setSql(QStringLiteral("SELECT * FROM goods ORDER BY id"));
        // Marked read-only here, before open, so m_fixed starts read-only; name and memo get sizes
        // 6 and 12, which textLengthFollowsTheField checks as the boxes' maxLength.
        FieldDef fixed = def("fixed", ValueType::Text, 10);
        fixed.readOnly = true;
        // The money format puts in thousands separators and two decimals, which turns the raw
        // 1234.5 into 1,234.50 when the box is not being edited.
        m_ds->setFieldDefs({def("id", ValueType::Integer), def("name", ValueType::Text, 6),
                            def("price", ValueType::Money, -1, ",0.00;;#"), def("qty", ValueType::Integer),
                            def("day", ValueType::DateTime), def("flag", ValueType::Boolean),
                            def("memo", ValueType::Text, 12), fixed});
        m_ds->open();

        // Each widget added to the layout becomes a child of m_window, so deleting the window in
        // cleanup also deletes the controls the tests add.
        m_window = new QWidget;
        auto *l = new QVBoxLayout(m_window);
        l->addWidget(m_name = new DbEdit);
        l->addWidget(m_price = new DbNumericEdit);
        l->addWidget(m_day = new DbDateEdit);
        l->addWidget(m_flag = new DbCheckBox(QStringLiteral("暂停使用")));
        l->addWidget(m_memo = new DbMemo);
        l->addWidget(m_fixed = new DbEdit);
        l->addWidget(m_other = new QLineEdit);
        m_name->bind(m_ds, QStringLiteral("name"));
        m_price->bind(m_ds, QStringLiteral("price"));
        m_day->bind(m_ds, QStringLiteral("day"));
        m_flag->bind(m_ds, QStringLiteral("flag"));
        m_memo->bind(m_ds, QStringLiteral("memo"));
        m_fixed->bind(m_ds, QStringLiteral("fixed"));
        m_window->show();
        m_window->activateWindow();
        // Focus-driven checks only work in an active window, so the test fails here if the window
        // never becomes active.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // No bound box starts out focused, so every bound box shows its formatted text at first.
        m_other->setFocus();
    }

    void cleanup()
    {
        // The window goes first, so no bound control is left pointing at a deleted dataset.
        delete m_window;
        delete m_ds;
    }

    // Focus alone switches a box between formatted and raw text: moving the focus from price to
    // day brings 1,234.50 back to price and shows day as 2024-03-05.
    void showsCurrentRowFormattedAtRestRawWhileEdited()
    {
        QCOMPARE(m_name->text(), QStringLiteral("螺丝"));
        QCOMPARE(m_price->text(), QStringLiteral("1,234.50"));
        QCOMPARE(m_day->text(), QStringLiteral("2024/03/05"));
        QVERIFY(m_flag->isChecked());
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("第一行"));
        m_price->setFocus();
        QCOMPARE(m_price->text(), QStringLiteral("1234.5"));
        m_day->setFocus();
        QCOMPARE(m_day->text(), QStringLiteral("2024-03-05"));
        QCOMPARE(m_price->text(), QStringLiteral("1,234.50"));
        m_other->setFocus();
        QCOMPARE(m_day->text(), QStringLiteral("2024/03/05"));
        // Nothing was typed, so nothing was written.
        QCOMPARE(m_ds->state(), Dataset::State::Browse);
    }

    void followsTheDataset()
    {
        // Row 2 has a flag of 0 and an empty memo, so each control must clear what row 1 showed.
        m_ds->next();
        QCOMPARE(m_name->text(), QStringLiteral("螺母"));
        QCOMPARE(m_price->text(), QStringLiteral("0.50"));
        QVERIFY(!m_flag->isChecked());
        QCOMPARE(m_memo->toPlainText(), QString());
        // Values written by someone else show at once; cancel brings the stored ones back.
        m_ds->edit();
        m_ds->setValue(QStringLiteral("name"), Value(QStringLiteral("垫片")));
        m_ds->setValue(QStringLiteral("flag"), Value::boolean(true));
        QCOMPARE(m_name->text(), QStringLiteral("垫片"));
        QVERIFY(m_flag->isChecked());
        m_ds->cancel();
        QCOMPARE(m_name->text(), QStringLiteral("螺母"));
        QVERIFY(!m_flag->isChecked());
        // A new row is empty; a sort (a reset) keeps showing the current row.
        m_ds->append();
        QCOMPARE(m_name->text(), QString());
        QCOMPARE(m_price->text(), QString());
        m_ds->cancel();
        // The sort may move the current row, so the check compares with whatever row is current
        // instead of a fixed name.
        m_ds->setSortText(QStringLiteral("name DESC"));
        QCOMPARE(m_name->text(), m_ds->value(QStringLiteral("name")).toString());
        // Closed: nothing to show and nothing to type into.
        m_ds->close();
        QCOMPARE(m_name->text(), QString());
        // Closing turns both the line edit and the memo read-only; reopening lifts this and
        // returns to row 1.
        QVERIFY(m_name->isReadOnly());
        QVERIFY(m_memo->isReadOnly());
        m_ds->open();
        QVERIFY(!m_name->isReadOnly());
        QCOMPARE(m_name->text(), QStringLiteral("螺丝"));
    }

    // Each row names the bound field whose box is typed into, the keys typed, and the expected
    // stored text, with an empty string standing for null.
    void typingEditsTheRecord_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        // Text before the typed keys is selected away.
        QTest::newRow("text") << "name" << "垫圈" << "name" << "垫圈";
        // The currency sign and the thousands separator are dropped and all three decimals are
        // kept, so 1000.125 is stored even though the display shows two decimals.
        QTest::newRow("money") << "price" << "¥1,000.125" << "price" << "1000.125";
        QTest::newRow("full-width digits") << "price" << "１２" << "price" << "12";
        // A date with slashes and one-digit parts is stored in the full dash form with a zero
        // time.
        QTest::newRow("date") << "day" << "2025/1/2" << "day" << "2025-01-02 00:00:00";
        // Typing nothing into a cleared money box stores null, which the comparison below turns
        // into an empty string.
        QTest::newRow("cleared money") << "price" << "" << "price" << "";
    }
    void typingEditsTheRecord()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        // Starts from the first bound box and then takes the last one whose link names the wanted
        // field.
        auto *edit = m_window->findChild<DbLineEdit *>();
        for (DbLineEdit *e : m_window->findChildren<DbLineEdit *>())
            if (e->dataLink()->fieldName() == control)
                edit = e;
        edit->setFocus();
        edit->selectAll();
        // Delete empties the box before typing, so the rows with nothing typed test an empty box.
        QTest::keyClick(edit, Qt::Key_Delete);
        kvl::testing::typeText(edit, typed);
        // The first key put the browsing dataset into edit state, as Delphi's controls do.
        QCOMPARE(m_ds->state(), Dataset::State::Edit);
        // The Tab focus reason makes this count as the user leaving the box, which writes the text
        // into the record.
        m_other->setFocus(Qt::TabFocusReason);
        QVERIFY(m_ds->modified());
        QCOMPARE(m_ds->value(field).isNull() ? QString() : m_ds->value(field).toString(), stored);
        // Posting, closing and reopening shows that the value reached the file and was not only
        // held in the record buffer.
        m_ds->post();
        m_ds->close();
        m_ds->open();
        QCOMPARE(m_ds->value(field).isNull() ? QString() : m_ds->value(field).toString(), stored);
    }

    // Each row also gives valid text of the same kind, which the second half of the test types to
    // show the box takes input again once corrected.
    void badInputIsRefusedAndKeptAsTyped_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("corrected");
        QTest::newRow("letters") << "price" << "abc" << "price：“abc”不是有效的金额。" << "3.5";
        QTest::newRow("two points") << "price" << "1.2.3" << "price：“1.2.3”不是有效的金额。" << "1.23";
        // An integer field refuses a decimal point, where the money field would take it.
        QTest::newRow("integer with decimals") << "qty" << "1.5" << "qty：“1.5”不是有效的整数。" << "15";
        QTest::newRow("no such day") << "day" << "2024-02-30" << "day：“2024-02-30”不是有效的日期。" << "2024-02-28";
    }
    void badInputIsRefusedAndKeptAsTyped()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, corrected);
        // Built in each run because init binds no control to qty; the layout gives it to the
        // window, so cleanup deletes it.
        auto *qty = new DbNumericEdit;
        m_window->layout()->addWidget(qty);
        qty->bind(m_ds, QStringLiteral("qty"));
        qty->show();
        DbLineEdit *edit = control == "price" ? static_cast<DbLineEdit *>(m_price)
                         : control == "qty"   ? static_cast<DbLineEdit *>(qty)
                                              : static_cast<DbLineEdit *>(m_day);
        const Value before = m_ds->value(control);
        MessageRecorder rec;
        edit->setFocus();
        edit->selectAll();
        kvl::testing::typeText(edit, typed);
        // Return commits the box, and the refusal is checked right away, so it must be shown
        // before keyClick returns.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(rec.texts(), QStringList{message});
        // The text stays for the user to correct, the record keeps its value, the focus stays.
        QCOMPARE(edit->text(), typed);
        QCOMPARE(m_ds->value(control), before);
        QVERIFY(edit->hasFocus());
        // Another try with the same bad text fails again and shows a second message, which makes
        // two.
        QVERIFY(!edit->dataLink()->updateRecord());
        QCOMPARE(rec.texts().size(), 2);
        // Corrected, it goes in.
        edit->selectAll();
        kvl::testing::typeText(edit, corrected);
        // Valid text commits without a message, so the count stays at two.
        QVERIFY(edit->dataLink()->updateRecord());
        QCOMPARE(rec.texts().size(), 2);
        QVERIFY(m_ds->value(control) != before);
    }

    // Leaving a box with bad text: the focus change is handled first, then one box
    // says why (a real, blocking one answered from the keyboard), then the box with the
    // text as typed has the focus again.
    void refusalOnLeavingComesAfterTheFocusChange()
    {
        // Kept so the end of the test can show the refused text never reached the record.
        const Value before = m_ds->value(QStringLiteral("price"));
        {
            MessageRecorder rec;
            m_price->setFocus();
            m_price->selectAll();
            kvl::testing::typeText(m_price, QStringLiteral("abc"));
            QTest::keyClick(m_price, Qt::Key_Tab);
            // No message yet, because the refusal waits until the Tab's focus change has been
            // handled.
            QCOMPARE(rec.texts(), QStringList());
            QCoreApplication::processEvents();
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("price：“abc”不是有效的金额。")});
            // Once the event loop runs, the focus has gone back to the price box.
            QCOMPARE(m_window->focusWidget(), static_cast<QWidget *>(m_price));
        }
        using K = kvl::test::ClerkAtKeyboard::Key;
        // The recorder is gone when its block ends, so the refusal now shows as a real box, and
        // this keyboard driver answers it with Tab and then Return.
        kvl::test::ClerkAtKeyboard clerk({K{Qt::Key_Tab}, K{Qt::Key_Return}});
        QTRY_VERIFY_WITH_TIMEOUT(clerk.done(), 10000);
        QCOMPARE(clerk.texts(), QStringList{QStringLiteral("price：“abc”不是有效的金额。")});
        // Exactly one message box was ever open at one time.
        QCOMPARE(clerk.mostAtOnce(), 1);
        QCOMPARE(m_price->text(), QStringLiteral("abc"));
        QCOMPARE(m_window->focusWidget(), static_cast<QWidget *>(m_price));
        QCOMPARE(m_ds->value(QStringLiteral("price")), before);
    }

    void textLengthFollowsTheField()
    {
        // The box's limit comes from the field size 6 that init set.
        QCOMPARE(m_name->maxLength(), 6);
        m_name->setFocus();
        m_name->selectAll();
        kvl::testing::typeText(m_name, QStringLiteral("一二三四五六七八"));
        // Eight characters are typed, but only the first six reach the box and the record.
        QCOMPARE(m_ds->value(QStringLiteral("name")).toString(), QStringLiteral("一二三四五六"));
        // A longer value from elsewhere is shown whole, for post to refuse and the user to shorten.
        m_ds->setValue(QStringLiteral("name"), Value(QStringLiteral("一二三四五六七八")));
        QCOMPARE(m_name->text(), QStringLiteral("一二三四五六七八"));
        // post throws when the value is longer than the field, and the dataset stays in edit state
        // so the user can shorten it.
        QVERIFY_THROWS_EXCEPTION(DbError, m_ds->post());
        QCOMPARE(m_ds->state(), Dataset::State::Edit);

        m_memo->setFocus();
        m_memo->selectAll();
        kvl::testing::typeText(m_memo, QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑寅卯"));
        // The memo enforces the 12-character size as well, so 14 typed characters become 12 in
        // both the record and the box.
        QCOMPARE(m_memo->maxLength(), 12);
        QCOMPARE(m_ds->value(QStringLiteral("memo")).toString(), QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑"));
        QCOMPARE(m_memo->toPlainText(), QStringLiteral("甲乙丙丁戊己庚辛壬癸子丑"));
    }

    void readOnlyFieldsCannotBeTyped()
    {
        QVERIFY(m_fixed->isReadOnly());
        // Nothing is typed into the box, and the dataset does not leave browse state.
        kvl::testing::typeText(m_fixed, QStringLiteral("x"));
        QCOMPARE(m_fixed->text(), QStringLiteral("甲"));
        QCOMPARE(m_ds->state(), Dataset::State::Browse);

        auto *flag = new DbCheckBox(QStringLiteral("只读"));
        m_window->layout()->addWidget(flag);
        FieldDef f = def("flag", ValueType::Boolean);
        f.readOnly = true;
        // Field definitions are swapped while the dataset is closed, and the new definitions take
        // effect when it opens again.
        m_ds->close();
        QList<FieldDef> defs = m_ds->fieldDefs();
        for (FieldDef &d : defs)
            if (d.name == "flag")
                d = f;
        m_ds->setFieldDefs(defs);
        m_ds->open();
        flag->bind(m_ds, QStringLiteral("flag"));
        flag->show();
        QVERIFY(flag->isChecked());
        // The click at x 6, halfway down, targets the check indicator, the spot a user would
        // click.
        QTest::mouseClick(flag, Qt::LeftButton, {}, QPoint(6, flag->height() / 2));
        QVERIFY(flag->isChecked());
        QCOMPARE(m_ds->state(), Dataset::State::Browse);
    }

    void checkBoxStoresTrueAndFalse()
    {
        // Row 2 has a flag of 0, so the first change checks the box.
        m_ds->next();
        QTest::mouseClick(m_flag, Qt::LeftButton, {}, QPoint(6, m_flag->height() / 2));
        QCOMPARE(m_ds->state(), Dataset::State::Edit);
        QCOMPARE(m_ds->value(QStringLiteral("flag")), Value::boolean(true));
        // The space key toggles the box back and the record follows without another state change.
        QTest::keyClick(m_flag, Qt::Key_Space);
        QCOMPARE(m_ds->value(QStringLiteral("flag")), Value::boolean(false));
        QVERIFY(!m_flag->isChecked());
        m_ds->post();
        // The file holds 0 after the post, not only the record buffer.
        QCOMPARE(stored("flag", 2).toInt(), 0);
    }

    // Every change of the box's state is a change of the record, not only a click.
    void checkBoxStoresEveryChangeOfState_data()
    {
        // Key, accessible toggle action and a direct setChecked call must each end up in the
        // record.
        QTest::addColumn<QString>("way");
        QTest::newRow("space key") << "key";
        QTest::newRow("accessible toggle") << "toggle";
        QTest::newRow("program") << "program";
    }

    void checkBoxStoresEveryChangeOfState()
    {
        QFETCH(QString, way);
        m_ds->next();
        m_window->show();
        const auto change = [&] {
            if (way == "key") {
                m_flag->setFocus();
                QTest::keyClick(m_flag, Qt::Key_Space);
            } else if (way == "toggle") {
                // Uses the toggle action that assistive tools call, which never goes through a
                // mouse or key event.
                QAccessibleActionInterface *a = QAccessible::queryAccessibleInterface(m_flag)->actionInterface();
                QVERIFY(a->actionNames().contains(QAccessibleActionInterface::toggleAction()));
                a->doAction(QAccessibleActionInterface::toggleAction());
            } else {
                m_flag->setChecked(!m_flag->isChecked());
            }
        };
        change();
        QVERIFY(m_flag->isChecked());
        QCOMPARE(m_ds->state(), Dataset::State::Edit);
        QCOMPARE(m_ds->value(QStringLiteral("flag")), Value::boolean(true));
        m_ds->post();
        QCOMPARE(stored("flag", 2).toInt(), 1);
        // The second change comes after a post, so it has to put the dataset back into edit state
        // on its own.
        change();
        QVERIFY(!m_flag->isChecked());
        QCOMPARE(m_ds->value(QStringLiteral("flag")), Value::boolean(false));
        m_ds->post();
        QCOMPARE(stored("flag", 2).toInt(), 0);
    }

    void memoWritesEveryChangeAndEnterCanMoveOn()
    {
        m_memo->setFocus();
        // Ctrl+End puts the cursor after the existing text, so the new line is added below it.
        QTest::keyClick(m_memo, Qt::Key_End, Qt::ControlModifier);
        // With enterMovesFocus off, Return inserts a line break and the record follows on each
        // keystroke.
        QTest::keyClick(m_memo, Qt::Key_Return);
        kvl::testing::typeText(m_memo, QStringLiteral("第二"));
        QCOMPARE(m_ds->value(QStringLiteral("memo")).toString(), QStringLiteral("第一行\n第二"));
        m_memo->setEnterMovesFocus(true);
        // With enterMovesFocus on, Ctrl+Return still inserts a line break.
        QTest::keyClick(m_memo, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_ds->value(QStringLiteral("memo")).toString(), QStringLiteral("第一行\n第二\n"));
        // Plain Return now moves the focus on and adds nothing to the memo.
        QTest::keyClick(m_memo, Qt::Key_Return);
        QVERIFY(!m_memo->hasFocus());
        QCOMPARE(m_ds->value(QStringLiteral("memo")).toString(), QStringLiteral("第一行\n第二\n"));
    }

    void buttonEditPressedByF4DoubleClickAndButton_data()
    {
        // Runs the same checks on the plain button box and on the one bound to a field.
        QTest::addColumn<bool>("dataAware");
        QTest::newRow("plain") << false;
        QTest::newRow("data-aware") << true;
    }
    void buttonEditPressedByF4DoubleClickAndButton()
    {
        QFETCH(bool, dataAware);
        QLineEdit *edit = nullptr;
        EditButton *button = nullptr;
        // Held by pointer because the button comes from either branch, which is only known after
        // the QFETCH above.
        std::unique_ptr<QSignalSpy> spy;
        if (dataAware) {
            auto *b = new DbButtonEdit;
            b->bind(m_ds, QStringLiteral("name"));
            spy = std::make_unique<QSignalSpy>(b->button(), &EditButton::clicked);
            edit = b;
            button = b->button();
        } else {
            auto *b = new ButtonEdit;
            spy = std::make_unique<QSignalSpy>(b->button(), &EditButton::clicked);
            edit = b;
            button = b->button();
        }
        m_window->layout()->addWidget(edit);
        edit->show();
        edit->setFocus();
        // The picker behind the button opens after the key or click has been handled.
        QTest::keyClick(edit, Qt::Key_F4);
        // The click is queued, so right after F4 the count is still 0 and QTRY waits for the event
        // loop to deliver it.
        QCOMPARE(spy->count(), 0);
        QTRY_COMPARE(spy->count(), 1);
        QTest::mouseDClick(edit, Qt::LeftButton);
        QTRY_COMPARE(spy->count(), 2);
        // Triggering the button's action directly is counted at once, with no queuing.
        button->action()->trigger();
        QCOMPARE(spy->count(), 3);
        // Enter belongs to the edit only when asked for; F4 with a modifier is not the button key.
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_F4, Qt::AltModifier);
        // Runs queued events first, so any deferred click from Return or Alt+F4 would already have
        // been counted.
        QCoreApplication::processEvents();
        QCOMPARE(spy->count(), 3);
        button->setEnterTriggers(true);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(spy->count(), 4);
        // A disabled box is not pressed.
        edit->setEnabled(false);
        // A disabled box does not press its button, even when triggered directly.
        button->trigger();
        QCOMPARE(spy->count(), 4);
        if (dataAware) {
            edit->setEnabled(true);
            m_ds->close();
            // A closed dataset blocks F4 on the bound box even though the box is enabled again.
            QTest::keyClick(edit, Qt::Key_F4);
            QCoreApplication::processEvents();
            QCOMPARE(spy->count(), 4);
        }
    }

    // Text set through the accessibility interface, as dictation tools and screen readers set
    // it, goes into the record as typed text does, in the box being typed in or in another:
    // leaving the box does not put the old value back.
    void textSetByAssistiveToolsIsStored_data()
    {
        // Each row picks a field, how the accessibility interface changes the text, whether the
        // box has the focus first, the text given, and the expected stored text.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("text, value, in the box") << "name"
                                                 << "value" << true << "垫圈"
                                                 << "垫圈";
        QTest::newRow("text, replaced, elsewhere") << "name"
                                                   << "replace" << false << "垫圈"
                                                   << "垫圈";
        QTest::newRow("money, value, in the box") << "price"
                                                  << "value" << true << "12.5"
                                                  << "12.5";
        // The currency sign and separator are dropped here as they are when typed, so 1000 is
        // stored.
        QTest::newRow("money, replaced, elsewhere") << "price"
                                                    << "replace" << false << "¥1,000"
                                                    << "1000";
        // A focused box holds the raw 1234.5, so inserting 9 at position 0 gives 91234.5.
        QTest::newRow("money, inserted, in the box") << "price"
                                                     << "insert" << true << "9"
                                                     << "91234.5";
        QTest::newRow("date, value, elsewhere") << "day"
                                                << "value" << false << "2025/03/01"
                                                << "2025-03-01 00:00:00";
        QTest::newRow("date, replaced, in the box") << "day"
                                                    << "replace" << true << "2025-3-1"
                                                    << "2025-03-01 00:00:00";
    }
    void textSetByAssistiveToolsIsStored()
    {
        QFETCH(QString, control);
        QFETCH(QString, route);
        QFETCH(bool, focused);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        DbLineEdit *edit = nullptr;
        // The last box whose link names the field is taken, and the check after the loop fails if
        // there is none.
        for (DbLineEdit *e : m_window->findChildren<DbLineEdit *>())
            if (e->dataLink()->fieldName() == control)
                edit = e;
        QVERIFY(edit);
        if (focused)
            edit->setFocus();
        MessageRecorder rec;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit);
        QAccessibleEditableTextInterface *e = a->editableTextInterface();
        QVERIFY(e && a->textInterface());
        if (route == "value")
            a->setText(QAccessible::Value, text);
        else if (route == "replace")
            e->replaceText(0, a->textInterface()->characterCount(), text);
        else
            e->insertText(0, text);
        // Text set this way puts the dataset into edit state just as a keystroke does.
        QCOMPARE(m_ds->state(), Dataset::State::Edit);
        // Tab to the next box, then the record is saved.
        edit->setFocus();
        m_other->setFocus(Qt::TabFocusReason);
        // Lets any deferred refusal run, so the empty message list shows there was none.
        QCoreApplication::processEvents();
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(m_ds->value(control).toString(), stored);
        m_ds->post();
        m_ds->close();
        // Reopening shows the value was written to the file.
        m_ds->open();
        QCOMPARE(m_ds->value(control).toString(), stored);
    }

    // Text the field cannot take, set through the accessibility interface, is refused with
    // the field's message after the request has returned, and stays in the box, which has the
    // focus, for the user to correct; the record keeps its value.
    void textSetByAssistiveToolsIsRefusedAndKept_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("in the box, then Tab") << true;
        QTest::newRow("elsewhere") << false;
    }
    void textSetByAssistiveToolsIsRefusedAndKept()
    {
        QFETCH(bool, focused);
        // Kept to show the refused text never reaches the record.
        const Value before = m_ds->value(QStringLiteral("price"));
        if (focused)
            m_price->setFocus();
        MessageRecorder rec;
        // The call returns before any message appears, as the check below confirms.
        QAccessible::queryAccessibleInterface(m_price)->setText(QAccessible::Value, QStringLiteral("12x"));
        if (focused)
            QTest::keyClick(m_price, Qt::Key_Tab);
        QCOMPARE(rec.texts(), QStringList());
        QCoreApplication::processEvents();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("price：“12x”不是有效的金额。")});
        QCOMPARE(m_price->text(), QStringLiteral("12x"));
        // The focus is on the price box in both rows, including when it started elsewhere.
        QCOMPARE(m_window->focusWidget(), static_cast<QWidget *>(m_price));
        QCOMPARE(m_ds->value(QStringLiteral("price")), before);
        // A later commit of the same text is refused again.
        QVERIFY(!m_price->dataLink()->updateRecord());
    }

    void accessibleNameFromBuddyLabel()
    {
        // The label's text ends in a full-width colon, which the expected name drops.
        auto *label = new QLabel(QStringLiteral("备注："), m_window);
        AccessibleBuddy::attach(label, m_memo);
        // attach also makes the box the label's buddy.
        QCOMPARE(label->buddy(), m_memo);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(m_memo);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("备注"));
        // The & before a mnemonic letter is left out of the accessible name.
        label->setText(QStringLiteral("商品&类别"));
        // Attaching the same label to a second box names that box from the label's new text.
        AccessibleBuddy::attach(label, m_name);
        QCOMPARE(QAccessible::queryAccessibleInterface(m_name)->text(QAccessible::Name), QStringLiteral("商品类别"));
    }
};

// Creates the application object and runs each private slot as a test, with init and cleanup
// around every test function and data row.
QTEST_MAIN(TestDataControls)
#include "test_data_controls.moc"
