// The statement of the unsettled statistics.
#include "UnsettledFilter.h"

#include "RowSelection.h"
#include "Tables.h"

namespace kvl {

namespace {

// Open: no settlement links the document; and no settlement is counted itself.
QString openDocuments()
{
    return QStringLiteral("(sfk_1.%1 IS NULL ) AND sfk.%2<>'结帐'").arg(Sfk::number, Sfk::kind);
}

} // namespace

UnsettledFilter UnsettledFilter::defaults(const QDate &today)
{
    return openedAt<UnsettledFilter>(today);
}

QString UnsettledFilter::documentsSql()
{
    return QStringLiteral("SELECT sfk.*, (sfk.%1-sfk.%2) AS %3 FROM (sfk LEFT JOIN jzmx ON sfk.id = jzmx.%4) "
                          "LEFT JOIN sfk AS sfk_1 ON jzmx.%5 = sfk_1.id")
        .arg(Sfk::receivable, Sfk::payable, Computed::balance, Jzmx::documentId, Jzmx::settlementId);
}

StatisticsQuery UnsettledFilter::query() const
{
    StatisticsQuery q(documentsSql());
    q.whereDates(qshrq, jzhrq);
    addConditions(q);
    q.addLike(QStringLiteral("sfk.%1 like :Vbz").arg(Sfk::note), QStringLiteral("Vbz"), bz);
    q.append(QStringLiteral(" AND %1 order by sfk.id").arg(openDocuments()));
    return q;
}

StatisticsQuery UnsettledFilter::everyDocument()
{
    return StatisticsQuery(documentsSql() + QStringLiteral(" where %1 order by sfk.id").arg(openDocuments()));
}

std::vector<quint32> UnsettledFilter::select(const Dataset::Snapshot &all, const StatisticsNames &names) const
{
    RowSelection s(all);
    DocumentStatsFilter::select(s, names);
    s.like(Sfk::note, bz);
    return s.take();
}

} // namespace kvl
