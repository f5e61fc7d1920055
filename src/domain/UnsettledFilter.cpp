// The statement of the unsettled statistics.
#include "UnsettledFilter.h"

#include "RowSelection.h"
#include "Tables.h"

namespace kvl {

namespace {

// Open: something of the document is not yet settled; a settlement is open for the
// advance it leaves.
QString openDocuments()
{
    return QStringLiteral("%1.%2<>0").arg(OpenAmount::table, OpenAmount::open);
}

} // namespace

UnsettledFilter UnsettledFilter::defaults(const QDate &today)
{
    UnsettledFilter f;
    f.openAt(today);
    return f;
}

QString UnsettledFilter::documentsSql()
{
    return QStringLiteral("SELECT sfk.*, %1.%2 AS %3, %1.%4 AS %4 FROM sfk JOIN %1 ON %1.id = sfk.id")
        .arg(OpenAmount::table, OpenAmount::balance, Computed::balance, OpenAmount::open);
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
