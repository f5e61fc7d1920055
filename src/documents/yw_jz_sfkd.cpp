// The picker of documents to settle.
#include "yw_jz_sfkd.h"

#include "ContextMenuMirror.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "ExportGrid.h"
#include "GridLayout.h"
#include "GridSort.h"
#include "HelpTopic.h"
#include "Messages.h"
#include "ModalResult.h"
#include "PickerPlacement.h"
#include "PurchaseRows.h"
#include "Tables.h"
#include "ToolBarButton.h"
#include "datakvl.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvl {

QString TFMyw_jz_sfkd::title()
{
    return QStringLiteral("选择未结帐单据");
}

// m_data refers to the session data module's DataSfk_jz, not to a copy. The dialog never opens or
// filters it: it only shows it, sorts it and tests whether it has rows.
TFMyw_jz_sfkd::TFMyw_jz_sfkd(QWidget *owner) : QDialog(owner), m_data(session().data()->DataSfk_jz)
{
    setObjectName(QStringLiteral("TFMyw_jz_sfkd"));
    HelpTopic::set(this, QStringLiteral("settlement.html"));
    setWindowTitle(title());
    setSizeGripEnabled(true);
    // Only the widgets are built here. Loading the saved grid layout and placing the dialog wait
    // for prepare().
    build();
}

TFMyw_jz_sfkd::~TFMyw_jz_sfkd() = default;

void TFMyw_jz_sfkd::build()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(2);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    BSelect = ToolBarButton(this, QStringLiteral("BSelect"), QStringLiteral("选定"), QStringLiteral("选定当前的记录 Enter"));
    QWidget *sep1 = ToolBarSeparator(this, QStringLiteral("ToolbarSep971"));
    Bsaveto = ToolBarButton(this, QStringLiteral("Bsaveto"), QStringLiteral("导出"),
                            QStringLiteral("将表格中的数据导出为其它文件 Ctrl+S"));
    Bzselcol = ToolBarButton(this, QStringLiteral("Bzselcol"), QStringLiteral("表格"), QStringLiteral("表格设定 Ctrl+G"));
    QWidget *sep2 = ToolBarSeparator(this, QStringLiteral("ToolbarSep973"));
    BReturn = ToolBarButton(this, QStringLiteral("BReturn"), QStringLiteral("返回"), QStringLiteral("Esc"));
    for (QWidget *w : {static_cast<QWidget *>(BSelect), sep1, static_cast<QWidget *>(Bsaveto),
                       static_cast<QWidget *>(Bzselcol), sep2, static_cast<QWidget *>(BReturn)})
        bar->addWidget(w);
    bar->addStretch();
    top->addLayout(bar);

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("未结帐单据"));
    Grid->setReadOnly(true);
    // With multi-sort marking, several column headers can be marked at once. Each change of the
    // marks arrives through sortMarkingChanged and is applied by GridSortMarkingChanged.
    Grid->setMultiSortMarking(true);
    for (const QString &field : {Sfk::date, Sfk::kind, Sfk::number, Sfk::receivable, Sfk::payable, OpenAmount::open,
                                 Computed::balance, Staff::name, Sfk::note})
        Grid->addColumn(field);
    // Rows are coloured by their Sfk::kind value, so purchases stand apart from the other
    // documents.
    Grid->setRowColourHook(PurchasesInGreen(*Grid, Sfk::kind));
    Grid->setDataset(&m_data);
    top->addWidget(Grid, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto *mirror = new ContextMenuMirror(PopupMenu1, this);
    // Enter belongs to the grid's own signal below; the item only shows the key.
    mirror->mirror(BSelect, QKeySequence(Qt::Key_Return))->setShortcutContext(Qt::WidgetShortcut);
    mirror->addSeparator(QStringLiteral("N1"), sep1);
    mirror->mirror(Bsaveto, QKeySequence(Qt::CTRL | Qt::Key_S));
    mirror->mirror(Bzselcol, QKeySequence(Qt::CTRL | Qt::Key_G));
    mirror->addSeparator(QStringLiteral("N2"), sep2);
    mirror->mirror(BReturn, QKeySequence(Qt::Key_Escape));
    Grid->setPopupMenu(PopupMenu1);

    connect(BSelect, &QToolButton::clicked, this, &TFMyw_jz_sfkd::BselectClick);
    connect(Bsaveto, &QToolButton::clicked, this, &TFMyw_jz_sfkd::BsavetoClick);
    connect(Bzselcol, &QToolButton::clicked, this, &TFMyw_jz_sfkd::BzselcolClick);
    connect(BReturn, &QToolButton::clicked, this, &TFMyw_jz_sfkd::BreturnClick);
    // Enter and a double-click take the same path as the 选定 button, so all three refuse an empty
    // list the same way.
    connect(Grid, &DataGrid::enterPressed, this, &TFMyw_jz_sfkd::BselectClick);
    connect(Grid, &DataGrid::rowDoubleClicked, this, &TFMyw_jz_sfkd::BselectClick);
    connect(Grid, &DataGrid::sortMarkingChanged, this, &TFMyw_jz_sfkd::GridSortMarkingChanged);
}

void TFMyw_jz_sfkd::prepare()
{
    // The layout must be loaded before the widths are summed, so the picker is sized from the
    // saved column widths of the visible columns, not from the defaults.
    LoadGridLayout(title(), *Grid);
    int widths = 0;
    for (int c : Grid->visibleColumns())
        widths += Grid->columnWidthOf(c);
    PlacePicker(*this, PickerWidth(widths));
}

void TFMyw_jz_sfkd::BselectClick()
{
    // With no rows, or a dataset that is not open, there is nothing to pick. The dialog closes
    // with mrAbort and m_chosen false, the same result the 返回 button gives.
    if (!m_data.isActive() || m_data.isEmpty()) {
        Messages::warning(QStringLiteral("没有未结帐单据！"), this);
        m_chosen = false;
        done(mrAbort);
        return;
    }
    // 选定 takes the grid's current record, so the choice is wherever the dataset's cursor stands
    // when the dialog closes.
    m_chosen = true;
    done(mrOk);
}

void TFMyw_jz_sfkd::BsavetoClick()
{
    ExportGrid(title(), *Grid);
}

void TFMyw_jz_sfkd::BzselcolClick()
{
    EditGridLayout(title(), *Grid);
}

void TFMyw_jz_sfkd::BreturnClick()
{
    m_chosen = false;
    done(mrAbort);
}

void TFMyw_jz_sfkd::GridSortMarkingChanged()
{
    ApplyGridSort(*Grid);
}

// Every close, including a QDialog reject, which also ends in done(), clears the sort the picker
// put on the shared dataset. The isActive test avoids touching a closed dataset.
void TFMyw_jz_sfkd::done(int result)
{
    if (m_data.isActive())
        m_data.setSortText(QString());
    QDialog::done(result);
}

void TFMyw_jz_sfkd::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The grid gets the focus as soon as the dialog shows, so arrows and Enter act on the list
    // without a click.
    Grid->setFocus(Qt::OtherFocusReason);
}

} // namespace kvl
