// The business window: its controls, the list of the partner's documents, the
// detail that follows it, and the commands.
#include "yw.h"

#include "BaseQueries.h"
#include "ButtonEdit.h"
#include "CancelKey.h"
#include "ContextMenuMirror.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DatasetFreeze.h"
#include "DbErrorWarning.h"
#include "DocumentDelete.h"
#include "DocumentKind.h"
#include "DocumentOpening.h"
#include "DocumentStart.h"
#include "EditButton.h"
#include "EnterAsTab.h"
#include "ExportGrid.h"
#include "FrozenDisplay.h"
#include "GridLayout.h"
#include "GridSort.h"
#include "HelpTopic.h"
#include "MasterData.h"
#include "Messages.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "PickMode.h"
#include "ProgramSession.h"
#include "ProgressScope.h"
#include "PurchaseRows.h"
#include "ReportVariables.h"
#include "RunReport.h"
#include "StatementOfAccount.h"
#include "StatementPeriodDialog.h"
#include "Tables.h"
#include "WaitCursor.h"
#include "WindowParts.h"
#include "datakvl.h"
#include "yw_jch.h"
#include "yw_jz.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace kvl {

namespace {

const QString kTitle = QStringLiteral("办理业务");
const QString kRefreshing = QStringLiteral("正在刷新表格，请稍候......");
// Compared against the kind text of a list row throughout this file to tell settlements from
// shipments and purchases.
const QString kSettlement = DocumentKindName(DocumentKind::Settlement);

// The session's data module; the list, its details and the report datasets used here are its
// shared members, which the editors and reports work on too.
TDataModKvl &dm()
{
    return *session().data();
}

// A shipment or purchase a settlement names; settlements themselves are never "settled".
bool isSettled(const Dataset &list)
{
    // A settlement number of only blanks counts as none, so such a document is not settled.
    return list.value(Sfk::kind).toString() != kSettlement
           && !list.value(Computed::settlementNumber).toString().trimmed().isEmpty();
}

const QString kBusiness = QStringLiteral("业务");

// The editors are 720 pixels wide on any screen that has room for it.
void sizeEditor(QDialog &editor, const QWidget *owner)
{
    // screen() can be null for a widget not yet placed; the editor then keeps its own size, and so
    // it does on a screen 640 pixels wide or less.
    const QScreen *s = owner->screen();
    if (s && s->geometry().width() > 640)
        editor.resize(720, editor.height());
}

} // namespace

TFMyw::TFMyw(QWidget *parent) : QWidget(parent), m_list(dm().DataSfk)
{
    setObjectName(QStringLiteral("TFMyw"));
    HelpTopic::set(this, QStringLiteral("business.html"));
    setWindowTitle(kTitle);
    // The grids are built and bound before the datasets are closed, and FormActivate then finds
    // the list closed and disables every document command.
    build();
    // FormCreate: nothing is listed before a partner is chosen.
    for (Dataset *d : {&dm().DataSfk, &dm().DataSfk_kcmx, &dm().DataSfk_jzmx})
        d->close();
    FormActivate();
}

TFMyw::~TFMyw() = default;

void TFMyw::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(3);
    Formname = MakeTitleLabel(this, "Formname", kTitle);
    outer->addWidget(Formname);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    Badd = MakeToolButton(this, "Badd", QStringLiteral("添加"), QStringLiteral("添加新的记录 Ctrl+Ins"));
    Bedit = MakeToolButton(this, "Bedit", QStringLiteral("修改"), QStringLiteral("修改当前的记录 Ctrl+E"));
    Bcut = MakeToolButton(this, "Bcut", QStringLiteral("删除"), QStringLiteral("删除当前的记录 Ctrl+Del"));
    ToolbarSep972 = MakeToolSeparator(this, "ToolbarSep972");
    Bprint = MakeToolButton(this, "Bprint", QStringLiteral("打印"), QStringLiteral("打印单据或报表 Ctrl+P"));
    Bsaveto =
        MakeToolButton(this, "Bsaveto", QStringLiteral("导出"), QStringLiteral("将表格中的数据导出为其它文件 Ctrl+S"));
    Bzselcol = MakeToolButton(this, "Bzselcol", QStringLiteral("表格"), QStringLiteral("表格设定 Ctrl+G"));
    ToolbarSep973 = MakeToolSeparator(this, "ToolbarSep973");
    BReturn = MakeToolButton(this, "BReturn", QStringLiteral("返回"), QStringLiteral("Esc"));
    for (QWidget *w : {static_cast<QWidget *>(Badd), static_cast<QWidget *>(Bedit), static_cast<QWidget *>(Bcut),
                       ToolbarSep972, static_cast<QWidget *>(Bprint), static_cast<QWidget *>(Bsaveto),
                       static_cast<QWidget *>(Bzselcol), ToolbarSep973, static_cast<QWidget *>(BReturn)})
        bar->addWidget(w);
    bar->addStretch(1);
    outer->addLayout(bar);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PMysk = PopupMenu1->addAction(QStringLiteral("出货（应收款）"));
    PMysk->setObjectName(QStringLiteral("PMysk"));
    PMyfk = PopupMenu1->addAction(QStringLiteral("进货（应付款）"));
    PMyfk->setObjectName(QStringLiteral("PMyfk"));
    PopupMenu1->addSeparator();
    PMjz = PopupMenu1->addAction(kSettlement);
    PMjz->setObjectName(QStringLiteral("PMjz"));
    PMPrint = new QMenu(this);
    PMPrint->setObjectName(QStringLiteral("PMPrint"));
    N5 = PMPrint->addAction(QStringLiteral("往来单位业务明细表"));
    N5->setObjectName(QStringLiteral("N5"));
    N27 = PMPrint->addAction(QStringLiteral("往来单位商品明细表"));
    N27->setObjectName(QStringLiteral("N27"));
    Ndzd = PMPrint->addAction(StatementTitle());
    Ndzd->setObjectName(QStringLiteral("Ndzd"));
    // The buttons show their menus' arrow; a click on the button itself drops the menu too.
    for (auto [button, menu] : {std::pair{Badd, PopupMenu1}, std::pair{Bprint, PMPrint}}) {
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setMinimumWidth(68);
        connect(button, &QToolButton::clicked, this, [b = button] { b->showMenu(); });
    }

    auto *partnerRow = new QHBoxLayout;
    partnerRow->setContentsMargins(0, 0, 0, 0);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("往来单位(&D)"));
    SpeedButton1->setToolTip(QStringLiteral("请首先选定您要办理业务的往来单位 Alt+D"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    dw = new ButtonEdit(this);
    dw->setObjectName(QStringLiteral("dw"));
    dw->setAccessibleName(QStringLiteral("往来单位"));
    dw->setMinimumWidth(260);
    dw->setEnterTriggers(true);
    dw->button()->action()->setToolTip(QStringLiteral("F4"));
    // Hidden holder of the chosen partner's id as text; partnerId() parses it, and everything that
    // reloads reads the partner from it, not from the name in dw.
    dwid = new QLineEdit(this);
    dwid->setObjectName(QStringLiteral("dwid"));
    dwid->hide();
    qshrqCheck = new QCheckBox(QStringLiteral("起始日期"), this);
    qshrqCheck->setObjectName(QStringLiteral("qshrqCheck"));
    qshrq = MakeDatePicker(this, "qshrq");
    qshrq->setAccessibleName(QStringLiteral("起始日期"));
    CheckJZ = new QCheckBox(QStringLiteral("显示已结帐单据(&X)"), this);
    CheckJZ->setObjectName(QStringLiteral("CheckJZ"));
    partnerRow->addWidget(SpeedButton1);
    partnerRow->addWidget(dw, 2);
    partnerRow->addSpacing(12);
    partnerRow->addWidget(qshrqCheck);
    partnerRow->addWidget(qshrq);
    partnerRow->addSpacing(12);
    partnerRow->addWidget(CheckJZ);
    partnerRow->addStretch(1);
    outer->addLayout(partnerRow);

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("业务单据"));
    Grid->setReadOnly(true);
    Grid->setMultiSortMarking(true);
    // The balance has a short title; its total over years of business still has to fit.
    const int balanceWidth = fontMetrics().horizontalAdvance(QStringLiteral("-0,000,000,000.00")) + 16;
    // 已结金额 beside the balance: a partly paid document shows at a glance what came in.
    for (const QString &field : {Sfk::date, Sfk::kind, Sfk::number, Sfk::receivable, Sfk::payable, Computed::balance,
                                 OpenAmount::settled, Staff::name, Sfk::note, Computed::settlementNumber})
        Grid->addColumn(field, {}, field == Computed::balance ? balanceWidth : 0);
    Grid->setFooterRowCount(1);
    Grid->setFooterColour(palette().color(QPalette::ToolTipBase));
    Grid->setFooter(0, FooterKind::Text, QStringLiteral("合计"));
    Grid->setFooter(1, FooterKind::Count);
    // Sums under receivable, payable, balance and settled amount; the count sits under the kind
    // and 合计 under the date.
    for (int c : {3, 4, 5, 6})
        Grid->setFooter(c, FooterKind::Sum);
    // The field indexes are looked up on every call and are -1 when the list lacks the field; any
    // row with a non-blank settlement number gets the orange background, and a settlement row's
    // text is brown while a purchase row's takes kPurchaseTextColour.
    Grid->setRowColourHook([this](int row) {
        RowColours c;
        const int number = m_list.fieldIndex(Computed::settlementNumber);
        const int kind = m_list.fieldIndex(Sfk::kind);
        if (number >= 0 && !m_list.valueAt(row, number).toString().trimmed().isEmpty())
            c.background = QColor(255, 198, 140);
        const QString k = kind >= 0 ? m_list.valueAt(row, kind).toString() : QString();
        if (k == kSettlement)
            c.text = QColor(174, 87, 0);
        else if (k == QStringLiteral("进货"))
            c.text = kPurchaseTextColour;
        return c;
    });
    Grid->setDataset(&m_list);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setAccessibleName(QStringLiteral("单据明细"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setMultiSortMarking(true);
    DBGridEh1->setDataset(&dm().DataSfk_kcmx);
    DBGridEh1->setFitColumnsToWidth(true);

    RzSplitter1 = new QSplitter(Qt::Vertical, this);
    RzSplitter1->setObjectName(QStringLiteral("RzSplitter1"));
    RzSplitter1->setChildrenCollapsible(false);
    RzSplitter1->addWidget(Grid);
    RzSplitter1->addWidget(DBGridEh1);
    RzSplitter1->setStretchFactor(0, 7);
    RzSplitter1->setStretchFactor(1, 3);
    outer->addWidget(RzSplitter1, 1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // The grids' context menu repeats the toolbar buttons with their shortcuts; FormActivate calls
    // sync() so the entries follow the buttons' enabled state.
    m_mirror = new ContextMenuMirror(PopupMenu2, this);
    m_mirror->mirror(Badd, QKeySequence(Qt::CTRL | Qt::Key_Insert));
    m_mirror->mirror(Bedit, QKeySequence(Qt::CTRL | Qt::Key_E));
    m_mirror->mirror(Bcut, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    m_mirror->addSeparator(QStringLiteral("N12"), ToolbarSep972);
    m_mirror->mirror(Bprint, QKeySequence(Qt::CTRL | Qt::Key_P));
    m_mirror->mirror(Ndzd, {}, QStringLiteral("NNdzd"));
    m_mirror->mirror(Bsaveto, QKeySequence(Qt::CTRL | Qt::Key_S));
    m_mirror->mirror(Bzselcol, QKeySequence(Qt::CTRL | Qt::Key_G));
    m_mirror->addSeparator(QStringLiteral("N13"), ToolbarSep973);
    m_mirror->mirror(BReturn, QKeySequence(Qt::Key_Escape));
    Grid->setPopupMenu(PopupMenu2);
    DBGridEh1->setPopupMenu(PopupMenu2);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFMyw::dwButtonClick);
    connect(dw->button(), &EditButton::clicked, this, &TFMyw::dwButtonClick);
    // All three filter controls reload through CheckJZClick, which does nothing but refocus dw
    // while no partner is set.
    connect(CheckJZ, &QCheckBox::toggled, this, &TFMyw::CheckJZClick);
    connect(qshrqCheck, &QCheckBox::toggled, this, &TFMyw::CheckJZClick);
    connect(qshrq, &QDateEdit::dateChanged, this, &TFMyw::CheckJZClick);
    WhenCalendarClosed(qshrq, this, [this] { focusNextFrom(qshrq); });
    connect(PMysk, &QAction::triggered, this, &TFMyw::PMyskClick);
    connect(PMyfk, &QAction::triggered, this, &TFMyw::PMyfkClick);
    connect(PMjz, &QAction::triggered, this, &TFMyw::PMjzClick);
    connect(N5, &QAction::triggered, this, &TFMyw::N5Click);
    connect(N27, &QAction::triggered, this, &TFMyw::N27Click);
    connect(Ndzd, &QAction::triggered, this, &TFMyw::NdzdClick);
    connect(Bedit, &QToolButton::clicked, this, &TFMyw::BeditClick);
    connect(Bcut, &QToolButton::clicked, this, &TFMyw::BcutClick);
    connect(Bsaveto, &QToolButton::clicked, this, &TFMyw::BsavetoClick);
    connect(Bzselcol, &QToolButton::clicked, this, &TFMyw::BzselcolClick);
    connect(BReturn, &QToolButton::clicked, this, &QWidget::close);
    // A double click in the detail grid edits the list's current document too, since BeditClick
    // only looks at the list.
    connect(Grid, &DataGrid::rowDoubleClicked, this, &TFMyw::BeditClick);
    connect(DBGridEh1, &DataGrid::rowDoubleClicked, this, &TFMyw::BeditClick);
    connect(Grid, &DataGrid::sortMarkingChanged, this, [this] { ApplyGridSort(*Grid); });
    connect(DBGridEh1, &DataGrid::sortMarkingChanged, this, [this] { ApplyGridSort(*DBGridEh1); });
    // What the hidden edit bound to DataSfk.id reported: every change of the current document.
    connect(&m_list, &Dataset::currentChanged, this, &TFMyw::DBEdit1Change);
    // A reopened list reports reset rather than a row change, and the detail has to follow it as
    // well.
    connect(&m_list, &Dataset::reset, this, &TFMyw::DBEdit1Change);
    CancelKey::attach(BReturn, this);
    EnterAsTab::install(this);
    setTabOrder(dw, qshrqCheck);
    setTabOrder(qshrqCheck, qshrq);
    setTabOrder(qshrq, CheckJZ);
    setTabOrder(CheckJZ, Grid);
    setTabOrder(Grid, DBGridEh1);
}

void TFMyw::openWithDefaults(const QDate &today)
{
    // The start date is given while no partner is set, so the toggles and the date change reach
    // CheckJZClick without reloading; the box ends unticked, so the date to the first of January
    // of that year is shown but does not filter.
    setStartDateApplies(true);
    qshrq->setDate(QDate(today.year(), 1, 1));
    LoadGridLayout(Formname->text(), *Grid);
    show();
    dw->setFocus();
    setStartDateApplies(false);
}

qint64 TFMyw::partnerId() const
{
    const QString t = dwid->text().trimmed();
    bool ok = false;
    const qint64 id = t.toLongLong(&ok);
    // Empty or non-numeric text gives 0, which every caller takes as no partner; " 42 " trims to
    // 42.
    return ok ? id : 0;
}

bool TFMyw::startDateApplies() const
{
    return qshrqCheck->isChecked();
}

void TFMyw::setStartDateApplies(bool on)
{
    qshrqCheck->setChecked(on);
}

void TFMyw::focusNextFrom(QWidget *w)
{
    w->setFocus();
    // Moves on from `w` as if it had been left with Tab.
    focusNextChild();
}

void TFMyw::showPartner(qint64 id)
{
    QString name;
    try {
        const std::optional<QString> found = MasterName(dm().ConKVL, MasterTable::Partners, id);
        // An id not found among the partners leaves the window as it was, with no message.
        if (!found)
            return;
        name = *found;
    } catch (const DbError &e) {
        WarnDbError(e, kBusiness, this);
        return;
    }
    // Unticking the boxes reloads nothing while no partner is set.
    dwid->clear();
    CheckJZ->setChecked(false);
    setStartDateApplies(false);
    // The id goes in only after both boxes are cleared, so the single CheckJZClick below loads the
    // new partner's open documents with no start date.
    dwid->setText(QString::number(id));
    dw->setText(name);
    CheckJZClick();
}

void TFMyw::dwButtonClick()
{
    Dataset &partners = dm().DataDm_dw;
    // A chosen partner is left as the current row of DataDm_dw, from which the name and id are
    // copied.
    const bool chosen = PickPartner(dw->text(), this);
    if (chosen && partners.isActive() && !partners.isEmpty()) {
        dw->setText(partners.value(Partner::name).toString());
        dwid->setText(partners.value(Partner::id).toString());
        if (partnerId() != 0) {
            CheckJZClick();
        } else {
            Messages::warning(QStringLiteral("请录入单位名称！"), this);
            dw->setFocus();
        }
    }
    // The partner list's filter is dropped whatever the outcome, a cancelled pick included.
    partners.setFiltered(false);
}

void TFMyw::CheckJZClick()
{
    // After closeEvent has run, signals from the filter controls no longer reopen the datasets.
    if (m_closed)
        return;
    const qint64 partner = partnerId();
    if (partner == 0) {
        dw->setFocus();
        FormActivate();
        return;
    }
    WaitCursor wait;
    {
        FrozenDisplay frozen(Grid);
        // The grid's sort is kept across the reopen and put back on the new rows.
        const QString sort = m_list.sortText();
        // Open shipments and purchases only, unless the settled ones and the settlements are wanted.
        const DatasetQuery query =
            PartnerDocumentsQuery(partner, CheckJZ->isChecked(), startDateApplies() ? qshrq->date() : QDate());
        try {
            // The detail follows once, at the end, not on every row passed on the way.
            DatasetFreeze freeze(m_list);
            OpenOnQuery(m_list, query);
            m_list.setSortText(sort);
            // The list ends on its last row, and that row's detail is what DBEdit1Change opens
            // below.
            m_list.last();
        } catch (const DbError &e) {
            WarnDbError(e, kBusiness, this);
        }
    }
    // Focus and the detail come after FrozenDisplay's scope, once the grid shows the reloaded
    // list.
    Grid->setFocus();
    DBEdit1Change();
    // Also after a failure: with the list closed, no document command may stay enabled.
    FormActivate();
}

void TFMyw::DBEdit1Change()
{
    if (!m_list.isActive())
        return;
    // An empty list counts as not a settlement, so the goods detail is the one bound.
    const bool settlement = !m_list.isEmpty() && m_list.value(Sfk::kind).toString() == kSettlement;
    Dataset &detail = settlement ? dm().DataSfk_jzmx : dm().DataSfk_kcmx;
    // Only the detail shown follows the list; a report that needs the other opens it.
    (settlement ? dm().DataSfk_kcmx : dm().DataSfk_jzmx).close();
    // A failed open is warned of here and leaves that detail closed, with the grid still bound to
    // it.
    TryDbStep(kBusiness, this, [&detail] {
        if (!detail.isActive())
            detail.open();
    });
    // The grid is rebound only when the detail changes kind, not on every row move.
    if (DBGridEh1->dataset() != &detail) {
        DBGridEh1->setDataset(&detail);
    }
}

void TFMyw::FormActivate()
{
    bool rows = false;
    if (m_list.isActive()) {
        Badd->setEnabled(true);
        // With at most one row and nothing being edited, the list is moved to its first row so
        // that any single document is the current one.
        if (m_list.recordCount() < 2 && m_list.state() == Dataset::State::Browse)
            m_list.first();
        rows = !m_list.isEmpty();
    } else {
        Badd->setEnabled(false);
    }
    // Edit, delete and export need a row; adding needs only an open list, that is, a chosen
    // partner.
    for (QToolButton *b : {Bcut, Bedit, Bsaveto})
        b->setEnabled(rows);
    // A partner with nothing listed still gets his statement; the lists print only rows. A
    // settlement too: money he pays ahead, before any document, is his deposit.
    const bool partner = m_list.isActive();
    PMjz->setEnabled(partner);
    Bprint->setEnabled(partner);
    Ndzd->setEnabled(partner);
    N5->setEnabled(rows);
    N27->setEnabled(rows);
    m_mirror->sync();
}

void TFMyw::dropUnsavedRow()
{
    // An editor that neither saved nor gave up its row leaves nothing half-written behind:
    // the next move in the list would post it.
    if (m_list.state() == Dataset::State::Edit || m_list.state() == Dataset::State::Insert)
        m_list.cancel();
}

// Runs after every editor, saved or not: a leftover edit or insert is cancelled, the current row
// is put through edit and post (cancelled again if that throws), then the detail is read again and
// the commands refreshed.
void TFMyw::afterEditor()
{
    dropUnsavedRow();
    if (m_list.isActive() && !m_list.isEmpty()) {
        TryDbStep(
            kBusiness, this,
            [this] {
                m_list.edit();
                m_list.post();
            },
            [this] { m_list.cancel(); });
    }
    rereadDetail();
    FormActivate();
}

void TFMyw::rereadDetail()
{
    // The detail follows the document by its id, and a save gives a new document its id
    // before its lines are written: read again what the data file now holds.
    Dataset *detail = DBGridEh1->dataset();
    // Only a detail in Browse is requeried, so one still holding edits keeps them.
    if (!m_list.isActive() || !detail || !detail->isActive() || detail->state() != Dataset::State::Browse)
        return;
    TryDbStep(kBusiness, this, [detail] { detail->requery(); });
}

void TFMyw::reloadKeepingRow(qint64 id)
{
    ProgressScope progress(kRefreshing);
    TryDbStep(kBusiness, this, [this] { ReloadDocumentList(m_list); });
    // With id 0 the list stays where the reload left it; a document no longer there is simply not
    // found.
    if (id != 0 && m_list.isActive())
        m_list.locate(Sfk::id, Value::integer(id));
}

void TFMyw::newShipmentOrPurchase(DocumentKind kind)
{
    if (!m_list.isActive())
        return;
    // If StartNewDocument throws, the warning is shown, the appended row is cancelled and no
    // editor opens.
    if (!TryDbStep(
            kBusiness, this, [&] { StartNewDocument(kind, partnerId()); }, [this] { dropUnsavedRow(); }))
        return;
    // The second argument is true here and false in editShipmentOrPurchase, where an existing
    // document is edited.
    TFMyw_jch editor(kind, true, partnerId(), this);
    sizeEditor(editor, this);
    ModalRunner::exec(editor);
    afterEditor();
}

void TFMyw::PMyskClick()
{
    newShipmentOrPurchase(DocumentKind::Shipment);
}

void TFMyw::PMyfkClick()
{
    newShipmentOrPurchase(DocumentKind::Purchase);
}

void TFMyw::PMjzClick()
{
    // The enabled check also stops a call that arrives while FormActivate has the command
    // disabled.
    if (!m_list.isActive() || !PMjz->isEnabled())
        return;
    if (!TryDbStep(
            kBusiness, this, [&] { StartNewDocument(DocumentKind::Settlement, partnerId()); },
            [this] { dropUnsavedRow(); }))
        return;
    TFMyw_jz editor(true, partnerId(), this);
    sizeEditor(editor, this);
    const int code = ModalRunner::exec(editor);
    dropUnsavedRow();
    // Any exit other than mrAbort, or an abort after a save, reloads the list and leaves it on its
    // last row; a plain abort leaves the list as it was.
    if (code != mrAbort || editor.hasSaved()) {
        reloadKeepingRow(0);
        m_list.last();
    }
    afterEditor();
}

bool TFMyw::startEditing(std::optional<WaitCursor> &wait, QByteArray *stamp)
{
    // The wait cursor goes before the box.
    return TryDbStep(
        kBusiness, this, [&] { *stamp = StartEditDocument(partnerId()); }, [&wait] { wait.reset(); });
}

void TFMyw::editShipmentOrPurchase()
{
    std::optional<WaitCursor> wait(std::in_place);
    // Any kind but the purchase name opens as a shipment; BeditClick calls this only for 出货 and
    // 进货.
    const DocumentKind kind = m_list.value(Sfk::kind).toString() == DocumentKindName(DocumentKind::Purchase)
                                  ? DocumentKind::Purchase
                                  : DocumentKind::Shipment;
    // Settled state and staff name are read from the row as listed, before StartEditDocument reads
    // the document again and puts it into editing.
    const bool settled = isSettled(m_list);
    const QString staff = m_list.value(Staff::name).toString();
    QByteArray stamp;
    if (!startEditing(wait, &stamp))
        return;
    TFMyw_jch editor(kind, false, partnerId(), this);
    editor.setStamp(stamp);
    sizeEditor(editor, this);
    editor.setStaffName(staff);
    if (settled)
        editor.setSettled(true);
    // The wait cursor is dropped before the editor runs, so the clerk does not type under it.
    wait.reset();
    ModalRunner::exec(editor);
}

void TFMyw::editSettlement()
{
    std::optional<WaitCursor> wait(std::in_place);
    // The id is kept so the same settlement can be found again after the reload or the abort.
    const qint64 id = m_list.value(Sfk::id).toInt();
    const QString staff = m_list.value(Staff::name).toString();
    QByteArray stamp;
    if (!startEditing(wait, &stamp))
        return;
    TFMyw_jz editor(false, partnerId(), this);
    editor.setStamp(stamp);
    sizeEditor(editor, this);
    editor.setStaffName(staff);
    wait.reset();
    const int code = ModalRunner::exec(editor);
    dropUnsavedRow();
    // Given up with 取消 or Esc nothing changed, unless the save question was answered Yes;
    // any other way out may have changed links.
    if (code != mrAbort || editor.hasSaved())
        reloadKeepingRow(id);
    else if (m_list.isActive())
        m_list.locate(Sfk::id, Value::integer(id));
}

void TFMyw::BeditClick()
{
    // Double clicks arrive here even with an empty list, so the button's state and the rows are
    // checked first.
    if (!Bedit->isEnabled() || !m_list.isActive() || m_list.isEmpty())
        return;
    const QString kind = m_list.value(Sfk::kind).toString();
    if (kind == kSettlement)
        editSettlement();
    else if (kind == QStringLiteral("出货") || kind == QStringLiteral("进货"))
        editShipmentOrPurchase();
    // Runs whatever the kind, so even a row of another kind gets its detail reread and the
    // commands refreshed.
    afterEditor();
}

void TFMyw::BcutClick()
{
    if (!Bcut->isEnabled())
        return;
    // A refused delete leaves the list, detail and commands as they were.
    if (DeleteCurrentDocument(m_list, this) != DeleteOutcome::Refused) {
        rereadDetail();
        FormActivate();
    }
}

void TFMyw::runReport(const QString &name, bool freeze)
{
    if (!m_list.isActive())
        return;
    // The date in qshrq goes to the report as 起始日期, converted by ReportDayCount, whether or not
    // its box is ticked.
    const ReportRequest request{name, {{QStringLiteral("起始日期"), ReportDayCount(qshrq->date())}}, this};
    TryDbStep(kBusiness, this, [this, &request, freeze] { RunReport(request, m_list, freeze, false, QString()); });
}

void TFMyw::N5Click()
{
    runReport(N5->text(), true);
}

void TFMyw::N27Click()
{
    runReport(N27->text(), false);
}

void TFMyw::NdzdClick()
{
    const qint64 partner = partnerId();
    if (!Ndzd->isEnabled() || partner == 0)
        return;
    const QDate today = QDate::currentDate();
    // The period offered starts at the start date when its box is ticked, else on the first of
    // January of the current year, and ends today.
    const QDate from = startDateApplies() ? qshrq->date() : QDate(today.year(), 1, 1);
    const auto period = StatementPeriodDialog::ask(from, today, this);
    // No period means the dialog was cancelled, and nothing runs.
    if (!period)
        return;
    TryDbStep(kBusiness, this, [this, partner, &period] {
        ReportRequest request{StatementTitle(), {}, this};
        // The statement fills the data module and the request's variables first; the report then
        // runs on DataDzd.
        StatementOfAccount{partner, period->first, period->second}.prepare(dm(), request.variables);
        RunReport(request, dm().DataDzd, true, false, QString());
    });
}

void TFMyw::BsavetoClick()
{
    ExportGrid(Formname->text(), *Grid);
}

void TFMyw::BzselcolClick()
{
    EditGridLayout(Formname->text(), *Grid);
}

void TFMyw::closeEvent(QCloseEvent *event)
{
    // Set first, so CheckJZClick and window activation no longer reopen or refresh anything while
    // the datasets close.
    m_closed = true;
    TDataModKvl &d = dm();
    // Every shared dataset this window or its editors and reports may have opened is closed,
    // leaving none open behind it.
    for (Dataset *ds : {&d.DataSfk, &d.DataKcmx, &d.DataSfk_kcmx, &d.DataSfk_jzmx, &d.DataJzmx, &d.DataSfk_jz,
                        &d.DataKcsp, &d.DataDzd})
        ds->close();
    QWidget::closeEvent(event);
}

bool TFMyw::event(QEvent *event)
{
    // Each activation recomputes the command states from the list, as long as the window has not
    // been closed.
    if (event->type() == QEvent::WindowActivate && !m_closed)
        FormActivate();
    return QWidget::event(event);
}

} // namespace kvl
