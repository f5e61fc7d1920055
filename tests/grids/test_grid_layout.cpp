// Grid sort and saved layouts on a sample data file: the sort text of the marks,
// sorting by two columns and back, the layout dialog (its controls, cancel, Esc,
// the default-restoring path, best widths), the rows written to GridColSelect and
// a restart that reads them back, saved rows the grid cannot use, database
// errors, and the best-fit widths (every text shown whole, a sort mark beside the
// title) with their 500-pixel cap.
#include "BaseQueries.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DbError.h"
#include "DbErrorText.h"
#include "FitColumnWidths.h"
#include "GridLayout.h"
#include "GridSort.h"
#include "GridTestFile.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ModalResult.h"
#include "ShownWhole.h"

#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

namespace {

const QString kKey = QStringLiteral("办理业务");

struct LayoutRow
{
    QString caption;
    qint64 width;
    qint64 index;
    bool operator==(const LayoutRow &o) const
    {
        return caption == o.caption && width == o.width && index == o.index;
    }
};

char *toString(const LayoutRow &r)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3)").arg(r.caption).arg(r.width).arg(r.index));
}

QList<LayoutRow> savedRows(GridTestFile &file, const QString &key = kKey)
{
    Dataset &q = file.dm->query(QStringLiteral(
        "select TitleCaption, ColWidth, ColIndex, UserID from GridColSelect where Fname=:k order by rowid"));
    q.setParam(QStringLiteral("k"), Value(key));
    q.open();
    QList<LayoutRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        if (q.value(QStringLiteral("UserID")).toInt() != 1)
            qWarning("a layout row of another user");
        rows << LayoutRow{q.value(QStringLiteral("TitleCaption")).toString(),
                          q.value(QStringLiteral("ColWidth")).toInt(), q.value(QStringLiteral("ColIndex")).toInt()};
    }
    q.close();
    return rows;
}

void saveRow(GridTestFile &file, const QString &caption, qint64 width, qint64 index)
{
    Dataset &q = file.dm->query(QStringLiteral(
        "INSERT INTO GridColSelect (Fname,UserID,TitleCaption,ColWidth,ColIndex) VALUES (:a,1,:b,:c,:d)"));
    q.setParam(QStringLiteral("a"), Value(kKey));
    q.setParam(QStringLiteral("b"), Value(caption));
    q.setParam(QStringLiteral("c"), Value::integer(width));
    q.setParam(QStringLiteral("d"), Value::integer(index));
    q.execSql();
}

void setUpGrid(DataGrid &grid, Dataset &ds)
{
    addDocumentColumns(grid);
    grid.setDataset(&ds);
}

void clickItem(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

QStringList titlesInOrder(const DataGrid &grid, bool shownOnly)
{
    QStringList r;
    for (int c : shownOnly ? grid.visibleColumns() : grid.columnOrder())
        r << grid.columnTitle(c);
    return r;
}

// A text whose width in `fm` is exactly `pixels`, made of two kinds of letters.
QString textOfWidth(const QFontMetrics &fm, int pixels)
{
    const QString letters = QStringLiteral("0MWmnoiljt1ABCDEFGHxyz");
    for (QChar a : letters)
        for (QChar b : letters) {
            const int wa = fm.horizontalAdvance(a);
            const int wb = fm.horizontalAdvance(b);
            for (int na = pixels / wa; na >= 0; --na) {
                const int rest = pixels - na * wa;
                if (rest % wb != 0)
                    continue;
                QString t = QString(na, a) + QString(rest / wb, b);
                if (fm.horizontalAdvance(t) == pixels)
                    return t;
            }
        }
    return QString();
}

} // namespace

class TestGridLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void sortTextOfTheMarks_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QList<bool>>("descending");
        QTest::addColumn<QString>("text");
        QTest::newRow("no marks") << QStringList() << QList<bool>() << QString();
        QTest::newRow("one ascending") << QStringList{QStringLiteral("单号")} << QList<bool>{false}
                                       << QStringLiteral("单号");
        QTest::newRow("one descending") << QStringList{QStringLiteral("单号")} << QList<bool>{true}
                                        << QStringLiteral("单号 DESC ");
        QTest::newRow("the example") << QStringList{QStringLiteral("单号"), QStringLiteral("制单日期")}
                                     << QList<bool>{false, true} << QStringLiteral("单号, 制单日期 DESC ");
        QTest::newRow("three") << QStringList{QStringLiteral("类别"), QStringLiteral("单号"), QStringLiteral("制单日期")}
                               << QList<bool>{true, false, false} << QStringLiteral("类别 DESC , 单号, 制单日期");
    }

    void sortTextOfTheMarks()
    {
        QFETCH(QStringList, fields);
        QFETCH(QList<bool>, descending);
        QFETCH(QString, text);
        GridTestFile file;
        DataGrid grid;
        Dataset &ds = file.openDocumentsIn(grid);
        QList<DataGrid::SortMark> marks;
        for (int i = 0; i < fields.size(); ++i)
            marks << DataGrid::SortMark{grid.columnOfField(fields[i]), descending[i]};
        grid.setSortMarks(marks);
        ApplyGridSort(grid);
        QCOMPARE(ds.sortText(), text);
        QCOMPARE(GridSortText(grid), text);
    }

    void sortByTwoColumnsAndBack()
    {
        GridTestFile file;
        DataGrid grid;
        Dataset &ds = file.openDocumentsIn(grid);
        const int name = grid.addColumn(QStringLiteral("单位名称"));
        const int date = grid.columnOfField(QStringLiteral("制单日期"));
        // The window's handler of the marks, as every list window connects it.
        QObject::connect(&grid, &DataGrid::sortMarkingChanged, &grid, [&grid] { ApplyGridSort(grid); });
        QSignalSpy reread(&ds, &Dataset::opened);
        const int nameField = ds.fieldIndex(QStringLiteral("单位名称"));
        const int dateField = ds.fieldIndex(QStringLiteral("制单日期"));
        const int idField = ds.fieldIndex(QStringLiteral("id"));

        grid.setSortMarks({{name, false}});
        QStringList namesAlone;
        for (int r = 0; r < ds.recordCount(); ++r)
            namesAlone << ds.valueAt(r, nameField).toString();

        grid.clickTitle(grid.sectionOfColumn(date), Qt::ControlModifier);
        grid.clickTitle(grid.sectionOfColumn(date), Qt::ControlModifier);
        QCOMPARE(ds.sortText(), QStringLiteral("单位名称, 制单日期 DESC "));
        QStringList names;
        for (int r = 0; r < ds.recordCount(); ++r) {
            names << ds.valueAt(r, nameField).toString();
            if (r > 0 && names[r] == names[r - 1])
                QVERIFY(ds.valueAt(r, dateField).dateTimeSecs() <= ds.valueAt(r - 1, dateField).dateTimeSecs());
        }
        QCOMPARE(names, namesAlone);
        QVERIFY(names.removeDuplicates() > 0); // some partner has several documents

        grid.clearSortMarks();
        QCOMPARE(ds.sortText(), QString());
        for (int r = 1; r < ds.recordCount(); ++r)
            QVERIFY(ds.valueAt(r, idField).toInt() > ds.valueAt(r - 1, idField).toInt());
        QCOMPARE(reread.count(), 0);

        // A closed dataset is left alone.
        ds.close();
        grid.setSortMarks({{name, true}});
        QCOMPARE(ds.sortText(), QString());
    }

    void theDialogAsLaidOut()
    {
        GridTestFile file;
        DataGrid grid;
        file.openDocumentsIn(grid);
        const int remark = grid.columnOfField(QStringLiteral("备注"));
        grid.setColumnShown(remark, false);
        grid.moveColumn(grid.columnOfField(QStringLiteral("单号")), 0);
        saveRow(file, QStringLiteral("单号"), 80, 0);
        saveRow(file, QStringLiteral("类别"), 80, 1);
        const QStringList order = titlesInOrder(grid, false);
        ModalHandlers handlers;
        handlers.enqueue([&](QDialog &d) {
            QCOMPARE(d.objectName(), QStringLiteral("TFMGridColSelect"));
            QCOMPARE(d.windowTitle(), QStringLiteral("自定义表格"));
            QCOMPARE(d.size(), QSize(304, 367));
            QVERIFY(!(d.windowFlags() & Qt::WindowMinMaxButtonsHint));
            QCOMPARE(d.findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                     QStringLiteral("\u3000\u3000为了使表格的显示更加个性化，您可以设定适应自已要求的表格。系统会保存您的设定。"));
            QCOMPARE(d.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->text(),
                     QStringLiteral("恢复系统黙认设定"));
            QCOMPARE(d.findChild<QGroupBox *>(QStringLiteral("GroupBox1"))->title(), QStringLiteral("保存列宽"));
            QCOMPARE(d.findChild<QGroupBox *>(QStringLiteral("GroupBox2"))->title(), QStringLiteral("保存列顺序"));
            const QList<std::pair<const char *, const char *>> radios = {
                {"RadioButton1", "当前表格列宽"}, {"RadioButton2", "系统默认列宽"}, {"RadioButton5", "最佳列宽"},
                {"RadioButton3", "当前表格顺序"}, {"RadioButton4", "系统默认顺序"}};
            for (const auto &[name, text] : radios)
                QCOMPARE(d.findChild<QRadioButton *>(QString::fromUtf8(name))->text(), QString::fromUtf8(text));
            QVERIFY(d.findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->isChecked());
            QVERIFY(d.findChild<QRadioButton *>(QStringLiteral("RadioButton3"))->isChecked());
            QCOMPARE(d.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->text(), QStringLiteral("确定(&Yes)"));
            QCOMPARE(d.findChild<QPushButton *>(QStringLiteral("RzBitBtn2"))->text(), QStringLiteral("取消(&Esc)"));
            // Every column, hidden ones too, in the grid's current order; ticked as saved.
            auto *list = d.findChild<QListWidget *>(QStringLiteral("RzCheckList1"));
            QStringList items;
            QStringList ticked;
            for (int i = 0; i < list->count(); ++i) {
                items << list->item(i)->text();
                if (list->item(i)->checkState() == Qt::Checked)
                    ticked << list->item(i)->text();
            }
            QCOMPARE(items, order);
            QCOMPARE(ticked, QStringList({QStringLiteral("单号"), QStringLiteral("类别")}));
            // A click anywhere on an item toggles it once.
            clickItem(list, 3);
            QCOMPARE(list->item(3)->checkState(), Qt::Checked);
            clickItem(list, 3);
            QCOMPARE(list->item(3)->checkState(), Qt::Unchecked);
            QWidget *focused = d.focusWidget() ? d.focusWidget() : &d;
            QTest::keyClick(focused, Qt::Key_Escape);
            QCoreApplication::processEvents(); // 取消 is clicked after the key
            QCOMPARE(d.result(), int(mrAbort));
        });
        EditGridLayout(kKey, grid);
        QCOMPARE(handlers.shown(), QStringList({QStringLiteral("TFMGridColSelect")}));
        QCOMPARE(handlers.leftOpen(), 0);
        QCOMPARE(savedRows(file).size(), 2);
    }

    void cancelChangesNothing()
    {
        GridTestFile file;
        DataGrid grid;
        file.openDocumentsIn(grid);
        saveRow(file, QStringLiteral("单号"), 80, 0);
        LoadGridLayout(kKey, grid);
        const QList<LayoutRow> before = savedRows(file);
        const QStringList shown = titlesInOrder(grid, true);
        ModalHandlers handlers;
        handlers.enqueue([](QDialog &d) {
            auto *list = d.findChild<QListWidget *>(QStringLiteral("RzCheckList1"));
            for (int i = 0; i < list->count(); ++i)
                clickItem(list, i);
            d.findChild<QRadioButton *>(QStringLiteral("RadioButton5"))->setChecked(true);
            d.findChild<QPushButton *>(QStringLiteral("RzBitBtn2"))->click();
        });
        EditGridLayout(kKey, grid);
        QCOMPARE(savedRows(file), before);
        QCOMPARE(titlesInOrder(grid, true), shown);
        QCOMPARE(grid.columnWidthOf(grid.columnOfField(QStringLiteral("单号"))), 80);
    }

    void layoutRoundTripAndRestart()
    {
        GridTestFile file;
        QList<int> order;
        QList<int> widths;
        QStringList shown;
        {
            DataGrid grid;
            file.openDocumentsIn(grid);
            LoadGridLayout(kKey, grid); // a first opening: the default layout
            QCOMPARE(grid.visibleColumns().size(), documentColumns().size());
            const DocumentGridColumns columns = documentGridColumns(grid);
            grid.moveColumn(columns.number, 0);
            grid.setColumnWidthOf(columns.remark, 151);
            const QList<int> before = grid.columnOrder();
            ModalHandlers handlers;
            handlers.enqueue([&](QDialog &d) {
                auto *list = d.findChild<QListWidget *>(QStringLiteral("RzCheckList1"));
                clickItem(list, int(before.indexOf(columns.staff)));
                d.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
            });
            EditGridLayout(kKey, grid);
            QCOMPARE(handlers.shown().size(), 1);

            QList<LayoutRow> expected;
            for (int i = 0; i < before.size(); ++i)
                if (before[i] != columns.staff)
                    expected << LayoutRow{grid.columnTitle(before[i]), grid.columnWidthOf(before[i]), i};
            QCOMPARE(savedRows(file), expected);
            QCOMPARE(expected.first().caption, QStringLiteral("单号"));
            QVERIFY(expected.contains(LayoutRow{QStringLiteral("备注"), 151, before.indexOf(columns.remark)}));
            // The column disappears at once.
            QVERIFY(!grid.isColumnShown(columns.staff));
            QVERIFY(grid.horizontalHeader()->isSectionHidden(grid.sectionOfColumn(columns.staff)));
            order = grid.columnOrder();
            shown = titlesInOrder(grid, true);
            for (int c = 0; c < grid.gridColumnCount(); ++c)
                widths << grid.columnWidthOf(c);
            grid.setDataset(nullptr);
        }

        // The program loads a window's layout before it opens the window's dataset,
        // while the captions the data module gives its fields are not known yet.
        file.restart();
        Dataset &ds = file.dm->DataSfk;
        ds.setSql(BaseQueries::dataSfk() + QStringLiteral(" order by sfk.id"));
        DataGrid grid;
        setUpGrid(grid, ds);
        LoadGridLayout(kKey, grid);
        ds.open();
        QCOMPARE(titlesInOrder(grid, true), shown);
        QCOMPARE(grid.columnOrder(), order);
        for (int c : grid.visibleColumns())
            QCOMPARE(grid.columnWidthOf(c), widths[c]);
        QVERIFY(!grid.isColumnShown(grid.columnOfField(QStringLiteral("员工姓名"))));
    }

    void restoringTheDefaultsWritesNoRows()
    {
        GridTestFile file;
        DataGrid grid;
        file.openDocumentsIn(grid);
        saveRow(file, QStringLiteral("单号"), 80, 0);
        saveRow(file, QStringLiteral("类别"), 90, 1);
        LoadGridLayout(kKey, grid);
        QCOMPARE(grid.visibleColumns().size(), 2);
        ModalHandlers handlers;
        handlers.enqueue([](QDialog &d) {
            d.findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->click();
            auto *list = d.findChild<QListWidget *>(QStringLiteral("RzCheckList1"));
            for (int i = 0; i < list->count(); ++i)
                QCOMPARE(list->item(i)->checkState(), Qt::Checked);
            QVERIFY(d.findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->isChecked());
            QVERIFY(d.findChild<QRadioButton *>(QStringLiteral("RadioButton4"))->isChecked());
            QVERIFY(d.isVisible()); // the dialog stays open
            d.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        });
        EditGridLayout(kKey, grid);
        QCOMPARE(savedRows(file), QList<LayoutRow>());
        QCOMPARE(titlesInOrder(grid, true), titlesInOrder(grid, false));
        QCOMPARE(grid.visibleColumns(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
        for (int c = 0; c < grid.gridColumnCount(); ++c)
            QCOMPARE(grid.columnWidthOf(c), grid.defaultColumnWidth(c));
    }

    void defaultWidthsAndOrderAreSavedAsMinusOne()
    {
        GridTestFile file;
        DataGrid grid;
        file.openDocumentsIn(grid);
        grid.moveColumn(grid.columnOfField(QStringLiteral("结帐单号")), 0);
        grid.setColumnWidthOf(0, 222);
        ModalHandlers handlers;
        handlers.enqueue([](QDialog &d) {
            clickItem(d.findChild<QListWidget *>(QStringLiteral("RzCheckList1")), 0); // 结帐单号 off
            d.findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->setChecked(true);
            d.findChild<QRadioButton *>(QStringLiteral("RadioButton4"))->setChecked(true);
            d.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        });
        EditGridLayout(kKey, grid);
        const QList<LayoutRow> rows = savedRows(file);
        QCOMPARE(rows.size(), 8);
        for (const LayoutRow &r : rows)
            QCOMPARE(std::make_pair(r.width, r.index), std::make_pair(qint64(-1), qint64(-1)));
        QCOMPARE(titlesInOrder(grid, true).first(), grid.columnTitle(0));
        QCOMPARE(grid.columnWidthOf(0), grid.defaultColumnWidth(0));
        QVERIFY(!grid.isColumnShown(grid.columnOfField(QStringLiteral("结帐单号"))));
    }

    void bestWidthsAreSaved()
    {
        GridTestFile file;
        DataGrid grid;
        Dataset &ds = file.openDocumentsIn(grid);
        ModalHandlers handlers;
        handlers.enqueue([](QDialog &d) {
            d.findChild<QRadioButton *>(QStringLiteral("RadioButton5"))->setChecked(true);
            d.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        });
        EditGridLayout(kKey, grid);
        DataGrid fitted;
        setUpGrid(fitted, ds);
        FitColumnWidths(fitted);
        const QList<LayoutRow> rows = savedRows(file);
        QCOMPARE(rows.size(), 9);
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].width, qint64(fitted.columnWidthOf(i)));
            QCOMPARE(grid.columnWidthOf(i), fitted.columnWidthOf(i));
        }
    }

    // Over amounts of every size, sign and count of trailing zeros, with some rounded into
    // another digit by the decimals shown (999.995 beside 100.001): each column exactly as wide as
    // measuring every text of every row makes it, though far from every text is measured.
    void bestWidthsEqualMeasuringEveryText()
    {
        GridTestFile file;
        file.dm->ConKVL.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
            "INSERT INTO sfk(制单日期, 类别, 单号, dw_id, xszg_id, 应收款金额（出货）, 结帐、应付款金额（进货）, 备注) "
            "SELECT printf('20%02d-%02d-%02d 00:00:00', i % 30, i % 12 + 1, i % 28 + 1), '出货', 'T' || i, 1, 1, "
            "(i * 7919 % 1000003) * (CASE WHEN i % 3 = 0 THEN -1 ELSE 1 END) "
            "* (CASE i % 5 WHEN 0 THEN 1 WHEN 1 THEN 10 WHEN 2 THEN 1000 WHEN 3 THEN 99 ELSE 100003 END), "
            "CASE i WHEN 6 THEN 9990010 WHEN 7 THEN 9999950 WHEN 8 THEN 1000010 WHEN 9 THEN -99950 WHEN 10 THEN -10010 "
            "ELSE i * 10 END, "
            "substr('AVAWTyW1Lj', 1, i % 10) FROM n"));
        DataGrid grid;
        // These rows alone: the sample's own amounts are wider.
        Dataset &ds = file.openDocuments(QStringLiteral(" where sfk.单号 like 'T%'"));
        // Amounts as the statistics hold them: ten-thousandths, shown to two decimals.
        ds.close();
        ds.setColumnType(QStringLiteral("应收款金额（出货）"), ValueType::Money);
        ds.setColumnType(QStringLiteral("结帐、应付款金额（进货）"), ValueType::Money);
        ds.open();
        // Titles of one character, so that the texts decide.
        for (const QString &f : documentColumns())
            grid.addColumn(f, QStringLiteral("额"));
        grid.setDataset(&ds);
        grid.resize(900, 500);
        grid.show();
        FitColumnWidths(grid);
        const QFontMetrics fm(grid.font());
        for (int c = 0; c < grid.gridColumnCount(); ++c) {
            const int margins = grid.cellWidthFor(c, QStringLiteral("0")) - fm.horizontalAdvance(QLatin1Char('0'));
            int widest = grid.titleWidthFor(c);
            for (int r = 0; r < ds.recordCount(); ++r)
                widest = qMax(widest, grid.cellWidthFor(c, ds.displayTextAt(r, grid.fieldIndexOf(c))));
            QCOMPARE(grid.columnWidthOf(c), widest - margins > 500 ? 500 : widest);
        }
    }

    // After 最佳列宽 every text of a column shows whole, judged as the widgets draw it: the
    // cells with the style's margins, the title beside a sort mark, the footer; and no
    // column is wider than its widest text needs.
    void bestWidthsShowEveryTextWhole()
    {
        GridTestFile file;
        DataGrid grid;
        Dataset &ds = file.openDocumentsIn(grid);
        grid.addColumn(QStringLiteral("单位名称"));
        grid.setFooter(1, FooterKind::Count);
        grid.setFooter(3, FooterKind::Sum);
        grid.resize(900, 500);
        grid.show();
        QList<DataGrid::SortMark> marks;
        for (int c = 0; c < grid.gridColumnCount(); ++c)
            marks << DataGrid::SortMark{c, c % 2 == 1};
        grid.setSortMarks(marks);
        FitColumnWidths(grid);
        auto whole = [&](int c) {
            bool all = titleShowsWhole(grid, c) && footerShowsWhole(grid, c);
            for (int r = 0; r < ds.recordCount() && all; ++r)
                all = cellShowsWhole(grid, c, ds.displayTextAt(r, grid.fieldIndexOf(c)));
            return all;
        };
        for (int c = 0; c < grid.gridColumnCount(); ++c) {
            QVERIFY2(whole(c), qPrintable(grid.columnTitle(c)));
            const int fitted = grid.columnWidthOf(c);
            grid.setColumnWidthOf(c, fitted - 3);
            QVERIFY2(!whole(c), qPrintable(grid.columnTitle(c)));
            grid.setColumnWidthOf(c, fitted);
        }
    }

    void savedRowsTheGridCannotUse_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<bool>("defaultWidth");
        QTest::newRow("width 0") << qint64(0) << qint64(0) << true;
        QTest::newRow("width -1") << qint64(-1) << qint64(0) << true;
        QTest::newRow("width 77") << qint64(77) << qint64(0) << false;
        QTest::newRow("index -1") << qint64(77) << qint64(-1) << false;
    }

    void savedRowsTheGridCannotUse()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, index);
        QFETCH(bool, defaultWidth);
        GridTestFile file;
        DataGrid grid;
        file.openDocumentsIn(grid);
        const int remark = grid.columnOfField(QStringLiteral("备注"));
        saveRow(file, QStringLiteral("类别"), 90, 0);
        saveRow(file, QStringLiteral("没有这一列"), 50, 1);
        saveRow(file, QStringLiteral("备注"), width, index);
        LoadGridLayout(kKey, grid);
        QCOMPARE(grid.columnWidthOf(remark), defaultWidth ? grid.defaultColumnWidth(remark) : int(width));
        QCOMPARE(grid.columnWidthOf(grid.columnOfField(QStringLiteral("类别"))), 90);
        // 备注 at 0 goes first; at its default position (7) it follows 类别 and the hidden columns.
        const QStringList expected = index == 0 ? QStringList{QStringLiteral("备注"), QStringLiteral("类别")}
                                                : QStringList{QStringLiteral("类别"), QStringLiteral("备注")};
        QCOMPARE(titlesInOrder(grid, true), expected);
        if (index < 0)
            QCOMPARE(grid.columnPosition(remark), grid.gridColumn(remark).defaultPosition);
    }

    void databaseErrorsShowTheirText()
    {
        GridTestFile file;
        DataGrid grid;
        file.openDocumentsIn(grid);
        grid.setColumnShown(1, false);
        file.dm->ConKVL.exec(QStringLiteral("DROP TABLE GridColSelect"));
        MessageRecorder messages;
        LoadGridLayout(kKey, grid);
        ModalHandlers handlers;
        handlers.enqueue([](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click(); });
        EditGridLayout(kKey, grid);

        QString expected;
        try {
            Dataset &q = file.dm->query(QStringLiteral("SELECT * from GridColSelect where Fname=:PPP1 AND UserID=:PPP2"));
            q.setParam(QStringLiteral("PPP1"), Value(kKey));
            q.setParam(QStringLiteral("PPP2"), Value::integer(1));
            q.open();
        } catch (const DbError &e) {
            expected = DbErrorText(e.message(), QStringLiteral("选列"));
        }
        QVERIFY(!expected.isEmpty());
        expected = Messages::withLineBreaks(expected);
        QCOMPARE(messages.texts(), QStringList({expected, expected}));
        QCOMPARE(messages.transcript().first().kind, MessageKind::Warning);
        // The grid keeps the state it had.
        QVERIFY(!grid.isColumnShown(1));
        QCOMPARE(handlers.shown().size(), 0);
        QCOMPARE(handlers.unexpected(), 0);
    }

    // The widest text decides; one wider than 500 pixels gets a 500-pixel column, one of
    // 500 or less shows whole.
    void bestWidthsCapAt500_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("measured");
        QTest::addColumn<bool>("capped");
        QTest::newRow("cell 520") << QStringLiteral("cell") << 520 << true;
        QTest::newRow("cell 80") << QStringLiteral("cell") << 80 << false;
        QTest::newRow("cell 500") << QStringLiteral("cell") << 500 << false;
        QTest::newRow("title 80") << QStringLiteral("title") << 80 << false;
        QTest::newRow("footer 80") << QStringLiteral("footer") << 80 << false;
    }

    void bestWidthsCapAt500()
    {
        QFETCH(QString, where);
        QFETCH(int, measured);
        QFETCH(bool, capped);
        GridTestFile file;
        DataGrid grid;
        QFont font = grid.font();
        font.setPixelSize(13);
        grid.setFont(font);
        const QFontMetrics fm(grid.font());
        const QString text = textOfWidth(fm, measured);
        QCOMPARE(fm.horizontalAdvance(text), measured);

        // Three rows; the longest text sits in the middle one.
        Dataset ds(file.dm->ConKVL);
        ds.setSql(QStringLiteral("select 'a' as t union all select :T union all select 'b'"));
        ds.setParam(QStringLiteral("T"), Value(where == QStringLiteral("cell") ? text : QStringLiteral("c")));
        ds.open();
        const int c = grid.addColumn(QStringLiteral("t"), where == QStringLiteral("title") ? text : QStringLiteral("A"));
        const int other = grid.addColumn(QStringLiteral("t"), QStringLiteral("B"));
        grid.setDataset(&ds);
        if (where == QStringLiteral("footer"))
            grid.setFooter(c, FooterKind::Text, text);
        grid.setSortMarks({DataGrid::SortMark{c, false}});
        ds.moveTo(2);
        FitColumnWidths(grid);
        QCOMPARE(ds.currentIndex(), 2);
        if (capped) {
            QCOMPARE(grid.columnWidthOf(c), 500);
        } else {
            QVERIFY(grid.columnWidthOf(c) > measured);
            if (where == QStringLiteral("cell"))
                QVERIFY(cellShowsWhole(grid, c, text));
            else if (where == QStringLiteral("title"))
                QVERIFY(titleShowsWhole(grid, c));
            else
                QVERIFY(footerShowsWhole(grid, c));
        }
        QVERIFY(grid.columnWidthOf(other) <= grid.columnWidthOf(c));
    }
};

QTEST_MAIN(TestGridLayout)
#include "test_grid_layout.moc"
