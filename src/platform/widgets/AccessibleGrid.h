// What assistive technology sees of a data grid: a table of the columns shown, in the order
// shown (hidden columns and fields the window does not present are not there), their titles
// as column headers, also while it has no rows, and cells that read as the grid draws them. A cell's toggle chooses its
// row and column as a click does; a cell with an ellipsis button offers Press, carried out
// after the request has returned; a cell the clerk may type into takes a new text as if
// typed into its editor and confirmed. The grid's context menu is its last child and its
// ShowMenu action pops it up at the current cell, so its entries are in reach without a mouse.
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QList>

namespace kvl {

class DataGrid;

class AccessibleGrid : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit AccessibleGrid(DataGrid *grid);
    ~AccessibleGrid() override;

    QAccessible::Role role() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // Children: the title row's header cells, then the cells row by row, all in the order
    // shown; then the context menu.
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    QAccessibleInterface *cellAt(int row, int column) const override;
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override;
    int rowCount() const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    // The grid column at an accessible column, -1 for none.
    int gridColumnAt(int column) const;
    int columnOfGridColumn(int gridColumn) const;
    QAccessibleInterface *headerCell(int column) const;

    // The view announces its current cell and selection by a number of its own, counted in
    // the model's order over places the table does not show; this puts the number of the
    // cell meant, in this table's numbering, into an announcement of a grid.
    static void renumberAnnouncement(QAccessibleEvent *event);

private:
    DataGrid *grid() const;
    int titleRows() const;
    // The columns exposed, in the order shown.
    QList<int> columns() const;
    void dropCells() const;
    QAccessibleInterface *cached(quint64 key, QAccessibleInterface *(*make)(DataGrid *, int, int),
                                 int row, int gridColumn) const;

    mutable QHash<quint64, QAccessible::Id> m_cells;
};

} // namespace kvl
