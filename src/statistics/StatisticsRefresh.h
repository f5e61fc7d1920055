// The refresh of the statistics windows, as their change handlers run it
// on every change of a date, a list or a filter text.
#pragma once

#include "AgingFilter.h"
#include "GoodsStatsFilter.h"
#include "StatisticsQuery.h"
#include "UnsettledFilter.h"

namespace kvl {

class Dataset;

// The steps every statistics refresh takes on its dataset: wait cursor; freeze the
// views; remember the sort; close; set the statement and its parameters; open;
// sort again as before; resume the views and the cursor. Each guard is undone on
// every way out. A failure leaves the dataset closed (the grid empty) and the
// error goes on to the window.
void refreshStatistics(Dataset &ds, const StatisticsQuery &query);

// 未结帐统计: the data module's DataTJ_ysk with the rows filter.query() gives, taken
// from the documents held in memory (StatisticsSnapshot); the names it looks up
// and those documents are made current first.
void refreshUnsettled(const UnsettledFilter &filter);

// 进出商品统计: the data module's DataTJ_sp likewise, from the goods lines held in memory.
void refreshGoodsStats(const GoodsStatsFilter &filter);

// 账龄分析: the data module's DataTJ_zl with the rows filter.query(ranges) gives (its
// fields defined for `ranges`), summed from every shipment and purchase held in
// memory (DataTJ_zlmx, a StatisticsSnapshot) for the as-of date asked.
void refreshAging(const AgingFilter &filter, const QList<AgingRange> &ranges);

} // namespace kvl
