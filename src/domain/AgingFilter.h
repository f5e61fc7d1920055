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

    // One row per partner with something open at the end of 截止日期: dw_id, 单位编号,
    // 单位名称, 区间1..区间N (the net open amount whose age in days falls in that range:
    // shipments positive, purchases and advances received negative), 合计; in order of
    // 单位编号. What is open of a document at that date is its amount, dated on or before
    // it, less what settlements dated on or before it take of it; a settlement's advance is
    // open from its own date, in the age of the money. Its age is the days from its date
    // to 截止日期. Text filters are bound LIKE patterns, and a blank one keeps every row,
    // as in the statistics windows; 应收 and 应付 leave advances out.
    StatisticsQuery query(const QList<AgingRange> &ranges) const;

    // What the refresh holds in memory (DataTJ_zlmx): each document, and each link's
    // part taken off its document, with dw_id, xszg_id, 进货 (0 a shipment, 1 a purchase,
    // 2 a settlement), 制单日期 (the document's), 金额 (a document's net amount, a
    // settlement's advance, minus a link's part in its document's direction) and 结帐日期
    // (a link's settlement's date, from which its part counts; NULL for a document).
    // What was open at a date, and in which range it then fell, follows from these
    // alone, for any date. Given `only`, the rows of those documents alone.
    static StatisticsQuery everyDocument(const std::vector<qint64> *only = nullptr);

    // query()'s rows reckoned from `docs` (everyDocument() as read), as the columns
    // defineFields() gives, in its order; the name filters match, and the partners'
    // codes and names come from, `names`, which must be current.
    std::vector<Column> tally(const Dataset::Snapshot &docs, const StatisticsNames &names,
                              const QList<AgingRange> &ranges) const;

    // What a document (as d) adds to what its partner owes: its receivable less its payable.
    static QString netAmount();

    // The column of range `k` (0-based) in query()'s rows.
    static QString rangeField(int k);

    // The fields of query()'s rows on a closed dataset: the amounts as money, each
    // range captioned as the ranges say ("0－30天"), dw_id hidden.
    static void defineFields(Dataset &ds, const QList<AgingRange> &ranges);
};

} // namespace kvl
