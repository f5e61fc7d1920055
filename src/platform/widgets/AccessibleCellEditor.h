// The line editor open in a data grid's cell, for assistive technology: a text box named by
// its column's title and the child of the cell it edits, so that a screen reader says which
// column is being typed in and finds the editor where the focus announcement put it.
#pragma once

#include <QAccessibleWidget>

class QLineEdit;

namespace kvl {

class DataGrid;

class AccessibleCellEditor : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface
{
public:
    explicit AccessibleCellEditor(QLineEdit *editor);

    // The grid whose cell `object` edits, or null for any other object.
    static DataGrid *gridEditedBy(QObject *object);
    // The open cell editor at `index` of `grid`, or null.
    static QLineEdit *editorAt(const DataGrid *grid, const QModelIndex &index);

    QAccessibleInterface *parent() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // Text.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // Editable text: as typed into the editor; the text goes into the row when the cell is left.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    QLineEdit *editor() const;
    DataGrid *grid() const;
    // The place the editor is open on.
    QModelIndex index() const;
};

} // namespace kvl
