// The settlement editor: its links grid, picking and removing documents, the
// staff member, saving and printing.
#include "yw_jz.h"

#include "ButtonEdit.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DbDateEdit.h"
#include "DbEdit.h"
#include "DbLineEdit.h"
#include "DocumentLeave.h"
#include "Formatter.h"
#include "HelpTopic.h"
#include "Messages.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "ProgramSession.h"
#include "PurchaseRows.h"
#include "RunReport.h"
#include "SettlementLinks.h"
#include "SettlementSave.h"
#include "Tables.h"
#include "WaitCursor.h"
#include "datakvl.h"
#include "yw_jz_sfkd.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace kvl {

namespace {

// The documents a settlement can link: the picker works on this dataset filtered, and the grid's
// edits of a taken part go through it together with the links.
Dataset &candidates()
{
    return session().data()->DataSfk_jz;
}
// The settlement's link rows, bound as the editor's details; its rows are what the grid shows and
// what SaveSettlement writes.
Dataset &links()
{
    return session().data()->DataJzmx;
}

// A row appended for the next pick and never touched: insert state with nothing modified, so it is
// cancelled rather than posted or deleted.
bool isEmptyLinkRow(const Dataset &l)
{
    return l.state() == Dataset::State::Insert && !l.modified();
}

} // namespace

// The document is bound before the grid and the money box are set up, because the money box reads
// the header and the net of the links as it is built.
TFMyw_jz::TFMyw_jz(bool isNew, qint64 partnerId, QWidget *parent)
    : DocumentEditor(QStringLiteral("TFMyw_jz"), QStringLiteral("添加新的单据"), QStringLiteral("删除当前的单据"),
                     parent),
      m_partnerId(partnerId)
{
    setWindowTitle(isNew ? QStringLiteral("结帐录入") : QStringLiteral("修改结帐"));
    HelpTopic::set(this, QStringLiteral("settlement.html"));
    setHeading(QStringLiteral("结帐"), QColor(0xFF, 0x80, 0x00));
    bindDocument(&session().data()->DataSfk, &links());
    setUpGrid();
    setUpMoneyBox(isNew);
    if (isNew)
        setDate(QDate::currentDate());

    connect(Grid, &DataGrid::editButtonClicked, this, [this] { GridEditButtonClick(); });
    connect(Grid, &DataGrid::enterPressed, this, &TFMyw_jz::GridEditButtonClick);
    connect(Grid, &DataGrid::gridExited, this, &TFMyw_jz::GridExit);
    connect(Grid, &DataGrid::cellCommitted, this, &TFMyw_jz::GridCellCommitted);
    connect(N1, &QAction::triggered, this, &TFMyw_jz::N1Click);
    connect(N2, &QAction::triggered, this, &TFMyw_jz::N2Click);
    // A staff box cleared or typed over by hand is a change of the settlement too.
    connect(yw, &QLineEdit::textEdited, this, &TFMyw_jz::markHeaderChanged);
}

TFMyw_jz::~TFMyw_jz() = default;

void TFMyw_jz::setUpGrid()
{
    Grid->setToolTip(QStringLiteral("添加、删除单据，请在表格中单击鼠标右键。"));
    // Links only come and go through the picker and N2; of a link only the part it takes is typed.
    Grid->setReadOnly(false);
    Grid->setAccessibleName(QStringLiteral("结帐明细"));
    const int date = Grid->addColumn(QStringLiteral("sfk_zdrq"), QStringLiteral("制单日期"), 100);
    Grid->addColumn(QStringLiteral("sfk_lb"), QStringLiteral("类别"), 50);
    Grid->addColumn(QStringLiteral("sfk_dh"), QStringLiteral("单号"), 100);
    Grid->addColumn(QStringLiteral("sfk_je_fk"), QStringLiteral("出货（应收款）金额"), 120);
    Grid->addColumn(QStringLiteral("sfk_je_sk"), QStringLiteral("进货（应付款）金额"), 120);
    Grid->addColumn(QStringLiteral("sfk_wjje"), OpenAmount::open, 100);
    const int taken = Grid->addColumn(Jzmx::amount, Computed::settledAmount, 110);
    const int net = Grid->addColumn(QStringLiteral("sfk_je_jy"), QStringLiteral("结帐净额"), 110);
    // Every column but the taken part is read-only, so a link's documents, dates and amounts are
    // never typed over.
    for (int c = 0; c < Grid->gridColumnCount(); ++c)
        Grid->setColumnReadOnly(c, c != taken);
    Grid->setColumnEditButton(date, true);
    Grid->setFooterRowCount(1);
    Grid->setFooter(date, FooterKind::Text, QStringLiteral("合计"));
    // The footer is the settlement's net as the save figures it, not a sum of its own.
    Grid->setFooterSum(net, [&l = links()] { return SettlementTotal(l); });
    Grid->setRowColourHook(PurchasesInGreen(*Grid, QStringLiteral("sfk_lb")));
}

void TFMyw_jz::setUpMoneyBox(bool isNew)
{
    sfje = new QLineEdit(this);
    sfje->setObjectName(QStringLiteral("sfje"));
    sfje->setAccessibleName(QStringLiteral("实收/实付金额"));
    sfje->setFixedWidth(120);
    sfje->setAlignment(Qt::AlignRight);
    sfje->setToolTip(QStringLiteral("收款填正数，付款填负数；不填即为结帐净额的合计。多出的部分为预收、预付款。"));
    auto *label = new QLabel(QStringLiteral("实收/实付金额"), this);
    label->setBuddy(sfje);
    yfk = new QLabel(this);
    yfk->setObjectName(QStringLiteral("yfk"));
    // The row ends in a stretch: with five items the insertion point is 4, so the spacing lands at
    // 4 and the label, the box and yfk at 5, 6 and 7, all before the stretch.
    const int at = boxRow()->count() - 1; // before the stretch
    boxRow()->insertSpacing(at, 18);
    boxRow()->insertWidget(at + 1, label);
    boxRow()->insertWidget(at + 2, sfje);
    boxRow()->insertWidget(at + 3, yfk);
    setTabOrder(dh, sfje);
    setTabOrder(sfje, Grid);
    // A settlement that left an advance shows the money it recorded; one without shows the
    // net of its links, which the box follows while it is empty.
    if (!isNew && header()) {
        // The stored money is shown only when it differs from the net: stored 500.00 against a net
        // of 450.00 puts 500.00 in the box, while equal figures leave it empty so that it follows
        // the net through the placeholder.
        const std::optional<Money> stored = header()->value(Sfk::payable).toMoney();
        const std::optional<Money> net = netAmount();
        if (stored && (!net || *stored != *net))
            sfje->setText(Formatter::formatMoney(stored->units(), QStringLiteral("0.00")));
    }
    connect(sfje, &QLineEdit::textEdited, this, [this] {
        markHeaderChanged();
        showAdvance();
    });
    showAdvance();
}

// Empty or unreadable text gives no value, and save then refuses the unreadable case before this
// is used; otherwise the figure is in the units parseMoney returns.
std::optional<qint64> TFMyw_jz::typedMoney() const
{
    qint64 units = 0;
    QString error;
    if (!sfje || sfje->text().trimmed().isEmpty()
        || !Formatter::parseMoney(sfje->text().trimmed(), &units, &error, QStringLiteral("实收/实付金额")))
        return std::nullopt;
    return units;
}

QString TFMyw_jz::advanceText() const
{
    const std::optional<qint64> money = typedMoney();
    const std::optional<Money> net = netAmount();
    if (!money || !net)
        return QString();
    // The typed money minus the net: 1000 units typed against a net of 800 gives +200, shown as
    // 预收款 200; 800 typed against 1000 gives -200, shown as 预付款 with the same figure.
    const qint64 advance = *money - net->units();
    if (advance == 0)
        return QString();
    const QString figure = Formatter::formatMoney(advance < 0 ? -advance : advance, QStringLiteral(",0.00"));
    return (advance > 0 ? QStringLiteral("预收款 ") : QStringLiteral("预付款 ")) + figure;
}

// This is called after every change that can move the net or the typed money, so the advance label
// and the net shown in the empty box stay current.
void TFMyw_jz::showAdvance()
{
    if (yfk)
        yfk->setText(advanceText());
    if (sfje) {
        const std::optional<Money> net = netAmount();
        sfje->setPlaceholderText(net ? Formatter::formatMoney(net->units(), QStringLiteral(",0.00")) : QString());
    }
}

// Only an edit of the taken part matters here. TakeLinkAmount gets the current link and the
// candidates, and the header then counts as changed.
void TFMyw_jz::GridCellCommitted(int column)
{
    Dataset &l = links();
    if (!l.isActive() || !candidates().isActive() || Grid->fieldNameOf(column) != Jzmx::amount)
        return;
    TakeLinkAmount(candidates(), l);
    markHeaderChanged();
    showAdvance();
}

std::optional<Money> TFMyw_jz::netAmount() const
{
    // On its way out the editor's datasets are closed; nothing is then to be figured.
    if (!candidates().isActive() || !links().isActive())
        return std::nullopt;
    return SettlementTotal(links());
}

// A settlement in browse state is put into editing first. The number is written back trimmed, and
// that write is what records the change on the header.
void TFMyw_jz::markHeaderChanged()
{
    Dataset &h = *header();
    if (h.state() == Dataset::State::Browse)
        h.edit();
    h.setValue(Sfk::number, h.value(Sfk::number).toString().trimmed());
}

void TFMyw_jz::dropEmptyLinkRow()
{
    if (isEmptyLinkRow(links()))
        links().cancel();
}

void TFMyw_jz::appendEmptyLinkRow()
{
    links().append();
    Grid->setCurrentColumn(0);
}

// The candidates are filtered only while the picker runs. Afterwards the filter is lifted, and a
// fresh empty row waits for the next pick.
void TFMyw_jz::GridEditButtonClick()
{
    if (!isOpen())
        return;
    Dataset &c = candidates();
    c.setFiltered(true);
    if (c.isEmpty()) {
        c.setFiltered(false);
        Messages::warning(QStringLiteral("没有未结帐单据！"), this);
        return;
    }
    {
        // The wait cursor covers only the picker's preparation and is gone before the modal dialog
        // shows.
        std::optional<WaitCursor> wait(std::in_place);
        TFMyw_jz_sfkd picker(this);
        picker.prepare();
        wait.reset();
        // The editor may have been closed while the picker was modal, so the link is made only if
        // it is still open and a candidate is still there.
        if (ModalRunner::exec(picker) == mrOk && picker.chosen() && !c.isEmpty() && isOpen()) {
            LinkCandidate(c, links());
            markHeaderChanged();
            showAdvance();
        }
    }
    // If the datasets were closed meanwhile, there is neither a filter to lift nor a row to add.
    if (!c.isActive())
        return;
    c.setFiltered(false);
    if (isOpen())
        appendEmptyLinkRow();
}

void TFMyw_jz::N1Click()
{
    // An untouched row is cancelled first, so repeated 添加 never piles up empty rows.
    dropEmptyLinkRow();
    appendEmptyLinkRow();
    Grid->setFocus(Qt::OtherFocusReason);
    GridEditButtonClick();
}

void TFMyw_jz::N2Click()
{
    // The row that goes is the one the cursor shows when the question is asked.
    dropEmptyLinkRow();
    // The row is dropped before the check, so a settlement holding only its empty row counts as
    // empty and nothing is unlinked.
    if (Messages::question(QStringLiteral("删除此记录吗?"), this) != QMessageBox::Yes || links().isEmpty())
        return;
    UnlinkCurrent(candidates(), links());
    markHeaderChanged();
    showAdvance();
}

// Only a row that holds a change is posted, so an empty appended row stays unposted until it is
// cancelled.
void TFMyw_jz::GridExit()
{
    Dataset &l = links();
    if (l.state() != Dataset::State::Browse && l.modified()) {
        l.post();
        markHeaderChanged();
    }
}

void TFMyw_jz::staffChosen(qint64 staffId)
{
    header()->setValue(Sfk::staffId, Value::integer(staffId));
}

void TFMyw_jz::print()
{
    RunReport({QStringLiteral("结帐单"), {}, this}, links(), true, false, QString());
}

DocumentSaveResult TFMyw_jz::save()
{
    // A box whose text cannot be read refuses the save before anything is written.
    if (!commitBoxes())
        return {DocumentSaveResult::Refused, QString(), -1, QString()};
    GridExit();
    Dataset &h = *header();
    DocumentEntry entry;
    entry.kind = DocumentKind::Settlement;
    entry.partnerId = m_partnerId;
    entry.date = date();
    entry.number = h.value(Sfk::number).toString();
    entry.staffName = staffName();
    entry.remark = h.value(Sfk::note).toString();
    entry.staffId = chosenStaffId();
    entry.stamp = stamp();
    // This is checked before SaveSettlement, so unreadable money stops the save with the cursor in
    // the box; empty text is allowed and passes no money.
    const QString typed = sfje->text().trimmed();
    qint64 units = 0;
    QString error;
    if (!typed.isEmpty() && !Formatter::parseMoney(typed, &units, &error, QStringLiteral("实收/实付金额"))) {
        Messages::warning(error, this);
        sfje->setFocus(Qt::OtherFocusReason);
        return {DocumentSaveResult::Refused, error, -1, QString()};
    }
    DocumentSaveResult r = SaveSettlement(h, links(), entry, typedMoney(), this);
    noteSave(r);
    showAdvance();
    // The cursor goes to whatever the refusal names: the taken part, the money box, the link dates
    // in column 0, or the date box. Any other failure leaves it in the number box.
    if (r.outcome == DocumentSaveResult::Refused && r.field == Jzmx::amount) {
        Grid->setCurrentColumn(Grid->columnOfField(Jzmx::amount));
        Grid->setFocus(Qt::OtherFocusReason);
    } else if (r.outcome == DocumentSaveResult::Refused && r.line < 0 && r.field == QStringLiteral("实收金额")) {
        sfje->setFocus(Qt::OtherFocusReason);
    } else if (r.outcome == DocumentSaveResult::Refused && r.field == QStringLiteral("sfk_zdrq")) {
        Grid->setCurrentColumn(0);
        Grid->setFocus(Qt::OtherFocusReason);
    } else if (r.outcome == DocumentSaveResult::Refused && r.field == Sfk::date) {
        zdrq->setFocus(Qt::OtherFocusReason);
    } else if (!r.closes()) {
        dh->setFocus(Qt::OtherFocusReason);
    }
    return r;
}

bool TFMyw_jz::saveDocument()
{
    const DocumentSaveResult r = save();
    // Only what the data file holds is printed: not after a refusal or a failed save.
    if (closeCode() == mrOk && r.closes())
        print();
    return r.closes();
}

bool TFMyw_jz::canLeaveDocument()
{
    // As in the shipment editor: a box typed wrong is asked about, not refused, on leaving.
    const bool unread = DbLineEdit::anyHoldsUnreadableText(this);
    if (!unread)
        commitBoxes();
    // A row being typed is posted before the question, so its change counts even when the boxes
    // held unreadable text.
    GridExit();
    return CanLeaveSettlement(*header(), links(), [this] { return save(); }, this, unread);
}

// Only mrYes is mapped; every other close code passes through unchanged.
int TFMyw_jz::agreedCloseCode(int code) const
{
    // 保存 closes as 打印 does once the save went through, so the business window reloads.
    return code == mrYes ? mrOk : code;
}

} // namespace kvl
