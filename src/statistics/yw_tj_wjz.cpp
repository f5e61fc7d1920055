// The unsettled statistics window.
#include "yw_tj_wjz.h"

#include "DataGrid.h"
#include "HelpTopic.h"
#include "PurchaseRows.h"
#include "StatisticsRefresh.h"
#include "Tables.h"
#include "datakvl.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace kvl {

namespace {

// The columns are laid out like those of the goods window, but with receivable and payable in
// place of the goods amounts. The footer sums receivable, payable and the balance.
void addColumns(DataGrid &g)
{
    // The count under 类别 and the amount columns' totals fit for years of data.
    const int count = StatisticsWindow::countWidth(g), total = StatisticsWindow::totalWidth(g);
    const int first = g.addColumn(Sfk::date);
    g.addColumn(Sfk::kind, {}, count);
    for (const QString &field : {Sfk::number, Partner::code})
        g.addColumn(field);
    g.addColumn(Partner::name, {}, StatisticsWindow::nameWidth(g));
    const int out = g.addColumn(Sfk::receivable, {}, total);
    const int in = g.addColumn(Sfk::payable, {}, total);
    const int balance = g.addColumn(Computed::balance, {}, total);
    g.addColumn(Staff::name);
    // The note column gets a fixed 150-pixel width.
    g.addColumn(Sfk::note, {}, 150);
    g.setFooterRowCount(1);
    g.setFooter(first, FooterKind::Text, QStringLiteral("合计"));
    g.setFooter(first + 1, FooterKind::Count);
    for (int c : {out, in, balance})
        g.setFooter(c, FooterKind::Sum);
    // 进货 rows are payables: green, as on every list of the program.
    g.setRowColourHook(PurchasesInGreen(g, Sfk::kind));
}

} // namespace

TFMyw_tj_wjz::TFMyw_tj_wjz(QWidget *parent)
    : StatisticsWindow(title(), DataModKvl->DataTJ_ysk, parent)
{
    setObjectName(QStringLiteral("FMyw_tj_wjz"));
    HelpTopic::set(this, QStringLiteral("unsettled.html"));
    addKindFilter({QString(), QStringLiteral("出货"), QStringLiteral("进货")}, 0, 2);
    dh = addTextFilter(QStringLiteral("dh"), QStringLiteral("单号"), 0, 3);
    bz = addTextFilter(QStringLiteral("bz"), QStringLiteral("备注"), 1, 0);
    // The party filters start at row 1, column 1 here, because 备注 takes row 1, column 0.
    addPartyFilters(1, 1);

    // The label is shown only when the data has been refreshed and has no rows. It is hidden until
    // statusUpdate decides.
    myysk = new QLabel(QStringLiteral("    没有应收款！"), m_toolbarRow);
    myysk->setObjectName(QStringLiteral("myysk"));
    myysk->setFrameStyle(QFrame::Panel | QFrame::Raised);
    myysk->setLineWidth(2);
    QFont f = myysk->font();
    f.setBold(true);
    myysk->setFont(f);
    myysk->hide();
    addToolbarWidget(myysk);
    // The blink timer fires every 500 ms.
    m_blink = new QTimer(this);
    m_blink->setInterval(500);
    // Trace of the blink: "lit" starts unset, so it reads as false. The first tick sets it to true
    // and keeps the text red. The second tick makes the text transparent. From then on the text
    // alternates every half second.
    connect(m_blink, &QTimer::timeout, this, [this] {
        const bool red = myysk->property("lit").toBool();
        myysk->setProperty("lit", !red);
        myysk->setStyleSheet(red ? QStringLiteral("color: transparent;") : QStringLiteral("color: red;"));
    });
    // The label starts red, so it reads at once, before the first tick.
    myysk->setStyleSheet(QStringLiteral("color: red;"));

    addColumns(*Grid);

    addReport(QStringLiteral("N5"), QStringLiteral("未结帐明细表"), false, {});
    addReport(QStringLiteral("N1"), QStringLiteral("未结帐汇总表－往来单位"), true, QStringLiteral("单位名称"));
    addReport(QStringLiteral("N10"), QStringLiteral("未结帐汇总表－业务员"), true, QStringLiteral("员工姓名"));
    addReport(QStringLiteral("MenuItem2"), QStringLiteral("未结帐汇总表－类别"), true, QStringLiteral("类别"));
    addReport(QStringLiteral("N2"), QStringLiteral("未结帐汇总表－往来单位＋业务员"), true, QStringLiteral("单位名称,员工姓名"));
    addReport(QStringLiteral("N3"), QStringLiteral("未结帐汇总表－往来单位＋类别"), true, QStringLiteral("单位名称,类别"));
    addReport(QStringLiteral("N4"), QStringLiteral("未结帐汇总表－业务员＋往来单位"), true, QStringLiteral("员工姓名,单位名称"));
    addReport(QStringLiteral("N6"), QStringLiteral("未结帐汇总表－业务员＋类别"), true, QStringLiteral("员工姓名,类别"));
}

UnsettledFilter TFMyw_tj_wjz::filter() const
{
    UnsettledFilter f;
    readPartyFilters(f);
    f.dh = dh->text();
    f.bz = bz->text();
    return f;
}

void TFMyw_tj_wjz::runRefresh()
{
    refreshUnsettled(filter());
}

// The base status update runs first. The label and timer are changed only while the dataset is
// active; otherwise they stay as they were.
void TFMyw_tj_wjz::statusUpdate()
{
    StatisticsWindow::statusUpdate();
    if (m_data.isActive()) {
        myysk->setVisible(m_data.recordCount() == 0);
        // isVisibleTo(this) follows the label's own show/hide setting, so the timer starts even
        // before the window itself is on screen.
        if (myysk->isVisibleTo(this))
            m_blink->start();
        else
            m_blink->stop();
    }
}

} // namespace kvl
