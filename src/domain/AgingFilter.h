// What the aging window (账龄分析) filters by, and the statement of its refresh:
// the documents open at the as-of date, each in the age range its date falls in,
// summed per partner.
#pragma once

#include "AgingRanges.h"
#include "Dataset.h"
#include "StatisticsQuery.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kvl {

struct StatisticsNames;

struct AgingFilter
{
    enum Kind { All = 0, Receivable = 1, Payable = 2 }; // 全部, 应收 (shipments), 应付 (purchases)

    QDate jzhrq;  // 截止日期, the as-of date
    QString dwbh; // 单位编号
    QString dw;   // 单位名称
    QString yw;   // 员工姓名
    int lb = All; // 类别

    // One row per partner with documents open at the end of 截止日期: dw_id, 单位编号,
    // 单位名称, 区间1..区间N (the net open amount of the documents whose age in days
    // falls in that range: shipments positive, purchases negative), 合计; in order
    // of 单位编号. A document is open at that date when it is a shipment or purchase
    // dated on or before it and no settlement dated on or before it links it; its
    // age is the days from its date to 截止日期. Text filters are bound LIKE
    // patterns, and a blank one keeps every row, as in the statistics windows.
    StatisticsQuery query(const QList<AgingRange> &ranges) const;

    // What the refresh holds in memory (DataTJ_zlmx): every shipment and purchase
    // with dw_id, xszg_id, 进货 (1 for a purchase), 制单日期, 金额 (the net amount)
    // and 结帐日期, the date of the earliest settlement linking it (NULL while none
    // does), in document order. Whether a document was open at a date, and in
    // which range it then fell, follows from these alone, for any date.
    static StatisticsQuery everyDocument();

    // query()'s rows reckoned from `docs` (everyDocument() as read), as the columns
    // defineFields() gives, in its order; the name filters match, and the partners'
    // codes and names come from, `names`, which must be current.
    std::vector<Column> tally(const Dataset::Snapshot &docs, const StatisticsNames &names,
                              const QList<AgingRange> &ranges) const;

    // What a document adds to what its partner owes: its receivable less its payable.
    static QString netAmount();

    // The column of range `k` (0-based) in query()'s rows.
    static QString rangeField(int k);

    // The fields of query()'s rows on a closed dataset: the amounts as money, each
    // range captioned as the ranges say ("0－30天"), dw_id hidden.
    static void defineFields(Dataset &ds, const QList<AgingRange> &ranges);
};

} // namespace kvl
