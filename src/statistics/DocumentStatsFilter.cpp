// The conditions the statistics over shipments and purchases share.
#include "DocumentStatsFilter.h"

#include "RowSelection.h"
#include "StatisticsQuery.h"
#include "datakvl.h"

namespace kvl {

void DocumentStatsFilter::addConditions(StatisticsQuery &q) const
{
    // select applies these same five conditions to rows already in memory, field for field.
    q.addLike(QStringLiteral("sfk.类别 like :Vlb"), QStringLiteral("Vlb"), lb);
    q.addLike(QStringLiteral("sfk.单号 like :Vdh "), QStringLiteral("Vdh"), dh);
    q.addLike(QStringLiteral("sfk.dw_id IN (SELECT id FROM 往来单位 WHERE 单位编号 like :Vdw_bh)"), QStringLiteral("Vdw_bh"), dwbh);
    q.addLike(QStringLiteral("sfk.dw_id IN (SELECT id FROM 往来单位 WHERE 单位名称 like :Vdw_mc)"), QStringLiteral("Vdw_mc"), dw);
    q.addLike(QStringLiteral("sfk.xszg_id IN (SELECT id FROM 公司员工 WHERE 员工姓名 like :Vyw_mc)"), QStringLiteral("Vyw_mc"), yw);
}

void DocumentStatsFilter::select(RowSelection &s, const TDataModKvl &dm) const
{
    // select also keeps only rows whose 制单日期 lies from qshrq to jzhrq.
    s.dates(QStringLiteral("制单日期"), qshrq, jzhrq);
    s.like(QStringLiteral("类别"), lb);
    s.like(QStringLiteral("单号"), dh);
    // The unit's number and name both test dw_id against DataTJ_dw, each through its own column.
    s.idIn(QStringLiteral("dw_id"), dm.DataTJ_dw, QStringLiteral("单位编号"), dwbh);
    s.idIn(QStringLiteral("dw_id"), dm.DataTJ_dw, QStringLiteral("单位名称"), dw);
    s.idIn(QStringLiteral("xszg_id"), dm.DataTJ_zg, QStringLiteral("员工姓名"), yw);
}

void DocumentStatsFilter::openAt(const QDate &today)
{
    // The range opens on 1 January of today's year and ends today, so for 15 June it runs from 1
    // January to 15 June.
    qshrq = QDate(today.year(), 1, 1);
    jzhrq = today;
}

} // namespace kvl
