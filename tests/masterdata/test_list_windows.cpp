// The partner, goods, staff and code-table lists on a real sample data file, driven as a
// user drives them: button states of an empty list, the filter line with awkward texts,
// the picker's width and positioning, what cancelling leaves of the shared dataset, the
// refused delete, the working window finding paused records after a picker, nested pickers
// that must not take one another's choice, the code-table picker, 暂停 as a check box,
// long Chinese names at default widths, the picker's width and a double click on an empty picker.
#include "Accessibility.h"
#include "CodeTablePicker.h"
#include "DataGrid.h"
#include "DbButtonEdit.h"
#include "DbEdit.h"
#include "Dm_qt.h"
#include "Dm_sp.h"
#include "Dm_zg.h"
#include "ListFilter.h"
#include "MasterDataFixture.h"
#include "MasterDataWindows.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ModalResult.h"
#include "OneValue.h"
#include "PickMode.h"
#include "ProgramSession.h"
#include "SampleFolder.h"
#include "ShownWhole.h"
#include "Statement.h"
#include "TypeText.h"
#include "WorkingWindows.h"
#include "datakvl.h"
#include "dm_dw.h"
#include "dm_qt_edit.h"
#include "dm_sp_edit.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace kvl;
using namespace kvl::test;

namespace {

// Describes one of the three master lists, so each data-driven test can run the same steps on
// partner, goods and staff alike. It holds a factory for the list window, the matching picker
// call, the table name, the code and name columns, and closesOnCancel. closesOnCancel is what
// pickerEndings expects of the list's dataset after a picker ends without a choice: the dataset
// should be closed when it is true and left open when it is false.
struct Kind
{
    // Returns a new window that the caller owns; the tests hold it in a unique_ptr or delete it
    // themselves.
    std::function<MasterListWindow *()> make;
    // Runs the kind's picker with the caller's text and no parent, and reports whether a record
    // was chosen.
    std::function<bool(const QString &)> pick;
    QString table, code, name;
    // True for partner and staff, false for goods. pickerEndings checks the list's dataset is
    // active exactly when something was chosen or this flag is false.
    bool closesOnCancel;
};

// Maps a data row's kind text to its Kind. Any text other than "partner" or "goods" falls through
// to staff.
Kind kindNamed(const QString &k)
{
    if (k == "partner")
        return {[] { return new TFMdm_dw; }, [](const QString &t) { return PickPartner(t, nullptr); },
                "往来单位", "单位编号", "单位名称", true};
    if (k == "goods")
        return {[] { return new TFMdm_sp; }, [](const QString &t) { return PickGoods(t, nullptr); },
                "商品资料", "商品编号", "商品名称", false};
    return {[] { return new TFMdm_zg; }, [](const QString &t) { return PickStaff(t, nullptr); },
            "公司员工", "员工编号", "员工姓名", true};
}

// Gives a test one QString column, "kind", and one row for each of the three lists. Every test
// that uses it fetches that column.
void addKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("partner") << "partner";
    QTest::newRow("goods") << "goods";
    QTest::newRow("staff") << "staff";
}

// Finds a popup menu action by its objectName. If none matches, qFatal aborts the whole run
// instead of handing back a null pointer that the callers would dereference.
QAction *menuItem(MasterListWindow &w, const char *name)
{
    for (QAction *a : w.PopupMenu1->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    qFatal("no menu item %s", name);
}

} // namespace

// init runs before every test function and every data row, and cleanup runs after each one. So
// every row starts with the sample folder opened by openFolder and the master data windows
// registered.
class TestListWindows : public test::MasterDataFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        // The folder must open before the windows are registered and before any test touches m_dm
        // or runs SQL.
        QVERIFY(openFolder());
        RegisterMasterDataWindows();
    }
    void cleanup()
    {
        // Some tests install PickCodeTable as the global code-table picker. Clearing it here stops
        // the next test from inheriting it.
        SetCodeTablePicker(nullptr);
        closeFolder();
    }

    void emptyListDisablesWhatNeedsARecord_data() { addKinds(); }
    void emptyListDisablesWhatNeedsARecord()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        // sfk and kcmx hold rows that refer to partner, staff and goods ids, as
        // deleteAskedAndRefused shows. They are cleared before the master table so no remaining
        // row points at a removed record.
        exec("DELETE FROM jzmx");
        exec("DELETE FROM kcmx");
        exec("DELETE FROM sfk");
        exec("DELETE FROM " + k.table);
        std::unique_ptr<MasterListWindow> w(k.make());
        w->openAsWorkingWindow();
        // Buttons that act on a current record must be disabled when the list has no rows.
        for (auto *b : {w->BSelect, w->Bedit, w->Bcut, w->Bsaveto})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // These three need no record and must stay usable on an empty list.
        for (auto *b : {w->Badd, w->Bzselcol, w->BReturn})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        for (const char *n : {"NBSelect", "NBedit", "NBcut", "NBsaveto"})
            QVERIFY2(!menuItem(*w, n)->isEnabled(), n);
        QVERIFY(menuItem(*w, "NBadd")->isEnabled());
        // In a working window the 选定 item and N11 stay hidden;
        // doubleClickChangesInTheWorkingWindowAndChoosesInThePicker shows both appearing together
        // in pick mode.
        QVERIFY(!menuItem(*w, "NBSelect")->isVisible());
        QVERIFY(!menuItem(*w, "N11")->isVisible());
        // Change and delete do nothing: no dialog, no question.
        MessageRecorder rec;
        ModalHandlers h;
        // The slots are called directly, which bypasses the disabled buttons. This checks that the
        // slots themselves do nothing when the dataset is empty.
        w->BeditClick();
        w->BcutClick();
        QCOMPARE(h.shown(), QStringList());
        QCOMPARE(rec.texts(), QStringList());

        // A picker on the empty list: a double click closes it, and nothing is taken.
        h.enqueue([](QDialog &d) {
            // In pick mode 选定 is shown but, with no rows, not enabled.
            auto &p = static_cast<MasterListWindow &>(d);
            QVERIFY(!p.BSelect->isEnabled());
            QVERIFY(p.BSelect->isVisible());
            p.GridDblClick();
        });
        // A picker opened with empty caller text on the empty table returns false. pending() being
        // 0 then proves the picker really opened and the handler ran.
        QVERIFY(!k.pick(QString()));
        QCOMPARE(h.pending(), 0);
    }

    // The column value is the ComboBox1 index: 1 filters 单位名称 and 2 filters 联系人, as the expected
    // expressions show. The names list "-" stands for an active filter that lets no row through.
    // filterLine compares the expression only when it is non-empty, so the two asterisk rows need
    // a filter but leave its text unchecked.
    void filterLine_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expression");  // empty: no filter
        QTest::addColumn<QStringList>("names");   // the passing names; empty: all rows pass
        // A typed single quote is doubled inside the like pattern: O'Neil becomes '*O''Neil*'.
        QTest::newRow("quote") << 1 << "O'Neil" << "单位名称 like '*O''Neil*'" << QStringList{"O'Neil号记"};
        QTest::newRow("blanks only") << 1 << "   " << "" << QStringList();
        // Leading and trailing blanks are trimmed, and 号记 matches all four inserted names.
        QTest::newRow("trimmed") << 1 << " 号记 " << "单位名称 like '*号记*'"
                                 << QStringList{"O'Neil号记", "A*B号记", "AxB号记", "[特]号记"};
        // "A*B" must pass A*B号记 but not AxB号记, so a typed asterisk matches only itself.
        QTest::newRow("asterisk is no wildcard") << 1 << "A*B" << "" << QStringList{"A*B号记"};
        QTest::newRow("asterisk without match") << 1 << "Q*Z" << "" << QStringList{"-"};
        QTest::newRow("brackets") << 1 << "[特]" << "单位名称 like '*[特]*'" << QStringList{"[特]号记"};
        // A lone quote is doubled and the brackets stay as typed; nothing in the data matches the
        // result.
        QTest::newRow("lone quote and brackets") << 1 << "'(]" << "单位名称 like '*''(]*'" << QStringList{"-"};
        // Only the AxB row is given a contact, "zz联系人", so 'zz联系' finds that row alone.
        QTest::newRow("contact column") << 2 << "zz联系" << "联系人 like '*zz联系*'" << QStringList{"AxB号记"};
    }
    void filterLine()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, expression);
        QFETCH(QStringList, names);
        // The names are written as SQL literals, so "O''Neil号记" is stored as O'Neil号记. Each insert
        // takes id max(id)+1 and code 'T' plus the old max(id). For example, with max id 40 the
        // row gets id 41 and code T40, so the four rows get consecutive ids and distinct codes.
        for (const char *n : {"O''Neil号记", "A*B号记", "AxB号记", "[特]号记"})
            exec(QStringLiteral("INSERT INTO 往来单位(id, 单位编号, 单位名称, 联系人, 暂停) VALUES("
                                "(SELECT max(id) + 1 FROM 往来单位), 'T' || (SELECT max(id) FROM 往来单位), '%1', '%2', 0)")
                     .arg(QString::fromUtf8(n), QString::fromUtf8(n).startsWith("AxB") ? "zz联系人" : ""));
        TFMdm_dw w;
        w.openAsWorkingWindow();
        Dataset &ds = *w.dataset();
        // The unfiltered row count, compared against when the typed text yields no filter.
        const int all = ds.recordCount();
        w.ComboBox1->setCurrentIndex(column);
        // Setting the text alone applies the filter; no further step is needed.
        w.gltj->setText(typed);
        if (!expression.isEmpty())
            QCOMPARE(ds.filterText(), expression);
        if (names.isEmpty()) {
            QVERIFY(!ds.filtered());
            QCOMPARE(ds.recordCount(), all);
            return;
        }
        QVERIFY(ds.filtered());
        QStringList shown;
        for (int r = 0; r < ds.recordCount(); ++r)
            shown << ds.valueAt(r, ds.fieldIndex("单位名称")).toString();
        // The "-" sentinel becomes an empty list, so the comparison below expects zero rows to
        // pass.
        if (names == QStringList{"-"})
            names.clear();
        shown.sort();
        names.sort();
        QCOMPARE(shown, names);
        // Change is enabled only while at least one row passes, the same rule
        // emptyListDisablesWhatNeedsARecord checks on an empty table.
        QCOMPARE(w.Bedit->isEnabled(), !names.isEmpty());
    }

    // Switching the column re-applies the same typed text to the newly chosen field. Index 0 is
    // 单位编号, and no code contains 公司, so no row passes and delete is disabled.
    void changingTheColumnFiltersAgain()
    {
        TFMdm_dw w;
        w.openAsWorkingWindow();
        Dataset &ds = *w.dataset();
        w.ComboBox1->setCurrentIndex(1);
        w.gltj->setText("公司");
        const int byName = ds.recordCount();
        QVERIFY(byName > 0);
        QCOMPARE(ds.filterText(), "单位名称 like '*公司*'");
        w.ComboBox1->setCurrentIndex(0);
        QCOMPARE(ds.filterText(), "单位编号 like '*公司*'");
        QCOMPARE(ds.recordCount(), 0);
        QVERIFY(!w.Bcut->isEnabled());
        // Typed over, the column is unknown: the previous expression stays.
        w.ComboBox1->setEditText("随便");
        w.gltj->setText("DW000");
        QCOMPARE(ds.filterText(), "单位编号 like '*公司*'");
    }

    // The rows fix a floor of 350 and a cap of 600, and in between the width is the column width
    // plus 45. For example, 400 gives 445, and 555 plus 45 reaches the cap of 600 exactly.
    void pickerWidth_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 200 << 350;
        QTest::newRow("between") << 400 << 445;
        QTest::newRow("wide") << 555 << 600;
        QTest::newRow("wider") << 900 << 600;
    }
    void pickerWidth()
    {
        QFETCH(int, columns);
        QFETCH(int, width);
        QCOMPARE(MasterListWindow::pickerWidth(columns), width);
        // A list counts its shown columns only, the code table all of them.
        TFMdm_dw w;
        TFMdm_qt q("计量单位");
        // Column 0 gets the row's width. Every other column gets 50 and is hidden.
        for (MasterListWindow *x : {static_cast<MasterListWindow *>(&w), static_cast<MasterListWindow *>(&q)}) {
            x->Grid->setColumnWidthOf(0, columns);
            for (int c = 1; c < x->Grid->gridColumnCount(); ++c) {
                x->Grid->setColumnWidthOf(c, 50);
                x->Grid->setColumnShown(c, false);
            }
        }
        // The list counts shown columns only, so its width follows column 0 alone.
        QCOMPARE(w.pickerWidth(), width);
        // The code table counts hidden columns too, so the expected width adds their 50 pixels to
        // column 0.
        QCOMPARE(q.pickerWidth(), MasterListWindow::pickerWidth(columns + 50));
    }

    // Both sql and expected are queries run on the sample file, so each row names no record except
    // the literal codes. Empty or unknown caller text lands on the first unpaused partner in code
    // order. A name start, a goods code start or a full name lands on the first unpaused match in
    // code order. A full partner or staff code lands on that code itself.
    void pickerPositionsOnTheCallersText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sql");       // the text the caller has
        QTest::addColumn<QString>("expected");  // the code of the row the picker stands on
        const QString firstPartner = "SELECT 单位编号 FROM 往来单位 WHERE 暂停=0 ORDER BY 单位编号";
        QTest::newRow("partner, empty") << "partner" << "SELECT ''" << firstPartner;
        QTest::newRow("partner, unknown") << "partner" << "SELECT '无此单位'" << firstPartner;
        QTest::newRow("partner, by name start")
            << "partner" << "SELECT substr(单位名称, 1, 3) FROM 往来单位 WHERE 暂停=0 AND id=2"
            << "SELECT a.单位编号 FROM 往来单位 a, 往来单位 b WHERE b.id=2 AND a.暂停=0 AND "
               "substr(a.单位名称, 1, 3)=substr(b.单位名称, 1, 3) ORDER BY a.单位编号";
        QTest::newRow("partner, by code") << "partner" << "SELECT 'DW0003'" << "SELECT 'DW0003'";
        QTest::newRow("goods, by code start") << "goods" << "SELECT 'SP0001'"
                                              << "SELECT 商品编号 FROM 商品资料 WHERE 暂停=0 AND 商品编号 LIKE 'SP0001%' ORDER BY 商品编号";
        QTest::newRow("goods, by name") << "goods" << "SELECT 商品名称 FROM 商品资料 WHERE id=3"
                                        << "SELECT a.商品编号 FROM 商品资料 a, 商品资料 b WHERE b.id=3 AND a.暂停=0 "
                                           "AND a.商品名称=b.商品名称 ORDER BY a.商品编号";
        QTest::newRow("staff, by code") << "staff" << "SELECT 'Y002'" << "SELECT 'Y002'";
        QTest::newRow("staff, by name") << "staff" << "SELECT 员工姓名 FROM 公司员工 WHERE id=1"
                                        << "SELECT a.员工编号 FROM 公司员工 a, 公司员工 b WHERE b.id=1 AND a.暂停=0 "
                                           "AND a.员工姓名=b.员工姓名 ORDER BY a.员工编号";
    }
    void pickerPositionsOnTheCallersText()
    {
        QFETCH(QString, kind);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const Kind k = kindNamed(kind);
        // text() yields the first column of the query's result. expected must find a row, or the
        // test would compare against nothing.
        const QString callers = text(sql), code = text(expected);
        QVERIFY(!code.isEmpty());
        ModalHandlers h;
        QString shownTitle;
        h.enqueue([&](QDialog &d) {
            auto &p = static_cast<MasterListWindow &>(d);
            shownTitle = p.windowTitle();
            QVERIFY(p.BSelect->isVisible() && p.BSelect->isEnabled());
            // The picker hides Panel2 and shows no footer rows, and it opens at the width
            // pickerWidth() computes.
            QVERIFY(p.Panel2->isHidden());
            QCOMPARE(p.Grid->footerRowCount(), 0);
            QCOMPARE(p.width(), p.pickerWidth());
            QCOMPARE(p.dataset()->value(k.code).toString(), code);
            QTest::keyClick(p.Grid, Qt::Key_Return);   // Enter chooses
        });
        QVERIFY(k.pick(callers));
        QCOMPARE(h.pending(), 0);
        // The title is 选择 followed by the table name.
        QCOMPARE(shownTitle, "选择" + k.table);
        // A fresh window of the same kind sees the same dataset. That dataset is still open and
        // stands on the chosen code, which is what the caller reads after the picker.
        std::unique_ptr<MasterListWindow> probe(k.make());
        Dataset &ds = *probe->dataset();
        QVERIFY(ds.isActive());
        QCOMPARE(ds.value(k.code).toString(), code);
    }

    // Five ways to end a picker for each kind; only 选定 and a double click count as a choice.
    void pickerEndings_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("chosen");
        for (const char *kind : {"partner", "goods", "staff"}) {
            QTest::addRow("%s, 选定", kind) << kind << "select" << true;
            QTest::addRow("%s, double click", kind) << kind << "double" << true;
            QTest::addRow("%s, 返回", kind) << kind << "return" << false;
            QTest::addRow("%s, Esc", kind) << kind << "esc" << false;
            QTest::addRow("%s, close box", kind) << kind << "close" << false;
        }
    }
    void pickerEndings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        QFETCH(bool, chosen);
        const Kind k = kindNamed(kind);
        ModalHandlers h;
        h.enqueue([&](QDialog &d) {
            auto &p = static_cast<MasterListWindow &>(d);
            // Row index 2 counts from zero. The chosen record is therefore recNo 3, counting from
            // one, which is what the end of the test checks.
            p.dataset()->moveTo(2);
            if (how == "select")
                QTest::mouseClick(p.BSelect, Qt::LeftButton);
            else if (how == "double")
                emit p.Grid->rowDoubleClicked();
            else if (how == "return")
                QTest::mouseClick(p.BReturn, Qt::LeftButton);
            else if (how == "esc") {
                QTest::keyClick(p.Grid, Qt::Key_Escape);
                QCoreApplication::processEvents(); // 返回 is clicked after the key
            } else
                p.close();
            QVERIFY(!p.isVisible());
        });
        QCOMPARE(k.pick(QString()), chosen);
        QCOMPARE(h.pending(), 0);
        // No dialog may remain open after the picker returns, however it ended.
        QCOMPARE(h.leftOpen(), 0);
        std::unique_ptr<MasterListWindow> probe(k.make());
        Dataset &ds = *probe->dataset();
        // A choice always leaves the dataset open. A cancel closes it for partner and staff but
        // leaves goods open.
        QCOMPARE(ds.isActive(), chosen || !k.closesOnCancel);
        if (chosen)
            QCOMPARE(ds.recNo(), 3);
    }

    void deleteAskedAndRefused_data() { addKinds(); }
    void deleteAskedAndRefused()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        // Finds a code that business rows refer to: a partner in sfk, a goods item in kcmx, or a
        // staff member through sfk.xszg_id.
        const QString used = kind == "partner" ? "SELECT 单位编号 FROM 往来单位 WHERE id IN (SELECT dw_id FROM sfk)"
                             : kind == "goods" ? "SELECT 商品编号 FROM 商品资料 WHERE id IN (SELECT kcsp_id FROM kcmx)"
                                               : "SELECT 员工编号 FROM 公司员工 WHERE id IN (SELECT xszg_id FROM sfk)";
        const QString code = text(used);
        QVERIFY(!code.isEmpty());
        const qint64 rows = scalar("SELECT count(*) FROM " + k.table);
        std::unique_ptr<MasterListWindow> w(k.make());
        w->openAsWorkingWindow();
        Dataset &ds = *w->dataset();
        // The working window shows every record, so the referenced code can be located in it.
        QVERIFY(ds.locate(k.code, Value(code)));
        const QString name = ds.value(k.name).toString();
        MessageRecorder rec;
        // The Yes answers the question; the refusal message that follows must leave both the table
        // and the dataset at their earlier row counts.
        rec.queueAnswer(QMessageBox::Yes);
        QTest::mouseClick(w->Bcut, Qt::LeftButton);
        QCOMPARE(rec.texts(), (QStringList{"删除：" + name + "\n\n记录删除后不能恢复，删除吗？",
                                           "已被业务单据引用过了，不能删除！"}));
        QCOMPARE(scalar("SELECT count(*) FROM " + k.table), rows);
        QCOMPARE(ds.recordCount(), int(rows));

        // A record nothing refers to goes at once; No keeps it.
        exec(QStringLiteral("INSERT INTO %1(id, %2, %3, 暂停) VALUES(9999, 'ZZ9', '无人用', 0)").arg(k.table, k.code, k.name));
        // The dataset is reopened so that it loads the row inserted behind its back.
        ds.close();
        ds.open();
        QVERIFY(ds.locate(k.code, Value("ZZ9")));
        rec.clear();
        rec.queueAnswer(QMessageBox::No);
        // Answered No, the question is asked and the record stays in the table.
        w->BcutClick();
        QCOMPARE(scalar("SELECT count(*) FROM " + k.table + " WHERE id=9999"), 1);
        rec.queueAnswer(QMessageBox::Yes);
        w->BcutClick();
        // After clear() only the two questions are recorded. No refusal appears for a record that
        // nothing refers to.
        QCOMPARE(rec.texts().size(), 2);
        QCOMPARE(scalar("SELECT count(*) FROM " + k.table + " WHERE id=9999"), 0);
    }

    void pausedRecordFoundInTheWorkingWindowAfterAPicker_data() { addKinds(); }
    void pausedRecordFoundInTheWorkingWindowAfterAPicker()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        // Record id 2 is paused; the picker leaves paused records out, as the queries in
        // pickerPositionsOnTheCallersText show.
        exec(QStringLiteral("UPDATE %1 SET 暂停=1 WHERE id=2").arg(k.table));
        const QString paused = text(QStringLiteral("SELECT %1 FROM %2 WHERE id=2").arg(k.code, k.table));
        ModalHandlers h;
        // Chooses whatever row the picker stands on, with no mouse or key event.
        h.enqueue([](QDialog &d) { static_cast<MasterListWindow &>(d).BSelectClick(); });
        QVERIFY(k.pick(QString()));
        QWidget panel;
        // Dispatch tags 10, 11 and 12 open the partner, goods and staff working windows.
        const int tag = kind == "partner" ? 10 : kind == "goods" ? 11 : 12;
        WorkingWindows::dispatch(tag, &panel);
        auto *w = qobject_cast<MasterListWindow *>(WorkingWindows::window(tag));
        QVERIFY(w);
        QCOMPARE(w->Formname->text(), k.table);
        // After a picker the working window is back on filter column 0 and shows every row,
        // including the paused one.
        QCOMPARE(w->ComboBox1->currentIndex(), 0);
        Dataset &ds = *w->dataset();
        QCOMPARE(ds.recordCount(), int(scalar("SELECT count(*) FROM " + k.table)));
        QVERIFY(ds.locate(k.code, Value(paused)));
        // 返回 closes the working window.
        QTest::mouseClick(w->BReturn, Qt::LeftButton);
        // Once 返回 is pressed, the tag has no window any more.
        QVERIFY(!WorkingWindows::window(tag));
        // Leaving closes the partner and staff datasets; goods stay open (only the main
        // window closes DataKcsp, when another item is chosen).
        QCOMPARE(ds.isActive(), kind == "goods");
    }

    // The goods dataset stays open while its working window exists and closes when another item is
    // dispatched. closeAll likewise closes the staff window's dataset.
    void choosingAnotherItemClosesTheGoodsDataset()
    {
        QWidget panel;
        WorkingWindows::dispatch(11, &panel);
        QVERIFY(WorkingWindows::window(11));
        QVERIFY(m_dm->DataKcsp.isActive());
        WorkingWindows::dispatch(12, &panel);
        QVERIFY(!WorkingWindows::window(11));
        QVERIFY(WorkingWindows::window(12));
        QVERIFY(!m_dm->DataKcsp.isActive());
        QVERIFY(m_dm->DataDm_zg.isActive());
        WorkingWindows::closeAll();
        QVERIFY(!m_dm->DataDm_zg.isActive());
    }

    void doubleClickChangesInTheWorkingWindowAndChoosesInThePicker()
    {
        TFMdm_dw w;
        w.openAsWorkingWindow();
        w.dataset()->moveTo(1);   // among the first three, which are never paused
        const QString code = w.dataset()->value("单位编号").toString();
        ModalHandlers h;
        bool editable = false;
        QString shown;
        h.enqueue([&](QDialog &d) {
            // A double click in the working window opens the edit dialog on the current record.
            // The test records whether the code field is enabled and what it shows, then leaves
            // with RzBitBtn2.
            auto &e = static_cast<RecordEditDialog &>(d);
            editable = e.control("RzDBEdit1")->isEnabled();
            shown = static_cast<DbEdit *>(e.control("RzDBEdit1"))->text();
            QTest::mouseClick(e.RzBitBtn2, Qt::LeftButton);
        });
        emit w.Grid->rowDoubleClicked();
        QCOMPARE(h.shown(), QStringList{"TFMdm_wldw_edit"});
        QVERIFY(editable);
        QCOMPARE(shown, code);
        // Changing a record in the working window is not a choice.
        QVERIFY(!w.chosen());

        // In pick mode the menu offers 选定 with its separator; the title strip is gone.
        h.enqueue([](QDialog &d) {
            auto &p = static_cast<MasterListWindow &>(d);
            QVERIFY(menuItem(p, "NBSelect")->isVisible());
            QVERIFY(menuItem(p, "NBSelect")->isEnabled());
            QVERIFY(menuItem(p, "N11")->isVisible());
            QCOMPARE(p.Formname->text(), "选择往来单位");
            menuItem(p, "NBSelect")->trigger();
        });
        // The caller's text is the code read above, so the picker stands on that record and its 选定
        // takes it.
        QVERIFY(PickPartner(code, nullptr));
        // The shared partner dataset is left on the chosen code.
        QCOMPARE(m_dm->DataDm_dw.value("单位编号").toString(), code);
    }

    void innerChoiceIsNotTheOuterPickersChoice()
    {
        // F4 in the goods dialog's category field opens the code-table picker installed here.
        SetCodeTablePicker(PickCodeTable);
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Yes);   // give up the new goods record
        ModalHandlers h;
        QString innerTook;
        // Handlers are taken in the order the dialogs open: first the goods picker, then the goods
        // dialog that 增加 opens modally inside it, then the category picker that F4 opens inside
        // that dialog. Each handler therefore runs nested within the previous one.
        h.enqueue([&](QDialog &d) {          // the goods picker
            auto &p = static_cast<MasterListWindow &>(d);
            QTest::mouseClick(p.Badd, Qt::LeftButton);
            p.close();                       // its close box
        });
        h.enqueue([&](QDialog &d) {          // the goods dialog
            auto &e = static_cast<TFMdm_sp_edit &>(d);
            e.splb->setFocus();
            QTest::keyClick(e.splb, Qt::Key_F4);
            QCoreApplication::processEvents(); // the picker opens after the key
            innerTook = e.dataset()->value("商品类别").toString();
            QTest::mouseClick(e.RzBitBtn2, Qt::LeftButton);
        });
        h.enqueue([](QDialog &d) {           // the category picker: a choice
            auto &q = static_cast<TFMdm_qt &>(d);
            QCOMPARE(q.windowTitle(), "选择商品类别");
            q.BSelectClick();
        });
        // The category picker's 选定 must not count as a choice in the goods picker, which was
        // closed by its close box.
        QVERIFY(!PickGoods(QString(), nullptr));
        QCOMPARE(h.pending(), 0);
        // With no caller text, the category picker stands on the first category in 拼音简码 order;
        // that is the value the goods field takes.
        QCOMPARE(innerTook, text("SELECT 商品类别 FROM 商品类别 ORDER BY 拼音简码"));
    }

    // A row chosen through the grid's accessible selection is the one 选定, pressed through
    // accessibility too, takes; not the row that was current before.
    void accessiblyChosenRowIsPicked_data()
    {
        // Besides the three lists, one row runs the same steps on the 商品类别 code table.
        addKinds();
        QTest::newRow("code table") << "code table";
    }
    void accessiblyChosenRowIsPicked()
    {
        QFETCH(QString, kind);
        InstallAccessibility();
        SetCodeTablePicker(PickCodeTable);
        QString chosen;
        Dataset *list = nullptr;
        ModalHandlers h;
        h.enqueue([&](QDialog &d) {
            auto &p = static_cast<MasterListWindow &>(d);
            list = p.dataset();
            QVERIFY(list->recordCount() > 3);
            // Picks row 2, or row 3 when 2 is already current, so the chosen row always differs
            // from the current one.
            const int row = list->currentIndex() == 2 ? 3 : 2;
            const QString field = kind == "code table" ? QStringLiteral("商品类别") : kindNamed(kind).code;
            chosen = list->valueAt(row, list->fieldIndex(field)).toString();
            QAccessibleTableInterface *t = QAccessible::queryAccessibleInterface(p.Grid)->tableInterface();
            QVERIFY(t);
            QVERIFY(t->selectRow(row));
            QAccessibleInterface *select = QAccessible::queryAccessibleInterface(p.BSelect);
            QCOMPARE(select->text(QAccessible::Name), QStringLiteral("选定"));
            QSignalSpy finished(&p, &QDialog::finished);
            // The press may end the dialog only later, so QTRY_COMPARE waits for finished to fire
            // once.
            select->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_COMPARE(finished.count(), 1);
        });
        if (kind == "code table") {
            QCOMPARE(PickCodeTableValue(QStringLiteral("商品类别"), QString(), nullptr).value_or("<none>"), chosen);
        } else {
            const Kind k = kindNamed(kind);
            QVERIFY(k.pick(QString()));
            // The dataset pointer kept from inside the picker is read after it closes, and it must
            // stand on the accessibly chosen row.
            QCOMPARE(list->value(k.code).toString(), chosen);
        }
        QCOMPARE(h.pending(), 0);
        QCOMPARE(h.leftOpen(), 0);
    }

    // Three code tables, each with three kinds of caller text. Empty text stands on the first
    // entry by 拼音简码. A full name, or a lowercased 拼音简码, stands on the last entry by 拼音简码, so a
    // code is matched regardless of case.
    void codeTablePicker_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");  // the entry the picker stands on
        for (const char *t : {"商品类别", "商品产地", "计量单位"}) {
            const QString table = QString::fromUtf8(t);
            QTest::addRow("%s, empty", t) << table << "" << QString("SELECT %1 FROM %1 ORDER BY 拼音简码").arg(table);
            QTest::addRow("%s, by name", t) << table << QString("SELECT %1 FROM %1 ORDER BY 拼音简码 DESC").arg(table)
                                            << QString("SELECT %1 FROM %1 ORDER BY 拼音简码 DESC").arg(table);
            QTest::addRow("%s, by code", t) << table << QString("SELECT lower(拼音简码) FROM %1 ORDER BY 拼音简码 DESC").arg(table)
                                            << QString("SELECT %1 FROM %1 ORDER BY 拼音简码 DESC").arg(table);
        }
    }
    void codeTablePicker()
    {
        QFETCH(QString, table);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        SetCodeTablePicker(PickCodeTable);
        // Empty caller text passes a null string instead of running a query.
        const QString callers = typed.isEmpty() ? QString() : text(typed);
        const QString entry = text(expected);
        ModalHandlers h;
        h.enqueue([&](QDialog &d) {
            auto &q = static_cast<TFMdm_qt &>(d);
            QCOMPARE(q.windowTitle(), "选择" + table);
            QCOMPARE(q.dataset()->value(table).toString(), entry);
            QCOMPARE(q.Grid->footerRowCount(), 0);
            QVERIFY(q.BSelect->isEnabled());
            q.BSelectClick();
        });
        QCOMPARE(PickCodeTableValue(table, callers, nullptr).value_or("<none>"), entry);
        // The probe window is destroyed at the end of the block, but the test goes on using ds.
        // The table's dataset therefore outlives its window.
        Dataset *ds = nullptr;
        {
            TFMdm_qt probe(table);
            ds = probe.dataset();
        }
        QVERIFY(ds->isActive());
        // Cancelled: nothing, and the table's dataset closed.
        h.enqueue([](QDialog &d) { static_cast<TFMdm_qt &>(d).BreturnClick(); });
        QVERIFY(!PickCodeTableValue(table, callers, nullptr).has_value());
        QVERIFY(!ds->isActive());
    }

    // A second picker of the same code table, closed without a choice while the first is
    // still up, lets the table's list go under the first: 增加 there then adds nothing and
    // raises nothing (it ended in "数据集没有打开。" before).
    void codeTablePickerUnderAnother()
    {
        const QString table = QStringLiteral("计量单位");
        const qint64 before = scalar("SELECT count(*) FROM 计量单位");
        ModalHandlers h;
        // While the first picker is up, its handler opens a second picker of the same table and
        // cancels it. That cancel closes the dataset under the first picker, and 增加 there must
        // then add nothing and show no message.
        h.enqueue([&](QDialog &d) {
            auto &first = static_cast<TFMdm_qt &>(d);
            h.enqueue([](QDialog &second) { static_cast<TFMdm_qt &>(second).BreturnClick(); });
            QVERIFY(!PickCodeTable(table, QString(), nullptr).has_value());
            QVERIFY(!first.dataset()->isActive());
            first.BaddClick();
            first.BreturnClick();
        });
        QVERIFY(!PickCodeTable(table, QString(), nullptr).has_value());
        QCOMPARE(h.pending(), 0);
        // The row count of 计量单位 is unchanged after both pickers.
        QCOMPARE(scalar("SELECT count(*) FROM 计量单位"), before);
    }

    void codeTableSeriesOfNewEntries()
    {
        const qint64 before = scalar("SELECT count(*) FROM 计量单位");
        MessageRecorder rec;
        ModalHandlers h;
        // 增加 runs the edit dialog modally. The 返回 in the next line runs only after that dialog has
        // closed.
        h.enqueue([](QDialog &d) {
            auto &q = static_cast<TFMdm_qt &>(d);
            QTest::mouseClick(q.Badd, Qt::LeftButton);
            q.BreturnClick();
        });
        h.enqueue([](QDialog &d) {
            auto &e = static_cast<TFMdm_qt_edit &>(d);
            QCOMPARE(e.windowTitle(), "计量单位");
            // Each RzBitBtn1 saves one entry and keeps the dialog open for the next one; RzBitBtn2
            // finally closes it.
            for (const char *n : {"公斤甲", "千克乙", "吨丙"}) {
                e.RzDBEdit1->setFocus();
                kvl::testing::typeText(e.RzDBEdit1, QString::fromUtf8(n));
                QTest::mouseClick(e.RzBitBtn1, Qt::LeftButton);
                QVERIFY(e.isVisible());
            }
            QTest::mouseClick(e.RzBitBtn2, Qt::LeftButton);
            QVERIFY(!e.isVisible());
        });
        QVERIFY(!PickCodeTable("计量单位", QString(), nullptr).has_value());
        QCOMPARE(h.pending(), 0);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(scalar("SELECT count(*) FROM 计量单位"), before + 3);
        // 拼音简码 is filled on save from the name's pinyin initials: 千克乙 becomes QKY.
        QCOMPARE(text("SELECT 拼音简码 FROM 计量单位 WHERE 计量单位='千克乙'"), "QKY");
    }

    // Unlike the master lists, deleting a category that goods use asks once and deletes. The goods
    // keep their category text unchanged.
    void deletingAUsedCategoryKeepsTheGoodsName()
    {
        const QString used = text("SELECT 商品类别 FROM 商品资料 WHERE id=1");
        const qint64 goods = scalar(QStringLiteral("SELECT count(*) FROM 商品资料 WHERE 商品类别='%1'").arg(used));
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Yes);
        ModalHandlers h;
        h.enqueue([&](QDialog &d) {
            auto &q = static_cast<TFMdm_qt &>(d);
            QCOMPARE(q.dataset()->value("商品类别").toString(), used);
            q.BcutClick();
            q.BreturnClick();
        });
        // The picker's result does not matter here; only the delete inside it does.
        PickCodeTable("商品类别", used, nullptr);
        // Only the question is recorded, with no refusal after it.
        QCOMPARE(rec.texts(), QStringList{"删除：" + used + "\n\n记录删除后不能恢复，删除吗？"});
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM 商品类别 WHERE 商品类别='%1'").arg(used)), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM 商品资料 WHERE 商品类别='%1'").arg(used)), goods);
    }

    // 暂停 is a check box in every list and picker: no text of its own, ticked as the data
    // file holds it, and a click on it in these read-only lists changes nothing.
    void pausedShowsAsACheckBox_data() { addKinds(); }
    void pausedShowsAsACheckBox()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        exec("UPDATE " + k.table + " SET 暂停=1 WHERE id=2");
        std::unique_ptr<MasterListWindow> w(k.make());
        // The window is sized and shown so that visualRect gives real geometry for the click
        // below.
        w->resize(1000, 600);
        w->openAsWorkingWindow();
        w->show();
        DataGrid &g = *w->Grid;
        Dataset &ds = *w->dataset();
        const int paused = g.columnOfField("暂停");
        QVERIFY(paused >= 0);
        const QAbstractItemModel &m = *g.model();
        // Grid columns and model sections can differ, so the 暂停 cell is read at its model section.
        const int section = g.sectionOfColumn(paused);
        int ticked = 0;
        for (int r = 0; r < m.rowCount(); ++r) {
            for (int s = 0; s < m.columnCount(); ++s) {
                const QString shown = m.index(r, s).data().toString();
                // No column of any row shows a boolean as the text True or False.
                QVERIFY2(shown != "True" && shown != "False", qPrintable(shown));
            }
            const QModelIndex cell = m.index(r, section);
            QCOMPARE(cell.data().toString(), QString());
            const bool on = ds.valueAt(r, ds.fieldIndex("暂停")).toInt() != 0;
            QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(on ? Qt::Checked : Qt::Unchecked));
            // The cell carries a check state but cannot be toggled by the user.
            QVERIFY(!(cell.flags() & Qt::ItemIsUserCheckable));
            ticked += on;
        }
        // Record id 2 was paused, so at least one box must be ticked.
        QVERIFY(ticked > 0);
        // A click on the check box of a paused record.
        int row = 0;
        // Finds the first paused row; ticked > 0 guarantees the loop ends.
        while (ds.valueAt(row, ds.fieldIndex("暂停")).toInt() == 0)
            ++row;
        g.setCurrentIndex(m.index(row, section));
        const QRect cell = g.visualRect(m.index(row, section));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
        // The click leaves the dataset in Browse and the record still paused. The file keeps the
        // same number of paused rows as were ticked.
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.valueAt(row, ds.fieldIndex("暂停")).toInt(), 1);
        QCOMPARE(scalar("SELECT count(*) FROM " + k.table + " WHERE 暂停=1"), qint64(ticked));
    }

    // Names of twelve Chinese characters show whole in a list at its default widths.
    // Assistive technology reads a list's columns as the user sees them: the columns shown,
    // in the order shown after the user moved and hid some, and nothing of the hidden fields.
    void accessibleColumnsAsShown_data() { addKinds(); }
    void accessibleColumnsAsShown()
    {
        QFETCH(QString, kind);
        InstallAccessibility();
        const Kind k = kindNamed(kind);
        std::unique_ptr<MasterListWindow> w(k.make());
        w->openAsWorkingWindow();
        DataGrid &g = *w->Grid;
        // The list needs more than three shown columns, so that one can be moved and another
        // hidden while name and code stay shown.
        QList<int> shown = g.visibleColumns();
        QVERIFY(shown.size() > 3);
        // The last shown column moves to the front.
        g.moveColumn(shown.last(), 0);
        for (int c : shown)
            if (c != g.columnOfField(k.name) && c != g.columnOfField(k.code) && c != shown.last()) {
                g.setColumnShown(c, false);
                break;
            }
        shown = g.visibleColumns();
        QAccessibleTableInterface *t = QAccessible::queryAccessibleInterface(&g)->tableInterface();
        QVERIFY(t);
        QStringList expected, exposed;
        for (int c : shown)
            expected << g.columnTitle(c);
        for (int c = 0; c < t->columnCount(); ++c)
            exposed << t->columnDescription(c);
        QCOMPARE(exposed, expected);
        // A field's place among the shown columns is its accessible column index.
        const int name = int(shown.indexOf(g.columnOfField(k.name)));
        QVERIFY(name >= 0 && t->cellAt(0, name));
        // The accessible cell reads the same display text the grid shows for row 0.
        QCOMPARE(t->cellAt(0, name)->text(QAccessible::Name),
                 w->dataset()->displayTextAt(0, w->dataset()->fieldIndex(k.name)));
    }

    void longChineseNamesShowWhole_data() { addKinds(); }
    void longChineseNamesShowWhole()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        // The staff name has eight characters; the partner and goods names have twelve.
        const QString name = kind == "staff" ? QStringLiteral("欧阳长沙重庆厦门") : QStringLiteral("欧阳长沙重庆厦门测试公司");
        exec("UPDATE " + k.table + " SET " + k.name + "='" + name + "' WHERE id=1");
        std::unique_ptr<MasterListWindow> w(k.make());
        w->openAsWorkingWindow();
        DataGrid &g = *w->Grid;
        // Every shown column must fit both its title and its footer at default widths.
        for (int c : g.visibleColumns()) {
            QVERIFY2(titleShowsWhole(g, c), qPrintable(g.columnTitle(c)));
            QVERIFY2(footerShowsWhole(g, c), qPrintable(g.columnTitle(c)));
        }
        // The long name itself must fit whole in its cell.
        QVERIFY(cellShowsWhole(g, g.columnOfField(k.name), name));
    }

    // A picker opens at the same width every time, the width of its shown columns as they
    // stand with its list open; the first opening used to be narrower.
    void pickersOpenAtOneWidth_data() { addKinds(); }
    void pickersOpenAtOneWidth()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        QList<int> widths, fromColumns;
        ModalHandlers h;
        // Two handlers for two pickers. Each records the dialog's width and the width
        // pickerWidth() derives from the sum of its shown column widths while the list is open.
        for (int i = 0; i < 2; ++i)
            h.enqueue([&](QDialog &d) {
                auto &p = static_cast<MasterListWindow &>(d);
                widths << p.width();
                int sum = 0;
                for (int c : p.Grid->visibleColumns())
                    sum += p.Grid->columnWidthOf(c);
                fromColumns << MasterListWindow::pickerWidth(sum);
                QTest::mouseClick(p.BReturn, Qt::LeftButton);
            });
        QVERIFY(!k.pick(QString()));
        QVERIFY(!k.pick(QString()));
        QCOMPARE(h.pending(), 0);
        QCOMPARE(widths.size(), 2);
        // Both openings must have the same width, and each must match its own columns.
        QCOMPARE(widths[0], widths[1]);
        QCOMPARE(widths, fromColumns);
    }

    // A double click on an empty pick list closes the picker, and nothing is taken.
    void doubleClickOnAnEmptyPicker_data() { addKinds(); }
    void doubleClickOnAnEmptyPicker()
    {
        QFETCH(QString, kind);
        const Kind k = kindNamed(kind);
        bool closed = false;
        ModalHandlers h;
        h.enqueue([&](QDialog &d) {
            auto &p = static_cast<MasterListWindow &>(d);
            // A filter text that no record contains leaves the list empty and 选定 disabled.
            p.gltj->setText("无此记录的过滤文字");
            QCOMPARE(p.dataset()->recordCount(), 0);
            QVERIFY(!p.BSelect->isEnabled());
            // A double click in the middle of the empty grid's viewport.
            QTest::mouseDClick(p.Grid->viewport(), Qt::LeftButton, {}, p.Grid->viewport()->rect().center());
            closed = !p.isVisible();
            // If the double click did not close the picker, mrAbort ends it so the pick call
            // returns and the failed check below reports it.
            if (!closed)
                p.done(mrAbort);
        });
        QVERIFY(!k.pick(QString()));
        // The picker was already closed when the handler checked it, so the double click itself
        // ended it.
        QVERIFY(closed);
        QCOMPARE(h.leftOpen(), 0);
    }
};

// QTEST_MAIN supplies main(), which runs every slot above with each of its data rows.
QTEST_MAIN(TestListWindows)
#include "test_list_windows.moc"
