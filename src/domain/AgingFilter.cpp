// The aging statement.
#include "AgingFilter.h"

#include "DbError.h"
#include "DocumentStatsFilter.h"
#include "OpenAmountsSql.h"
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
    // Without ifnull: a document with no amounts has none, and its partner a row with no total.
    return QStringLiteral("d.%1-d.%2").arg(Sfk::receivable, Sfk::payable);
}

QString AgingFilter::rangeField(int k)
{
    return QStringLiteral("区间%1").arg(k + 1);
}

namespace {

// The rows the aging sums, each with its document's id (as sfid_mx), its partner, staff member, kind (0 a shipment, 1 a
// purchase, 2 a settlement), the date its age counts from, its amount and the date from
// which it counts (NULL: from its own date): every document for its net amount (a
// settlement for its advance: its money less what its own links take), and, for each
// link, what it takes off its document, counted from the date of its settlement.
QString agingRows(const QString &only)
{
    const QString kind = QStringLiteral("(CASE %1.%2 WHEN '进货' THEN 1 WHEN '结帐' THEN 2 ELSE 0 END)");
    const QString d = QStringLiteral("d");
    // A few documents look up their settlements' own links; the whole books have them
    // summed at once.
    const bool whole = only.isEmpty();
    const QString own = whole ? QStringLiteral("ifnull(lk.v, 0)") : OpenAmountsSql::ownLinksOf(d);
    const QString ownJoin =
        whole ? QStringLiteral(" LEFT JOIN %1 AS lk ON lk.id = d.id").arg(OpenAmountsSql::everyOwnLinks()) : QString();
    return QStringLiteral(
               "SELECT d.id AS sfid_mx, d.%1 AS %1, d.%2 AS %2, %3 AS %4, d.%5 AS %5, %6 + CASE WHEN d.%7='结帐' "
               "THEN %8 ELSE 0 END AS %9, NULL AS %10 FROM sfk d%16%15 UNION ALL "
               "SELECT d.id, d.%1, d.%2, %3, d.%5, -%11*j.%12, s.%5 FROM jzmx j JOIN sfk d ON d.id=j.%13 "
               "JOIN sfk s ON s.id=j.%14%15")
        .arg(Sfk::partnerId, Sfk::staffId, kind.arg(d, Sfk::kind), Computed::isPurchase, Sfk::date,
             AgingFilter::netAmount(), Sfk::kind, own, Computed::netAmount)
        .arg(Computed::settledOn, OpenAmountsSql::direction(d), Jzmx::amount, Jzmx::documentId, Jzmx::settlementId,
             whole ? QString() : QStringLiteral(" WHERE ") + only, ownJoin);
}

} // namespace

StatisticsQuery AgingFilter::query(const QList<AgingRange> &ranges) const
{
    // A row's range follows from its date alone: it is at most `to` days old when
    // dated on or after 截止日期 − to. The ranges meet, so each bound ends one range
    // and starts the next.
    const QString amount = QStringLiteral("v.") + Computed::netAmount;
    const QString dated = QStringLiteral("v.") + Sfk::date;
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

    // What is open at the as-of date: the rows dated before its end, what a link takes
    // only once its settlement is made; a document counts when something of it is open.
    QString columns;
    for (int k = 0; k < ranges.size(); ++k)
        columns += QStringLiteral("ifnull(a.%1, 0) AS %1, ").arg(rangeField(k));
    const QString partners = Partner::table;
    StatisticsQuery q(
        QStringLiteral("SELECT a.dw_id_ AS %4, %5.%6, %5.%7, %3a.%8 FROM (SELECT v.%4 AS dw_id_, %1sum(%2) AS %8 "
                       "FROM (SELECT u.sfid_mx, u.%4, u.%10, sum(u.%12) AS %12 FROM (%9) AS u WHERE u.%10<:Vjzhrq "
                       "AND (u.%11 IS NULL OR u.%11<:Vjzhrq)")
            .arg(sums, amount, columns, Sfk::partnerId, partners, Partner::code, Partner::name, Computed::total,
                 agingRows(QString()))
            .arg(Sfk::date, Computed::settledOn, Computed::netAmount));
    // The bound is the midnight after 截止日期: documents carry the time they were entered.
    q.bind(QStringLiteral("Vjzhrq"), StatisticsQuery::midnight(jzhrq.addDays(1)));
    for (int k = 0; k + 1 < ranges.size(); ++k)
        q.bind(QStringLiteral("Vqj%1").arg(k), StatisticsQuery::midnight(jzhrq.addDays(-*ranges[k].to)));
    if (lb == Receivable)
        q.append(QStringLiteral(" AND (u.%1=0)").arg(Computed::isPurchase));
    else if (lb == Payable)
        q.append(QStringLiteral(" AND (u.%1=1)").arg(Computed::isPurchase));
    const QString partner = QStringLiteral("u.") + Sfk::partnerId, staff = QStringLiteral("u.") + Sfk::staffId;
    q.addLike(DocumentStatsFilter::idWhereNameLike(partner, partners, Partner::code, QStringLiteral("Vdw_bh")),
              QStringLiteral("Vdw_bh"), dwbh);
    q.addLike(DocumentStatsFilter::idWhereNameLike(partner, partners, Partner::name, QStringLiteral("Vdw_mc")),
              QStringLiteral("Vdw_mc"), dw);
    q.addLike(DocumentStatsFilter::idWhereNameLike(staff, Staff::table, Staff::name, QStringLiteral("Vyw_mc")),
              QStringLiteral("Vyw_mc"), yw);
    q.append(
        QStringLiteral(
            " GROUP BY u.sfid_mx HAVING sum(u.%4) IS NULL OR sum(u.%4)<>0) AS v GROUP BY v.%1) AS a LEFT JOIN %2 ON "
            "%2.id=a.dw_id_ ORDER BY %2.%3, a.dw_id_")
            .arg(Sfk::partnerId, partners, Partner::code, Computed::netAmount));
    return q;
}

StatisticsQuery AgingFilter::everyDocument(const std::vector<qint64> *only)
{
    // A document's rows together: the tally sums each document before it counts it.
    const QString of = only ? StatisticsQuery::idIn(QStringLiteral("d.id"), *only) : QString();
    return StatisticsQuery(agingRows(of) + QStringLiteral(" ORDER BY 1"));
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
                 *settled = docs.column(Computed::settledOn), *document = docs.column(Jzmx::documentId);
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
    // The rows of one document come together; what is open of it at the date counts once
    // they are summed, and only when something is open.
    struct Open
    {
        qint64 id = 0;
        qint64 partner = -1;
        int range = 0;
        MoneySum amount;
        bool any = false;
    } open;
    const auto count = [&] {
        if (open.any) {
            const std::optional<Money> left = open.amount.total();
            if (!left)
                throw DbError(QStringLiteral("integer overflow"),
                              {EngineError{SQLITE_ERROR, QStringLiteral("integer overflow")}});
            if (*left != Money())
                sums.add(sums.slotOf(open.partner), open.range, *left);
        }
        open = Open();
    };
    for (const quint32 r : rows) {
        if (dated->isNull(r))
            continue;
        const qint64 t = dated->intAt(r);
        if (t >= end || (!settled->isNull(r) && settled->intAt(r) >= end))
            continue;
        if ((lb == Receivable && purchase->intAt(r) != 0) || (lb == Payable && purchase->intAt(r) != 1))
            continue;
        const qint64 doc = document && !document->isNull(r) ? document->intAt(r) : 0;
        if (!open.any || doc != open.id)
            count();
        // As in the statement's sums, a NULL amount counts for nothing, but its partner has a row.
        if (amount->isNull(r)) {
            sums.slotOf(partner->isNull(r) ? -1 : partner->intAt(r));
            continue;
        }
        int k = 0;
        while (k + 1 < n && t < from[size_t(k)])
            ++k;
        open.id = doc;
        open.partner = partner->isNull(r) ? -1 : partner->intAt(r);
        open.range = k;
        open.amount += Money::fromUnits(amount->intAt(r));
        open.any = true;
    }
    count();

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
