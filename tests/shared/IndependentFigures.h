// The statistics' figures reckoned by plain SQL over the tables alone (sfk, kcmx, jzmx,
// 往来单位), without the program's statements or views: the yardstick the rules' figures
// are compared with, on either engine. Documents are settled whole here (a link takes all
// of its document), as the day's ledger and the samples settle them.
#pragma once

#include "AgingRanges.h"
#include "Connection.h"
#include "Statement.h"
#include "Statistics.h"
#include "Tables.h"

#include <QDate>
#include <QStringList>

namespace kvl::test {

// The figures of one SQL row: count and sums, as text to compare whole.
inline QString figures(qint64 count, std::initializer_list<std::optional<Money>> sums)
{
    QStringList out{QString::number(count)};
    for (const auto &m : sums)
        out << (m ? QString::number(m->units()) : QStringLiteral("lost"));
    return out.join(u' ');
}

// 未结帐统计 by plain SQL over sfk and jzmx alone: count, receivable, payable and balance
// of the open shipments and purchases `where` keeps.
inline QString unsettledSql(const QString &where)
{
    return QStringLiteral("SELECT count(*), sum(应收款金额（出货）), sum(结帐、应付款金额（进货）), "
                          "sum(应收款金额（出货）-结帐、应付款金额（进货）) FROM sfk WHERE 类别<>'结帐' "
                          "AND id NOT IN (SELECT sfid_mx FROM jzmx) AND %1")
        .arg(where);
}

// 进出商品统计 by plain SQL over kcmx, sfk and jzmx: count, quantity, shipped, purchased and
// open balance of the lines `where` keeps (open ones alone with `openOnly`).
inline QString goodsSql(const QString &where, bool openOnly)
{
    return QStringLiteral("SELECT count(*), sum(sl), sum(CASE 类别 WHEN '出货' THEN je ELSE 0 END), "
                          "sum(CASE 类别 WHEN '进货' THEN je ELSE 0 END), "
                          "sum(CASE WHEN settled THEN 0 WHEN 类别='出货' THEN je ELSE -je END) FROM "
                          "(SELECT sfk.类别, kcmx.*, sfk.id IN (SELECT sfid_mx FROM jzmx) AS settled FROM kcmx "
                          "JOIN sfk ON sfk.id=kcmx.sf_id WHERE %1) WHERE NOT (%2 AND settled)")
        .arg(where, openOnly ? QStringLiteral("true") : QStringLiteral("false"));
}

// 账龄分析 by plain SQL, one row per partner: id, code, name, the amount in each age range
// and the total open at `asOf` (dated on or before it, and no settlement dated on or
// before it links it), of shipments alone or of both kinds.
inline QStringList agingBySql(Connection &c, const QList<AgingRange> &ranges, const QDate &asOf, int kind)
{
    const QString day0 = asOf.toString(Qt::ISODate);
    QString buckets;
    for (const AgingRange &r : ranges)
        buckets += QStringLiteral(", ifnull(sum(CASE WHEN age>=%1%2 THEN amount END),0)")
                       .arg(r.from)
                       .arg(r.to ? QStringLiteral(" AND age<=%1").arg(*r.to) : QString());
    Statement sql(
        c, QStringLiteral("SELECT p.id, p.单位编号, p.单位名称%1, sum(amount) FROM (SELECT dw_id, "
                          "应收款金额（出货）-结帐、应付款金额（进货） AS amount, "
                          "julianday('%2')-julianday(substr(制单日期,1,10)) AS age FROM sfk d "
                          "WHERE 类别 IN (%3) AND substr(制单日期,1,10)<='%2' AND NOT EXISTS "
                          "(SELECT 1 FROM jzmx JOIN sfk s ON s.id=jzmx.sf_id WHERE jzmx.sfid_mx=d.id "
                          "AND substr(s.制单日期,1,10)<='%2')) JOIN 往来单位 p ON p.id=dw_id "
                          "GROUP BY p.id, p.单位编号, p.单位名称 ORDER BY p.单位编号")
               .arg(buckets, day0,
                    kind == AgingFilter::Receivable ? QStringLiteral("'出货'") : QStringLiteral("'出货','进货'")));
    QStringList out;
    while (sql.next()) {
        QStringList cells;
        for (int col = 0; col < ranges.size() + 4; ++col)
            cells << sql.text(col);
        out << cells.join(u' ');
    }
    return out;
}

// The aging table's rows as agingBySql gives them.
inline QStringList agingCells(const QList<AgingRow> &rows)
{
    QStringList out;
    for (const AgingRow &r : rows) {
        QStringList cells{QString::number(r.partnerId.value_or(-1)), r.code, r.name};
        for (const Money m : r.ranges)
            cells << QString::number(m.units());
        cells << (r.total ? QString::number(r.total->units()) : QStringLiteral("-"));
        out << cells.join(u' ');
    }
    return out;
}

// The first row of `sql` on `c`, its first `columns` columns joined by spaces.
inline QString rowText(Connection &c, const QString &sql, int columns)
{
    Statement st(c, sql);
    QStringList cells;
    if (st.next())
        for (int col = 0; col < columns; ++col)
            cells << st.text(col);
    return cells.join(u' ');
}

// The statistics over every document dated from `from` to `to` as the rules give them
// from `sources`: 未结帐统计's count and sums, then the ids it lists; 进出商品统计's
// totals over every line, then over open ones; the aging table at `asOf` (both kinds).
inline QStringList figuresByRules(const StatisticsSources &sources, const QDate &from, const QDate &to,
                                  const QDate &asOf, const QList<AgingRange> &ranges)
{
    QStringList out;
    UnsettledFilter open = UnsettledFilter::defaults(to);
    open.qshrq = from;
    const StatisticsRows rows = Statistics::unsettled(sources, open);
    const UnsettledTotals t = Statistics::unsettledTotals(rows);
    QStringList ids;
    for (const quint32 r : rows.picked)
        ids << QString::number(rows.all->column(Sfk::id)->intAt(r));
    out << figures(t.count, {t.receivable, t.payable, t.balance}) << ids.join(u',');
    GoodsStatsFilter lines = GoodsStatsFilter::defaults(to);
    lines.qshrq = from;
    for (const bool openOnly : {false, true}) {
        lines.checkJZ = openOnly;
        const GoodsTotals g = Statistics::goodsTotals(Statistics::goodsLines(sources, lines));
        out << figures(g.count, {g.quantity, g.shipped, g.purchased, g.balance});
    }
    AgingFilter f;
    f.jzhrq = asOf;
    out << agingCells(Statistics::agingRows(Statistics::aging(sources, f, ranges), ranges.size()));
    return out;
}

// The same figures by plain SQL on `c`.
inline QStringList figuresBySql(Connection &c, const QDate &from, const QDate &to, const QDate &asOf,
                                const QList<AgingRange> &ranges)
{
    const QString dated = QStringLiteral("substr(sfk.制单日期,1,10) BETWEEN '%1' AND '%2'")
                              .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    QStringList out{rowText(c, unsettledSql(dated), 4)};
    {
        Statement ids(c, QStringLiteral("SELECT id FROM sfk WHERE 类别<>'结帐' AND id NOT IN (SELECT sfid_mx FROM "
                                        "jzmx) AND %1 ORDER BY id")
                             .arg(dated));
        QStringList list;
        while (ids.next())
            list << ids.text(0);
        out << list.join(u',');
    }
    for (const bool openOnly : {false, true})
        out << rowText(c, goodsSql(dated, openOnly), 5);
    out << agingBySql(c, ranges, asOf, AgingFilter::All);
    return out;
}

} // namespace kvl::test
