// A grid cell's line editor for assistive technology.
#include "AccessibleCellEditor.h"

#include "AccessibleGrid.h"
#include "AccessibleText.h"
#include "DataGrid.h"

#include <QLineEdit>

namespace kvl {

AccessibleCellEditor::AccessibleCellEditor(QLineEdit *editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

// A line edit counts as a cell editor only when its parent is exactly the viewport of a DataGrid.
// A line edit placed in another child of the grid, or straight in the grid, gives null.
DataGrid *AccessibleCellEditor::gridEditedBy(QObject *object)
{
    auto *edit = qobject_cast<QLineEdit *>(object);
    QWidget *viewport = edit ? edit->parentWidget() : nullptr;
    auto *grid = viewport ? qobject_cast<DataGrid *>(viewport->parentWidget()) : nullptr;
    return grid && grid->viewport() == viewport ? grid : nullptr;
}

QLineEdit *AccessibleCellEditor::editorAt(const DataGrid *grid, const QModelIndex &index)
{
    // Null unless the grid is editing and the widget on that cell is a line edit inside this
    // grid's viewport.
    if (!grid || !index.isValid() || !grid->isEditing())
        return nullptr;
    auto *edit = qobject_cast<QLineEdit *>(grid->indexWidget(index));
    return edit && gridEditedBy(edit) == grid ? edit : nullptr;
}

QLineEdit *AccessibleCellEditor::editor() const
{
    return static_cast<QLineEdit *>(object());
}

DataGrid *AccessibleCellEditor::grid() const
{
    return gridEditedBy(object());
}

QModelIndex AccessibleCellEditor::index() const
{
    DataGrid *g = grid();
    if (!g)
        return {};
    // The editor covers the cell it edits.
    const QModelIndex at = g->indexAt(editor()->geometry().center());
    // The check against editorAt makes the index invalid once the cell's widget is no longer this
    // editor, for example after editing has ended.
    return editorAt(g, at) == editor() ? at : QModelIndex();
}

QAccessibleInterface *AccessibleCellEditor::parent() const
{
    DataGrid *g = grid();
    const QModelIndex i = index();
    if (g && i.isValid()) {
        // The model column goes through the grid's section-to-column mapping and then the table's
        // own numbering, so the editor becomes the child of the cell it covers. With no such cell,
        // the widget parent is used.
        auto *table = static_cast<AccessibleGrid *>(QAccessible::queryAccessibleInterface(g));
        if (QAccessibleInterface *cell =
                table->cellAt(i.row(), table->columnOfGridColumn(g->gridColumnOfSection(i.column()))))
            return cell;
    }
    return QAccessibleWidget::parent();
}

QString AccessibleCellEditor::text(QAccessible::Text t) const
{
    // The value is the edited text. The name is the title of the edited cell's column, or the base
    // class's name when the cell is unknown.
    if (t == QAccessible::Value)
        return editor()->text();
    if (t == QAccessible::Name) {
        DataGrid *g = grid();
        const QModelIndex i = index();
        const int column = g && i.isValid() ? g->gridColumnOfSection(i.column()) : -1;
        if (column >= 0)
            return g->columnTitle(column);
    }
    return QAccessibleWidget::text(t);
}

void AccessibleCellEditor::setText(QAccessible::Text t, const QString &text)
{
    // Setting the value replaces the whole text through replaceText, so a read-only editor ignores
    // it and the cursor lands after the new text.
    if (t == QAccessible::Value)
        replaceText(0, -1, text);
    else
        QAccessibleWidget::setText(t, text);
}

QAccessible::State AccessibleCellEditor::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // editable and readOnly are always set opposite to each other.
    s.editable = !editor()->isReadOnly();
    s.readOnly = editor()->isReadOnly();
    s.selectableText = true;
    return s;
}

void *AccessibleCellEditor::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

void AccessibleCellEditor::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Only one selection exists, at index 0. Without selected text both offsets stay 0.
    if (selectionIndex != 0 || !editor()->hasSelectedText())
        return;
    *startOffset = editor()->selectionStart();
    *endOffset = editor()->selectionEnd();
}

int AccessibleCellEditor::selectionCount() const
{
    return editor()->hasSelectedText() ? 1 : 0;
}

void AccessibleCellEditor::addSelection(int startOffset, int endOffset)
{
    // Adding a selection replaces the single existing one.
    setSelection(0, startOffset, endOffset);
}

void AccessibleCellEditor::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        editor()->deselect();
}

void AccessibleCellEditor::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The length is end minus start: offsets 2 to 5 select 3 characters.
    if (selectionIndex == 0)
        editor()->setSelection(startOffset, endOffset - startOffset);
}

int AccessibleCellEditor::cursorPosition() const
{
    return editor()->cursorPosition();
}

void AccessibleCellEditor::setCursorPosition(int position)
{
    editor()->setCursorPosition(position);
}

QString AccessibleCellEditor::text(int startOffset, int endOffset) const
{
    return TextBetween(editor()->text(), startOffset, endOffset);
}

int AccessibleCellEditor::characterCount() const
{
    return int(editor()->text().size());
}

QRect AccessibleCellEditor::characterRect(int) const
{
    // No character rectangle is given for any offset.
    return {};
}

int AccessibleCellEditor::offsetAtPoint(const QPoint &point) const
{
    // The global point is mapped into the editor's coordinates before the offset is looked up.
    return editor()->cursorPositionAt(editor()->mapFromGlobal(point));
}

QString AccessibleCellEditor::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

void AccessibleCellEditor::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void AccessibleCellEditor::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void AccessibleCellEditor::replaceText(int startOffset, int endOffset, const QString &text)
{
    QLineEdit *e = editor();
    if (e->isReadOnly())
        return;
    // Cut to the field's length by the editor, as typing stops there.
    e->setText(TextReplaced(e->text(), startOffset, endOffset, text));
    // The cursor goes after the inserted text, with the start clamped to the new length. For
    // example, inserting "XY" at 2 in "hello" gives "heXYllo" with the cursor at 4.
    e->setCursorPosition(qBound(0, startOffset, int(e->text().size())) + int(text.size()));
}

} // namespace kvl
