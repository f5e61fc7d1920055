// What the unsettled statistics window (未结帐统计) filters by: its two dates
// and the texts of its filter controls, and the statement its refresh runs.
#pragma once

#include "Dataset.h"
#include "DocumentStatsFilter.h"
#include "StatisticsQuery.h"

#include <QDate>
#include <QString>

namespace kvl {

struct StatisticsNames;

struct UnsettledFilter : DocumentStatsFilter
{
    QString bz; // 备注

    // The window's opening state: 1 January of `today`'s year to `today`, no text.
    static UnsettledFilter defaults(const QDate &today = QDate::currentDate());

    // The documents with their open balance (应收款余额, with its direction); partner and
    // staff names are the dataset's lookups.
    static QString documentsSql();

    // documentsSql() with the date range, a condition for each filter that is not
    // blank (a name filter as the set of ids whose name matches), the documents and
    // advances with something open only, in document order.
    // Both bounds are midnight of their day: a document dated on 截止日期 with a
    // time of day after midnight falls outside, as the window has always counted.
    StatisticsQuery query() const;

    // What the refresh reads into memory once: documentsSql() over every date and
    // without a filter, the documents and advances with something open, in document order;
    // given `only`, the same rows of those documents alone.
    static StatisticsQuery everyDocument(const std::vector<qint64> *only = nullptr);
    // The rows of `all` (everyDocument() as read) that query() selects, in its
    // order; the name filters match `names`, which must be current.
    std::vector<quint32> select(const Dataset::Snapshot &all, const StatisticsNames &names) const;
};

} // namespace kvl
