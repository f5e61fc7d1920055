// A data grid as a table for assistive technology.
#include "AccessibleGrid.h"

#include "AccessibleGridCell.h"
#include "DataGrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace kvl {

namespace {

// Header cells and cells share one cache: a header cell's row is -1.
quint64 KeyOf(int row, int gridColumn)
{
    return (quint64(quint32(row + 1)) << 32) | quint32(gridColumn);
}

QAccessibleInterface *MakeCell(DataGrid *grid, int row, int gridColumn)
{
    return new AccessibleGridCell(grid, row, gridColumn);
}

QAccessibleInterface *MakeHeaderCell(DataGrid *grid, int, int gridColumn)
{
    return new AccessibleGridHeaderCell(grid, gridColumn);
}

} // namespace

AccessibleGrid::AccessibleGrid(DataGrid *grid)
    : QAccessibleWidget(grid, QAccessible::Table)
{
}

AccessibleGrid::~AccessibleGrid()
{
    dropCells();
}

DataGrid *AccessibleGrid::grid() const
{
    return static_cast<DataGrid *>(object());
}

QAccessible::Role AccessibleGrid::role() const
{
    return QAccessible::Table;
}

void *AccessibleGrid::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QList<int> AccessibleGrid::columns() const
{
    QList<int> shown;
    for (int c : grid()->visibleColumns())
        if (grid()->sectionOfColumn(c) >= 0)
            shown << c;
    return shown;
}

void AccessibleGrid::dropCells() const
{
    const QHash<quint64, QAccessible::Id> cells = std::exchange(m_cells, {});
    for (QAccessible::Id id : cells)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *AccessibleGrid::cached(quint64 key, QAccessibleInterface *(*make)(DataGrid *, int, int),
                                             int row, int gridColumn) const
{
    if (const auto it = m_cells.constFind(key); it != m_cells.constEnd())
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(*it))
            return known;
    QAccessibleInterface *made = make(grid(), row, gridColumn);
    m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

int AccessibleGrid::gridColumnAt(int column) const
{
    const QList<int> shown = columns();
    return column >= 0 && column < shown.size() ? shown[column] : -1;
}

int AccessibleGrid::columnOfGridColumn(int gridColumn) const
{
    return int(columns().indexOf(gridColumn));
}

int AccessibleGrid::columnCount() const
{
    return int(columns().size());
}

int AccessibleGrid::rowCount() const
{
    const QAbstractItemModel *m = grid()->model();
    return m ? m->rowCount() : 0;
}

QString AccessibleGrid::columnDescription(int column) const
{
    const int c = gridColumnAt(column);
    return c >= 0 ? grid()->columnTitle(c) : QString();
}

QAccessibleInterface *AccessibleGrid::headerCell(int column) const
{
    const int c = gridColumnAt(column);
    return c >= 0 ? cached(KeyOf(-1, c), MakeHeaderCell, -1, c) : nullptr;
}

QAccessibleInterface *AccessibleGrid::cellAt(int row, int column) const
{
    const int c = gridColumnAt(column);
    // The first row's places stand while the table is empty: clients reach a column's title
    // through the cell at the top of it.
    if (c < 0 || row < 0 || (row >= rowCount() && row > 0))
        return nullptr;
    return cached(KeyOf(row, c), MakeCell, row, c);
}

QStringList AccessibleGrid::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (grid()->popupMenu() && grid()->isEnabled())
        names << showMenuAction();
    return names;
}

void AccessibleGrid::doAction(const QString &actionName)
{
    if (actionName != showMenuAction() || !grid()->popupMenu()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // A pop-up runs a loop of its own: after the request has returned, at the current cell
    // as the menu key would put it.
    QTimer::singleShot(0, grid(), [g = QPointer<DataGrid>(grid())] {
        if (!g || !g->popupMenu() || !g->isEnabled())
            return;
        const QRect cell = g->visualRect(g->currentIndex());
        const QPoint at = cell.isValid() ? cell.center() : g->viewport()->rect().center();
        g->popupMenu()->popup(g->viewport()->mapToGlobal(at));
    });
}

// Children: the titles of the columns shown, then the cells row by row, each row in the order
// shown; then the context menu.
int AccessibleGrid::titleRows() const
{
    return grid()->horizontalHeader()->isHidden() ? 0 : 1;
}

int AccessibleGrid::childCount() const
{
    const int cells = (rowCount() + titleRows()) * columnCount();
    return cells + (grid()->popupMenu() ? 1 : 0);
}

QAccessibleInterface *AccessibleGrid::child(int index) const
{
    const int columns = columnCount();
    const int cells = (rowCount() + titleRows()) * columns;
    if (index == cells && grid()->popupMenu())
        return QAccessible::queryAccessibleInterface(grid()->popupMenu());
    if (index < 0 || index >= cells)
        return nullptr;
    const int row = index / columns - titleRows();
    const int column = index % columns;
    return row < 0 ? headerCell(column) : cellAt(row, column);
}

int AccessibleGrid::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    const int columns = columnCount();
    if (child->object() && child->object() == grid()->popupMenu())
        return (rowCount() + titleRows()) * columns;
    if (child->role() == QAccessible::ColumnHeader) {
        for (int c = 0; c < columns && titleRows() > 0; ++c)
            if (m_cells.value(KeyOf(-1, gridColumnAt(c))) == QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child)))
                return c;
        return -1;
    }
    auto *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
    if (!cell || cell->table() == nullptr || cell->table()->object() != object())
        return -1;
    const int row = cell->rowIndex();
    const int column = cell->columnIndex();
    if (column < 0 || row < 0 || row >= rowCount())
        return -1;
    return (row + titleRows()) * columns + column;
}

void AccessibleGrid::renumberAnnouncement(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::Focus:
    case QAccessible::Selection:
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
        break;
    default:
        return;
    }
    auto *g = qobject_cast<DataGrid *>(event->object());
    const int announced = event->child();
    if (!g || announced < 0 || !g->model())
        return;
    // The view counts a place for its row titles in every row and a row for its column titles,
    // shown or not, and the model's columns in the model's order.
    const int stride = g->model()->columnCount() + 1;
    const int row = announced / stride - 1;
    const int section = announced % stride - 1;
    auto *table = static_cast<AccessibleGrid *>(QAccessible::queryAccessibleInterface(g));
    const int column = section >= 0 ? table->columnOfGridColumn(g->gridColumnOfSection(section)) : -1;
    QAccessibleInterface *cell =
        row >= 0 && row < table->rowCount() && column >= 0 ? table->cellAt(row, column) : nullptr;
    // A place the table does not show announces the table itself.
    event->setChild(cell ? table->indexOfChild(cell) : -1);
}

QAccessibleInterface *AccessibleGrid::childAt(int x, int y) const
{
    DataGrid *g = grid();
    const QPoint inViewport = g->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = g->indexAt(inViewport);
    if (!index.isValid() || !g->viewport()->rect().contains(inViewport))
        return nullptr;
    return cellAt(index.row(), columnOfGridColumn(g->gridColumnOfSection(index.column())));
}

QList<int> AccessibleGrid::selectedRows() const
{
    QList<int> rows;
    if (const QItemSelectionModel *s = grid()->selectionModel())
        for (const QModelIndex &i : s->selectedRows())
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int AccessibleGrid::selectedRowCount() const
{
    return int(selectedRows().size());
}

bool AccessibleGrid::isRowSelected(int row) const
{
    const QItemSelectionModel *s = grid()->selectionModel();
    return s && s->isRowSelected(row, QModelIndex());
}

int AccessibleGrid::selectedCellCount() const
{
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface *> AccessibleGrid::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    const int n = columnCount();
    for (int row : selectedRows())
        for (int c = 0; c < n; ++c)
            cells << cellAt(row, c);
    return cells;
}

bool AccessibleGrid::selectRow(int row)
{
    DataGrid *g = grid();
    if (!g->model() || !g->selectionModel() || row < 0 || row >= rowCount())
        return false;
    // The grid makes a row chosen through its selection the current one.
    int section = g->currentIndex().isValid() ? g->currentIndex().column() : 0;
    g->selectionModel()->select(g->model()->index(row, section),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

void AccessibleGrid::modelChange(QAccessibleTableModelChangeEvent *)
{
    // Cells stand for places, which outlive any change of the rows or columns: a place
    // without its row is invalid until the row is back. Dropping them here would pull a cell
    // away from under a request that changed the rows through it.
}

} // namespace kvl
