// Cells and column titles of a data grid for assistive technology.
#include "AccessibleGridCell.h"

#include "AccessibleCellEditor.h"
#include "AccessibleGrid.h"
#include "AccessibleText.h"
#include "DataGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMetaProperty>
#include <QTimer>

namespace kvl {

namespace {

void TypeInto(QPointer<DataGrid> grid, int row, int column, const QString &text)
{
    const int section = grid->sectionOfColumn(column);
    if (section < 0 || row >= grid->model()->rowCount())
        return;
    const QModelIndex i = grid->model()->index(row, section);
    if (grid->isEditing() && grid->currentIndex() != i && !grid->commitEdit())
        return;
    grid->setCurrentIndex(i);
    if (!grid || row >= grid->model()->rowCount())
        return;
    const QModelIndex at = grid->model()->index(row, section);
    if (grid->currentIndex() != at)
        return;   // the row being left could not be posted
    if (!grid->isEditing())
        grid->edit(at);
    QWidget *editor = grid->indexWidget(at);
    if (!editor)
        return;
    const QMetaProperty value = editor->metaObject()->userProperty();
    if (value.isValid())
        value.write(editor, text);
    // A text the field cannot take is refused as a typed one is, and stays in the editor.
    grid->commitEdit();
}

void FocusCell(QPointer<DataGrid> grid, int row, int column)
{
    grid->setFocus(Qt::OtherFocusReason);
    const int section = grid ? grid->sectionOfColumn(column) : -1;
    if (section < 0 || row >= grid->model()->rowCount())
        return;
    grid->setCurrentIndex(grid->model()->index(row, section));
}

AccessibleGrid *TableOf(DataGrid *grid)
{
    return grid ? static_cast<AccessibleGrid *>(QAccessible::queryAccessibleInterface(grid)) : nullptr;
}

} // namespace

// ---- places -----------------------------------------------------------------------------------

QWindow *AccessibleGridPlace::window() const
{
    return m_grid ? m_grid->window()->windowHandle() : nullptr;
}

QAccessibleInterface *AccessibleGridPlace::parent() const
{
    return m_grid ? QAccessible::queryAccessibleInterface(m_grid.data()) : nullptr;
}

// ---- cells ------------------------------------------------------------------------------------

AccessibleGridCell::AccessibleGridCell(DataGrid *grid, int row, int gridColumn)
    : AccessibleGridPlace(grid, gridColumn), m_row(row)
{
}

QModelIndex AccessibleGridCell::index() const
{
    if (!m_grid || !m_grid->model())
        return {};
    const int section = m_grid->sectionOfColumn(m_column);
    return section >= 0 ? m_grid->model()->index(m_row, section) : QModelIndex();
}

bool AccessibleGridCell::isValid() const
{
    return m_grid && index().isValid() && m_grid->isColumnShown(m_column);
}

QAccessibleInterface *AccessibleGridCell::child(int index) const
{
    QLineEdit *editor = index == 0 && m_grid ? AccessibleCellEditor::editorAt(m_grid, this->index()) : nullptr;
    return editor ? QAccessible::queryAccessibleInterface(editor) : nullptr;
}

int AccessibleGridCell::childCount() const
{
    return m_grid && AccessibleCellEditor::editorAt(m_grid, index()) ? 1 : 0;
}

int AccessibleGridCell::indexOfChild(const QAccessibleInterface *child) const
{
    QLineEdit *editor = m_grid && child ? AccessibleCellEditor::editorAt(m_grid, index()) : nullptr;
    return editor && child->object() == editor ? 0 : -1;
}

QString AccessibleGridCell::shown() const
{
    const QModelIndex i = index();
    return i.isValid() ? i.data(Qt::DisplayRole).toString() : QString();
}

QString AccessibleGridCell::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name || t == QAccessible::Value)
        return shown();
    return {};
}

void AccessibleGridCell::setText(QAccessible::Text t, const QString &text)
{
    if ((t == QAccessible::Value || t == QAccessible::Name) && isEditable())
        type(text);
}

QRect AccessibleGridCell::rect() const
{
    const QModelIndex i = index();
    if (!i.isValid())
        return {};
    const QRect r = m_grid->visualRect(i);
    return QRect(m_grid->viewport()->mapToGlobal(r.topLeft()), r.size());
}

bool AccessibleGridCell::isEditable() const
{
    const QModelIndex i = index();
    return i.isValid() && (i.flags() & Qt::ItemIsEditable);
}

bool AccessibleGridCell::isSelected() const
{
    const AccessibleGrid *t = TableOf(m_grid);
    return t && t->isRowSelected(m_row);
}

QAccessible::State AccessibleGridCell::state() const
{
    QAccessible::State s;
    const QModelIndex i = index();
    if (!i.isValid()) {
        s.invalid = true;
        return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.selected = isSelected();
    s.focused = m_grid->hasFocus() && m_grid->currentIndex() == i;
    s.editable = isEditable();
    s.readOnly = !s.editable;
    if (m_grid->isCheckColumn(m_column)) {
        s.checkable = true;
        s.checked = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    if (!m_grid->viewport()->rect().intersects(m_grid->visualRect(i)))
        s.offscreen = true;
    return s;
}

void *AccessibleGridCell::interface_cast(QAccessible::InterfaceType t)
{
    switch (t) {
    case QAccessible::TableCellInterface:
        return static_cast<QAccessibleTableCellInterface *>(this);
    case QAccessible::ActionInterface:
        return static_cast<QAccessibleActionInterface *>(this);
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface *>(this);
    case QAccessible::EditableTextInterface:
        return isEditable() ? static_cast<QAccessibleEditableTextInterface *>(this) : nullptr;
    default:
        return nullptr;
    }
}

QList<QAccessibleInterface *> AccessibleGridCell::columnHeaderCells() const
{
    AccessibleGrid *t = TableOf(m_grid);
    QAccessibleInterface *h = t ? t->headerCell(t->columnOfGridColumn(m_column)) : nullptr;
    return h ? QList<QAccessibleInterface *>{h} : QList<QAccessibleInterface *>{};
}

int AccessibleGridCell::columnIndex() const
{
    AccessibleGrid *t = TableOf(m_grid);
    return t ? t->columnOfGridColumn(m_column) : -1;
}

QStringList AccessibleGridCell::actionNames() const
{
    if (!isValid())
        return {};
    QStringList names{toggleAction()};
    if (m_grid->columnEditButton(m_column))
        names << pressAction();
    return names;
}

void AccessibleGridCell::doAction(const QString &actionName)
{
    if (!isValid())
        return;
    if (actionName == toggleAction()) {
        // As a click on the cell: the grid takes the keyboard focus, so that what is typed
        // next goes there, and the cell's row becomes current and its column the current one,
        // so the column left is handled as the clerk's leaving it would be. Leaving the box
        // that had the focus, or the column, lets the window change the rows, and this cell
        // with them: nothing of it is read after the first step.
        FocusCell(m_grid, m_row, m_column);
    } else if (actionName == pressAction() && m_grid->columnEditButton(m_column)) {
        // The button opens a picker, a modal dialog: after the request has returned.
        QTimer::singleShot(0, m_grid, [g = m_grid, row = m_row, column = m_column] {
            if (g && g->isEnabled())
                g->pressEditButton(row, column);
        });
    }
}

QString AccessibleGridCell::text(int startOffset, int endOffset) const
{
    return TextBetween(shown(), startOffset, endOffset);
}

int AccessibleGridCell::characterCount() const
{
    return int(shown().size());
}

QString AccessibleGridCell::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

void AccessibleGridCell::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AccessibleGridCell::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void AccessibleGridCell::replaceText(int startOffset, int endOffset, const QString &text)
{
    if (isEditable())
        type(TextReplaced(shown(), startOffset, endOffset, text));
}

void AccessibleGridCell::type(const QString &text)
{
    // Leaving a cell or a row lets the window change the rows, and the table then hands
    // out new cells in place of this one: nothing of this cell is read after the first step.
    TypeInto(m_grid, m_row, m_column, text);
}

// ---- column titles --------------------------------------------------------------------------

AccessibleGridHeaderCell::AccessibleGridHeaderCell(DataGrid *grid, int gridColumn)
    : AccessibleGridPlace(grid, gridColumn)
{
}

bool AccessibleGridHeaderCell::isValid() const
{
    return m_grid && m_grid->sectionOfColumn(m_column) >= 0 && m_grid->isColumnShown(m_column);
}

QString AccessibleGridHeaderCell::text(QAccessible::Text t) const
{
    return t == QAccessible::Name && m_grid ? m_grid->columnTitle(m_column) : QString();
}

QRect AccessibleGridHeaderCell::rect() const
{
    if (!isValid())
        return {};
    const QHeaderView *h = m_grid->horizontalHeader();
    const int section = m_grid->sectionOfColumn(m_column);
    const QRect r(h->sectionViewportPosition(section), 0, h->sectionSize(section), h->height());
    return QRect(h->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State AccessibleGridHeaderCell::state() const
{
    QAccessible::State s;
    if (!isValid())
        s.invalid = true;
    return s;
}

} // namespace kvl
