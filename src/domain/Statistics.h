// The figures of the statistics windows without a window: 未结帐统计 and
// 进出商品统计 select from rows held in memory, 账龄分析 sums every shipment and
// purchase held in memory for an as-of date. The datasets that hold the rows are
// the caller's (the data module's for the windows, its own for a test or a
// server); each call reads the file only when it has changed since the last read.
#pragma once

#include "AgingFilter.h"
#include "Dataset.h"
#include "GoodsStatsFilter.h"
#include "Money.h"
#include "StatisticsNames.h"
#include "UnsettledFilter.h"

#include <optional>
#include <vector>

namespace kvl {

struct StatisticsSources
{
    Dataset &unsettled;      // the open documents 未结帐统计 selects from
    Dataset &goodsLines;     // the goods lines 进出商品统计 selects from
    Dataset &agingDocuments; // the shipments and purchases 账龄分析 sums
    StatisticsNames names;

    // Sets the statements and the types of the columns the rules read, for a caller
    // whose datasets know nothing of the file's layout.
    void define() const;
};

// The rows a filter keeps: indexes into the rows held in memory, which stay valid
// until the next call reads the file again.
struct StatisticsRows
{
    const Dataset::Snapshot *all = nullptr;
    std::vector<quint32> picked; // in the list's order
};

// A sum without a value has left the range of money: no figure, never a wrapped one.
struct UnsettledTotals
{
    qint64 count = 0;
    std::optional<Money> receivable; // 应收款金额（出货）
    std::optional<Money> payable;    // 结帐、应付款金额（进货）
    std::optional<Money> balance;    // 应收款余额
};

struct GoodsTotals
{
    qint64 count = 0;
    std::optional<Money> quantity;  // sl
    std::optional<Money> shipped;   // 出货（应收款）金额
    std::optional<Money> purchased; // 进货（应付款）金额
    std::optional<Money> balance;   // 应收款余额
};

// One partner's row of the aging table.
struct AgingRow
{
    std::optional<qint64> partnerId;
    QString code;
    QString name;
    QList<Money> ranges; // one per age range, as stored
    std::optional<Money> total;
};

namespace Statistics {

// 未结帐统计: the open shipments and purchases `filter` selects, with its totals.
StatisticsRows unsettled(const StatisticsSources &sources, const UnsettledFilter &filter);
UnsettledTotals unsettledTotals(const StatisticsRows &rows);

// 进出商品统计: the goods lines `filter` selects, with its totals.
StatisticsRows goodsLines(const StatisticsSources &sources, const GoodsStatsFilter &filter);
GoodsTotals goodsTotals(const StatisticsRows &rows);

// 账龄分析: one row per partner with documents open at the end of filter.jzhrq, as
// the columns AgingFilter::defineFields() gives (AgingFilter::tally); agingRows()
// reads them as plain values. Throws DbError when a sum leaves the range of money.
std::vector<Column> aging(const StatisticsSources &sources, const AgingFilter &filter, const QList<AgingRange> &ranges);
QList<AgingRow> agingRows(const std::vector<Column> &tally, qsizetype rangeCount);

} // namespace Statistics
} // namespace kvl
