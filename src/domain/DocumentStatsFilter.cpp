// The conditions the statistics over shipments and purchases share.
#include "DocumentStatsFilter.h"

#include "RowSelection.h"
#include "StatisticsNames.h"
#include "StatisticsQuery.h"
#include "Tables.h"

namespace kvl {

// The column, table and name are spliced in as text and only the filter's value is bound through
// `param`, so callers pass schema names here, never typed text.
QString DocumentStatsFilter::idWhereNameLike(const QString &column, const QString &table, const QString &nameColumn,
                                             const QString &param)
{
    return QStringLiteral("%1 IN (SELECT id FROM %2 WHERE %3 like :%4)").arg(column, table, nameColumn, param);
}

void DocumentStatsFilter::addConditions(StatisticsQuery &q) const
{
    // Columns carry the document table's prefix so they stay unambiguous where the statement joins
    // lines and other tables.
    const QString doc = Sfk::table + u'.';
    q.addLike(QStringLiteral("%1 like :Vlb").arg(doc + Sfk::kind), QStringLiteral("Vlb"), lb);
    q.addLike(QStringLiteral("%1 like :Vdh ").arg(doc + Sfk::number), QStringLiteral("Vdh"), dh);
    // The code and name filters on the partner each add their own condition on the same id, so
    // with both filled a row must match both.
    q.addLike(idWhereNameLike(doc + Sfk::partnerId, Partner::table, Partner::code, QStringLiteral("Vdw_bh")),
              QStringLiteral("Vdw_bh"), dwbh);
    q.addLike(idWhereNameLike(doc + Sfk::partnerId, Partner::table, Partner::name, QStringLiteral("Vdw_mc")),
              QStringLiteral("Vdw_mc"), dw);
    q.addLike(idWhereNameLike(doc + Sfk::staffId, Staff::table, Staff::name, QStringLiteral("Vyw_mc")),
              QStringLiteral("Vyw_mc"), yw);
}

// The same conditions as addConditions, plus the date range that query() puts in the statement, so
// keep the two in step.
void DocumentStatsFilter::select(RowSelection &s, const StatisticsNames &names) const
{
    s.dates(Sfk::date, qshrq, jzhrq);
    s.like(Sfk::kind, lb);
    s.like(Sfk::number, dh);
    s.idIn(Sfk::partnerId, names.partners, Partner::code, dwbh);
    s.idIn(Sfk::partnerId, names.partners, Partner::name, dw);
    s.idIn(Sfk::staffId, names.staff, Staff::name, yw);
}

void DocumentStatsFilter::openAt(const QDate &today)
{
    // For example, a `today` in mid-May opens the range on 1 January of that year and ends it that
    // mid-May day.
    qshrq = QDate(today.year(), 1, 1);
    jzhrq = today;
}

} // namespace kvl
