// The statistics' selections and sums.
#include "Statistics.h"

#include "DbError.h"
#include "StatisticsSnapshot.h"
#include "Tables.h"

namespace kvl {

// Run this before the first unsettled, goodsLines or aging call when the caller's datasets come
// without statements. The Money and Integer types set here decide how sumOf reads each column.
void StatisticsSources::define() const
{
    names.partners.setSql(StatisticsNames::partnersSql());
    names.staff.setSql(StatisticsNames::staffSql());
    names.goods.setSql(StatisticsNames::goodsSql());
    unsettled.setSql(UnsettledFilter::documentsSql());
    goodsLines.setSql(GoodsStatsFilter::linesSql());
    // The engine knows dates as text and amounts as integers; the rules read both as
    // the program's values. Computed columns have no declared type at all.
    for (Dataset *d : {&unsettled, &goodsLines, &agingDocuments})
        d->setColumnType(Sfk::date, ValueType::DateTime);
    for (Dataset *d : {&unsettled, &goodsLines})
        for (const QString &money : {Sfk::receivable, Sfk::payable, Computed::balance})
            d->setColumnType(money, ValueType::Money);
    for (const QString &money : {Kcmx::quantity, Kcmx::price, Computed::shippedAmount, Computed::purchasedAmount})
        goodsLines.setColumnType(money, ValueType::Money);
    agingDocuments.setColumnType(Jzmx::documentId, ValueType::Integer);
    agingDocuments.setColumnType(Computed::isPurchase, ValueType::Integer);
    agingDocuments.setColumnType(Computed::netAmount, ValueType::Money);
    agingDocuments.setColumnType(Computed::settledOn, ValueType::DateTime);
}

namespace {

// The sum of a money column over the rows kept; NULLs count for nothing.
std::optional<Money> sumOf(const StatisticsRows &rows, const QString &field)
{
    // A column missing from the snapshot throws DbError naming it, instead of giving a sum of
    // nothing.
    const Column *c = rows.all->column(field);
    if (!c)
        throw DbError(QStringLiteral("字段“%1”不存在。").arg(field));
    MoneySum sum;
    // Money and Integer columns hold integer units and are added straight in, e.g. 1250 units as
    // Money::fromUnits(1250). Any other type goes through Value::toMoney, and a value that does
    // not convert is skipped.
    const bool units = c->type() == ValueType::Money || c->type() == ValueType::Integer;
    for (const quint32 r : rows.picked) {
        if (c->isNull(r))
            continue;
        if (units) {
            sum += Money::fromUnits(c->intAt(r));
        } else if (const auto m = c->value(r).toMoney()) {
            sum += *m;
        }
    }
    // MoneySum decides whether there is a figure; the totals structs keep that optional as it is.
    return sum.total();
}

// The rows `held` holds in `ds`, kept current, that `filter` keeps, the names it
// matches made current first.
template<typename Filter>
StatisticsRows selectHeld(const StatisticsSources &sources, Dataset &ds, const HeldRows &held, const Filter &filter)
{
    // The names go first because filter.select matches typed partner, staff and goods names
    // against them.
    sources.names.ensureCurrent();
    StatisticsRows out;
    // out.all points at the snapshot kept on ds, so the picked indexes follow its life and not
    // this struct's.
    out.all = &StatisticsSnapshot::current(ds, held);
    out.picked = filter.select(*out.all, sources.names);
    return out;
}

} // namespace

namespace Statistics {

StatisticsRows unsettled(const StatisticsSources &sources, const UnsettledFilter &filter)
{
    // The rows are held keyed on Sfk::id, the column their stored order ascends by, so documents
    // written since can be put in place by id.
    return selectHeld(sources, sources.unsettled, HeldRows{Sfk::id, &UnsettledFilter::everyDocument}, filter);
}

UnsettledTotals unsettledTotals(const StatisticsRows &rows)
{
    // count is the number of picked rows, while each sum skips that column's NULLs, so a count can
    // exceed the rows a sum used.
    return {.count = qint64(rows.picked.size()),
            .receivable = sumOf(rows, Sfk::receivable),
            .payable = sumOf(rows, Sfk::payable),
            .balance = sumOf(rows, Computed::balance)};
}

StatisticsRows goodsLines(const StatisticsSources &sources, const GoodsStatsFilter &filter)
{
    return selectHeld(sources, sources.goodsLines, HeldRows{Sfk::id, &GoodsStatsFilter::everyLine}, filter);
}

GoodsTotals goodsTotals(const StatisticsRows &rows)
{
    return {.count = qint64(rows.picked.size()),
            .quantity = sumOf(rows, Kcmx::quantity),
            .shipped = sumOf(rows, Computed::shippedAmount),
            .purchased = sumOf(rows, Computed::purchasedAmount),
            .balance = sumOf(rows, Computed::balance)};
}

std::vector<Column> aging(const StatisticsSources &sources, const AgingFilter &filter, const QList<AgingRange> &ranges)
{
    // Aging does not go through selectHeld: tally gets the whole snapshot and does both the
    // selecting and the summing per partner.
    sources.names.ensureCurrent();
    const Dataset::Snapshot &docs =
        StatisticsSnapshot::current(sources.agingDocuments, HeldRows{Jzmx::documentId, &AgingFilter::everyDocument});
    return filter.tally(docs, sources.names, ranges);
}

QList<AgingRow> agingRows(const std::vector<Column> &tally, qsizetype rangeCount)
{
    QList<AgingRow> out;
    // The tally's layout is partner id, code, name, one column per range, then the total:
    // rangeCount + 4 columns. With 5 ranges that is 9 columns and the total at index 8. Any other
    // count gives an empty list.
    if (tally.size() != size_t(rangeCount) + 4)
        return out;
    for (qsizetype r = 0; r < tally[0].size(); ++r) {
        AgingRow row;
        // A NULL partner id leaves partnerId empty rather than zero.
        if (!tally[0].isNull(r))
            row.partnerId = tally[0].intAt(r);
        row.code = tally[1].value(r).toString();
        row.name = tally[2].value(r).toString();
        for (qsizetype k = 0; k < rangeCount; ++k)
            row.ranges << Money::fromUnits(tally[3 + size_t(k)].intAt(r));
        const Column &total = tally[3 + size_t(rangeCount)];
        // A NULL total leaves total empty.
        if (!total.isNull(r))
            row.total = Money::fromUnits(total.intAt(r));
        out << row;
    }
    return out;
}

} // namespace Statistics
} // namespace kvl
