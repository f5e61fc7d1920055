// DataGridDelegate: edits go through the dataset (edit, setValue); a text the
// field cannot take is refused in the cell with the reason, and nothing typed is lost.
#include "DataGridDelegate.h"

#include "ActionShortcut.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "DbError.h"
#include "EngineConditions.h"
#include "Formatter.h"
#include "PostedMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolTip>

namespace kvl {

namespace {

const char *const kFieldProperty = "kvlField";
const char *const kColumnProperty = "kvlColumn";
constexpr int kMoneyDecimals = 4;

} // namespace

DataGridDelegate::DataGridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QRect DataGridDelegate::buttonRect(const QRect &cell)
{
    const int w = qMin(cell.width(), qMax(16, cell.height()));
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

QStyleOptionViewItem DataGridDelegate::textOption(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem text = option;
    const int column = m_grid->gridColumnOfSection(index.column());
    if (column >= 0 && m_grid->gridColumn(column).editButton && index.row() == m_grid->currentIndex().row())
        text.rect.setRight(buttonRect(option.rect).left() - 1);
    return text;
}

void DataGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.data(Qt::CheckStateRole).isValid()) {
        paintCheck(painter, option, index);
        return;
    }
    const QStyleOptionViewItem text = textOption(option, index);
    QStyledItemDelegate::paint(painter, text, index);
    if (text.rect == option.rect)
        return;
    QStyleOptionButton b;
    b.rect = buttonRect(option.rect);
    b.state = QStyle::State_Enabled | QStyle::State_Raised;
    b.text = QStringLiteral("…");
    b.palette = option.palette;
    QStyle *style = m_grid->style();
    style->drawControl(QStyle::CE_PushButton, &b, painter, m_grid);
}

bool DataGridDelegate::isCut(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = textOption(option, index);
    initStyleOption(&opt, index);
    if (opt.text.isEmpty() || opt.text.contains(QLatin1Char('\n')))
        return false;
    const QWidget *widget = opt.widget ? opt.widget : m_grid;
    QStyle *style = widget->style();
    // As the style draws an item's text: its rectangle less a margin at either side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    return opt.fontMetrics.horizontalAdvance(opt.text) > room.width() - 2 * margin;
}

bool DataGridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid() && isCut(option, index)) {
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                           view->visualRect(index));
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void DataGridDelegate::paintCheck(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cell as any other (background, selection), with its check box in the middle.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle *style = m_grid->style();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, m_grid);
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, m_grid);
    QStyleOptionViewItem check = opt;
    check.rect = QRect(QPoint(0, 0), box.size());
    check.rect.moveCenter(option.rect.center());
    check.state &= ~QStyle::State_HasFocus;
    check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, m_grid);
}

bool DataGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    // A click anywhere in a check cell, or the space bar, turns it over where the cell may change.
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const bool click = event->type() == QEvent::MouseButtonRelease
                       && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                       && option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint());
    const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    if (!click && !space)
        return event->type() == QEvent::MouseButtonDblClick;
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget *DataGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    const auto *model = static_cast<const DatasetModel *>(index.model());
    edit->setProperty(kFieldProperty, model->fieldOf(index.column()));
    edit->setProperty(kColumnProperty, m_grid->gridColumnOfSection(index.column()));
    const FieldDef &f = model->dataset()->fields()[model->fieldOf(index.column())];
    if (f.type == ValueType::Text && f.size > 0)
        edit->setMaxLength(f.size);
    edit->setAlignment(f.isNumeric() ? Qt::AlignRight : Qt::AlignLeft);
    edit->installEventFilter(const_cast<DataGridDelegate *>(this));
    return edit;
}

void DataGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    const auto *model = static_cast<const DatasetModel *>(index.model());
    const FieldDef &f = model->dataset()->fields()[model->fieldOf(index.column())];
    // Numbers are edited in their plain form (no separators, every decimal);
    // dates in the form they are shown in, which the parser reads back.
    if (f.isNumeric())
        edit->setText(model->dataset()->valueAt(index.row(), model->fieldOf(index.column())).toString());
    else
        edit->setText(index.data(Qt::DisplayRole).toString());
}

bool DataGridDelegate::convert(QWidget *editor, Value *out, QString *error) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    Dataset *ds = m_grid->dataset();
    const int field = editor->property(kFieldProperty).toInt();
    if (!edit || !ds || field < 0 || field >= ds->fieldCount())
        return false;
    const FieldDef &f = ds->fields()[field];
    const int column = editor->property(kColumnProperty).toInt();
    const QString caption = column >= 0 && column < m_grid->gridColumnCount() ? m_grid->columnTitle(column)
                                                                              : f.caption();
    const QString text = edit->text();
    if (!Formatter::convert(text.trimmed().isEmpty() ? Value() : Value(text), f.type, out, error, caption))
        return false;
    // The field keeps four decimals; a fifth typed would be dropped without a word.
    if (f.type == ValueType::Money && Formatter::typedDecimals(text) > kMoneyDecimals) {
        *error = QStringLiteral("%1“%2”的小数超过四位，请录入正确的%1！").arg(caption, text.trimmed());
        return false;
    }
    if (m_cellCheck) {
        const QString problem = m_cellCheck(column, caption, *out);
        if (!problem.isEmpty()) {
            *error = problem;
            return false;
        }
    }
    return true;
}

bool DataGridDelegate::check(QWidget *editor, QString *error) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    Dataset *ds = m_grid->dataset();
    const int field = editor->property(kFieldProperty).toInt();
    if (!edit || !ds || field < 0 || field >= ds->fieldCount())
        return true;
    Value converted;
    QString why;
    if (convert(editor, &converted, &why))
        return true;
    if (error)
        *error = why;
    return false;
}

void DataGridDelegate::refuse(QWidget *editor, const QString &error) const
{
    if (m_refusing)
        return;
    m_refusing = true;
    const QPointer<QWidget> open(editor);
    auto *self = const_cast<DataGridDelegate *>(this);
    PostWarning(m_grid, error, [self, open] {
        self->m_refusing = false;
        if (!open || !open->isVisible())
            return;
        open->setFocus(Qt::OtherFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(open.data()))
            edit->selectAll();
    });
}

void DataGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    Dataset *ds = m_grid->dataset();
    const int field = editor->property(kFieldProperty).toInt();
    if (!edit || !ds)
        return;
    Value converted;
    QString error;
    if (!convert(editor, &converted, &error)) {
        // Every way out of the cell checks first; a refusal here keeps the field's value.
        refuse(editor, error);
        return;
    }
    try {
        if (ds->currentIndex() != index.row())
            ds->moveTo(index.row());
        if (ds->state() == Dataset::State::Browse)
            ds->edit();
        if (ds->value(field) != converted)
            ds->setValue(field, converted);
    } catch (const DbError &e) {
        PostWarning(m_grid, UserText(e));
        return;
    }
    emit m_grid->cellCommitted(editor->property(kColumnProperty).toInt());
}

bool DataGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (!editor)
        return QStyledItemDelegate::eventFilter(object, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The window's commands on the grid (Ctrl+Ins, Ctrl+Del) go on working while a cell is typed in.
        if (IsActionShortcut(m_grid, static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            if (m_refusing)
                return true;
            QString error;
            if (!check(editor, &error)) {
                refuse(editor, error);
                return true;   // the editor stays open with the text as typed
            }
            // Enter hands the value over here and now, and only then (queued) does the window
            // hear of the key: what it does on Enter (a picker's modal loop, the next cell)
            // finds the typed value in the row. Left to the base class, the handing over is
            // queued behind the window's turn, and an editor a modal window closed meanwhile
            // drops what was typed.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
                QMetaObject::invokeMethod(m_grid, &DataGrid::enterPressed, Qt::QueuedConnection);
                return true;
            }
        }
        break;
    }
    case QEvent::FocusOut: {
        // A message box or a menu takes the focus only for a while: the edit goes on after it.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_refusing)
            return false;
        // A button of the same window acts on the record itself (保存 saves it, 取消 asks)
        // and the cell is checked then, once, instead of here and there again.
        QWidget *to = QApplication::focusWidget();
        if (to && to != editor && to->window() == editor->window() && qobject_cast<QAbstractButton *>(to))
            return false;
        QString error;
        if (!check(editor, &error)) {
            refuse(editor, error);
            return false;   // not committed, not closed: the text waits in the cell
        }
        break;
    }
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace kvl
