// The statement of the unsettled statistics.
#include "UnsettledFilter.h"

#include "BaseQueries.h"
#include "ProgramSession.h"
#include "RowSelection.h"
#include "datakvl.h"

namespace kvl {

// The date range comes from openAt applied to today, so two calls on different days give different
// defaults.
UnsettledFilter UnsettledFilter::defaults(const QDate &today)
{
    UnsettledFilter f;
    f.openAt(today);
    return f;
}

// The order matters. The date range comes first, then the shared conditions and the note pattern.
// The fixed tail comes last: it keeps documents with no matching sfk_1 row whose kind is not 结帐.
// Because that tail ends in "order by sfk.id", any condition added after it would break the
// statement.
StatisticsQuery UnsettledFilter::query() const
{
    StatisticsQuery q(BaseQueries::dataTJYskDocuments());
    q.whereDates(qshrq, jzhrq);
    addConditions(q);
    q.addLike(QStringLiteral("sfk.备注 like :Vbz"), QStringLiteral("Vbz"), bz);
    q.append(QStringLiteral(" AND (sfk_1.单号 IS NULL ) AND sfk.类别<>'结帐' order by sfk.id"));
    return q;
}

// The same fixed tail with no filters at all, so here it opens the where clause itself instead of
// being joined on with AND.
StatisticsQuery UnsettledFilter::everyDocument()
{
    return StatisticsQuery(BaseQueries::dataTJYskDocuments()
                           + QStringLiteral(" where (sfk_1.单号 IS NULL ) AND sfk.类别<>'结帐' order by sfk.id"));
}

// The in-memory counterpart of query(): it narrows the snapshot with the shared document
// conditions and then the note pattern, and returns the numbers of the rows it kept.
std::vector<quint32> UnsettledFilter::select(const Dataset::Snapshot &all, const TDataModKvl &dm) const
{
    RowSelection s(all);
    DocumentStatsFilter::select(s, dm);
    s.like(QStringLiteral("备注"), bz);
    return s.take();
}

} // namespace kvl
