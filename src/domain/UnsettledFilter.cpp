// The statement of the unsettled statistics.
#include "UnsettledFilter.h"

#include "DocumentOpening.h"
#include "OpenAmountsSql.h"
#include "RowSelection.h"
#include "Tables.h"

namespace kvl {

namespace {

QString openDocuments()
{
    return OpenDocumentCondition();
}

// The documents joined to their open amounts as `source` gives them, named as the view.
QString documentsOver(const QString &source)
{
    return QStringLiteral("SELECT sfk.*, %1.%2 AS %3 FROM sfk JOIN %4 ON %1.id = sfk.id")
        .arg(OpenAmount::table, OpenAmount::balance, Computed::balance, source);
}

} // namespace

UnsettledFilter UnsettledFilter::defaults(const QDate &today)
{
    return openedAt<UnsettledFilter>(today);
}

QString UnsettledFilter::documentsSql()
{
    return documentsOver(OpenAmount::table);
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
    // A few documents look up their own amounts; the whole books have them summed at once.
    if (only)
        return StatisticsQuery(documentsSql()
                               + QStringLiteral(" where %1 AND %2 order by sfk.id")
                                     .arg(StatisticsQuery::idIn(QStringLiteral("sfk.id"), *only), openDocuments()));
    return StatisticsQuery(documentsOver(OpenAmountsSql::wholeBooks() + QStringLiteral(" AS ") + OpenAmount::table)
                           + QStringLiteral(" where %1 order by sfk.id").arg(openDocuments()));
}

std::vector<quint32> UnsettledFilter::select(const Dataset::Snapshot &all, const StatisticsNames &names) const
{
    RowSelection s(all);
    DocumentStatsFilter::select(s, names);
    s.like(Sfk::note, bz);
    return s.take();
}

} // namespace kvl
