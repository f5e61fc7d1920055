// The aging window.
#include "yw_tj_zl.h"

#include "AgingRangesDialog.h"
#include "AgingReportColumns.h"
#include "ButtonEdit.h"
#include "CreditLimits.h"
#include "DataGrid.h"
#include "DataGridFooter.h"
#include "Dataset.h"
#include "GridLayout.h"
#include "HelpTopic.h"
#include "ReportVariables.h"
#include "StatisticsRefresh.h"
#include "Tables.h"
#include "datakvl.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace kvl {

TFMyw_tj_zl::TFMyw_tj_zl(QWidget *parent)
    : StatisticsWindow(title(), session().data()->DataTJ_zl, parent,
                       {{"Bzlqj", QStringLiteral("账龄区间"), QStringLiteral("设定账龄区间 Ctrl+R"),
                         QKeySequence(QStringLiteral("Ctrl+R"))}})
{
    setObjectName(QStringLiteral("FMyw_tj_zl"));
    HelpTopic::set(this, QStringLiteral("aging.html"));
    hideStartDate();
    addKindFilter({QStringLiteral("全部"), QStringLiteral("应收"), QStringLiteral("应付")}, 0, 1);
    addPartyFilters(1, 0);

    addReport(QStringLiteral("N1"), QStringLiteral("账龄分析表"), false, {},
              [this](ReportTemplate &t) { FitAgingColumns(t, int(m_ranges.size())); });
    connect(toolCommand("Bzlqj"), &QToolButton::clicked, this, &TFMyw_tj_zl::BzlqjClick);
    connect(Grid, &DataGrid::rowDoubleClicked, this, &TFMyw_tj_zl::GridDblClick);
    Grid->setRowColourHook([this](int row) {
        RowColours c;
        const Value partner = m_data.valueAt(row, m_data.fieldIndex(Sfk::partnerId));
        const auto limit = partner.isNull() ? m_limits.constEnd() : m_limits.constFind(partner.toInt());
        if (limit != m_limits.constEnd()
            && m_data.valueAt(row, m_data.fieldIndex(Computed::total)).moneyUnits() > *limit)
            c.text = Qt::red;
        return c;
    });

    QList<AgingRange> stored = AgingRanges::defaults();
    try {
        stored = AgingRanges::load(session().data()->ConKVL);
    } catch (const DbError &) {
        // A file without the table is refused at connect; the defaults only stand in here.
    }
    takeRanges(stored);
}

void TFMyw_tj_zl::takeRanges(const QList<AgingRange> &ranges)
{
    m_ranges = ranges;
    m_data.close();
    AgingFilter::defineFields(m_data, ranges);

    Grid->clearColumns();
    // On a screen 1280 pixels wide the default columns show whole, without scrolling:
    // codes of ten letters and digits, names of twelve characters, amounts up to
    // billions in a range of days, and up to tens of billions in the open range and
    // the total, which hold every year of the business.
    const QFontMetrics fm = Grid->fontMetrics();
    const int recent = DataGridFooter::widthFor(fm, QStringLiteral("-0,000,000,000.00")) + 4,
              years = DataGridFooter::widthFor(fm, QStringLiteral("-00,000,000,000.00")) + 4;
    Grid->addColumn(Partner::code, {}, fm.horizontalAdvance(QStringLiteral("DW00000000")) + 16);
    Grid->addColumn(Partner::name, {}, nameWidth(*Grid));
    for (int k = 0; k < ranges.size(); ++k)
        Grid->addColumn(AgingFilter::rangeField(k), ranges[k].caption(), ranges[k].to ? recent : years);
    Grid->addColumn(Computed::total, {}, years);
    Grid->setFooterRowCount(1);
    Grid->setFooter(0, FooterKind::Text, QStringLiteral("合计"));
    Grid->setFooter(1, FooterKind::Count);
    for (int c = 2; c < Grid->gridColumnCount(); ++c)
        Grid->setFooter(c, FooterKind::Sum);
}

AgingFilter TFMyw_tj_zl::filter() const
{
    AgingFilter f;
    f.jzhrq = jzhrq->date();
    f.dwbh = dwbh->text();
    f.dw = dw->text();
    f.yw = yw->text();
    f.lb = lb->currentIndex();
    return f;
}

void TFMyw_tj_zl::runRefresh()
{
    // Read at each refresh: a limit changed in the partner list since shows at once. The
    // refresh reports a failing file itself; without limits no row is red.
    try {
        m_limits = CreditLimits::readAll(session().data()->ConKVL);
    } catch (const DbError &) {
        m_limits.clear();
    }
    refreshAging(filter(), m_ranges);
}

ReportVariables TFMyw_tj_zl::reportVariables() const
{
    ReportVariables variables;
    variables.insert(QStringLiteral("截止日期"), ReportDayCount(jzhrq->date()));
    for (int k = 0; k < AgingRanges::kMaxCount; ++k)
        variables.insert(AgingFilter::rangeField(k), Value(k < m_ranges.size() ? m_ranges[k].caption() : QString()));
    QStringList shown;
    const AgingFilter f = filter();
    if (f.lb != AgingFilter::All)
        shown << QStringLiteral("类别：") + lb->currentText();
    for (auto [caption, text] : {std::pair{QStringLiteral("单位编号"), f.dwbh}, std::pair{QStringLiteral("单位名称"), f.dw},
                                 std::pair{QStringLiteral("员工姓名"), f.yw}})
        if (!text.trimmed().isEmpty())
            shown << caption + QStringLiteral("：") + text.trimmed();
    variables.insert(QStringLiteral("筛选条件"), Value(shown.join(QStringLiteral("  "))));
    return variables;
}

void TFMyw_tj_zl::BzlqjClick()
{
    if (!AgingRangesDialog::edit(session().data()->ConKVL, this))
        return;
    try {
        takeRanges(AgingRanges::load(session().data()->ConKVL));
    } catch (const DbError &) {
        takeRanges(AgingRanges::defaults());
    }
    // Other columns now: the layout saved for the old ones applies as far as it still fits.
    LoadGridLayout(m_title, *Grid);
    qshrqChange();
    flushRefresh();
}

void TFMyw_tj_zl::GridDblClick()
{
    if (!m_data.isActive() || m_data.recordCount() == 0 || !s_businessOpener)
        return;
    const qint64 partner = m_data.value(Sfk::partnerId).toInt();
    QWidget *panel = parentWidget();
    // Opening 办理业务 closes this window: not inside its own grid's event.
    QMetaObject::invokeMethod(
        panel ? static_cast<QObject *>(panel) : qApp,
        [panel = QPointer<QWidget>(panel), partner] {
            if (s_businessOpener)
                s_businessOpener(panel, partner);
        },
        Qt::QueuedConnection);
}

} // namespace kvl
