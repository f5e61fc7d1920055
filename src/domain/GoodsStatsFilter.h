// What the goods in/out statistics window (进出商品统计) filters by: its two
// dates, the texts of its filter controls and CheckJZ, and the statement its
// refresh runs.
#pragma once

#include "Dataset.h"
#include "DocumentStatsFilter.h"
#include "StatisticsQuery.h"

#include <QDate>
#include <QString>

namespace kvl {

struct StatisticsNames;

struct GoodsStatsFilter : DocumentStatsFilter
{
    QString spbh;         // 商品编号
    QString spmc;         // 商品名称
    QString splb;         // 商品类别
    QString spcd;         // 商品产地
    bool checkJZ = false; // 不含已结帐单据

    // The window's opening state: 1 January of `today`'s year to `today`, no text, CheckJZ off.
    static GoodsStatsFilter defaults(const QDate &today = QDate::currentDate());

    // The goods lines with their document, the number of the settlement linking it
    // (结帐单号) and their amounts by the document's kind; the names of goods,
    // partner and staff are the dataset's lookups. Only the lines of a document:
    // every refresh bounds the document's dates. A line's 应收款余额 is 0 once its
    // document is settled, its whole amount while nothing of it is, and its share of
    // the document's open balance while it is partly settled (partShareSql()).
    static QString linesSql();

    // The share of the document's open balance a line of a partly settled document
    // carries, over the lines as linesSql() names them: the open balance apportioned by
    // the lines' amounts with cumulative rounding to 0.0001, so the shares of a
    // document add up to its open balance exactly.
    static QString partShareSql();

    // What the refresh's dataset runs: linesSql() with the date range, a condition for each
    // filter that is not blank (a name filter as the set of ids whose name
    // matches), settlements left out, in document order and within a document in
    // the order the lines were entered. Both bounds are midnight of their day, as
    // the window has always counted: a document dated on 截止日期 after midnight
    // falls outside.
    StatisticsQuery query() const;

    // What the refresh reads into memory once: linesSql() over every date and
    // without a filter, settlements left out, in the order query() gives; given `only`,
    // the lines of those documents alone.
    static StatisticsQuery everyLine(const std::vector<qint64> *only = nullptr);
    // The rows of `all` (everyLine() as read) that query() selects, in its order;
    // the name filters match `names`, which must be current.
    std::vector<quint32> select(const Dataset::Snapshot &all, const StatisticsNames &names) const;
};

} // namespace kvl
