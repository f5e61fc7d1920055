// The data grid over real datasets of a sample data file: the current row both
// ways, title clicks and sort marks, footer counts and exact sums, incremental
// search, row colours, columns (order, visibility, frozen), cell editing with
// refusals, and the notifications the windows handle.
#include "DataGrid.h"
#include "DataGridDelegate.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "Formatter.h"
#include "FrozenColumnsView.h"
#include "GridTestFile.h"
#include "MessageRecorder.h"

#include <QAbstractItemModelTester>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <limits>

using namespace kvl;
using namespace kvl::test;

namespace {

QPoint titlePoint(const DataGrid &grid, int column)
{
    const QHeaderView *h = grid.horizontalHeader();
    const int s = grid.sectionOfColumn(column);
    return QPoint(h->sectionViewportPosition(s) + h->sectionSize(s) / 2, h->height() / 2);
}

// A money column "amount" read by `sql`, in a grid that sums it in its footer.
struct AmountFooter
{
    explicit AmountFooter(const QString &sql) : ds(file.dm->ConKVL)
    {
        ds.setSql(sql);
        ds.setColumnType(QStringLiteral("amount"), ValueType::Money);
        FieldDef amount;
        amount.name = QStringLiteral("amount");
        amount.displayFormat = QStringLiteral(",0.00##");
        ds.setFieldDefs({amount});
        ds.open();
        column = grid.addColumn(QStringLiteral("amount"), QStringLiteral("金额"));
        grid.setDataset(&ds);
        grid.setFooter(column, FooterKind::Sum);
    }

    GridTestFile file;
    Dataset ds;
    DataGrid grid;
    int column = -1;
};

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void followsTheDatasetBothWays()
    {
        GridTestFile file;
        Dataset &ds = file.openDocuments();
        DataGrid grid;
        grid.setObjectName(QStringLiteral("Grid"));
        addDocumentColumns(grid);
        grid.setDataset(&ds);
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(showGrid(grid));
        QVERIFY(ds.recordCount() > 10);
        QCOMPARE(grid.model()->rowCount(), ds.recordCount());

        ds.moveTo(7);
        QCOMPARE(grid.currentIndex().row(), 7);
        QVERIFY(grid.selectionModel()->isRowSelected(7, QModelIndex()));

        const QRect cell = grid.visualRect(grid.model()->index(3, grid.sectionOfColumn(2)));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(ds.currentIndex(), 3);
        QCOMPARE(grid.cellText(2), ds.displayText(QStringLiteral("单号")));

        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(ds.currentIndex(), 4);

        // A sort keeps the dataset's row current; the grid goes along.
        const QString number = ds.value(QStringLiteral("单号")).toString();
        ds.setSortText(QStringLiteral("单号 DESC"));
        QCOMPARE(grid.model()->data(grid.currentIndex().siblingAtColumn(grid.sectionOfColumn(2))).toString(), number);
        ds.last();
        QCOMPARE(grid.currentIndex().row(), ds.recordCount() - 1);

        ds.close();
        QCOMPARE(grid.model()->rowCount(), 0);
        QVERIFY(!grid.currentIndex().isValid());
    }

    void columnsOrderVisibilityAndTitles()
    {
        GridTestFile file;
        Dataset &ds = file.openDocuments();
        DataGrid grid;
        addDocumentColumns(grid);
        const int date = grid.columnOfField(QStringLiteral("制单日期"));
        const int number = grid.columnOfField(QStringLiteral("单号"));
        const int remark = grid.columnOfField(QStringLiteral("备注"));
        grid.setDataset(&ds);
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // The header's titles are the columns' captions, also for assistive technology.
        grid.addColumn(QStringLiteral("单位名称"), QStringLiteral("往来单位"));
        const int partner = grid.gridColumnCount() - 1;
        const int partnerSection = grid.sectionOfColumn(partner);
        QCOMPARE(grid.model()->headerData(partnerSection, Qt::Horizontal).toString(), QStringLiteral("往来单位"));
        QCOMPARE(grid.model()->headerData(partnerSection, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
                 QStringLiteral("往来单位"));
        QCOMPARE(grid.columnTitle(number), ds.field(QStringLiteral("单号")).caption());

        grid.moveColumn(number, 0);
        grid.setColumnShown(remark, false);
        QHeaderView *h = grid.horizontalHeader();
        QCOMPARE(h->visualIndex(grid.sectionOfColumn(number)), 0);
        QCOMPARE(h->visualIndex(grid.sectionOfColumn(date)), 1);
        QVERIFY(h->isSectionHidden(grid.sectionOfColumn(remark)));
        QCOMPARE(grid.columnPosition(remark), 7);
        QVERIFY(!grid.visibleColumns().contains(remark));
        QCOMPARE(grid.visibleColumns().first(), number);

        // Fields the grid does not list stay out of sight.
        const int idSection = grid.datasetModel()->columnOf(QStringLiteral("id"));
        QVERIFY(idSection >= 0);
        QVERIFY(h->isSectionHidden(idSection));

        // Widths: set, default, and kept across the resets a sort sends.
        grid.setColumnWidthOf(date, 133);
        QCOMPARE(h->sectionSize(grid.sectionOfColumn(date)), 133);
        ds.setSortText(QStringLiteral("单号"));
        QCOMPARE(h->sectionSize(grid.sectionOfColumn(date)), 133);
        QCOMPARE(h->visualIndex(grid.sectionOfColumn(number)), 0);
        QVERIFY(h->isSectionHidden(grid.sectionOfColumn(remark)));
        grid.setColumnWidthToDefault(date);
        QCOMPARE(h->sectionSize(grid.sectionOfColumn(date)), grid.defaultColumnWidth(date));

        // A user's drag of a title moves the column in the grid's order.
        h->moveSection(h->visualIndex(grid.sectionOfColumn(partner)), 0);
        QCOMPARE(grid.columnOrder().first(), partner);
        QCOMPARE(grid.columnPosition(number), 1);

        grid.restoreDefaultLayout();
        QCOMPARE(grid.columnOrder(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QVERIFY(!h->isSectionHidden(grid.sectionOfColumn(remark)));
    }

    void titleClicksSetSortMarks()
    {
        GridTestFile file;
        DataGrid grid;
        Dataset &ds = file.openDocumentsIn(grid);
        QVERIFY(showGrid(grid));
        QSignalSpy marked(&grid, &DataGrid::sortMarkingChanged);
        const DocumentGridColumns columns = documentGridColumns(grid);
        QWidget *titles = grid.horizontalHeader()->viewport();
        using Marks = QList<DataGrid::SortMark>;

        QTest::mouseClick(titles, Qt::LeftButton, {}, titlePoint(grid, columns.number));
        QCOMPARE(grid.sortMarks(), Marks({{columns.number, false}}));
        QTest::mouseClick(titles, Qt::LeftButton, {}, titlePoint(grid, columns.number));
        QCOMPARE(grid.sortMarks(), Marks({{columns.number, true}}));
        QTest::mouseClick(titles, Qt::LeftButton, Qt::ControlModifier, titlePoint(grid, columns.date));
        QCOMPARE(grid.sortMarks(), Marks({{columns.number, true}, {columns.date, false}}));
        QTest::mouseClick(titles, Qt::LeftButton, Qt::ControlModifier, titlePoint(grid, columns.date));
        QCOMPARE(grid.sortMarks(), Marks({{columns.number, true}, {columns.date, true}}));
        QTest::mouseClick(titles, Qt::LeftButton, Qt::ControlModifier, titlePoint(grid, columns.date));
        QCOMPARE(grid.sortMarks(), Marks({{columns.number, true}}));
        // A plain click on another title leaves that column marked alone.
        QTest::mouseClick(titles, Qt::LeftButton, {}, titlePoint(grid, columns.date));
        QCOMPARE(grid.sortMarks(), Marks({{columns.date, false}}));
        QCOMPARE(marked.count(), 6);

        // Without multi-column marking, Ctrl+click marks one column as a click does.
        grid.setMultiSortMarking(false);
        QTest::mouseClick(titles, Qt::LeftButton, Qt::ControlModifier, titlePoint(grid, columns.number));
        QCOMPARE(grid.sortMarks(), Marks({{columns.number, false}}));
        // The mark is drawn at the right end of the title; other titles have none.
        auto darkAtRightEnd = [&grid](int column) {
            const QImage img = grid.horizontalHeader()->viewport()->grab().toImage();
            const QHeaderView *h = grid.horizontalHeader();
            const int s = grid.sectionOfColumn(column);
            const int right = h->sectionViewportPosition(s) + h->sectionSize(s) - 1;
            int dark = 0;
            for (int x = right - 14; x < right; ++x)
                for (int y = 0; y < img.height(); ++y)
                    dark += qGray(img.pixel(x, y)) < 100;
            return dark;
        };
        QVERIFY(darkAtRightEnd(columns.number) > 5);
        QCOMPARE(darkAtRightEnd(columns.date), 0);
        // The marks alone do not sort: the window's handler does.
        QCOMPARE(ds.sortText(), QString());
    }

    void footerCountsTextsAndSums()
    {
        GridTestFile file;
        // The largest shipment, without goods lines, so its amount may be edited below.
        file.dm->ConKVL.exec(
            QStringLiteral("INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id, 应收款金额（出货）, "
                           "结帐、应付款金额（进货）, 结帐) SELECT max(id) + 1, '2030-01-01 00:00:00', "
                           "'出货', '无明细', 1, 999999990000, 0, 0 FROM sfk"));
        DataGrid grid;
        Dataset &ds = file.openDocumentsIn(grid);
        const DocumentGridColumns columns = documentGridColumns(grid);
        grid.setFooter(columns.date, FooterKind::Text, QStringLiteral("合计"));
        grid.setFooter(columns.kind, FooterKind::Count);
        grid.setFooter(columns.receivable, FooterKind::Sum);
        grid.setFooter(columns.balance, FooterKind::Sum);
        QCOMPARE(grid.footerRowCount(), 1);

        auto sqlSum = [&](const QString &where) {
            Dataset &q = file.dm->query(
                QStringLiteral("select sum(应收款金额（出货）) as s, count(*) as n from sfk ") + where);
            q.open();
            const qint64 units = q.value(QStringLiteral("s")).toInt();
            q.close();
            return units;
        };
        const FieldDef &f = ds.field(QStringLiteral("应收款金额（出货）"));
        qint64 units = 0;
        QVERIFY(grid.footerSum(0, columns.receivable, &units));
        QCOMPARE(units, sqlSum(QString()));
        QCOMPARE(grid.footerText(0, columns.receivable),
                 Formatter::displayText(Value::money(units), ValueType::Money, f.displayFormat, f.currency));
        QCOMPARE(grid.footerText(0, columns.date), QStringLiteral("合计"));
        QCOMPARE(grid.footerText(0, columns.kind), QString::number(ds.recordCount()));
        QCOMPARE(grid.footerText(0, grid.columnOfField(QStringLiteral("单号"))), QString());
        QVERIFY(!grid.footerSum(0, columns.kind, nullptr));

        // The footer follows the rows the dataset shows.
        ds.setFilterText(QStringLiteral("类别='出货'"));
        ds.setFiltered(true);
        QVERIFY(grid.footerSum(0, columns.receivable, &units));
        QCOMPARE(units, sqlSum(QStringLiteral("where 类别='出货'")));
        QCOMPARE(grid.footerText(0, columns.kind), QString::number(ds.recordCount()));
        // ...through every change of them, a new order alone keeping the figure.
        const auto footerIs = [&](const QString &where) {
            qint64 shown = 0;
            return grid.footerSum(0, columns.receivable, &shown) && shown == sqlSum(where);
        };
        ds.setSortText(QStringLiteral("应收款金额（出货） DESC"));
        QVERIFY(footerIs(QStringLiteral("where 类别='出货'")));
        ds.setFilterText(QStringLiteral("类别='进货'"));
        QVERIFY(footerIs(QStringLiteral("where 类别='进货'")));
        ds.setFiltered(false);
        QVERIFY(footerIs(QString()));
        ds.first();
        ds.edit();
        const qint64 was = ds.value(QStringLiteral("应收款金额（出货）")).toMoney().value_or(Money()).units();
        ds.setValue(QStringLiteral("应收款金额（出货）"), Value::money(was + 7));
        QVERIFY(grid.footerSum(0, columns.receivable, &units));
        QCOMPARE(units, sqlSum(QString()) + 7); // the row being edited counts as typed
        ds.post();
        QVERIFY(footerIs(QString()));
        ds.setSortText(QString());
        QVERIFY(footerIs(QString()));

        // Pickers show no footer.
        grid.setFooterRowCount(0);
        QCOMPARE(grid.footerText(0, columns.date), QString());
        QCOMPARE(grid.findChild<QWidget *>(QStringLiteral("Footer"))->isVisible(), false);
        grid.setFooterRowCount(1);
        QCOMPARE(grid.footerText(0, columns.date), QStringLiteral("合计"));
    }

    void sumsAreExactMoney()
    {
        // One huge amount and ten of the smallest: a sum in doubles loses the small ones.
        AmountFooter t(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 10) "
                                      "select i, 1 as amount from n union all select 0, 900000000000000"));
        qint64 units = 0;
        QVERIFY(t.grid.footerSum(0, t.column, &units));
        QCOMPARE(units, Q_INT64_C(900000000000010));
        QCOMPARE(t.grid.footerText(0, t.column), QStringLiteral("90,000,000,000.001"));
    }

    void sumsLeavingTheRangeSaySo_data()
    {
        QTest::addColumn<QList<qint64>>("amounts");
        QTest::addColumn<QString>("shown");
        const qint64 max = std::numeric_limits<qint64>::max(), min = std::numeric_limits<qint64>::min();
        QTest::newRow("up to the largest") << QList<qint64>{max, -1, 1} << "922,337,203,685,477.5807";
        QTest::newRow("past the largest") << QList<qint64>{max, 1} << "超出范围";
        QTest::newRow("past the smallest") << QList<qint64>{min, -1} << "超出范围";
        // As the engine's own sum: a step out of the range is not undone by a later one.
        QTest::newRow("out and back") << QList<qint64>{max, 1, -1} << "超出范围";
    }
    void sumsLeavingTheRangeSaySo()
    {
        QFETCH(QList<qint64>, amounts);
        QFETCH(QString, shown);
        QStringList rows;
        for (int i = 0; i < amounts.size(); ++i)
            rows << QStringLiteral("select %1 as i, %2 as amount").arg(i).arg(amounts[i]);
        AmountFooter t(
            QStringLiteral("select amount from (%1) order by i").arg(rows.join(QStringLiteral(" union all "))));
        QCOMPARE(t.grid.footerText(0, t.column), shown);
        qint64 units = 0;
        QCOMPARE(t.grid.footerSum(0, t.column, &units), !shown.startsWith(u'超'));
    }

    void incrementalSearchLocatesInTheCurrentColumn()
    {
        GridTestFile file;
        Dataset &ds = file.openPartners(QStringLiteral("单位名称"));
        DataGrid grid;
        const int code = grid.addColumn(QStringLiteral("单位编号"));
        grid.addColumn(QStringLiteral("单位名称"));
        grid.setDataset(&ds);
        QVERIFY(showGrid(grid));
        grid.setFocus();
        grid.setCurrentColumn(code);

        // The first row, in the list's order, whose code begins with the text, in any letter case.
        const QString wanted = QStringLiteral("dw0003");
        int expected = -1;
        for (int r = 0; r < ds.recordCount() && expected < 0; ++r)
            if (ds.displayTextAt(r, ds.fieldIndex(QStringLiteral("单位编号"))).startsWith(wanted, Qt::CaseInsensitive))
                expected = r;
        QVERIFY(expected > 0);
        QTest::keyClicks(&grid, wanted);
        QCOMPARE(ds.currentIndex(), expected);
        QCOMPARE(grid.currentIndex().row(), expected);
        QCOMPARE(grid.searchText(), wanted);

        // A letter that matches nothing is dropped; Backspace takes one back.
        QTest::keyClicks(&grid, QStringLiteral("x"));
        QCOMPARE(grid.searchText(), wanted);
        QCOMPARE(ds.currentIndex(), expected);
        QTest::keyClick(&grid, Qt::Key_Backspace);
        QCOMPARE(grid.searchText(), QStringLiteral("dw000"));

        // Moving by hand starts a new search.
        QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(grid.searchText(), QString());
    }

    void rowColourHookPaintsRows()
    {
        GridTestFile file;
        DataGrid grid;
        Dataset &ds = file.openDocumentsIn(grid);
        const int kindField = ds.fieldIndex(QStringLiteral("类别"));
        const QColor peach(255, 198, 140);
        grid.setRowColourHook([&ds, kindField, peach](int row) {
            RowColours c;
            if (ds.valueAt(row, kindField).toString() == QStringLiteral("进货")) {
                c.background = peach;
                c.text = QColor(0, 128, 0);
            }
            return c;
        });
        QVERIFY(showGrid(grid));
        int purchase = -1;
        int shipment = -1;
        for (int r = 1; r < 12; ++r) {
            const QString k = ds.valueAt(r, kindField).toString();
            if (k == QStringLiteral("进货") && purchase < 0)
                purchase = r;
            if (k == QStringLiteral("出货") && shipment < 0)
                shipment = r;
        }
        QVERIFY(purchase > 0 && shipment > 0);
        ds.first(); // neither row is the highlighted current one
        const QModelIndex p = grid.model()->index(purchase, grid.sectionOfColumn(2));
        QCOMPARE(p.data(Qt::BackgroundRole).value<QBrush>().color(), peach);
        QCOMPARE(p.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 128, 0));
        QVERIFY(!grid.model()->index(shipment, 0).data(Qt::BackgroundRole).isValid());

        const QImage shot = grid.viewport()->grab().toImage();
        const QRect pr = grid.visualRect(p);
        const QRect sr = grid.visualRect(p.siblingAtRow(shipment));
        QCOMPARE(QColor(shot.pixel(pr.right() - 2, pr.center().y())), peach);
        QVERIFY(QColor(shot.pixel(sr.right() - 2, sr.center().y())) != peach);
    }

    // A text cut to its column shows whole when the pointer rests on it; a text that fits
    // shows no tooltip of its own.
    void cutTextsShowWholeOnHover_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        const QString longer = QStringLiteral("这是一段比备注栏宽得多的说明文字，鼠标停在上面时应该完整显示");
        QTest::newRow("cut") << longer << 80 << true;
        QTest::newRow("fits") << QStringLiteral("短") << 300 << false;
        QTest::newRow("long, in a column wide enough") << longer << 1000 << false;
    }
    void cutTextsShowWholeOnHover()
    {
        QFETCH(QString, remark);
        QFETCH(int, width);
        QFETCH(bool, whole);
        GridTestFile file;
        file.dm->ConKVL.exec(QStringLiteral("UPDATE sfk SET 备注='%1' WHERE id=(SELECT min(id) FROM sfk)").arg(remark));
        Dataset &ds = file.openDocuments();
        DataGrid grid;
        addDocumentColumns(grid);
        grid.setDataset(&ds);
        const int column = grid.columnOfField(QStringLiteral("备注"));
        grid.setColumnWidthOf(column, width);
        QVERIFY(showGrid(grid, {1400, 300}));
        QToolTip::hideText();
        const QModelIndex cell = grid.model()->index(0, grid.sectionOfColumn(column));
        const QPoint at = grid.visualRect(cell).center();
        QHelpEvent hover(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(grid.viewport(), &hover);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), whole ? remark : QString());
        QToolTip::hideText();
    }

    void editingGoesThroughTheDataset()
    {
        GridTestFile file;
        Dataset ds(file.dm->ConKVL);
        DataGrid grid;
        const auto [sl, je, id] = file.openLinesIn(grid, ds, true);
        QVERIFY(ds.recordCount() > 2);
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(showGrid(grid));
        QVERIFY(!(grid.model()->flags(grid.model()->index(0, grid.sectionOfColumn(id))) & Qt::ItemIsEditable));

        MessageRecorder messages;
        const QModelIndex cell = grid.model()->index(1, grid.sectionOfColumn(je));
        grid.activateWindow();
        grid.setFocus();
        QSignalSpy gridExit(&grid, &DataGrid::gridExited);
        grid.setCurrentIndex(cell);
        QCOMPARE(ds.currentIndex(), 1);
        grid.edit(cell);
        auto *editor = grid.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(QApplication::focusWidget(), editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("12x"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Refused in the cell: the reason shows once the key has been handled, the editor
        // keeps the text, the row is untouched.
        QCOMPARE(messages.transcript().size(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(messages.transcript().size(), 1);
        QCOMPARE(messages.transcript().first().kind, MessageKind::Warning);
        Value out;
        QString reason;
        // Named by the column's caption, as the user sees it.
        QVERIFY(!Formatter::convert(Value(QStringLiteral("12x")), ValueType::Money, &out, &reason, grid.columnTitle(je)));
        QCOMPARE(messages.transcript().first().text, reason);
        QVERIFY(grid.isEditing());
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("12x"));
        QCOMPARE(ds.state(), Dataset::State::Browse);

        QSignalSpy enter(&grid, &DataGrid::enterPressed);
        QSignalSpy exited(&grid, &DataGrid::columnExited);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("12.5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(enter.count(), 0);
        QCoreApplication::processEvents(); // the editor hands its text over once the key is done
        QCOMPARE(enter.count(), 1);
        QCOMPARE(messages.transcript().size(), 1);
        QCOMPARE(ds.state(), Dataset::State::Edit);
        QCOMPARE(ds.value(QStringLiteral("je")), Value::money(125000));

        // Leaving the column tells the window, while the row still stands in editing.
        Dataset::State stateWhenLeft = Dataset::State::Inactive;
        connect(&grid, &DataGrid::columnExited, &grid, [&] { stateWhenLeft = ds.state(); });
        QTest::keyClick(&grid, Qt::Key_Left);
        QCOMPARE(exited.count(), 1);
        QCOMPARE(exited.first().first().toInt(), je);
        QCOMPARE(stateWhenLeft, Dataset::State::Edit);
        // Leaving the row posts it into the batch.
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.valueAt(1, ds.fieldIndex(QStringLiteral("je"))), Value::money(125000));
        QVERIFY(ds.hasPendingChanges());
        // The cell editor took the focus and gave it back: the grid was never left.
        QCOMPARE(gridExit.count(), 0);
    }

    // Enter in a cell hands the typed value to the row before the window hears of the key:
    // what the window does on Enter (the settlement editor opens its picker, a modal loop of
    // its own) finds the value in the row, and the value is not lost to it.
    void enterIsHeardOnceTheValueIsTaken()
    {
        GridTestFile file;
        Dataset ds(file.dm->ConKVL);
        DataGrid grid;
        const auto [sl, je, id] = file.openLinesIn(grid, ds, true);
        QVERIFY(showGrid(grid));
        const QModelIndex cell = grid.model()->index(1, grid.sectionOfColumn(je));
        grid.activateWindow();
        grid.setFocus();
        grid.setCurrentIndex(cell);
        Value seen;
        bool editing = true;
        int heard = 0;
        connect(&grid, &DataGrid::enterPressed, &grid, [&] {
            ++heard;
            seen = ds.value(QStringLiteral("je"));
            editing = grid.isEditing();
            // A modal window opened here takes the focus from whatever editor is left.
            QDialog box(&grid);
            QTimer::singleShot(0, &box, &QDialog::reject);
            box.exec();
        });
        grid.edit(cell);
        auto *editor = grid.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("12.5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(heard, 1);
        QCOMPARE(seen, Value::money(125000));
        QVERIFY(!editing);
        QCoreApplication::processEvents();
        QCOMPARE(ds.value(QStringLiteral("je")), Value::money(125000));
        QVERIFY(!grid.isEditing());
    }

    // A yes/no field shows as a check box, never as a word; where the grid may change
    // the row a click or the space bar turns it over, where it is read-only nothing happens.
    void yesNoCellsAreCheckBoxes_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }
    void yesNoCellsAreCheckBoxes()
    {
        QFETCH(bool, readOnly);
        GridTestFile file;
        Dataset ds(file.dm->ConKVL);
        ds.setSql(QStringLiteral("select * from 往来单位 order by id"));
        ds.setColumnType(QStringLiteral("暂停"), ValueType::Boolean);
        ds.setBatchMode(true);
        ds.open();
        DataGrid grid;
        grid.addColumn(QStringLiteral("单位名称"));
        const int paused = grid.addColumn(QStringLiteral("暂停"));
        grid.setReadOnly(readOnly);
        grid.setDataset(&ds);
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(showGrid(grid));
        const int field = ds.fieldIndex(QStringLiteral("暂停"));
        const QModelIndex cell = grid.model()->index(0, grid.sectionOfColumn(paused));
        const bool was = ds.valueAt(0, field).toInt() != 0;
        QCOMPARE(cell.data().toString(), QString());
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(was ? Qt::Checked : Qt::Unchecked));
        QVERIFY(!(cell.flags() & Qt::ItemIsEditable));
        QCOMPARE(bool(cell.flags() & Qt::ItemIsUserCheckable), !readOnly);

        grid.setCurrentIndex(cell);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
        QVERIFY(!grid.isEditing());
        QCOMPARE(ds.valueAt(0, field).toInt() != 0, readOnly ? was : !was);
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(ds.valueAt(0, field).toInt() ? Qt::Checked : Qt::Unchecked));
        QTest::keyClick(&grid, Qt::Key_Space);
        QVERIFY(!grid.isEditing());
        QCOMPARE(ds.valueAt(0, field).toInt() != 0, was);
        QCOMPARE(ds.state(), readOnly ? Dataset::State::Browse : Dataset::State::Edit);
        // The check box alone fills the cell: its column needs no room for a word.
        QVERIFY(grid.defaultColumnWidth(paused) < grid.defaultColumnWidth(0));
    }

    void notificationsForTheWindows()
    {
        GridTestFile file;
        DataGrid grid;
        const int number = file.openDocumentsWithNumberButton(grid, false);
        Dataset &ds = file.dm->DataSfk;
        QVERIFY(showGrid(grid));
        QSignalSpy button(&grid, &DataGrid::editButtonClicked);
        QSignalSpy enter(&grid, &DataGrid::enterPressed);
        QSignalSpy doubleClick(&grid, &DataGrid::rowDoubleClicked);

        ds.moveTo(2);
        const QRect cell = grid.visualRect(grid.model()->index(2, grid.sectionOfColumn(number)));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, DataGridDelegate::buttonRect(cell).center());
        QCOMPARE(button.count(), 1);
        QCOMPARE(button.first().first().toInt(), number);
        // Beside the button, a click only selects.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(3, 3));
        QCOMPARE(button.count(), 1);

        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(enter.count(), 1);

        // Focus leaving for another control is the grid's exit.
        QWidget window;
        auto *other = new QLineEdit(&window);
        grid.setParent(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy exited(&grid, &DataGrid::gridExited);
        grid.setFocus(Qt::OtherFocusReason);
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(exited.count(), 1);
        grid.setParent(nullptr); // the grid lives on the stack, not in the window
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(3, 3));
        QCOMPARE(doubleClick.count(), 1);
    }

    void frozenColumnsStayInPlace()
    {
        GridTestFile file;
        DataGrid grid;
        Dataset &ds = file.openDocumentsIn(grid);
        grid.setColumnShown(0, false);
        QVERIFY(showGrid(grid));
        grid.resize(400, 300);
        grid.setFrozenColumns(2);
        auto *frozen = grid.findChild<FrozenColumnsView *>();
        QVERIFY(frozen && frozen->isVisible());
        QList<int> shown;
        for (int s = 0; s < frozen->horizontalHeader()->count(); ++s)
            if (!frozen->horizontalHeader()->isSectionHidden(s))
                shown << grid.gridColumnOfSection(s);
        QCOMPARE(shown, QList<int>({1, 2}));
        QCOMPARE(frozen->width(), grid.columnWidthOf(1) + grid.columnWidthOf(2));
        // Both views share the current row and scroll together.
        ds.moveTo(20);
        QCOMPARE(frozen->currentIndex().row(), 20);
        QCOMPARE(frozen->verticalScrollBar()->value(), grid.verticalScrollBar()->value());
        // Scrolling goes column by column: the next one starts at the fixed columns' edge.
        grid.horizontalScrollBar()->setValue(5);
        QCOMPARE(grid.visualRect(grid.model()->index(20, grid.sectionOfColumn(4))).left(), frozen->width());
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->value() - 1);
        QCOMPARE(grid.horizontalScrollBar()->value(), 0);
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        QCOMPARE(frozen->horizontalHeader()->offset(), 0);
        // Moving to a scrolling column brings it out from under the fixed ones.
        grid.setCurrentIndex(grid.model()->index(20, grid.sectionOfColumn(3)));
        QCOMPARE(grid.visualRect(grid.currentIndex()).left(), frozen->width());
        // Moving to a fixed column leaves the scrolling part where it is.
        const int scrolled = grid.horizontalScrollBar()->value();
        grid.setCurrentIndex(grid.model()->index(20, grid.sectionOfColumn(1)));
        QCOMPARE(grid.horizontalScrollBar()->value(), scrolled);
        grid.setFrozenColumns(0);
        QVERIFY(!frozen->isVisible());
    }
};

QTEST_MAIN(TestDataGrid)
#include "test_data_grid.moc"
