// DataGrid: the columns, sort marks, footer, search, current-row following and
// notifications over the dataset's model.
#include "DataGrid.h"

#include "DataGridDelegate.h"
#include "DataGridFooter.h"
#include "DataGridHeader.h"
#include "DataGridModel.h"
#include "Dataset.h"
#include "DbError.h"
#include "EngineConditions.h"
#include "Formatter.h"
#include "FrozenColumnsView.h"
#include "PostedMessage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <algorithm>

namespace kvl {

// Row and title headers, delegate and footer are children of the grid. The footer colour starts as
// the palette's tool-tip background until setFooterColour changes it.
DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent),
      m_titles(new DataGridHeader(Qt::Horizontal, this)),
      m_rowHeader(new DataGridHeader(Qt::Vertical, this)),
      m_delegate(new DataGridDelegate(this)),
      m_footer(new DataGridFooter(this)),
      m_footerColour(QApplication::palette().color(QPalette::ToolTipBase))
{
    setHorizontalHeader(m_titles);
    setVerticalHeader(m_rowHeader);
    setItemDelegate(m_delegate);
    // Whole rows are selected, one at a time. Cells do not edit until setReadOnly(false) sets edit
    // triggers.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setSortingEnabled(false);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Vertical scrolling by rows keeps the top row whole. Horizontal scrolling by pixels lets
    // snapBesideFrozen choose exact column offsets.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // Uniform rows: the row header never measures a row, whatever the row count.
    const int rowHeight = fontMetrics().height() + 6;
    // The height is the font's height plus 6: a 16-pixel font gives rows 22 pixels high.
    m_rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    m_rowHeader->setMinimumSectionSize(rowHeight);
    m_rowHeader->setDefaultSectionSize(rowHeight);
    m_rowHeader->setFixedWidth(14);
    m_rowHeader->setHighlightSections(false);

    m_titles->setSectionsClickable(true);
    // Users may drag titles; sectionMovedByUser reads the header's new order back into m_order.
    m_titles->setSectionsMovable(true);
    m_titles->setHighlightSections(false);
    m_titles->setStretchLastSection(false);
    m_titles->setSectionResizeMode(QHeaderView::Interactive);
    m_titles->setDefaultAlignment(Qt::AlignCenter);
    m_titles->setMinimumSectionSize(8);
    connect(m_titles, &QHeaderView::sectionClicked, this,
            [this](int section) { clickTitle(section, m_titles->pressModifiers()); });
    connect(m_titles, &QHeaderView::sectionResized, this, &DataGrid::sectionResizedByUser);
    connect(m_titles, &QHeaderView::sectionMoved, this, [this] { sectionMovedByUser(); });
    // The footer is painted at the horizontal scroll offset, so it is repainted when that changes.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::snapBesideFrozen);
}

DataGrid::~DataGrid() = default;

// ---- dataset ----------------------------------------------------------------------

void DataGrid::setDataset(Dataset *dataset)
{
    // The old model is deleted only after setModel has handed the view the new one.
    DataGridModel *old = m_model;
    // Dropping the former dataset's currentChanged connection keeps it from moving this grid.
    disconnect(m_currentLink);
    m_dataset = dataset;
    // Stored sums belong to the dataset they were summed from.
    m_storedSums = StoredSums();
    m_model = dataset ? new DataGridModel(dataset, this) : nullptr;
    setModel(m_model);
    delete old;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::afterModelReset);
        connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::invalidateFooter);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::invalidateFooter);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::invalidateFooter);
        // m_syncing stops the echo. When the grid itself moves the dataset in currentChanged, the
        // dataset's signal does not reselect the row.
        m_currentLink = connect(dataset, &Dataset::currentChanged, this, [this] {
            if (!m_syncing)
                selectDatasetRow();
        });
    }
    // The frozen view is attached to the new model too.
    if (m_frozenView)
        m_frozenView->attach();
    // setModel sends no modelReset of the new model, so the column, footer and row work runs here
    // directly; it also runs with a null dataset.
    afterModelReset();
}

Dataset *DataGrid::dataset() const
{
    return m_dataset.data();
}

DatasetModel *DataGrid::datasetModel() const
{
    return m_model;
}

void DataGrid::afterModelReset()
{
    // Once the grid takes its columns from the dataset it keeps following it, until addColumn or
    // clearColumns ends that. It starts when the grid has no columns and the dataset has fields.
    if (m_autoColumns || (m_columns.empty() && m_dataset && m_dataset->fieldCount() > 0)) {
        // A grid the window gave no columns follows the dataset's visible fields.
        m_autoColumns = true;
        QStringList names;
        for (const FieldDef &f : m_dataset->fields())
            if (f.visible)
                names << f.name;
        QStringList have;
        for (const GridColumn &c : m_columns)
            have << c.fieldName;
        // Columns are rebuilt only when the visible field names differ. Reopening the same fields
        // keeps the widths, order and visibility already set: names [A, B] against existing [A, B]
        // change nothing.
        if (names != have && m_dataset->fieldCount() > 0) {
            m_columns.clear();
            m_order.clear();
            for (const QString &n : names) {
                GridColumn c;
                c.fieldName = n;
                c.defaultPosition = int(m_columns.size());
                m_order << int(m_columns.size());
                m_columns.push_back(c);
            }
        }
    }
    invalidateFooter();
    applyColumns();
    // Opening the dataset gives the columns their fields, and so their default widths.
    fitToWidth();
    selectDatasetRow();
    // Runs last, when the columns are final, since it reads the visible ones.
    prepareSortKeysLater();
}

void DataGrid::prepareSortKeysLater()
{
    // Over many rows, the first click on a text column's title would rank all its texts
    // first: that is done while the clerk looks at the rows, a column a turn, each short
    // enough to leave the window answering.
    constexpr int kManyRows = 10000;
    // A reset drops any queue left from the previous data.
    m_keysToPrepare.clear();
    if (!m_dataset || !m_dataset->isActive() || m_dataset->recordCount() < kManyRows)
        return;
    // Fields are queued in display order, so the columns the clerk sees first are prepared first.
    for (int column : visibleColumns())
        m_keysToPrepare << m_dataset->fieldIndex(gridColumn(column).fieldName);
    prepareNextSortKeys();
}

void DataGrid::prepareNextSortKeys()
{
    // m_preparingKeys allows one pending timer at a time. Each turn prepares one field, then
    // schedules the next, so the event loop runs between columns: three visible columns over 20000
    // rows take three zero-delay turns.
    if (m_preparingKeys || m_keysToPrepare.isEmpty())
        return;
    m_preparingKeys = true;
    QTimer::singleShot(0, this, [this] {
        m_preparingKeys = false;
        // The queue may have been cleared by a reset, or the dataset may be gone, by the time the
        // timer fires.
        if (m_keysToPrepare.isEmpty() || !m_dataset)
            return;
        m_dataset->prepareSortKeys(m_keysToPrepare.takeFirst());
        prepareNextSortKeys();
    });
}

// ---- columns ------------------------------------------------------------------------

int DataGrid::addColumn(const QString &fieldName, const QString &title, int defaultWidth)
{
    // The first explicit column ends auto mode and drops the columns taken from the dataset,
    // leaving only the window's own.
    if (m_autoColumns) {
        m_autoColumns = false;
        m_columns.clear();
        m_order.clear();
    }
    GridColumn c;
    c.fieldName = fieldName;
    c.title = title;
    c.defaultWidth = defaultWidth;
    // The position at adding, which restoreDefaultLayout sorts by.
    c.defaultPosition = int(m_columns.size());
    // Footer cells are sized to the footer rows already set, so footerText and footerKind index
    // within range.
    c.footer.resize(m_footerRows);
    m_order << int(m_columns.size());
    m_columns.push_back(c);
    applyColumns();
    // The returned index names the column in every other call, whatever its display position later
    // becomes.
    return int(m_columns.size()) - 1;
}

void DataGrid::clearColumns()
{
    m_columns.clear();
    m_order.clear();
    // Sort marks hold column numbers, which no longer mean anything.
    m_sortMarks.clear();
    m_autoColumns = false;
    applyColumns();
}

int DataGrid::columnOfField(const QString &fieldName) const
{
    // Matched without case; the first column of that field wins, and -1 means none.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int DataGrid::fieldIndexOf(int column) const
{
    return m_dataset ? m_dataset->fieldIndex(gridColumn(column).fieldName) : -1;
}

QString DataGrid::columnTitle(int column) const
{
    const GridColumn &c = gridColumn(column);
    // Precedence: the column's own title, a field the dataset has, the model's caption, a field
    // definition of that name, and finally the bare field name.
    if (!c.title.isEmpty())
        return c.title;
    if (m_dataset) {
        const int f = m_dataset->fieldIndex(c.fieldName);
        if (f >= 0)
            return m_dataset->fields()[f].caption();
        QString shown = m_model ? m_model->captionOf(c.fieldName) : QString();
        if (!shown.isEmpty())
            return shown;
        for (const FieldDef &d : m_dataset->fieldDefs())
            if (d.name.compare(c.fieldName, Qt::CaseInsensitive) == 0)
                return d.caption();
    }
    return c.fieldName;
}

bool DataGrid::isNumericColumn(int column) const
{
    const int f = fieldIndexOf(column);
    return f >= 0 && m_dataset->fields()[f].isNumeric();
}

void DataGrid::setColumnOrder(const QList<int> &order)
{
    // Out-of-range and repeated entries are dropped. Columns the list leaves out follow in their
    // current order, so m_order stays a full permutation: with [0,1,2,3] and order [2,2,9,0], the
    // result is [2,0,1,3].
    QList<int> next;
    for (int c : order)
        if (c >= 0 && c < gridColumnCount() && !next.contains(c))
            next << c;
    for (int c : m_order)
        if (!next.contains(c))
            next << c;
    m_order = next;
    applyColumns();
    emit columnsChanged();
}

void DataGrid::moveColumn(int column, int position)
{
    QList<int> order = m_order;
    order.removeAll(column);
    // The position is clamped after removal: with [0,1,2], moveColumn(0, 5) gives [1,2,0].
    order.insert(qBound(0, position, int(order.size())), column);
    m_order = order;
    applyColumns();
    emit columnsChanged();
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> r;
    // In display order. Columns with no model section are included; callers check sectionOfColumn
    // where that matters.
    for (int c : m_order)
        if (m_columns[size_t(c)].visible)
            r << c;
    return r;
}

void DataGrid::setColumnShown(int column, bool shown)
{
    m_columns[size_t(column)].visible = shown;
    applyColumns();
    emit columnsChanged();
}

int DataGrid::columnWidthOf(int column) const
{
    const int w = gridColumn(column).width;
    // A width of 0 means the column takes its default width.
    return w > 0 ? w : defaultColumnWidth(column);
}

void DataGrid::setColumnWidthOf(int column, int width)
{
    // Kept at 1 or more, because 0 is reserved for "default".
    m_columns[size_t(column)].width = qMax(1, width);
    applyColumns();
    emit columnsChanged();
}

void DataGrid::setColumnWidthToDefault(int column)
{
    m_columns[size_t(column)].width = 0;
    applyColumns();
    emit columnsChanged();
}

int DataGrid::defaultColumnWidth(int column) const
{
    const GridColumn &c = gridColumn(column);
    // Amounts grow with the business; a window's own width never cuts the largest one.
    const int money = isMoneyColumn(column)
                          ? qMax(cellWidthFor(column, widestAmount(column)), footerWidthFor(widestAmount(column)))
                          : 0;
    // Nor does it cut the title, which a click may give a sort mark.
    const int title = titleWidthFor(column);
    // An explicit default width is a floor. It is raised to fit the title or the widest amount,
    // and not capped at 320.
    if (c.defaultWidth > 0)
        return qMax(c.defaultWidth, qMax(title, money));
    const QFontMetrics fm = fontMetrics();
    int w = qMax(title, money);
    const int f = fieldIndexOf(column);
    if (f >= 0) {
        const FieldDef &d = m_dataset->fields()[f];
        // Texts are measured in the font: a Chinese character is about twice as wide as a
        // digit, and most names and addresses here are Chinese.
        const int wide = fm.horizontalAdvance(QChar(0x6C49));
        const QString codeChars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        // The mean advance of code characters, rounded up: 36 characters measuring 259 pixels give
        // (259 + 35) / 36 = 8.
        const int codeChar = (fm.horizontalAdvance(codeChars) + int(codeChars.size()) - 1) / int(codeChars.size());
        int content = 0;
        // The first matching case wins. For a display width of 10 with 8-pixel code characters and
        // 16-pixel wide characters, the text needs max(80, 5 × 16) = 80 plus the cell's padding. A
        // looked-up field of size 20 counts as 10 characters, and any size is capped at 14
        // characters.
        if (isCheckColumn(column))
            content = cellWidthFor(column, QString());
        else if (d.type == ValueType::DateTime)
            content = cellWidthFor(column, QStringLiteral("0000/00/00"));
        else if (d.isNumeric() && d.displayWidth > 0)
            content = cellWidthFor(column, QString(d.displayWidth, QLatin1Char('0')));
        else if (d.type == ValueType::Integer)
            content = cellWidthFor(column, QStringLiteral("000000"));
        else if (d.displayWidth > 0)
            // A display width counts bytes of GBK: a code of letters and digits, or half as
            // many Chinese characters.
            content = qMax(d.displayWidth * codeChar, (d.displayWidth + 1) / 2 * wide) + cellWidthFor(column, QString());
        else if (d.size > 0)
            // Sizes of looked-up fields count GBK bytes, the others characters.
            content = qMin(d.isLookup() ? (d.size + 1) / 2 : d.size, 14) * wide + cellWidthFor(column, QString());
        w = qMax(w, content);
    }
    // Capped at 320, except that the money width is never cut. Content of 400 gives 320, but a
    // money width of 350 gives 350.
    return qMax(qMin(w, 320), money);
}

QString DataGrid::widestAmount(int column) const
{
    // A hundred million, negative: every digit of a figure is as wide as any other.
    const Value amount = Value::money(*Money::fromWhole(-100000000));
    // Without a field the amount is formatted with no display format; with one, in the field's
    // format and currency.
    const int f = fieldIndexOf(column);
    if (f < 0)
        return Formatter::displayText(amount, ValueType::Money, QString(), true);
    const FieldDef &d = m_dataset->fields()[f];
    return Formatter::displayText(amount, ValueType::Money, d.displayFormat, d.currency);
}

bool DataGrid::isMoneyColumn(int column) const
{
    // Any Sum footer makes the column count as money, whatever its field type.
    for (const FooterCell &f : gridColumn(column).footer)
        if (f.kind == FooterKind::Sum)
            return true;
    const int f = fieldIndexOf(column);
    return f >= 0 && m_dataset->fields()[f].type == ValueType::Money;
}

bool DataGrid::isCheckColumn(int column) const
{
    const int f = fieldIndexOf(column);
    return f >= 0 && m_dataset->fields()[f].type == ValueType::Boolean;
}

int DataGrid::cellWidthFor(int column, const QString &text) const
{
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    if (isCheckColumn(column)) {
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    } else {
        opt.features |= QStyleOptionViewItem::HasDisplay;
        opt.text = text;
    }
    // Measured through the style, so padding and the check indicator are included as painted.
    int w = style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), this).width();
    if (showGrid())
        w += 1;   // the grid line takes the section's last pixel
    if (columnEditButton(column))
        w += DataGridDelegate::buttonRect(QRect(0, 0, 1000, verticalHeader()->defaultSectionSize())).width();
    return w;
}

int DataGrid::titleWidthFor(int column) const
{
    return m_titles->titleWidthFor(columnTitle(column));
}

int DataGrid::footerWidthFor(const QString &text) const
{
    return text.isEmpty() ? 0 : DataGridFooter::widthFor(fontMetrics(), text);
}

void DataGrid::setColumnWidths(const QList<int> &widths)
{
    // Widths past the column count are ignored; a negative width becomes 0, the default.
    for (int c = 0; c < gridColumnCount() && c < widths.size(); ++c)
        m_columns[size_t(c)].width = qMax(0, widths[c]);
    applyColumns();
    emit columnsChanged();
}

void DataGrid::setColumnLayout(const QList<int> &order, const QList<bool> &shown, const QList<int> &widths)
{
    for (int c = 0; c < gridColumnCount(); ++c) {
        if (c < shown.size())
            m_columns[size_t(c)].visible = shown[c];
        if (c < widths.size())
            m_columns[size_t(c)].width = qMax(0, widths[c]);
    }
    // Shown flags and widths are taken by grid column index. setColumnOrder then checks the order,
    // applies everything and signals once.
    setColumnOrder(order);
}

void DataGrid::restoreDefaultLayout()
{
    QList<int> order;
    for (int i = 0; i < gridColumnCount(); ++i)
        order << i;
    // A stable sort by adding position restores the original order even after columns were moved.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_columns[size_t(a)].defaultPosition < m_columns[size_t(b)].defaultPosition;
    });
    m_order = order;
    for (GridColumn &c : m_columns) {
        c.visible = true;
        c.width = 0;
    }
    applyColumns();
    emit columnsChanged();
}

void DataGrid::setFitColumnsToWidth(bool on)
{
    m_fitToWidth = on;
    fitToWidth();
}

void DataGrid::fitToWidth()
{
    // m_fitting stops re-entry: applyColumns resizes sections, which can resize the viewport and
    // call fitToWidth again through viewportEvent.
    if (!m_fitToWidth || m_fitting)
        return;
    const QList<int> columns = visibleColumns();
    // One pixel is kept for the grid line at the right edge.
    const int room = viewport()->width() - (showGrid() ? 1 : 0);
    int natural = 0;
    for (int c : columns)
        natural += defaultColumnWidth(c);
    if (columns.isEmpty() || natural <= 0 || room <= 0)
        return;
    m_fitting = true;
    int left = room;
    for (int i = 0; i < columns.size(); ++i) {
        // Each column gets its share of the room in proportion to its default width; the last
        // takes what is left, so the widths add up to the room. With room 500 and defaults 100,
        // 150, 50, the columns get 166, 250 and 84. The floor of 24 can push the total past the
        // room.
        const int w = i + 1 == columns.size() ? left : int(qint64(defaultColumnWidth(columns[i])) * room / natural);
        m_columns[size_t(columns[i])].width = qMax(w, 24);
        left -= w;
    }
    applyColumns();
    m_fitting = false;
    emit columnsChanged();
}

bool DataGrid::viewportEvent(QEvent *event)
{
    const bool r = QTableView::viewportEvent(event);
    // The viewport narrows when the vertical scroll bar comes, not only when the grid resizes.
    if (event->type() == QEvent::Resize)
        fitToWidth();
    return r;
}

void DataGrid::setColumnReadOnly(int column, bool readOnly)
{
    // Read by moveCursor, which passes over read-only columns.
    m_columns[size_t(column)].readOnly = readOnly;
}

void DataGrid::setColumnEditButton(int column, bool button)
{
    m_columns[size_t(column)].editButton = button;
    viewport()->update();
}

bool DataGrid::columnEditButton(int column) const
{
    return column >= 0 && size_t(column) < m_columns.size() && m_columns[size_t(column)].editButton;
}

void DataGrid::setColumnTextColour(int column, const QColor &colour)
{
    m_columns[size_t(column)].textColour = colour;
    viewport()->update();
}

int DataGrid::gridColumnOfSection(int section) const
{
    // Outside the mapping, the result is -1.
    return section >= 0 && section < int(m_columnOfSection.size()) ? m_columnOfSection[size_t(section)] : -1;
}

int DataGrid::sectionOfColumn(int column) const
{
    return column >= 0 && column < int(m_sectionOf.size()) ? m_sectionOf[size_t(column)] : -1;
}

void DataGrid::rebuildMapping()
{
    // Each grid column is matched to the model section of its field. When two columns name the
    // same field, only the first gets the section; the other stays at -1 and is not shown.
    m_sectionOf.assign(m_columns.size(), -1);
    const int sections = m_model ? m_model->columnCount() : 0;
    m_columnOfSection.assign(size_t(sections), -1);
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const int s = m_model ? m_model->columnOf(m_columns[c].fieldName) : -1;
        if (s >= 0 && m_columnOfSection[size_t(s)] < 0) {
            m_sectionOf[c] = s;
            m_columnOfSection[size_t(s)] = int(c);
        }
    }
}

void DataGrid::applyColumns()
{
    rebuildMapping();
    // m_applying marks the header signals caused here, so sectionResizedByUser and
    // sectionMovedByUser do not take them for the user's changes.
    m_applying = true;
    QHeaderView *h = horizontalHeader();
    // Only when the header has exactly the model's sections; otherwise the header's sections are
    // left as they are.
    if (h->count() == int(m_columnOfSection.size())) {
        int visual = 0;
        // Mapped columns are moved into visual positions 0, 1, 2… in m_order's order, the hidden
        // ones included, so they keep their relative places.
        for (int c : m_order) {
            const int s = m_sectionOf[size_t(c)];
            if (s < 0)
                continue;
            const int from = h->visualIndex(s);
            if (from != visual)
                h->moveSection(from, visual);
            ++visual;
        }
        for (int s = 0; s < int(m_columnOfSection.size()); ++s) {
            const int c = m_columnOfSection[size_t(s)];
            // Sections with no grid column, fields the grid does not list, are hidden.
            const bool shown = c >= 0 && m_columns[size_t(c)].visible;
            h->setSectionHidden(s, !shown);
            if (shown)
                h->resizeSection(s, columnWidthOf(c));
        }
    }
    m_applying = false;
    if (m_frozenView)
        m_frozenView->syncColumns();
    m_footer->update();
    updateGeometries();
}

void DataGrid::sectionResizedByUser(int section, int, int newSize)
{
    if (!m_applying) {
        const int c = gridColumnOfSection(section);
        // A hidden section reports size 0; ignoring that keeps the stored width for when the
        // column is shown again.
        if (c >= 0 && newSize > 0 && !horizontalHeader()->isSectionHidden(section)) {
            m_columns[size_t(c)].width = newSize;
            if (m_frozenView)
                m_frozenView->syncColumns();
            emit columnsChanged();
        }
    }
    // The footer is repainted even for changes made by applyColumns, since its cells follow the
    // section sizes.
    m_footer->update();
}

void DataGrid::sectionMovedByUser()
{
    if (m_applying)
        return;
    // The header's visual order now holds the shown and hidden mapped columns;
    // columns the dataset does not present keep their places after them.
    QList<int> order;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = gridColumnOfSection(h->logicalIndex(v));
        if (c >= 0)
            order << c;
    }
    for (int c : m_order)
        if (!order.contains(c))
            order << c;
    m_order = order;
    if (m_frozenView)
        m_frozenView->syncColumns();
    m_footer->update();
    emit columnsChanged();
}

// ---- footer ---------------------------------------------------------------------------

void DataGrid::setFooterRowCount(int rows)
{
    // Cells beyond the shown rows keep their definitions, so a picker that hides
    // the footer and shows it again gets the same footer back.
    m_footerRows = qMax(0, rows);
    // Footer vectors only grow here, so cells beyond the shown rows keep their definitions.
    for (GridColumn &c : m_columns)
        if (c.footer.size() < m_footerRows)
            c.footer.resize(m_footerRows);
    updateGeometries();
    m_footer->update();
}

void DataGrid::setFooter(int column, FooterKind kind, const QString &text, int row)
{
    // Naming a row past the current count adds footer rows up to it.
    if (row >= m_footerRows)
        setFooterRowCount(row + 1);
    GridColumn &c = m_columns[size_t(column)];
    if (c.footer.size() < m_footerRows)
        c.footer.resize(m_footerRows);
    // The whole cell is replaced, dropping any sum function; setFooterSum sets its function after
    // this.
    c.footer[row] = FooterCell{kind, text, {}};
    invalidateFooter();
}

void DataGrid::setFooterSum(int column, std::function<std::optional<Money>()> sum, int row)
{
    setFooter(column, FooterKind::Sum, QString(), row);
    m_columns[size_t(column)].footer[row].sum = std::move(sum);
}

void DataGrid::setFooterColour(const QColor &colour)
{
    m_footerColour = colour;
    m_footer->update();
}

void DataGrid::invalidateFooter()
{
    m_sumsValid = false;
    m_footer->update();
}

void DataGrid::computeSums() const
{
    // Every column starts with a zero sum. The sums and the valid flag are mutable, so a const
    // paint can fill them.
    m_sums.assign(m_columns.size(), Money());
    m_sumsValid = true;
    if (!m_dataset || !m_dataset->isActive())
        return;
    std::vector<std::pair<size_t, int>> summed; // grid column, field
    for (size_t c = 0; c < m_columns.size(); ++c) {
        bool wanted = false;
        std::function<std::optional<Money>()> figured;
        for (const FooterCell &f : m_columns[c].footer) {
            wanted = wanted || f.kind == FooterKind::Sum;
            // If several rows of a column give a sum function, the last one is used. A column with
            // a function is not summed from the dataset.
            if (f.kind == FooterKind::Sum && f.sum)
                figured = f.sum;
        }
        if (figured)
            m_sums[c] = figured();
        // A field that the dataset lacks gives -1, and that column keeps its zero sum.
        const int field = wanted && !figured ? m_dataset->fieldIndex(m_columns[c].fieldName) : -1;
        if (field >= 0)
            summed.emplace_back(c, field);
    }
    if (summed.empty())
        return;
    const Dataset &ds = *m_dataset;
    const bool editing = ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
    // Stored sums hold only for the same dataset with the same content mark, and never while a row
    // is being edited.
    if (m_storedSums.dataset != &ds || m_storedSums.content != ds.viewContentMark() || editing)
        m_storedSums = StoredSums{&ds, ds.viewContentMark(), {}};
    for (const auto &[c, field] : summed) {
        // A looked-up value follows another dataset, and an edited row its buffer: added each time.
        if (editing || ds.fields()[field].isLookup()) {
            // Summed afresh each time, and not stored.
            m_sums[c] = ds.moneySum(field);
            continue;
        }
        const auto kept = m_storedSums.byField.constFind(field);
        // Stored per field, so two columns of the same field are summed once.
        m_sums[c] = kept != m_storedSums.byField.constEnd() ? *kept : ds.moneySum(field);
        m_storedSums.byField.insert(field, m_sums[c]);
    }
}

bool DataGrid::footerSum(int row, int column, qint64 *units) const
{
    const GridColumn &c = gridColumn(column);
    // Only for a Sum cell. Units are set only when there is a value; an empty sum is shown by
    // footerText as out of range.
    if (row < 0 || row >= c.footer.size() || c.footer[row].kind != FooterKind::Sum)
        return false;
    if (!m_sumsValid)
        computeSums();
    const std::optional<Money> &sum = m_sums[size_t(column)];
    if (units && sum)
        *units = sum->units();
    return sum.has_value();
}

QString DataGrid::footerSummary() const
{
    QStringList parts;
    for (int row = 0; row < m_footerRows; ++row) {
        for (int column : visibleColumns()) {
            const QString shown = footerText(row, column);
            if (shown.isEmpty())
                continue;
            // Text footers appear as they are, the others behind their column's title: a title
            // "Amount" with "12.50" gives "Amount 12.50".
            parts << (footerKind(row, column) == FooterKind::Text ? shown : columnTitle(column) + QLatin1Char(' ') + shown);
        }
    }
    return parts.join(QStringLiteral("，"));
}

FooterKind DataGrid::footerKind(int row, int column) const
{
    const GridColumn &c = gridColumn(column);
    // Rows past the shown count read as None, though their definitions are kept.
    if (row < 0 || row >= c.footer.size() || row >= m_footerRows)
        return FooterKind::None;
    return c.footer[row].kind;
}

QString DataGrid::footerText(int row, int column) const
{
    const GridColumn &c = gridColumn(column);
    if (row < 0 || row >= c.footer.size() || row >= m_footerRows)
        return QString();
    const FooterCell &cell = c.footer[row];
    switch (cell.kind) {
    case FooterKind::None:
        return QString();
    case FooterKind::Text:
        return cell.text;
    case FooterKind::Count:
        // A closed dataset counts 0.
        return QString::number(m_dataset && m_dataset->isActive() ? m_dataset->recordCount() : 0);
    case FooterKind::Sum: {
        qint64 units = 0;
        const bool inRange = footerSum(row, column, &units);
        const int f = fieldIndexOf(column);
        // A column with no field shows nothing, before the range is even checked.
        if (f < 0)
            return QString();
        if (!inRange)
            return QStringLiteral("超出范围");
        const Money sum = Money::fromUnits(units);
        const FieldDef &d = m_dataset->fields()[f];
        // The sum is shown in the field's own type: an Integer field shows the whole part, a Float
        // field the double.
        switch (d.type) {
        case ValueType::Integer:
            return Formatter::displayText(Value::integer(sum.whole()), d.type, d.displayFormat, d.currency);
        case ValueType::Float:
            return Formatter::displayText(Value::real(sum.toDouble()), d.type, d.displayFormat, d.currency);
        default:
            return Formatter::displayText(Value::money(sum), ValueType::Money, d.displayFormat, d.currency);
        }
    }
    }
    return QString();
}

int DataGrid::footerHeight() const
{
    // Zero rows give a zero height, which hides the footer in updateGeometries.
    return m_footerRows * m_footer->rowHeight();
}

// ---- sort marks ---------------------------------------------------------------------------

void DataGrid::setSortMarks(const QList<SortMark> &marks)
{
    // Repeated columns keep their first mark; out-of-range columns are dropped. No signal is sent
    // when the result equals the current marks.
    QList<SortMark> next;
    for (const SortMark &m : marks) {
        bool dup = false;
        for (const SortMark &n : next)
            dup = dup || n.column == m.column;
        if (!dup && m.column >= 0 && m.column < gridColumnCount())
            next << m;
    }
    if (next == m_sortMarks)
        return;
    m_sortMarks = next;
    // Marks are painted in the title header, so it is repainted, and the frozen view's header too.
    horizontalHeader()->viewport()->update();
    if (m_frozenView)
        m_frozenView->horizontalHeader()->viewport()->update();
    emit sortMarkingChanged();
}

void DataGrid::clickTitle(int section, Qt::KeyboardModifiers modifiers)
{
    const int column = gridColumnOfSection(section);
    if (column < 0)
        return;
    // Adding marks needs both multi-sort and Ctrl; a plain click replaces them all.
    const bool adding = m_multiSort && modifiers.testFlag(Qt::ControlModifier);
    QList<SortMark> marks = m_sortMarks;
    int at = -1;
    for (int i = 0; i < marks.size(); ++i)
        if (marks[i].column == column)
            at = i;
    if (adding) {
        // Ctrl+click: a new column joins the marks; a marked one turns round, and
        // a descending one leaves the marks, so every mark can be taken off.
        if (at < 0)
            marks << SortMark{column, false};
        else if (!marks[at].descending)
            marks[at].descending = true;
        else
            marks.removeAt(at);
    } else {
        // A plain click turns an ascending column descending; any other column, unmarked or
        // descending, becomes ascending alone. With marks [(2, asc), (5, desc)], a click on 2
        // gives [(2, desc)], and a click on 5 gives [(5, asc)].
        const bool descending = at >= 0 && !marks[at].descending;
        marks = {SortMark{column, descending}};
    }
    setSortMarks(marks);
}

// ---- editing, search, colours, frozen columns -------------------------------------------------

void DataGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Read-only also turns every edit trigger off, which keyboardSearch reads.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void DataGrid::setRowColourHook(RowColourHook hook)
{
    m_rowColours = std::move(hook);
    viewport()->update();
}

void DataGrid::setFrozenColumns(int count)
{
    // The frozen view is made the first time it is needed, then kept and only hidden when the
    // count drops to 0.
    m_frozen = qMax(0, count);
    if (m_frozen > 0 && !m_frozenView) {
        m_frozenView = new FrozenColumnsView(this, m_delegate);
        m_frozenView->attach();
    }
    if (m_frozenView) {
        m_frozenView->syncColumns();
        m_frozenView->setVisible(m_frozen > 0);
    }
    updateGeometries();
}

QList<int> DataGrid::frozenSections() const
{
    QList<int> r;
    const QHeaderView *h = horizontalHeader();
    // The first m_frozen shown sections, in visual order.
    for (int v = 0; v < h->count() && r.size() < m_frozen; ++v) {
        const int s = h->logicalIndex(v);
        if (!h->isSectionHidden(s))
            r << s;
    }
    return r;
}

void DataGrid::keyboardSearch(const QString &search)
{
    // Search runs only on a grid that does not edit cells; otherwise the typed letters go to the
    // editors.
    if (!m_readOnly && editTriggers() != QAbstractItemView::NoEditTriggers)
        return;
    const int column = currentColumn();
    if (!m_dataset || !m_dataset->isActive() || column < 0 || search.isEmpty())
        return;
    if (!search.at(0).isPrint())
        return;
    // Letters add up: with m_search "ab", a "c" locates "abc" as a partial, case-insensitive key
    // in the current column's field.
    const QString wanted = m_search + search;
    bool found = false;
    // m_searching keeps currentChanged from clearing the text while the row moves to the match.
    m_searching = true;
    try {
        found = m_dataset->locate(gridColumn(column).fieldName, Value(wanted),
                                  Dataset::PartialKey | Dataset::CaseInsensitive);
    } catch (const DbError &) {
        // A locate error counts as no match.
        found = false;
    }
    // A letter that matches no row is not kept, so the next one searches on from the last match.
    if (found)
        m_search = wanted;
    else
        QApplication::beep();
    selectDatasetRow();
    m_searching = false;
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Keys the cell editor leaves to the grid move the cursor, which would end the edit.
    const bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown
                       || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Tab || key == Qt::Key_Backtab;
    // While the open editor's value is refused, these keys are swallowed, so the cursor stays on
    // the cell.
    if (moves && isEditing() && keepsRefusedEdit()) {
        event->accept();
        return;
    }
    // Enter outside an edit goes to the window as enterPressed, instead of moving the cursor.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        emit enterPressed();
        event->accept();
        return;
    }
    // The text is cleared before the shorter search, so keyboardSearch does not append to it:
    // "abc" becomes a search for "ab".
    if (key == Qt::Key_Backspace && !m_search.isEmpty()) {
        const QString shorter = m_search.left(m_search.size() - 1);
        m_search.clear();
        if (!shorter.isEmpty())
            keyboardSearch(shorter);
        event->accept();
        return;
    }
    // Esc with a search pending only clears the search; it is not passed on.
    if (key == Qt::Key_Escape && !m_search.isEmpty()) {
        m_search.clear();
        event->accept();
        return;
    }
    // Any key but a letter ends the search, also when the row does not move.
    if (event->text().isEmpty() || !event->text().at(0).isPrint())
        m_search.clear();
    QTableView::keyPressEvent(event);
}

QVariant DataGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Chinese comes through an input method, which sends nothing to a widget that does not
    // take it. The view takes compositions on every cell, also where it opens no editor of its
    // own (a looked-up name typed into, a read-only column searched), not only on cells Qt
    // edits; else the first letter arrives as a bare key before the input method sees it.
    if (query == Qt::ImEnabled)
        return currentIndex().isValid();
    return QTableView::inputMethodQuery(query);
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click on another cell while the editor's value is refused is swallowed.
    if (isEditing() && index != currentIndex() && keepsRefusedEdit()) {
        event->accept();
        return;
    }
    const int column = index.isValid() ? gridColumnOfSection(index.column()) : -1;
    // The button takes a left press only inside its rectangle, in the current row of a column that
    // has one. Elsewhere the press first makes the cell current in the usual way.
    if (column >= 0 && m_columns[size_t(column)].editButton && event->button() == Qt::LeftButton
        && DataGridDelegate::buttonRect(visualRect(index)).contains(event->position().toPoint())
        && index.row() == currentIndex().row()) {
        pressEditButton(index.row(), column);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The base handler runs first, so the row is current when the signal goes.
    QTableView::mouseDoubleClickEvent(event);
    // An empty list has no row to hit; a double click on it still reaches the window,
    // which sees that nothing can be chosen.
    if (index.isValid() || !m_model || m_model->rowCount() == 0)
        emit rowDoubleClicked();
}

void DataGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    // The focus moves to the new control before the old one hears of it.
    const QWidget *now = QApplication::focusWidget();
    // Staying includes moving to a child, such as a cell editor or the type-in line.
    const bool stays = now && (now == this || isAncestorOf(now));
    const Qt::FocusReason r = event->reason();
    // Focus lost to another window, a pop-up or the menu bar does not count as leaving the grid.
    if (!stays && r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && r != Qt::MenuBarFocusReason)
        emit gridExited();
}

bool DataGrid::holdsUnreadableEdit() const
{
    QWidget *editor = isEditing() ? indexWidget(currentIndex()) : nullptr;
    // True when an editor is open and its text fails the delegate's check; nothing is shown to the
    // user.
    return editor && !m_delegate->check(editor, nullptr);
}

bool DataGrid::keepsRefusedEdit()
{
    QWidget *editor = isEditing() ? indexWidget(currentIndex()) : nullptr;
    if (!editor)
        return false;
    // Once refusing, later calls return true without checking again.
    if (m_delegate->isRefusing())
        return true;
    QString error;
    if (m_delegate->check(editor, &error))
        return false;
    // The first failed check shows the refusal and keeps the editor.
    m_delegate->refuse(editor, error);
    return true;
}

QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(action, modifiers);
    // Only next and previous moves (Tab, Enter) on an editable grid skip columns; other moves keep
    // Qt's choice.
    if (m_readOnly || !m_model || !next.isValid() || (action != MoveNext && action != MovePrevious))
        return next;
    // Tab and Enter go from one cell the clerk can type into to the next: read-only
    // columns are passed over, on to the following line when need be.
    const QHeaderView *h = horizontalHeader();
    const int step = action == MoveNext ? 1 : -1;
    int row = next.row();
    int visual = h->visualIndex(next.column());
    // Bounded at two passes over the sections, so a grid with no column to type into still stops.
    // Example: with columns A (read-only), B, C (read-only), Tab from B lands on C, passes it,
    // wraps to the next row's A, passes that, and stops at B.
    for (int tries = 0; tries < 2 * h->count(); ++tries) {
        const int section = h->logicalIndex(visual);
        const int column = gridColumnOfSection(section);
        if (!h->isSectionHidden(section) && column >= 0 && !gridColumn(column).readOnly)
            return m_model->index(row, section);
        visual += step;
        if (visual >= h->count() || visual < 0) {
            row += step;
            // At the first or last row, Qt's own move stands.
            if (row < 0 || row >= m_model->rowCount())
                return next;
            visual = step > 0 ? 0 : h->count() - 1;
        }
    }
    return next;
}

bool DataGrid::commitEdit()
{
    // Nothing open counts as committed.
    if (!isEditing())
        return true;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    // False leaves the editor open with its value refused, so callers must not go on as if saved.
    if (keepsRefusedEdit())
        return false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

QMenu *DataGrid::popupMenu() const
{
    return m_popup.data();
}

void DataGrid::setPopupMenu(QMenu *menu)
{
    m_popup = menu;
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_popup) {
        QTableView::contextMenuEvent(event);
        return;
    }
    // Right-clicking moves the current row first, so the menu acts on the clicked row.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (index.isValid())
        setCurrentIndex(index);
    m_popup->popup(event->globalPos());
    event->accept();
}

// ---- the current row ----------------------------------------------------------------------------

int DataGrid::currentColumn() const
{
    const int c = gridColumnOfSection(currentIndex().column());
    if (c >= 0)
        return c;
    // With no mapped current cell, the first shown column that has a section stands in.
    const QList<int> shown = visibleColumns();
    for (int v : shown)
        if (sectionOfColumn(v) >= 0)
            return v;
    return -1;
}

void DataGrid::setCurrentColumn(int column)
{
    const int s = sectionOfColumn(column);
    if (s < 0 || !m_model)
        return;
    // The row comes from the current cell, or else from the dataset's current row.
    const int row = currentIndex().isValid() ? currentIndex().row() : (m_dataset ? m_dataset->currentIndex() : -1);
    if (row >= 0)
        setCurrentIndex(m_model->index(row, s));
}

QString DataGrid::cellText(int column) const
{
    // A column with no field, or a closed dataset, gives an empty text.
    const int f = fieldIndexOf(column);
    if (f < 0 || !m_dataset->isActive())
        return QString();
    return m_dataset->displayText(m_dataset->fields()[f].name);
}

void DataGrid::pressEditButton(int row, int column)
{
    const int section = sectionOfColumn(column);
    if (!m_model || section < 0 || row < 0 || row >= m_model->rowCount() || !columnEditButton(column))
        return;
    const QModelIndex index = m_model->index(row, section);
    setCurrentIndex(index);
    // Making the cell current can fail, for example when the row being left cannot be posted; the
    // signal goes only if the cell really became current.
    if (currentIndex() == index)
        emit editButtonClicked(column);
}

void DataGrid::selectDatasetRow()
{
    if (!m_model || !selectionModel())
        return;
    const int row = m_dataset && m_dataset->isActive() ? m_dataset->currentIndex() : -1;
    // m_syncing keeps currentChanged from moving the dataset back while the view follows it.
    m_syncing = true;
    // An inactive dataset or a row outside the model clears both the current cell and the
    // selection.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    } else {
        int section = currentIndex().isValid() ? currentIndex().column() : -1;
        // The current column is kept when it is shown; otherwise currentColumn's section is used,
        // or section 0.
        if (section < 0 || horizontalHeader()->isSectionHidden(section)) {
            const int c = currentColumn();
            section = c >= 0 ? sectionOfColumn(c) : 0;
        }
        const QModelIndex index = m_model->index(row, qMax(0, section));
        // Set only on a change, so an unchanged row sends no new selection signals.
        if (index != currentIndex() || !selectionModel()->isRowSelected(row, QModelIndex()))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_syncing = false;
    refreshCurrentRow();
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // A move not caused by a search ends the search.
    if (!m_searching)
        m_search.clear();
    // Sent only when the column changes and the column left is one of the grid's.
    if (previous.isValid() && current.column() != previous.column()) {
        const int left = gridColumnOfSection(previous.column());
        if (left >= 0)
            emit columnExited(left);
    }
    if (!m_syncing && m_dataset && m_dataset->isActive() && current.isValid()
        && current.row() != m_dataset->currentIndex()) {
        m_syncing = true;
        try {
            // Moving may post the row being left, which is where a DbError comes from.
            m_dataset->moveTo(current.row());
        } catch (const DbError &e) {
            // The row being left could not be posted: it stays current, as typed.
            m_syncing = false;
            PostWarning(this, UserText(e));
            // The view goes back to the dataset's row, which is still the one being left.
            selectDatasetRow();
            return;
        }
        m_syncing = false;
    }
    refreshCurrentRow();
}

QItemSelection DataGrid::withinShownSections(const QItemSelection &selection) const
{
    // A row's selection spans every model column, the hidden fields too; the view names its
    // first cell to assistive technology, which must be one the grid shows.
    const QHeaderView *h = horizontalHeader();
    int first = -1, last = -1;
    for (int s = 0; s < h->count(); ++s) {
        if (!h->isSectionHidden(s)) {
            first = first < 0 ? s : first;
            last = s;
        }
    }
    // When no section is shown, the selection passes unchanged.
    if (first < 0 || !m_model)
        return selection;
    QItemSelection out;
    for (const QItemSelectionRange &r : selection) {
        // Clipped to the shown span: with shown sections 2 to 6, a range over 0 to 9 becomes 2 to
        // 6.
        const int left = qMax(r.left(), first), right = qMin(r.right(), last);
        if (left <= right)
            out.select(m_model->index(r.top(), left), m_model->index(r.bottom(), right));
    }
    return out;
}

void DataGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(withinShownSections(selected), withinShownSections(deselected));
    // Assistive technology chooses a row through the selection alone; the chosen row is the
    // one the window's handlers then act on, so it becomes current as a click would make it.
    if (m_syncing || selected.isEmpty() || !m_model)
        return;
    // The first range's top row is taken as the chosen one.
    const int row = selected.first().top();
    // Already current: nothing moves.
    if (currentIndex().isValid() && currentIndex().row() == row)
        return;
    int section = currentIndex().isValid() ? currentIndex().column() : -1;
    if (section < 0 || horizontalHeader()->isSectionHidden(section)) {
        const int c = currentColumn();
        section = c >= 0 ? sectionOfColumn(c) : 0;
    }
    setCurrentIndex(m_model->index(row, qMax(0, section)));
}

void DataGrid::refreshCurrentRow()
{
    // The row header, the cells and the frozen view all paint the current row, so all three
    // repaint.
    m_rowHeader->viewport()->update();
    viewport()->update();
    if (m_frozenView)
        m_frozenView->viewport()->update();
}

// ---- geometry ---------------------------------------------------------------------------------------

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The footer takes a strip under the cells, between them and the horizontal scroll bar.
    const int fh = footerHeight();
    const QMargins m = viewportMargins();
    // Margins are set only on a change, because setting them starts another geometry pass.
    if (m.bottom() != fh)
        setViewportMargins(m.left(), m.top(), m.right(), fh);
    const QRect vg = viewport()->geometry();
    // The footer sits right under the viewport, from the frame's edge to the viewport's right
    // edge.
    m_footer->setGeometry(frameWidth(), vg.bottom() + 1, vg.right() + 1 - frameWidth(), fh);
    // Zero footer rows hide the strip.
    m_footer->setVisible(fh > 0);
    if (m_frozenView)
        m_frozenView->placeOver();
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const QList<int> frozen = m_frozen > 0 ? frozenSections() : QList<int>();
    // With no frozen columns, or no valid cell, Qt's own scrolling is enough.
    if (frozen.isEmpty() || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // Fixed columns never need horizontal scrolling; the others must come out
    // from under them.
    QScrollBar *bar = horizontalScrollBar();
    const int keep = bar->value();
    QTableView::scrollTo(index, hint);
    // A frozen cell is always in view, so any horizontal scroll Qt made is undone.
    if (frozen.contains(index.column())) {
        bar->setValue(keep);
        return;
    }
    int fixedWidth = 0;
    for (int s : frozen)
        fixedWidth += horizontalHeader()->sectionSize(s);
    const int left = visualRect(index).left();
    // A cell hidden under the frozen strip is brought out: with frozen columns 120 wide and a cell
    // starting at 80, the bar moves back 40.
    if (left < fixedWidth)
        bar->setValue(bar->value() - (fixedWidth - left));
}

void DataGrid::snapBesideFrozen(int value)
{
    // The previous value tells which way the user moved.
    const int previous = m_lastHorizontal;
    m_lastHorizontal = value;
    // m_snapping stops this function's own setValue from snapping again.
    if (m_frozen <= 0 || m_snapping)
        return;
    const QList<int> frozen = frozenSections();
    const QHeaderView *h = horizontalHeader();
    int fixedWidth = 0;
    for (int s : frozen)
        fixedWidth += h->sectionSize(s);
    // Scrolling goes by whole columns, each starting right at the fixed columns'
    // edge, so none shows cut beneath them: the next column in the direction moved.
    int down = 0;
    // down is the last column start at or before the value; up is the first at or after it, -1 if
    // none.
    int up = -1;
    for (int v = 0; v < h->count(); ++v) {
        const int s = h->logicalIndex(v);
        if (h->isSectionHidden(s) || frozen.contains(s))
            continue;
        // Offsets are measured from the frozen edge. With frozen columns 100 wide and columns
        // starting at 100, 180 and 300, the offsets are 0, 80 and 200: moving right from 0 to 50
        // snaps to 80, moving left to 50 snaps to 0.
        const int offset = h->sectionPosition(s) - fixedWidth;
        if (offset <= value)
            down = qMax(down, offset);
        if (offset >= value && up < 0)
            up = offset;
    }
    QScrollBar *bar = horizontalScrollBar();
    // The far end stays reachable, so the last column can always be seen whole.
    const int target = value < previous || up < 0 ? down : qMin(up, bar->maximum());
    // A value already on a column start is left alone.
    if (target != value) {
        m_snapping = true;
        bar->setValue(target);
        m_lastHorizontal = target;
        m_snapping = false;
    }
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The frozen view covers the grid's left edge, so it is placed again after each resize.
    if (m_frozenView)
        m_frozenView->placeOver();
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only a horizontal move shifts the footer's figures.
    if (dx != 0)
        m_footer->update();
}

} // namespace kvl
