// The statement of the unsettled statistics.
#include "UnsettledFilter.h"

#include "DocumentOpening.h"
#include "RowSelection.h"
#include "Tables.h"

namespace kvl {

namespace {

QString openDocuments()
{
    return OpenDocumentCondition();
}

} // namespace

UnsettledFilter UnsettledFilter::defaults(const QDate &today)
{
    return openedAt<UnsettledFilter>(today);
}

QString UnsettledFilter::documentsSql()
{
    return QStringLiteral("SELECT sfk.*, %1.%2 AS %3 FROM sfk JOIN %1 ON %1.id = sfk.id")
        .arg(OpenAmount::table, OpenAmount::balance, Computed::balance);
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

StatisticsQuery UnsettledFilter::everyDocument(const std::vector<qint64> *only)
{
    const QString of =
        only ? StatisticsQuery::idIn(QStringLiteral("sfk.id"), *only) + QStringLiteral(" AND ") : QString();
    return StatisticsQuery(documentsSql() + QStringLiteral(" where %1%2 order by sfk.id").arg(of, openDocuments()));
}

std::vector<quint32> UnsettledFilter::select(const Dataset::Snapshot &all, const StatisticsNames &names) const
{
    RowSelection s(all);
    DocumentStatsFilter::select(s, names);
    s.like(Sfk::note, bz);
    return s.take();
}

} // namespace kvl
