// The master-data and code-table edit dialogs on a real sample data file, driven as a
// user drives them: the series of new records with ids from PH, a refused save that keeps
// the counter and the record as typed, the questions before leaving a record with each
// answer, previous and next, the pinyin codes and the goods dialog's code-table boxes.
#include "CodeTablePicker.h"
#include "DbButtonEdit.h"
#include "DbCheckBox.h"
#include "DbEdit.h"
#include "DbMemo.h"
#include "DbNumericEdit.h"
#include "EditButton.h"
#include "MasterDataFixture.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ModalResult.h"
#include "OneValue.h"
#include "ProgramSession.h"
#include "SampleFolder.h"
#include "Statement.h"
#include "TypeText.h"
#include "datakvl.h"
#include "dm_dw_edit.h"
#include "dm_qt_edit.h"
#include "dm_sp_edit.h"
#include "dm_zg_edit.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace kvl;
using kvl::testing::typeInto;

namespace {

// One of the three master dialogs, with what the tests need to know of it.
struct Kind
{
    // Builds a new dialog on the heap; the tests hand the result to a std::unique_ptr, which then
    // owns it.
    std::function<RecordEditDialog *()> make;
    // Master table the dialog writes; the tests count its rows and read saved columns from it by
    // id.
    QString table;
    // Column of PH holding the last id handed out for this table; each saved new record is
    // expected to raise it by one and to get that value as its id.
    QString counter;
    // Column edited in the RzDBEdit1 box; the pinyin button writes its result here.
    QString code;
    // Column edited in the RzDBEdit2 box; the pinyin button's caption quotes this column name.
    QString name;
};

// Any tag other than "partner" or "goods" falls through to the staff dialog, so the staff row
// relies on this last return.
Kind kindNamed(const QString &k)
{
    if (k == "partner")
        return {[] { return new TFMdm_wldw_edit; }, "往来单位", "dw", "单位编号", "单位名称"};
    if (k == "goods")
        return {[] { return new TFMdm_sp_edit; }, "商品资料", "sp", "商品编号", "商品名称"};
    return {[] { return new TFMdm_zg_edit; }, "公司员工", "zg", "员工编号", "员工姓名"};
}

// Looks a child up by object name and type, DbEdit by default; qFatal ends the whole test process
// rather than failing only the current test.
template<class T = DbEdit> T *box(QWidget &d, const char *name)
{
    T *w = d.findChild<T *>(QString::fromUtf8(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// QTest clicks at the button's centre; the click goes through the widget's event handling, as a
// user's would.
void click(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

// Each test slot runs on a fresh sample folder opened in init(), so the counters and row counts a
// test reads at its start are that folder's own.
class TestEditDialogs : public test::MasterDataFixture
{
    Q_OBJECT

private slots:
    // Clears the code-table picker before each test, so no picker set by an earlier test answers
    // the goods dialog's code-table boxes; codeTableBoxesWithoutPickerDoNothing depends on this.
    void init()
    {
        QVERIFY(openFolder());
        SetCodeTablePicker(nullptr);
    }
    // The picker set in codeTableBoxesOpenThePicker captures that test's locals by reference, so
    // it is cleared before those locals are gone and before the folder closes.
    void cleanup()
    {
        SetCodeTablePicker(nullptr);
        closeFolder();
    }

    // One run for each of the three master dialogs, all driven through the same box names.
    void addSeriesTakesIdsFromPh_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("partner") << "partner";
        QTest::newRow("goods") << "goods";
        QTest::newRow("staff") << "staff";
    }
    // Worked example: with the PH counter at 41, N01 is saved as id 42 and 新二号 as id 43, and the
    // counter ends at 43; the third, untouched record adds nothing.
    void addSeriesTakesIdsFromPh()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        const qint64 before = scalar("SELECT " + k.counter + " FROM PH");
        const qint64 rows = scalar("SELECT count(*) FROM " + k.table);
        // The dialog is reached only through its RecordEditDialog base, so the same steps work for
        // all three kinds.
        std::unique_ptr<RecordEditDialog> d(k.make());
        // Taken before the dialog runs and read again after runAdding returns, while d still
        // lives.
        Dataset &ds = *d->dataset();
        MessageRecorder rec;
        ModalHandlers h;
        // The handler runs once the modal dialog is shown; runAdding returns only after the
        // handler's last click closes it.
        h.enqueue([&](QDialog &) {
            // On a new record in a series, neither previous nor next can be used.
            QVERIFY(!d->SpeedButton1->isEnabled());
            QVERIFY(!d->SpeedButton2->isEnabled());
            typeInto(box(*d, "RzDBEdit1"), "  N01 ");
            typeInto(box(*d, "RzDBEdit2"), "新一号");
            typeInto(box<DbMemo>(*d, "RzDBMemo1"), " 留 空 ");
            // The first 确定 saves and, as the checks below show, starts the next new record instead
            // of closing.
            click(d->RzBitBtn1);
            // Saved and still open, on a fresh record, typing goes on in the code box.
            QVERIFY(d->isVisible());
            QCOMPARE(ds.state(), Dataset::State::Insert);
            QVERIFY(!ds.modified());
            QCOMPARE(box(*d, "RzDBEdit1")->text(), QString());
            QVERIFY(box(*d, "RzDBEdit1")->hasFocus());
            typeInto(box(*d, "RzDBEdit1"), "N02");
            typeInto(box(*d, "RzDBEdit2"), "新二号");
            click(d->RzBitBtn1);
            QVERIFY(d->isVisible());
            // The untouched third record ends the series without a question.
            click(d->RzBitBtn2);
        });
        // The series is left with 取消, so adding ends with mrAbort even though two records were
        // saved.
        QCOMPARE(d->runAdding(), int(mrAbort));
        // Zero pending handlers proves the dialog was shown and the handler ran.
        QCOMPARE(h.pending(), 0);
        QCOMPARE(rec.texts(), QStringList());
        // Two saves mean two ids taken from PH; the untouched third record takes none.
        QCOMPARE(scalar("SELECT " + k.counter + " FROM PH"), before + 2);
        QCOMPARE(scalar("SELECT count(*) FROM " + k.table), rows + 2);
        // before + 1 is the first saved record's id, the one typed with blanks.
        QCOMPARE(text(QStringLiteral("SELECT %1 FROM %2 WHERE id=%3").arg(k.code, k.table).arg(before + 1)), "N01");
        QCOMPARE(text(QStringLiteral("SELECT %1 FROM %2 WHERE id=%3").arg(k.name, k.table).arg(before + 2)), "新二号");
        // Trimmed fields lose their blanks, the memo keeps them.
        QCOMPARE(text(QStringLiteral("SELECT 备注 FROM %1 WHERE id=%2").arg(k.table).arg(before + 1)), " 留 空 ");
        // Leaving the series returns the dataset to browsing, with both new rows in it.
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.recordCount(), int(rows + 2));
    }

    void refusedSaveKeepsCounterAndRecord()
    {
        // Counter at the start; a refused save must not move it.
        const qint64 before = scalar("SELECT dw FROM PH");
        TFMdm_wldw_edit d;
        Dataset &ds = *d.dataset();
        const QString longName(31, QChar(0x5F20)); // 张 thirty-one times gives a 31-letter code
        MessageRecorder rec;
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            // 31 characters fit the name field, so the dataset keeps all of them; left(60) equals
            // the whole string.
            typeInto(box(d, "RzDBEdit2"), longName);
            QCOMPARE(ds.value("单位名称").toString(), longName.left(60));
            click(d.SpeedButton3);
            QCOMPARE(box(d, "RzDBEdit1")->text(), QString(31, 'Z'));
            // A contact is typed into another field to show that the refusal keeps everything
            // typed, not only the code.
            typeInto(box(d, "RzDBEdit3"), "李四");
            click(d.RzBitBtn1);
            // The warning names the field, its limit of 30 and the 31 characters it found.
            QCOMPARE(rec.texts(), QStringList{"字段“单位编号”最多 30 个字符，现在是 31 个字符，请缩短后再保存。"});
            QCOMPARE(rec.transcript().first().kind, MessageKind::Warning);
            // Still open on the record as typed, the focus back in the first box.
            QVERIFY(d.isVisible());
            QCOMPARE(ds.state(), Dataset::State::Insert);
            QCOMPARE(ds.value("单位编号").toString(), QString(31, 'Z'));
            QCOMPARE(ds.value("联系人").toString(), "李四");
            QVERIFY(box(d, "RzDBEdit1")->hasFocus());
            // The refusal comes before an id is taken, so PH is unchanged.
            QCOMPARE(scalar("SELECT dw FROM PH"), before);
            // Shortened, the same id is given.
            typeInto(box(d, "RzDBEdit1"), "ZZ");
            click(d.RzBitBtn1);
            // The fresh record after the save is untouched, so 取消 leaves without asking.
            click(d.RzBitBtn2);
        });
        QCOMPARE(d.runAdding(), int(mrAbort));
        // Only the one warning was shown; the second save and the leaving asked nothing.
        QCOMPARE(rec.texts().size(), 1);
        // Exactly one id was used, so the refused attempt did not consume one.
        QCOMPARE(scalar("SELECT dw FROM PH"), before + 1);
        QCOMPARE(text(QStringLiteral("SELECT 联系人 FROM 往来单位 WHERE id=%1").arg(before + 1)), "李四");
    }

    // button 1 clicks 确定, 2 presses Esc in the memo, 0 closes the window by its close box.
    void untouchedRecordClosesWithoutWriting_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<int>("button");
        QTest::newRow("add, OK") << true << 1;
        QTest::newRow("add, Esc in the memo") << true << 2;
        QTest::newRow("change, OK") << false << 1;
        QTest::newRow("change, close box") << false << 0;
    }
    void untouchedRecordClosesWithoutWriting()
    {
        QFETCH(bool, adding);
        QFETCH(int, button);
        // The PH counter and the row count before and after must match whichever way the dialog
        // closes.
        const QList<qint64> stored = counterAndRows("zg", "公司员工");
        TFMdm_zg_edit d;
        MessageRecorder rec;
        ModalHandlers h;
        h.enqueue([&](QDialog &dlg) {
            // Each branch ends the dialog by one of the three ways set in the data rows.
            if (button == 1)
                click(d.RzBitBtn1);
            else if (button == 2) {
                // Esc in the memo closes as 取消 does, instead of staying in the memo.
                auto *memo = box<DbMemo>(d, "RzDBMemo1");
                memo->setFocus();
                QTest::keyClick(memo, Qt::Key_Escape);
                QCoreApplication::processEvents(); // 取消 is clicked after the key
            }
            else
                dlg.close();
        });
        const int code = adding ? d.runAdding() : d.runChanging(true);
        // 确定 gives mrOk, Esc (taken as 取消) gives mrAbort, the close box gives mrCancel.
        QCOMPARE(code, button == 1 ? int(mrOk) : button == 2 ? int(mrAbort) : int(mrCancel));
        QCOMPARE(rec.texts(), QStringList());
        // Even 确定 on an untouched record writes nothing and takes no id.
        QCOMPARE(counterAndRows("zg", "公司员工"), stored);
        QCOMPARE(d.dataset()->state(), Dataset::State::Browse);
    }

    // closes tells whether the first answer ends the dialog; stored tells whether the typed name
    // reached the table.
    void leaveQuestions_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("stored");
        const QString adding = "正在添加记录，确定放弃吗？";
        const QString changed = "当前数据已经更改，保存吗？";
        // A new record is only asked whether to drop it, with Yes or No; a changed one can also be
        // saved or kept open with Cancel.
        QTest::newRow("adding, Yes drops it") << true << int(QMessageBox::Yes) << adding << true << false;
        QTest::newRow("adding, No stays") << true << int(QMessageBox::No) << adding << false << false;
        QTest::newRow("changed, Yes saves") << false << int(QMessageBox::Yes) << changed << true << true;
        QTest::newRow("changed, No discards") << false << int(QMessageBox::No) << changed << true << false;
        QTest::newRow("changed, Cancel stays") << false << int(QMessageBox::Cancel) << changed << false << false;
    }
    void leaveQuestions()
    {
        QFETCH(bool, adding);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, closes);
        QFETCH(bool, stored);
        // No row may be added in any case; the change cases update an existing row.
        const qint64 rows = scalar("SELECT count(*) FROM 往来单位");
        TFMdm_wldw_edit d;
        Dataset &ds = *d.dataset();
        // In change mode the dialog opens on the dataset's current record, so the first record's
        // id and name are read here for the checks after it closes.
        ds.first();
        const qint64 id = ds.value("id").toInt();
        const QString oldName = ds.value("单位名称").toString();
        MessageRecorder rec;
        // Answer for the first question; the recorder gives it when the dialog asks.
        rec.queueAnswer(QMessageBox::StandardButton(answer));
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            typeInto(box(d, "RzDBEdit2"), "改过的名称");
            click(d.RzBitBtn2);
            QCOMPARE(d.isVisible(), !closes);
            if (!closes) {
                // Stays on the record as typed; a second 取消 asks again.
                QCOMPARE(ds.value("单位名称").toString(), "改过的名称");
                QVERIFY(ds.modified());
                // The second answer is picked so that it leaves: Yes drops a new record, No
                // discards a change.
                rec.queueAnswer(adding ? QMessageBox::Yes : QMessageBox::No);
                click(d.RzBitBtn2);
                QVERIFY(!d.isVisible());
            }
        });
        // Every way of leaving through 取消 returns mrAbort, even when the change was saved.
        QCOMPARE(adding ? d.runAdding() : d.runChanging(true), int(mrAbort));
        QCOMPARE(rec.transcript().first().text, question);
        QCOMPARE(rec.transcript().first().kind, MessageKind::Question);
        // The button set tells the two questions apart as well as their text.
        QCOMPARE(rec.transcript().first().buttons, adding ? MessageButtons::YesNo : MessageButtons::YesNoCancel);
        // Rows that stay ask twice: once for the first 取消 and once for the second.
        QCOMPARE(rec.texts().size(), closes ? 1 : 2);
        QCOMPARE(scalar("SELECT count(*) FROM 往来单位"), rows);
        // In adding mode there is no row id to check, since nothing was stored.
        if (!adding)
            QCOMPARE(text(QStringLiteral("SELECT 单位名称 FROM 往来单位 WHERE id=%1").arg(id)),
                     stored ? QStringLiteral("改过的名称") : oldName);
        QCOMPARE(ds.state(), Dataset::State::Browse);
    }

    // row is the index the dataset should be on after next is pressed with the given answer.
    void previousAndNext_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("stored");
        QTest::newRow("Cancel stays") << int(QMessageBox::Cancel) << 0 << false;
        QTest::newRow("No discards and moves") << int(QMessageBox::No) << 1 << false;
        QTest::newRow("Yes saves and moves") << int(QMessageBox::Yes) << 1 << true;
    }
    void previousAndNext()
    {
        QFETCH(int, answer);
        QFETCH(int, row);
        QFETCH(bool, stored);
        TFMdm_sp_edit d;
        Dataset &ds = *d.dataset();
        // Put on the first record so that next has somewhere to go and previous has none.
        ds.first();
        const qint64 firstId = ds.value("id").toInt();
        const QString firstName = ds.value("商品名称").toString();
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::StandardButton(answer));
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            typeInto(box(d, "RzDBEdit2"), "换了名字");
            // Next with an unsaved change asks the same question as leaving does.
            click(d.SpeedButton2);
            QCOMPARE(rec.texts(), QStringList{"当前数据已经更改，保存吗？"});
            // Cancel keeps index 0; No and Yes both move on to index 1.
            QCOMPARE(ds.currentIndex(), row);
            // Whichever record it is on, it is being edited.
            QCOMPARE(ds.state(), Dataset::State::Edit);
            QCOMPARE(box(d, "RzDBEdit2")->text(), ds.value("商品名称").toString());
            // Back on the first record, previous can no longer be used.
            if (row == 1) {
                QVERIFY(d.SpeedButton1->isEnabled());
                click(d.SpeedButton1);
                QCOMPARE(ds.currentIndex(), 0);
                QVERIFY(!d.SpeedButton1->isEnabled());
            }
            // Unchanged records are left without a question, to the last one.
            ds.cancel();
            rec.clear();
            // recordCount clicks are enough to reach the last record from any index; once there,
            // next is disabled.
            for (int i = 0; i < ds.recordCount(); ++i)
                click(d.SpeedButton2);
            QCOMPARE(rec.texts(), QStringList());
            // At the last record recNo equals recordCount, and only previous remains usable.
            QCOMPARE(ds.recNo(), ds.recordCount());
            QVERIFY(!d.SpeedButton2->isEnabled());
            QVERIFY(d.SpeedButton1->isEnabled());
            click(d.RzBitBtn2);
        });
        // The return code is not checked here; only what was stored is.
        d.runChanging(true);
        // With Yes the first record holds the new name, otherwise it keeps its old one.
        QCOMPARE(text(QStringLiteral("SELECT 商品名称 FROM 商品资料 WHERE id=%1").arg(firstId)),
                 stored ? QStringLiteral("换了名字") : firstName);
    }

    void pinyinButtonWritesTheCode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        // Blanks around the name are dropped, Latin letters stay as they are, and full-width
        // parentheses come out as ASCII ones.
        QTest::newRow("partner") << "partner" << "  ABC有限公司 " << "ABCYXGS";
        QTest::newRow("goods") << "goods" << "（一）号" << "(Y)H";
        QTest::newRow("staff") << "staff" << "张三" << "ZS";
    }
    void pinyinButtonWritesTheCode()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, code);
        const Kind k = kindNamed(kind);
        std::unique_ptr<RecordEditDialog> d(k.make());
        QVERIFY(d->SpeedButton3);
        // The caption quotes the dialog's own name column, so it differs for each kind.
        QCOMPARE(d->SpeedButton3->text(), QStringLiteral("“%1”的拼音简码(&P)").arg(k.name));
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            // A code typed by hand is overwritten by the button.
            typeInto(box(*d, "RzDBEdit1"), "手写的");
            typeInto(box(*d, "RzDBEdit2"), name);
            click(d->SpeedButton3);
            QCOMPARE(box(*d, "RzDBEdit1")->text(), code);
            // The button writes the dataset field, not only the box.
            QCOMPARE(d->dataset()->value(k.code).toString(), code);
            click(d->RzBitBtn1);
            click(d->RzBitBtn2);
        });
        d->runAdding();
        // Sorting by id from the highest reads the record just added.
        QCOMPARE(text(QStringLiteral("SELECT %1 FROM %2 ORDER BY id DESC").arg(k.code, k.table)), code);
    }

    void layoutCaptionsAndAccess()
    {
        TFMdm_wldw_edit d;
        QCOMPARE(d.windowTitle(), "往来单位");
        QCOMPARE(d.RzBitBtn1->text(), "确定(&Yes)");
        QCOMPARE(d.RzBitBtn2->text(), "取消(&Esc)");
        QCOMPARE(d.SpeedButton1->text(), "上一条记录(&U)");
        QCOMPARE(d.SpeedButton2->text(), "下一条记录(&M)");
        // Holding previous down keeps stepping back.
        QVERIFY(d.SpeedButton1->autoRepeat());
        QCOMPARE(box<DbCheckBox>(d, "RzDBCheckBox1")->text(), "暂停使用");
        QCOMPARE(box<DbMemo>(d, "RzDBMemo1")->maxLength(), 255);
        QCOMPARE(box(d, "RzDBEdit1")->maxLength(), 30);
        QCOMPARE(box(d, "RzDBEdit5")->maxLength(), 10);
        // The accessible names let screen readers name each box, including the credit limit box,
        // which has no dataset binding.
        QCOMPARE(QAccessible::queryAccessibleInterface(box(d, "RzDBEdit5"))->text(QAccessible::Name), "邮编地址");
        QCOMPARE(QAccessible::queryAccessibleInterface(box(d, "RzDBEdit2"))->text(QAccessible::Name), "单位名称");
        QCOMPARE(d.findChild<QLabel *>("Label2")->toolTip(), "单位名称或个人姓名");
        QCOMPARE(QAccessible::queryAccessibleInterface(d.findChild<QLineEdit *>("xyed"))->text(QAccessible::Name), "信用额度");
        // Tab order is the order of the fields, the credit limit kept beside them last, then 确定 and 取消.
        const QStringList order{"RzDBEdit1", "RzDBEdit2", "RzDBEdit3", "RzDBEdit4", "RzDBEdit5",
                                "RzDBEdit6", "RzDBCheckBox1", "RzDBMemo1", "xyed", "RzBitBtn1", "RzBitBtn2"};
        // The walk starts at the first box and follows the focus chain.
        QWidget *w = box(d, "RzDBEdit1");
        for (const QString &name : order) {
            QCOMPARE(w->objectName(), name);
            // Widgets that do not take focus by Tab, and windows, are skipped, so only real tab
            // stops are compared with the list.
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || w->isWindow());
        }
    }

    void enterMovesOnAndEditableFollowsTheListWindow()
    {
        TFMdm_zg_edit d;
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            box(d, "RzDBEdit1")->setFocus();
            // Return in each box moves the focus to the next one, in this order, up to the memo.
            for (const char *next : {"RzDBEdit2", "RzDBEdit3", "RzDBEdit4", "RzDBCheckBox1", "RzDBMemo1"}) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromUtf8(next));
            }
            click(d.RzBitBtn2);
        });
        // runChanging(true) opens the dialog editable; the one below is opened with false.
        d.runChanging(true);

        TFMdm_zg_edit ro;
        ModalHandlers h2;
        h2.enqueue([&](QDialog &) {
            // Opened read-only, the boxes, the check box, the memo and the pinyin button are
            // disabled, but 取消 stays usable so the user can leave.
            for (const char *n : {"RzDBEdit1", "RzDBEdit4", "RzDBCheckBox1", "RzDBMemo1"})
                QVERIFY(!ro.findChild<QWidget *>(n)->isEnabled());
            QVERIFY(!ro.SpeedButton3->isEnabled());
            QVERIFY(ro.RzBitBtn2->isEnabled());
            click(ro.RzBitBtn2);
        });
        // Even read-only, leaving by 取消 returns mrAbort.
        QCOMPARE(ro.runChanging(false), int(mrAbort));
    }

    void goodsPricesAndRefusedNumber()
    {
        TFMdm_sp_edit d;
        Dataset &ds = *d.dataset();
        MessageRecorder rec;
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            typeInto(box(d, "RzDBEdit1"), "P1");
            // A comma among digits followed by a letter is not an amount, so the save is refused.
            typeInto(box<DbNumericEdit>(d, "RzDBNumericEdit1"), "12,5a");
            click(d.RzBitBtn1);
            // Refused before anything is written; the dialog and the text stay.
            QCOMPARE(rec.texts(), QStringList{"参考进价：“12,5a”不是有效的金额。"});
            QVERIFY(d.isVisible());
            QCOMPARE(box<DbNumericEdit>(d, "RzDBNumericEdit1")->text(), "12,5a");
            QCOMPARE(ds.state(), Dataset::State::Insert);
            // Fixed, then the focus moves on to the selling price box.
            typeInto(box<DbNumericEdit>(d, "RzDBNumericEdit1"), "1234.5");
            typeInto(box<DbNumericEdit>(d, "RzDBNumericEdit2"), "2000");
            // The amount is shown formatted with grouping and two decimals once the focus has left
            // the box.
            QCOMPARE(box<DbNumericEdit>(d, "RzDBNumericEdit1")->text(), "1,234.50");
            click(d.RzBitBtn1);
            click(d.RzBitBtn2);
        });
        d.runAdding();
        // Amounts are stored in ten-thousandths: 1234.5 becomes 12345000 and 2000 becomes
        // 20000000.
        QCOMPARE(scalar("SELECT 参考进价 FROM 商品资料 WHERE 商品编号='P1'"), 12345000);
        QCOMPARE(scalar("SELECT 参考销价 FROM 商品资料 WHERE 商品编号='P1'"), 20000000);
    }

    // A price typed wrong never keeps the user in the dialog: 取消 asks as for any change,
    // 否 leaves with nothing written, 是 tries the save, which refuses the text.
    void wrongPriceDoesNotKeepTheUserIn_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("closes");
        const QString changed = "当前数据已经更改，保存吗？";
        QTest::newRow("No leaves") << int(QMessageBox::No) << QStringList{changed} << true;
        QTest::newRow("Cancel stays") << int(QMessageBox::Cancel) << QStringList{changed} << false;
        // Yes tries to save, so the bad amount's warning follows the question, and the dialog
        // stays open.
        QTest::newRow("Yes refuses the text")
            << int(QMessageBox::Yes) << QStringList{changed, "参考进价：“x3”不是有效的金额。"} << false;
    }
    void wrongPriceDoesNotKeepTheUserIn()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(bool, closes);
        TFMdm_sp_edit d;
        Dataset &ds = *d.dataset();
        ds.first();
        const qint64 id = ds.value("id").toInt();
        // Price and name are read joined by '|', so any write to either column shows up in the
        // final comparison.
        const QString stored = text(QStringLiteral("SELECT 参考进价 || '|' || 商品名称 FROM 商品资料 WHERE id=%1").arg(id));
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::StandardButton(answer));
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            // An invalid amount counts as a change, which is why 取消 asks.
            typeInto(box<DbNumericEdit>(d, "RzDBNumericEdit1"), "x3");
            click(d.RzBitBtn2);
            QCOMPARE(rec.texts(), texts);
            QCOMPARE(d.isVisible(), !closes);
            if (!closes) {
                QCOMPARE(box<DbNumericEdit>(d, "RzDBNumericEdit1")->text(), "x3");
                // From the dialog left open, a second 取消 answered No leaves with nothing written.
                rec.queueAnswer(QMessageBox::No);
                click(d.RzBitBtn2);
                QVERIFY(!d.isVisible());
            }
        });
        QCOMPARE(d.runChanging(true), int(mrAbort));
        // Nothing was written, whatever the first answer.
        QCOMPARE(text(QStringLiteral("SELECT 参考进价 || '|' || 商品名称 FROM 商品资料 WHERE id=%1").arg(id)), stored);
    }

    void codeTableBoxesOpenThePicker_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("next");
        // Each box is a goods field named after its code table, and next is where the focus should
        // go after a choice.
        QTest::newRow("category by F4") << "splb" << "F4" << "商品类别" << "spcd";
        QTest::newRow("origin by Enter") << "spcd" << "Enter" << "商品产地" << "spdw";
        QTest::newRow("unit by double click") << "spdw" << "double click" << "计量单位" << "RzDBNumericEdit1";
        QTest::newRow("unit by its button") << "spdw" << "button" << "计量单位" << "RzDBNumericEdit1";
    }
    void codeTableBoxesOpenThePicker()
    {
        QFETCH(QString, box);
        QFETCH(QString, how);
        QFETCH(QString, table);
        QFETCH(QString, next);
        QStringList asked;
        // The value the picker returns; reset to empty, it stands for a picker closed without a
        // choice.
        std::optional<QString> answer = QStringLiteral("选中的");
        // The picker receives the code table's name and the box's text; each call is recorded as
        // "table/text".
        SetCodeTablePicker([&](const QString &t, const QString &text, QWidget *) {
            asked << t + "/" + text;
            return answer;
        });
        TFMdm_sp_edit d;
        Dataset &ds = *d.dataset();
        // Opens the picker by the way named in the data row: F4, Return, a double click or the
        // box's own button.
        auto press = [&] {
            auto *e = d.findChild<DbButtonEdit *>(box);
            e->setFocus();
            if (how == "F4")
                QTest::keyClick(e, Qt::Key_F4);
            else if (how == "Enter")
                QTest::keyClick(e, Qt::Key_Return);
            else if (how == "double click")
                QTest::mouseDClick(e, Qt::LeftButton);
            else
                e->button()->action()->trigger();
            QCoreApplication::processEvents(); // the picker opens after the key or click
        };
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            typeInto(d.findChild<DbButtonEdit *>(box), "打");
            press();
            // The picker is asked once, with the table name and the text typed so far.
            QCOMPARE(asked, QStringList{table + "/打"});
            // The dataset field has the same name as the code table, so that name is used to read
            // the choice back.
            QCOMPARE(ds.value(table).toString(), "选中的");
            QCOMPARE(QApplication::focusWidget()->objectName(), next);
            // Closed without a choice: the field keeps its text, the focus still moves on.
            answer.reset();
            // Second press with no answer.
            press();
            QCOMPARE(ds.value(table).toString(), "选中的");
            QCOMPARE(QApplication::focusWidget()->objectName(), next);
            click(d.RzBitBtn2);
        });
        MessageRecorder rec;
        // 取消 leaves a modified new record, so the adding question comes and is answered Yes.
        rec.queueAnswer(QMessageBox::Yes);
        d.runAdding();
        // One picker call for each press.
        QCOMPARE(asked.size(), 2);
    }

    void codeTableBoxesWithoutPickerDoNothing()
    {
        TFMdm_sp_edit d;
        Dataset &ds = *d.dataset();
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            d.splb->setFocus();
            // With no picker set, F4 changes nothing: the record is still new and unmodified, and
            // no message appears.
            QTest::keyClick(d.splb, Qt::Key_F4);
            QCOMPARE(ds.state(), Dataset::State::Insert);
            QVERIFY(!ds.modified());
            click(d.RzBitBtn2);
        });
        MessageRecorder rec;
        d.runAdding();
        QCOMPARE(rec.texts(), QStringList());
        // The tooltip tells the user which key opens the picker.
        QCOMPARE(d.splb->toolTip(), "F4");
    }

    void codeTablePinyinFollowsTheName()
    {
        TFMdm_qt_edit d;
        // bindTable sets the window title and the label to the bound table's name.
        QVERIFY(d.bindTable("计量单位"));
        QCOMPARE(d.windowTitle(), "计量单位");
        QCOMPARE(d.Label3->text(), "计量单位");
        // This data-module dataset holds the 计量单位 table that the dialog edits.
        Dataset &ds = m_dm->DataDm_spdw;
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            // The pinyin code follows the name as it is typed.
            typeInto(d.RzDBEdit1, "公斤");
            QCOMPARE(d.RzDBEdit2->text(), "GJ");
            QCOMPARE(ds.value("拼音简码").toString(), "GJ");
            typeInto(d.RzDBEdit1, "千克");
            QCOMPARE(d.RzDBEdit2->text(), "QK");
            // A code typed by hand stands until the next key in the name box.
            typeInto(d.RzDBEdit2, "QIANKE");
            QCOMPARE(ds.value("拼音简码").toString(), "QIANKE");
            d.RzDBEdit1->setFocus();
            // Any key in the name box recomputes the code, even one that does not change the name.
            QTest::keyClick(d.RzDBEdit1, Qt::Key_End);
            QCOMPARE(d.RzDBEdit2->text(), "QK");
            // Saved as 千克 with QK, not QIANKE; each save starts a new record, and the dialog stays
            // open.
            click(d.RzBitBtn1);
            // Blanks around the name are trimmed, so 箱 is stored with code X.
            typeInto(d.RzDBEdit1, " 箱 ");
            click(d.RzBitBtn1);
            typeInto(d.RzDBEdit1, "件");
            click(d.RzBitBtn1);
            QVERIFY(d.isVisible());
            QVERIFY(d.RzDBEdit1->hasFocus());
            click(d.RzBitBtn2);
        });
        MessageRecorder rec;
        QCOMPARE(d.runAdding(), int(mrAbort));
        QCOMPARE(rec.texts(), QStringList());
        // Each saved name with the code expected for it.
        for (const auto &[name, code] : {std::pair{"千克", "QK"}, {"箱", "X"}, {"件", "J"}})
            QCOMPARE(text(QStringLiteral("SELECT 拼音简码 FROM 计量单位 WHERE 计量单位='%1'").arg(name)), code);
    }

    void codeTablePinyinFollowsTextSetFromOutside()
    {
        // A dictation tool sets the name and presses 确定 through the accessibility interface:
        // no key is released in the name box and the focus never leaves it.
        TFMdm_qt_edit d;
        QVERIFY(d.bindTable("计量单位"));
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            d.RzDBEdit2->setFocus();
            // Text is set through the accessibility interface, so no key event reaches the box.
            QAccessibleInterface *name = QAccessible::queryAccessibleInterface(d.RzDBEdit1);
            QVERIFY(name && name->editableTextInterface());
            // Replaces the whole text, from 0 to its length.
            name->editableTextInterface()->replaceText(0, name->textInterface()->characterCount(), "千克");
            // The code follows even though no key was pressed and the focus stayed in the code
            // box.
            QCOMPARE(d.RzDBEdit2->text(), "QK");
            QAccessibleInterface *ok = QAccessible::queryAccessibleInterface(d.RzBitBtn1);
            // 确定 is pressed through its accessible action, as a tool would press it.
            ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // QTRY_VERIFY waits in case the press is handled after the event loop runs.
            QTRY_VERIFY(d.RzDBEdit1->text().isEmpty()); // saved, on a fresh record
            click(d.RzBitBtn2);
        });
        MessageRecorder rec;
        QCOMPARE(d.runAdding(), int(mrAbort));
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(text("SELECT 拼音简码 FROM 计量单位 WHERE 计量单位='千克'"), "QK");
    }

    void codeTableRefusalStaysInTheDialog()
    {
        TFMdm_qt_edit d;
        QVERIFY(d.bindTable("商品类别"));
        // A name that is not one of the bound code tables is refused.
        QVERIFY(!d.bindTable("别的"));
        Dataset &ds = m_dm->DataDm_splb;
        const qint64 rows = scalar("SELECT count(*) FROM 商品类别");
        MessageRecorder rec;
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            // A name of eleven characters makes a code one longer than its field.
            typeInto(d.RzDBEdit1, QString(11, QChar(0x4E00)));
            // The code is written as the name is typed, before any length check, and has eleven
            // letters.
            QCOMPARE(ds.value("拼音简码").toString(), QString(11, 'Y'));
            click(d.RzBitBtn1);
            // The save finds the code one over its limit of 10.
            QCOMPARE(rec.texts(), QStringList{"字段“拼音简码”最多 10 个字符，现在是 11 个字符，请缩短后再保存。"});
            QVERIFY(d.isVisible());
            QCOMPARE(ds.state(), Dataset::State::Insert);
            QVERIFY(d.RzDBEdit1->hasFocus());
            // 取消 on the modified new record asks to drop it; Yes does.
            rec.queueAnswer(QMessageBox::Yes);
            click(d.RzBitBtn2);
        });
        d.runAdding();
        // The first message is the warning; the second, at index 1, is the adding question.
        QCOMPARE(rec.texts().value(1), "正在添加记录，确定放弃吗？");
        QCOMPARE(scalar("SELECT count(*) FROM 商品类别"), rows);
    }

    void codeTableChangeWithPreviousAndNext()
    {
        Dataset &ds = m_dm->DataDm_spcd;
        // The dialog opens on the dataset's current record, so the first one is read here.
        ds.first();
        const QString first = ds.value("商品产地").toString();
        TFMdm_qt_edit d;
        QVERIFY(d.bindTable("商品产地"));
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Yes);
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            QCOMPARE(d.RzDBEdit1->text(), first);
            typeInto(d.RzDBEdit1, "新产地");
            QCOMPARE(d.RzDBEdit2->text(), "XCD");
            // Next with a change asks; the queued Yes saves it and moves to index 1.
            click(d.SpeedButton2);
            QCOMPARE(ds.currentIndex(), 1);
            // The second record is untouched, so 确定 closes with mrOk and asks nothing more.
            click(d.RzBitBtn1);
        });
        QCOMPARE(d.runChanging(true), int(mrOk));
        QCOMPARE(rec.texts(), QStringList{"当前数据已经更改，保存吗？"});
        QCOMPARE(scalar("SELECT count(*) FROM 商品产地 WHERE 商品产地='新产地' AND 拼音简码='XCD'"), 1);
        // The first record was renamed, not copied: its old name is gone and the new name appears
        // once.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM 商品产地 WHERE 商品产地='%1'").arg(first)), 0);
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEditDialogs)
#include "test_edit_dialogs.moc"
