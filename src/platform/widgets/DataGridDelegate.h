// Cell drawing and editing of a data grid: the ellipsis button of chosen
// columns in the current row, yes/no fields as centred check boxes, and a line
// editor whose text the dataset's field (and the window's own rule for the
// column) must accept before it leaves the cell. A refusal names the column by
// its caption and is shown after the key or focus change that asked for it; the
// editor stays open with the text as typed. A text cut to its column shows whole
// as the cell's tooltip.
#pragma once

#include "Value.h"

#include <QStyledItemDelegate>

#include <functional>

namespace kvl {

class DataGrid;

class DataGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DataGridDelegate(DataGrid *grid);

    // Where the ellipsis button of a cell is drawn, in viewport coordinates.
    static QRect buttonRect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The window's rule for what may go into a cell: given the grid column, its caption and
    // the value the typed text converts to (null for an empty cell), the message refusing
    // it, or an empty text.
    using CellCheck = std::function<QString(int column, const QString &caption, const Value &value)>;
    void setCellCheck(CellCheck check) { m_cellCheck = std::move(check); }

    // Converts the editor's text to the field's type; false with the reason when it does not fit.
    bool check(QWidget *editor, QString *error) const;
    // Refuses what the editor holds: the message is posted, and once it has been read the
    // editor, still open with its text, has the focus again. A refusal on its way or on
    // screen is not repeated.
    void refuse(QWidget *editor, const QString &error) const;
    bool isRefusing() const { return m_refusing; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void paintCheck(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The cell's text does not fit the room `paint` gives it, and is drawn cut.
    bool isCut(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The room `paint` gives the text: the cell less the ellipsis button where one is drawn.
    QStyleOptionViewItem textOption(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool convert(QWidget *editor, Value *out, QString *error) const;

    DataGrid *m_grid;
    CellCheck m_cellCheck;
    mutable bool m_refusing = false;
};

} // namespace kvl
