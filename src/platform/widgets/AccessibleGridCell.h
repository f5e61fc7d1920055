// A cell and a column title of a data grid for assistive technology (see AccessibleGrid).
// Both stand for a place, a row and a grid column, not for a value: they read what the place
// holds now, and are invalid while the place has no row or its column is not shown. A cell's
// editor, while open, is its one child.
#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace kvl {

class DataGrid;

// What a cell and a column title have in common: a place in a grid column, in the grid's
// window, under the grid's table, with no children of its own.
class AccessibleGridPlace : public QAccessibleInterface
{
public:
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

protected:
    AccessibleGridPlace(DataGrid *grid, int gridColumn) : m_grid(grid), m_column(gridColumn) {}

    QPointer<DataGrid> m_grid;
    int m_column;   // grid column
};

class AccessibleGridCell : public AccessibleGridPlace,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    AccessibleGridCell(DataGrid *grid, int row, int gridColumn);

    bool isValid() const override;
    // The cell editor while it is open on this cell, named by the column's title.
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // Table cell.
    int columnExtent() const override { return 1; }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    int columnIndex() const override;
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int rowIndex() const override { return m_row; }
    bool isSelected() const override;
    QAccessibleInterface *table() const override { return parent(); }

    // Actions.
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // The text shown, read only through the text interface and written through the editable one.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    QModelIndex index() const;
    QString shown() const;
    bool isEditable() const;
    // As the clerk typing `text` into the cell's editor and confirming it.
    void type(const QString &text);

    int m_row;
};

class AccessibleGridHeaderCell : public AccessibleGridPlace
{
public:
    AccessibleGridHeaderCell(DataGrid *grid, int gridColumn);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override;
};

} // namespace kvl
