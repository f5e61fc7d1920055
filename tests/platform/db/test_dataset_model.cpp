// DatasetModel over a real dataset, checked by QAbstractItemModelTester while
// the dataset opens, sorts, filters, adds, edits, deletes and closes.
#include "Dataset.h"
#include "DatasetModel.h"
#include "TestDataFile.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

class TestDatasetModel : public QObject
{
    Q_OBJECT

private slots:
    void followsTheDataset()
    {
        // The sample file lives in this directory, which is removed with it when the test returns.
        QTemporaryDir dir;
        Connection conn;
        Dataset::setDefaultFieldResolver(schemaResolver());
        createSample(conn, dir.filePath(QStringLiteral("KVL.DTA")));

        Dataset ds(conn);
        ds.setSql(QStringLiteral("select * from kcmx"));
        FieldDef sl;
        sl.name = QStringLiteral("sl");
        sl.label = QStringLiteral("数量");
        sl.displayFormat = QStringLiteral("#.####");
        FieldDef je;
        je.name = QStringLiteral("je");
        je.label = QStringLiteral("金额");
        je.currency = true;
        FieldDef id;
        id.name = QStringLiteral("id");
        id.visible = false;
        // The defs set the first columns: sl, then je. Fields without a def follow under their own
        // names, and id is left out.
        ds.setFieldDefs({sl, je, id});
        // With batch mode on, the post further down is held back, so cancelUpdates can still drop
        // the appended row, taking the count from 4 back to 3.
        ds.setBatchMode(true);

        DatasetModel model(&ds);
        // The tester checks the model's structure and signals on every change below and fails the
        // test through QtTest on any breach.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Closed, the model shows the fields the query would give, over no rows.
        QCOMPARE(model.rowCount(), 0);
        const int closedColumns = model.columnCount();
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("数量"));

        ds.open();
        // Opening adds rows but must not change the column count seen while closed.
        QCOMPARE(model.columnCount(), closedColumns);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), ds.fieldCount() - 1); // id hidden
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("数量"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("sf_id"));
        // The #.#### format drops trailing zeros, so 1 shows as 1, and later 0.5 shows as .5.
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("11"));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("¥100.00"));
        // The display role carries the currency text, and the edit role the bare stored number.
        QCOMPARE(model.data(model.index(0, 1), Qt::EditRole).toString(), QStringLiteral("100"));
        // Only the currency column is right-aligned; the text column 备注 has no AlignRight bit.
        QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
        QCOMPARE(model.data(model.index(0, model.columnOf(QStringLiteral("备注"))), Qt::TextAlignmentRole).toInt()
                     & Qt::AlignRight,
                 0);

        // Sorting reorders the rows in place, so the row holding 11 moves to the top.
        ds.setSortText(QStringLiteral("sl DESC"));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("11"));
        // The filter text takes effect only once setFiltered(true) is called; two of the three
        // rows match.
        ds.setFilterText(QStringLiteral("备注 like '*'"));
        ds.setFiltered(true);
        QCOMPARE(model.rowCount(), 2);
        ds.setFiltered(false);

        // The spy starts before the append so that the dataChanged raised by setData is caught.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        ds.append();
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.setData(model.index(3, 0), QStringLiteral("0.5")));
        QCOMPARE(model.data(model.index(3, 0)).toString(), QStringLiteral(".5"));
        QVERIFY(!changed.isEmpty());
        ds.post();
        ds.cancelUpdates();
        QCOMPARE(model.rowCount(), 3);
        ds.first();
        // first() makes the top row current, so deleteRecord drops it and 3 rows become 2.
        ds.deleteRecord();
        QCOMPARE(model.rowCount(), 2);
        // insert shows an unposted row at once, and cancel takes it away again.
        ds.insert();
        QCOMPARE(model.rowCount(), 3);
        ds.cancel();
        QCOMPARE(model.rowCount(), 2);
        ds.close();
        QCOMPARE(model.rowCount(), 0);
        // Closed again, the columns match those seen before opening.
        QCOMPARE(model.columnCount(), closedColumns);
    }
};

QTEST_GUILESS_MAIN(TestDatasetModel)
#include "test_dataset_model.moc"
