// The age ranges of the aging analysis, kept in the data file (table 账龄区间)
// so they survive restarts and move with the file: their check, their reading
// and their storing.
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kvl {

class Connection;

struct AgingRange
{
    int from = 0;          // days, included
    std::optional<int> to; // days, included; none for the last, open range
    // "0－30天", or "超过365天" for the open range.
    QString caption() const;
    bool operator==(const AgingRange &) const = default;
};

namespace AgingRanges {

// How many ranges a grid and the printed table have room for.
constexpr int kMaxCount = 8;

// 0–30, 31–60, 61–90, 91–180, 181–365 days and over 365.
QList<AgingRange> defaults();

// The stored ranges in order; the defaults when the table holds none.
QList<AgingRange> load(Connection &conn);

// The ranges typed in the dialog, each row its 起始天数 and 截止天数 as text (a
// blank end on the last row: no end). Empty when they make one unbroken run from
// 0 days on, with `out` set; else the message saying what is wrong, `out` untouched.
QString parse(const QList<std::pair<QString, QString>> &rows, QList<AgingRange> *out);

// Replaces the stored ranges in one transaction; throws DbError and then keeps the old ones.
void save(Connection &conn, const QList<AgingRange> &ranges);

// The statement that creates the table with the defaults (a layout step).
QString createTableSql();

} // namespace AgingRanges
} // namespace kvl
