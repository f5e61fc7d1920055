// DataGridModel: captions, colours and editability as the grid defines them.
#include "DataGridModel.h"

#include "DataGrid.h"
#include "Dataset.h"
#include "Value.h"

#include <QBrush>

namespace kvl {

DataGridModel::DataGridModel(Dataset *dataset, DataGrid *grid) : DatasetModel(dataset, grid), m_grid(grid) {}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    // Colours come first from the grid's row-colour hook. Only the text colour falls back to its
    // column's colour. An invalid colour gives an empty variant, so the view's own default
    // applies.
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        if (!index.isValid())
            return QVariant();
        QColor c;
        if (const RowColourHook &hook = m_grid->rowColourHook()) {
            const RowColours rc = hook(index.row());
            c = role == Qt::BackgroundRole ? rc.background : rc.text;
        }
        // Background has no column fallback: a row the hook leaves uncoloured keeps the view's
        // background.
        if (!c.isValid() && role == Qt::ForegroundRole) {
            const int gc = m_grid->gridColumnOfSection(index.column());
            if (gc >= 0)
                c = m_grid->gridColumn(gc).textColour;
        }
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    // Sections that map to no grid column get -1 and fall through to the dataset model's plain
    // data.
    const int column = index.isValid() ? m_grid->gridColumnOfSection(index.column()) : -1;
    if (column >= 0 && index.row() < rowCount() && m_grid->isCheckColumn(column)) {
        // A yes/no field is a check box: no text of its own.
        if (role == Qt::CheckStateRole) {
            const Value v = dataset()->valueAt(index.row(), fieldOf(index.column()));
            // Any nonzero value counts as ticked; NULL presumably reads as zero and shows
            // unticked.
            return QVariant(int(v.toInt() != 0 ? Qt::Checked : Qt::Unchecked));
        }
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QVariant();
        if (role == Qt::TextAlignmentRole)
            return QVariant(int(Qt::AlignCenter));
    }
    return DatasetModel::data(index, role);
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            // Sections without a grid column keep the dataset model's caption.
            const int gc = m_grid->gridColumnOfSection(section);
            if (gc >= 0)
                return m_grid->columnTitle(gc);
        }
        return DatasetModel::headerData(section, orientation, role);
    }
    // The row header is the current-row indicator; numbers would make it wide on long lists.
    if (role == Qt::DisplayRole)
        return QVariant();
    return DatasetModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = DatasetModel::flags(index);
    const int gc = m_grid->gridColumnOfSection(index.column());
    // The grid's read-only setting, a section without a grid column and a read-only column each
    // take editability away.
    if (m_grid->isReadOnly() || gc < 0 || m_grid->gridColumn(gc).readOnly)
        f &= ~Qt::ItemIsEditable;
    // This runs after editability was trimmed, so a check column that may not be changed gets
    // neither flag: no typing, no ticking.
    if (gc >= 0 && m_grid->isCheckColumn(gc)) {
        // Ticked or cleared by a click, never typed into; read-only where the grid is.
        if (f.testFlag(Qt::ItemIsEditable))
            f |= Qt::ItemIsUserCheckable;
        f &= ~Qt::ItemIsEditable;
    }
    return f;
}

bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole) {
        // The flags are checked again here, so a toggle that reaches the model on a read-only
        // check column is refused.
        if (!flags(index).testFlag(Qt::ItemIsUserCheckable))
            return false;
        // Partially checked (1) counts as off; only Qt::Checked (2) stores true.
        const bool on = value.toInt() == Qt::Checked;
        return DatasetModel::setData(index, QVariant::fromValue(Value::boolean(on)), Qt::EditRole);
    }
    return DatasetModel::setData(index, value, role);
}

} // namespace kvl
