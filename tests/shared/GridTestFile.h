// The sample folder with what the grid tests open on it: the document list as the
// business window shows it, the partner list, and goods lines edited in batch.
#pragma once

#include "BaseQueries.h"
#include "DataGrid.h"
#include "SampleFolder.h"

#include <QTest>

namespace kvl::test {

// The document list's columns as the business window defines them.
inline const QStringList &documentColumns()
{
    static const QStringList c = {QStringLiteral("制单日期"),
                                  QStringLiteral("类别"),
                                  QStringLiteral("单号"),
                                  QStringLiteral("应收款金额（出货）"),
                                  QStringLiteral("结帐、应付款金额（进货）"),
                                  QStringLiteral("应收款余额"),
                                  QStringLiteral("员工姓名"),
                                  QStringLiteral("备注"),
                                  QStringLiteral("结帐单号")};
    return c;
}

inline void addDocumentColumns(DataGrid &grid)
{
    for (const QString &f : documentColumns())
        grid.addColumn(f);
}

// Where each of the document list's columns stands in a grid that shows them (openDocumentsIn),
// in the order of documentColumns().
struct DocumentGridColumns
{
    int date = -1;
    int kind = -1;
    int number = -1;
    int receivable = -1;
    int payable = -1;
    int balance = -1;
    int staff = -1;
    int remark = -1;
    int settlementNumber = -1;
};

inline DocumentGridColumns documentGridColumns(const DataGrid &grid)
{
    auto at = [&grid](qsizetype i) { return grid.columnOfField(documentColumns().at(i)); };
    return {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8)};
}

// The columns of a grid over goods lines as openLinesIn arranges it; id is -1 when not shown.
struct LineColumns
{
    int sl = -1;
    int je = -1;
    int id = -1;
};

struct GridTestFile : SampleFolder
{
    // Every document of the file that `where` (a clause or nothing) lets through, in id order.
    Dataset &openDocuments(const QString &where = QString())
    {
        Dataset &ds = dm->DataSfk;
        ds.close();
        ds.setSql(BaseQueries::dataSfk() + where + QStringLiteral(" order by sfk.id"));
        ds.open();
        return ds;
    }

    // Every document of the file in `grid`, under the document list's columns.
    Dataset &openDocumentsIn(DataGrid &grid)
    {
        Dataset &ds = openDocuments();
        addDocumentColumns(grid);
        grid.setDataset(&ds);
        return ds;
    }

    // The partner list's dataset on every partner, in the order of `field`.
    Dataset &openPartners(const QString &field)
    {
        Dataset &ds = dm->DataDm_dw;
        ds.close();
        ds.setSql(QStringLiteral("select * from 往来单位 order by ") + field);
        ds.open();
        return ds;
    }

    // Every goods line of the file in id order, in `ds`, edited in batch as a document's lines are.
    void openLinesForEditing(Dataset &ds)
    {
        ds.setSql(QStringLiteral("select * from kcmx order by id"));
        ds.setColumnType(QStringLiteral("je"), ValueType::Money);
        ds.setBatchMode(true);
        ds.open();
    }

    // The goods lines in `ds` (openLinesForEditing) shown for typing in `grid`: quantity and
    // amount, and with `withId` the line's id, which the user cannot change.
    LineColumns openLinesIn(DataGrid &grid, Dataset &ds, bool withId = false)
    {
        openLinesForEditing(ds);
        LineColumns c;
        c.sl = grid.addColumn(QStringLiteral("sl"));
        c.je = grid.addColumn(QStringLiteral("je"));
        if (withId) {
            c.id = grid.addColumn(QStringLiteral("id"));
            grid.setColumnReadOnly(c.id, true);
        }
        grid.setReadOnly(false);
        grid.setDataset(&ds);
        return c;
    }

    // Every document in `grid` under the document list's columns, 单号 with its ellipsis
    // button, as the business window has it; returns that column.
    int openDocumentsWithNumberButton(DataGrid &grid, bool editable)
    {
        Dataset &ds = openDocuments();
        addDocumentColumns(grid);
        const int number = grid.columnOfField(QStringLiteral("单号"));
        grid.setColumnEditButton(number, true);
        if (editable)
            grid.setReadOnly(false);
        grid.setDataset(&ds);
        return number;
    }
};

// True once the grid is on the screen at `size`.
inline bool showGrid(DataGrid &grid, QSize size = {1000, 420})
{
    grid.resize(size);
    grid.show();
    return QTest::qWaitForWindowExposed(&grid);
}

} // namespace kvl::test
