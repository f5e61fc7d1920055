// The aging statement.
#include "AgingFilter.h"

#include "DbError.h"
#include "DocumentStatsFilter.h"
#include "RowSelection.h"
#include "StatisticsNames.h"
#include "Tables.h"

#include <QHash>
#include <sqlite3.h>

#include <algorithm>
#include <numeric>
#include <string_view>

namespace kvl {

namespace {

FieldDef agingField(const QString &name, const QString &label, ValueType type, bool visible = true)
{
    FieldDef f;
    f.name = name;
    f.label = label;
    f.type = type;
    f.readOnly = true;
    f.visible = visible;
    if (type == ValueType::Money)
        f.displayFormat = QStringLiteral(",0.00;;#");
    return f;
}

} // namespace

void AgingFilter::defineFields(Dataset &ds, const QList<AgingRange> &ranges)
{
    QList<FieldDef> f;
    f << agingField(Sfk::partnerId, {}, ValueType::Integer, false) << agingField(Partner::code, {}, ValueType::Text)
      << agingField(Partner::name, {}, ValueType::Text);
    for (int k = 0; k < ranges.size(); ++k)
        f << agingField(rangeField(k), ranges[k].caption(), ValueType::Money);
    f << agingField(Computed::total, {}, ValueType::Money);
    ds.setFieldDefs(f);
}

QString AgingFilter::netAmount()
{
    return QStringLiteral("sfk.%1-sfk.%2").arg(Sfk::receivable, Sfk::payable);
}

QString AgingFilter::rangeField(int k)
{
    return QStringLiteral("区间%1").arg(k + 1);
}

StatisticsQuery AgingFilter::query(const QList<AgingRange> &ranges) const
{
    // A document's range follows from its date alone: it is at most `to` days old
    // when dated on or after 截止日期 − to. Comparing the stored text with those
    // dates spares the engine a date calculation on each of hundreds of thousands
    // of rows; the ranges meet, so each bound ends one range and starts the next.
    const QString amount = netAmount();
    const QString dated = QStringLiteral("sfk.") + Sfk::date;
    // An aggregate's FILTER tests the row once, and reads its amount only for its range.
    QString sums;
    for (int k = 0; k < ranges.size(); ++k) {
        QString when;
        if (k + 1 < ranges.size())
            when = QStringLiteral("%1>=:Vqj%2").arg(dated).arg(k);
        if (k > 0)
            when += (when.isEmpty() ? QString() : QStringLiteral(" AND "))
                    + QStringLiteral("%1<:Vqj%2").arg(dated).arg(k - 1);
        if (when.isEmpty())
            sums += QStringLiteral("sum(%1) AS %2, ").arg(amount, rangeField(k));
        else
            sums += QStringLiteral("sum(%1) FILTER (WHERE %2) AS %3, ").arg(amount, when, rangeField(k));
    }

    // Open at the as-of date: linked by no settlement, or only by one dated after it.
    // The second test runs for linked documents alone, against the few documents
    // that settlements after that date settled (none when it is today). The sums
    // run over the index that holds these columns in partner order, so neither the
    // table's long rows are read nor the documents sorted.
    QString columns;
    for (int k = 0; k < ranges.size(); ++k)
        columns += QStringLiteral("ifnull(a.%1, 0) AS %1, ").arg(rangeField(k));
    const QString partners = Partner::table;
    StatisticsQuery q(
        QStringLiteral("SELECT a.dw_id_ AS %4, %5.%6, %5.%7, %3a.%8 FROM (SELECT sfk.%4 AS dw_id_, %1sum(%2) AS %8 "
                       "FROM sfk WHERE sfk.%9 IN ('出货','进货') AND %10<:Vjzhrq "
                       "AND (NOT EXISTS (SELECT 1 FROM jzmx WHERE jzmx.%11=sfk.id) OR sfk.id IN (SELECT %11 FROM jzmx "
                       "WHERE %12 IN "
                       "(SELECT id FROM sfk WHERE %9='结帐' AND %13>=:Vjzhrq)))")
            .arg(sums, amount, columns, Sfk::partnerId, partners, Partner::code, Partner::name, Computed::total,
                 Sfk::kind)
            .arg(dated, Jzmx::documentId, Jzmx::settlementId, Sfk::date));
    // The bound is the midnight after 截止日期: documents carry the time they were entered.
    q.bind(QStringLiteral("Vjzhrq"), StatisticsQuery::midnight(jzhrq.addDays(1)));
    for (int k = 0; k + 1 < ranges.size(); ++k)
        q.bind(QStringLiteral("Vqj%1").arg(k), StatisticsQuery::midnight(jzhrq.addDays(-*ranges[k].to)));
    if (lb == Receivable)
        q.append(QStringLiteral(" AND (sfk.%1='出货')").arg(Sfk::kind));
    else if (lb == Payable)
        q.append(QStringLiteral(" AND (sfk.%1='进货')").arg(Sfk::kind));
    const QString partner = QStringLiteral("sfk.") + Sfk::partnerId, staff = QStringLiteral("sfk.") + Sfk::staffId;
    q.addLike(DocumentStatsFilter::idWhereNameLike(partner, partners, Partner::code, QStringLiteral("Vdw_bh")),
              QStringLiteral("Vdw_bh"), dwbh);
    q.addLike(DocumentStatsFilter::idWhereNameLike(partner, partners, Partner::name, QStringLiteral("Vdw_mc")),
              QStringLiteral("Vdw_mc"), dw);
    q.addLike(DocumentStatsFilter::idWhereNameLike(staff, Staff::table, Staff::name, QStringLiteral("Vyw_mc")),
              QStringLiteral("Vyw_mc"), yw);
    q.append(QStringLiteral(" GROUP BY %1) AS a LEFT JOIN %2 ON %2.id=a.dw_id_ ORDER BY %2.%3, a.dw_id_")
                 .arg(partner, partners, Partner::code));
    return q;
}

} // namespace kvl

namespace kvl {

StatisticsQuery AgingFilter::everyDocument()
{
    return StatisticsQuery(
        QStringLiteral(
            "SELECT sfk.%1, sfk.%2, sfk.%3='进货' AS %4, sfk.%5, %6 AS %7, "
            "(SELECT min(t.%5) FROM jzmx JOIN sfk AS t ON t.id=jzmx.%8 WHERE jzmx.%9=sfk.id AND t.%3='结帐') AS %10 "
            "FROM sfk WHERE sfk.%3 IN ('出货','进货') ORDER BY sfk.id")
            .arg(Sfk::partnerId, Sfk::staffId, Sfk::kind, Computed::isPurchase, Sfk::date, netAmount(),
                 Computed::netAmount, Jzmx::settlementId, Jzmx::documentId)
            .arg(Computed::settledOn));
}

namespace {

// The partners met while summing, each with its amounts per range and in all.
class PartnerSums
{
public:
    PartnerSums(int width, qint64 largestId, size_t documents) : m_width(width)
    {
        // Partner ids are the table's keys, dense as a rule: a plain table from id
        // to slot then costs less than a hash per document. Ids far beyond the
        // documents' number go to the hash.
        if (largestId >= 0 && size_t(largestId) < 4 * documents + 65536)
            m_dense.assign(size_t(largestId) + 1, -1);
    }

    // The slot of partner `id` (-1: documents without a partner), made on first sight.
    size_t slotOf(qint64 id)
    {
        int *slot = nullptr;
        if (id >= 0 && size_t(id) < m_dense.size())
            slot = &m_dense[size_t(id)];
        else {
            auto it = m_sparse.find(id);
            if (it == m_sparse.end())
                it = m_sparse.insert(id, -1);
            slot = &it.value();
        }
        if (*slot < 0) {
            *slot = int(m_ids.size());
            m_ids.push_back(id);
            m_sums.resize(m_sums.size() + size_t(m_width));
            m_summed.push_back(false);
        }
        return size_t(*slot);
    }
    void add(size_t slot, int k, Money amount)
    {
        m_sums[slot * size_t(m_width) + size_t(k)] += amount;
        m_sums[slot * size_t(m_width) + size_t(m_width) - 1] += amount;
        m_summed[slot] = true;
    }

    size_t count() const { return m_ids.size(); }
    qint64 id(size_t slot) const { return m_ids[slot]; }
    const MoneySum *sums(size_t slot) const { return &m_sums[slot * size_t(m_width)]; }
    bool summed(size_t slot) const { return m_summed[slot]; }

private:
    int m_width;
    std::vector<int> m_dense;
    QHash<qint64, int> m_sparse;
    std::vector<qint64> m_ids;
    std::vector<MoneySum> m_sums;
    std::vector<bool> m_summed;
};

std::string_view textOf(const Column *c, qint64 row)
{
    if (!c || row < 0 || c->type() != ValueType::Text || c->isNull(row))
        return {};
    const QByteArrayView b = c->pool().bytes(c->textIndex(row));
    return std::string_view(b.data(), size_t(b.size()));
}

} // namespace

std::vector<Column> AgingFilter::tally(const Dataset::Snapshot &docs, const StatisticsNames &names,
                                       const QList<AgingRange> &ranges) const
{
    const Column *partner = docs.column(Sfk::partnerId), *purchase = docs.column(Computed::isPurchase),
                 *dated = docs.column(Sfk::date), *amount = docs.column(Computed::netAmount),
                 *settled = docs.column(Computed::settledOn);
    if (!partner || !purchase || !dated || !amount || !settled)
        throw DbError(QStringLiteral("账龄分析的单据不全。"));

    // The bounds the statement binds: documents before the midnight after 截止日期,
    // settlements from then on leave them open; range k holds the documents dated
    // from the midnight of 截止日期 − to(k) on, the ranges in order of growing age.
    const qint64 end = StatisticsQuery::midnight(jzhrq.addDays(1)).dateTimeSecs();
    const int n = int(ranges.size());
    std::vector<qint64> from;
    for (int k = 0; k + 1 < n; ++k)
        from.push_back(StatisticsQuery::midnight(jzhrq.addDays(-*ranges[k].to)).dateTimeSecs());

    RowSelection s(docs);
    s.idIn(Sfk::partnerId, names.partners, Partner::code, dwbh);
    s.idIn(Sfk::partnerId, names.partners, Partner::name, dw);
    s.idIn(Sfk::staffId, names.staff, Staff::name, yw);
    const std::vector<quint32> rows = s.take();

    // The partners' codes and names, by id.
    const Dataset::Snapshot partners = names.partners.snapshot();
    const Column *nameId = partners.column(Partner::id), *code = partners.column(Partner::code),
                 *name = partners.column(Partner::name);
    QHash<qint64, qint64> nameRow;
    qint64 largestId = -1;
    if (nameId)
        for (const quint32 r : partners.rows())
            if (!nameId->isNull(r)) {
                nameRow.insert(nameId->intAt(r), r);
                largestId = std::max(largestId, nameId->intAt(r));
            }

    PartnerSums sums(n + 1, largestId, rows.size());
    for (const quint32 r : rows) {
        if (dated->isNull(r))
            continue;
        const qint64 t = dated->intAt(r);
        if (t >= end || (!settled->isNull(r) && settled->intAt(r) < end))
            continue;
        if ((lb == Receivable && purchase->intAt(r) != 0) || (lb == Payable && purchase->intAt(r) == 0))
            continue;
        const size_t slot = sums.slotOf(partner->isNull(r) ? -1 : partner->intAt(r));
        // As in the statement's sums, a NULL amount counts for nothing, but its partner has a row.
        if (amount->isNull(r))
            continue;
        int k = 0;
        while (k + 1 < n && t < from[size_t(k)])
            ++k;
        sums.add(slot, k, Money::fromUnits(amount->intAt(r)));
    }

    // In order of 单位编号 as the engine compares texts (bytes; none first), then of id.
    std::vector<size_t> order(sums.count());
    std::iota(order.begin(), order.end(), size_t(0));
    auto rowOf = [&](size_t slot) { return sums.id(slot) < 0 ? -1 : nameRow.value(sums.id(slot), -1); };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const qint64 ra = rowOf(a), rb = rowOf(b);
        const bool na = ra < 0 || !code || code->isNull(ra), nb = rb < 0 || !code || code->isNull(rb);
        if (na != nb)
            return na;
        if (!na) {
            const int c = textOf(code, ra).compare(textOf(code, rb));
            if (c != 0)
                return c < 0;
        }
        return sums.id(a) < sums.id(b);
    });

    std::vector<Column> out;
    out.emplace_back(ValueType::Integer);
    out.emplace_back(ValueType::Text);
    out.emplace_back(ValueType::Text);
    for (int k = 0; k <= n; ++k)
        out.emplace_back(ValueType::Money);
    for (Column &c : out)
        c.reserve(qsizetype(order.size()));
    for (const size_t slot : order) {
        const qint64 id = sums.id(slot), r = rowOf(slot);
        out[0].append(id < 0 ? Value() : Value::integer(id));
        for (int c = 1; c <= 2; ++c) {
            const Column *text = c == 1 ? code : name;
            out[size_t(c)].append(r < 0 || !text ? Value() : text->value(r));
        }
        const MoneySum *amounts = sums.sums(slot);
        for (int k = 0; k <= n; ++k)
            if (!amounts[k].total()) {
                // What the engine says when its own sum of the same amounts overflows.
                const QString text = QStringLiteral("integer overflow");
                throw DbError(text, {EngineError{SQLITE_ERROR, text}});
            }
        for (int k = 0; k < n; ++k)
            out[3 + size_t(k)].append(Value::money(*amounts[k].total()));
        out[3 + size_t(n)].append(sums.summed(slot) ? Value::money(*amounts[n].total()) : Value());
    }
    return out;
}

} // namespace kvl
