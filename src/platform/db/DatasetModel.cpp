// DatasetModel: the table model over a dataset.
#include "DatasetModel.h"

#include "Dataset.h"
#include "DbError.h"
#include "Formatter.h"

namespace kvl {

// Sizes the columns and the row count from the dataset's current state before any notification is
// wired, so the first view query already sees a consistent shape. Each dataset signal is then
// turned into the matching model signal.
DatasetModel::DatasetModel(Dataset *dataset, QObject *parent) : QAbstractTableModel(parent), m_ds(dataset)
{
    rebuildColumns();
    m_rows = m_ds->recordCount();
    connect(m_ds, &Dataset::reset, this, &DatasetModel::resetAll);
    connect(m_ds, &Dataset::valuesChanged, this, [this] {
        // With no rows or no visible columns there is no valid top-left or bottom-right index, so
        // nothing is emitted.
        if (m_rows > 0 && !m_columns.empty())
            emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
    });
    connect(m_ds, &Dataset::rowChanged, this, [this](int row) {
        // A row number outside the announced count is ignored rather than turned into an invalid
        // index range.
        if (row >= 0 && row < m_rows && !m_columns.empty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    // The dataset announces a row before it adds or drops it, so views read consistent rows.
    connect(m_ds, &Dataset::rowAboutToBeInserted, this, [this](int row) {
        // Uses the row the dataset announces; m_rows still holds the old count here, which is what
        // Qt expects between the notice and the change.
        beginInsertRows(QModelIndex(), row, row);
    });
    connect(m_ds, &Dataset::rowInserted, this, [this](int) {
        // The count is re-read from the dataset rather than incremented, and set before
        // endInsertRows so views that query on the end signal see the new row.
        m_rows = m_ds->recordCount();
        endInsertRows();
    });
    connect(m_ds, &Dataset::rowAboutToBeRemoved, this, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
    });
    connect(m_ds, &Dataset::rowRemoved, this, [this](int) {
        // As with insertion, the new count is in place before endRemoveRows lets the views read
        // again.
        m_rows = m_ds->recordCount();
        endRemoveRows();
    });
}

const QList<FieldDef> &DatasetModel::shownFields() const
{
    // While closed, the dataset's live field list is not used; the copy taken by rebuildColumns
    // stands in for it.
    return m_ds->isActive() ? m_ds->fields() : m_closedFields;
}

void DatasetModel::rebuildColumns()
{
    // A closed dataset still shows the titles of the fields its query would give, over no rows.
    m_closedFields = m_ds->isActive() ? QList<FieldDef>() : m_ds->describeFields();
    m_columns.clear();
    const auto &fields = shownFields();
    // m_columns holds field numbers of the visible fields in field order. For example, fields a
    // (visible), b (hidden), c (visible) give {0, 2}, so model column 1 is field 2.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].visible)
            m_columns.push_back(i);
}

void DatasetModel::resetAll()
{
    // Columns and count are both rebuilt inside one reset, so views never see new columns with an
    // old row count.
    beginResetModel();
    rebuildColumns();
    m_rows = m_ds->recordCount();
    endResetModel();
}

int DatasetModel::fieldOf(int column) const
{
    // Any column outside 0..columnCount()-1 gives -1, which data, flags, setData and headerData
    // treat as "nothing here".
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)] : -1;
}

int DatasetModel::columnOf(const QString &fieldName) const
{
    // Active datasets resolve the name themselves; closed ones are searched case-insensitively in
    // the cached fields, stopping at the first match.
    int f = m_ds->isActive() ? m_ds->fieldIndex(fieldName) : -1;
    if (!m_ds->isActive()) {
        const QList<FieldDef> &defs = m_closedFields;
        for (int i = 0; i < defs.size() && f < 0; ++i)
            if (defs[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
                f = i;
    }
    // A field that exists but is hidden has no column, so the result is -1 for it just as for an
    // unknown name.
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c] == f)
            return int(c);
    return -1;
}

QString DatasetModel::captionOf(const QString &fieldName) const
{
    // Searches every shown field, hidden ones included, so a hidden field's caption is still
    // returned.
    for (const FieldDef &f : shownFields())
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return f.caption();
    return QString();
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    const int f = fieldOf(index.column());
    // The row is checked against the dataset's current record count, not m_rows, so a row the
    // dataset no longer has gives an empty value.
    if (!index.isValid() || f < 0 || index.row() >= m_ds->recordCount())
        return QVariant();
    const FieldDef &fd = m_ds->fields()[f];
    switch (role) {
    case Qt::DisplayRole:
        return m_ds->displayTextAt(index.row(), f);
    case Qt::EditRole: {
        // Edit values are mapped to plain Qt types by the value's own type; a null value gives an
        // invalid QVariant, and any other type, money included, is given as text.
        const Value v = m_ds->valueAt(index.row(), f);
        if (v.isNull())
            return QVariant();
        switch (v.type()) {
        case ValueType::Integer: return QVariant(v.toInt());
        case ValueType::Float: return QVariant(v.toDouble());
        case ValueType::Boolean: return QVariant(v.toBool());
        case ValueType::DateTime: return QVariant(v.toDateTime());
        case ValueType::Bytes: return QVariant(v.toBytes());
        default: return QVariant(v.toString()); // money as its exact plain text
        }
    }
    case ValueRole:
        // The dataset's Value itself, for callers that need more than a QVariant conversion keeps.
        return QVariant::fromValue(m_ds->valueAt(index.row(), f));
    case Qt::TextAlignmentRole:
        // Numeric fields right-aligned, all others left, both vertically centred.
        return QVariant(int((fd.isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        // Horizontal headers go through shownFields, so captions also appear over the empty table
        // of a closed dataset.
        const int f = fieldOf(section);
        if (f < 0)
            return QVariant();
        if (role == Qt::DisplayRole)
            return shownFields()[f].caption();
        if (role == Qt::TextAlignmentRole)
            return QVariant(int(Qt::AlignCenter));
        return QVariant();
    }
    // Vertical headers number rows from 1: section 0 shows 1.
    if (role == Qt::DisplayRole && section >= 0 && section < m_rows)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    const int f = fieldOf(index.column());
    if (!index.isValid() || f < 0)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const FieldDef &fd = m_ds->fields()[f];
    // Read-only and lookup fields can be selected but not edited.
    if (!fd.readOnly && !fd.isLookup())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int f = fieldOf(index.column());
    // Only the edit role writes; other roles, unknown columns and rows past the dataset's count
    // are refused without touching the dataset.
    if (role != Qt::EditRole || f < 0 || index.row() >= m_ds->recordCount())
        return false;
    try {
        // The dataset is moved to the row before edit() so that the editing and the value land on
        // the row the view edited; a DbError from any of the three steps gives false, other
        // exceptions pass through.
        m_ds->moveTo(index.row());
        m_ds->edit();
        Value v;
        // A QVariant that already holds a Value is passed on unchanged; other non-null values go
        // in as their text, and a null QVariant leaves the default-constructed Value.
        if (value.canConvert<Value>() && value.userType() == qMetaTypeId<Value>())
            v = value.value<Value>();
        else if (!value.isNull())
            v = Value(value.toString());
        m_ds->setValue(f, v);
        return true;
    } catch (const DbError &) {
        return false;
    }
}

} // namespace kvl
