// The goods in/out statistics window.
#include "yw_tj_sp.h"

#include "ButtonEdit.h"
#include "CodeTablePicker.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "HelpTopic.h"
#include "PickMode.h"
#include "PurchaseRows.h"
#include "ReportVariables.h"
#include "StatisticsRefresh.h"
#include "Tables.h"
#include "datakvl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QDateEdit>
#include <QLineEdit>

namespace kvl {

namespace {

// The footer columns are remembered from addColumn's return values rather than counted by hand.
// This keeps the sums on quantity and the three amounts correct if a column is inserted before
// them.
void addColumns(DataGrid &g)
{
    // The count under 类别 and the amount columns' totals fit for years of data.
    const int count = StatisticsWindow::countWidth(g), total = StatisticsWindow::totalWidth(g),
              name = StatisticsWindow::nameWidth(g);
    // The date is the first column and gets the 合计 caption in the footer. The row count goes under
    // the next column, 类别, which is why 类别 is given the count width.
    const int first = g.addColumn(Sfk::date);
    // Each pair's width is passed to addColumn as given. The two name columns get nameWidth and 类别
    // gets the count width.
    const std::pair<const QString &, int> names[] = {{Sfk::kind, count},    {Sfk::number, 0},   {Partner::code, 0},
                                                     {Partner::name, name}, {Goods::code, 0},   {Goods::name, name},
                                                     {Goods::category, 0},  {Goods::origin, 0}, {Goods::unit, 0}};
    for (const auto &[field, width] : names)
        g.addColumn(field, {}, width);
    // Quantity is the only column with a fixed 110-pixel width, and it carries its own caption.
    const int sl = g.addColumn(Kcmx::quantity, QStringLiteral("数量"), 110);
    g.addColumn(Kcmx::price, QStringLiteral("单价"));
    const int out = g.addColumn(Computed::shippedAmount, {}, total);
    const int in = g.addColumn(Computed::purchasedAmount, {}, total);
    const int balance = g.addColumn(Computed::balance, {}, total);
    for (const QString &field : {Kcmx::note, Staff::name, Computed::settlementNumber})
        g.addColumn(field);
    g.setFooterRowCount(1);
    g.setFooter(first, FooterKind::Text, QStringLiteral("合计"));
    g.setFooter(first + 1, FooterKind::Count);
    for (int c : {sl, out, in, balance})
        g.setFooter(c, FooterKind::Sum);
    // Settled lines on light orange, purchases in green.
    g.setRowColourHook([&g, purchases = PurchasesInGreen(g, Sfk::kind)](int row) {
        RowColours c = purchases(row);
        // Without a dataset the row keeps just the purchase colours.
        const Dataset *d = g.dataset();
        if (d && !d->valueAt(row, d->fieldIndex(Computed::settlementNumber)).toString().trimmed().isEmpty())
            c.background = QColor(255, 198, 140);
        return c;
    });
}

} // namespace

TFMyw_tj_sp::TFMyw_tj_sp(QWidget *parent) : StatisticsWindow(title(), DataModKvl->DataTJ_sp, parent)
{
    setObjectName(QStringLiteral("FMyw_tj_sp"));
    HelpTopic::set(this, QStringLiteral("goodsstats.html"));
    addKindFilter({QString(), QStringLiteral("出货"), QStringLiteral("进货")}, 0, 2);
    dh = addTextFilter(QStringLiteral("dh"), QStringLiteral("单号"), 0, 3);
    addPartyFilters(1, 0);
    // The checkbox goes at row 1, column 7 of the filter grid, the same row as the party filters
    // that start at row 1, column 0.
    CheckJZ = new QCheckBox(QStringLiteral("不含已结帐单据(&X)"), this);
    CheckJZ->setObjectName(QStringLiteral("CheckJZ"));
    m_filters->addWidget(CheckJZ, 1, 7);
    chainFocus(CheckJZ);
    // Toggling the checkbox runs the same handler as a change of start date, so it has the same
    // effect on the shown data as editing the date.
    connect(CheckJZ, &QCheckBox::toggled, this, &StatisticsWindow::qshrqChange);
    // Each pick filter's button calls its own ButtonClick handler. All four pick filters share row
    // 2, in columns 0 to 3.
    spbh = addPickFilter(QStringLiteral("spbh"), QStringLiteral("商品编号"), 2, 0, [this] { spbhButtonClick(); });
    spmc = addPickFilter(QStringLiteral("spmc"), QStringLiteral("商品名称"), 2, 1, [this] { spmcButtonClick(); });
    splb = addPickFilter(QStringLiteral("splb"), QStringLiteral("商品类别"), 2, 2, [this] { splbButtonClick(); });
    spcd = addPickFilter(QStringLiteral("spcd"), QStringLiteral("商品产地"), 2, 3, [this] { spcdButtonClick(); });

    // The columns are added only after every filter control has been created.
    addColumns(*Grid);

    // The last argument lists the grouping fields by their column captions. The detail report has
    // no grouping fields, and the summaries group by one or two fields.
    addReport(QStringLiteral("N2"), QStringLiteral("进出商品明细表"), false, {});
    addReport(QStringLiteral("N3"), QStringLiteral("进出商品汇总表－往来单位"), true, QStringLiteral("单位名称"));
    addReport(QStringLiteral("N5"), QStringLiteral("进出商品汇总表－单号"), true, QStringLiteral("单号"));
    // Goods of one name may be sold in several units: the code keeps each item a group of its own.
    addReport(QStringLiteral("N27"), QStringLiteral("进出商品汇总表－商品"), true, QStringLiteral("商品名称,商品编号"));
    addReport(QStringLiteral("N1"), QStringLiteral("进出商品汇总表－业务员"), true, QStringLiteral("员工姓名"));
}

// A snapshot of the controls as they stand. readPartyFilters fills the partner fields, and the
// texts are copied without trimming.
GoodsStatsFilter TFMyw_tj_sp::filter() const
{
    GoodsStatsFilter f;
    readPartyFilters(f);
    f.dh = dh->text();
    f.spbh = spbh->text();
    f.spmc = spmc->text();
    f.splb = splb->text();
    f.spcd = spcd->text();
    f.checkJZ = CheckJZ->isChecked();
    return f;
}

void TFMyw_tj_sp::runRefresh()
{
    refreshGoodsStats(filter());
}

// A blank partner field prints as 全部往来单位. Both dates are passed to the templates through
// ReportDayCount.
void TFMyw_tj_sp::beforeReport()
{
    const QString partner = dw->text().trimmed();
    ReportVars.insert(QStringLiteral("单位名"), Value(partner.isEmpty() ? QStringLiteral("全部往来单位") : partner));
    ReportVars.insert(QStringLiteral("起始日期"), ReportDayCount(qshrq->date()));
    ReportVars.insert(QStringLiteral("截止日期"), ReportDayCount(jzhrq->date()));
}

// The goods picker searches with the typed name. takePicked then writes the chosen item's
// Goods::name from DataKcsp into the field.
void TFMyw_tj_sp::spmcButtonClick()
{
    takePicked(spmc, PickGoods(spmc->text(), this), DataModKvl->DataKcsp, Goods::name);
}

void TFMyw_tj_sp::spbhButtonClick()
{
    // Goods are searched by name; the code follows from the item found.
    takePicked(spbh, PickGoods(spmc->text(), this), DataModKvl->DataKcsp, Goods::code);
}

void TFMyw_tj_sp::splbButtonClick()
{
    // Category and origin are picked from code tables, so no dataset or field is passed.
    takePicked(splb, PickCodeTableValue(CodeTable::categories, splb->text(), this));
}

void TFMyw_tj_sp::spcdButtonClick()
{
    takePicked(spcd, PickCodeTableValue(CodeTable::origins, spcd->text(), this));
}

} // namespace kvl
