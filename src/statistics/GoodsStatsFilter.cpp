// The statements of the goods in/out statistics.
#include "GoodsStatsFilter.h"

#include "BaseQueries.h"
#include "ProgramSession.h"
#include "RowSelection.h"
#include "datakvl.h"

namespace kvl {

GoodsStatsFilter GoodsStatsFilter::defaults(const QDate &today)
{
    GoodsStatsFilter f;
    f.openAt(today);
    return f;
}

StatisticsQuery GoodsStatsFilter::query() const
{
    StatisticsQuery q(BaseQueries::dataTJSpLines());
    q.whereDates(qshrq, jzhrq);
    q.append(QStringLiteral(" AND sfk.类别<>'结帐'"));
    addConditions(q);
    q.addLike(QStringLiteral("kcmx.kcsp_id IN (SELECT id FROM 商品资料 WHERE 商品编号 like :Vspbh)"), QStringLiteral("Vspbh"), spbh);
    q.addLike(QStringLiteral("kcmx.kcsp_id IN (SELECT id FROM 商品资料 WHERE 商品名称 like :Vspmc)"), QStringLiteral("Vspmc"), spmc);
    q.addLike(QStringLiteral("kcmx.kcsp_id IN (SELECT id FROM 商品资料 WHERE 商品类别 like :Vsplb)"), QStringLiteral("Vsplb"), splb);
    q.addLike(QStringLiteral("kcmx.kcsp_id IN (SELECT id FROM 商品资料 WHERE 商品产地 like :Vspcd)"), QStringLiteral("Vspcd"), spcd);
    if (checkJZ)
        q.append(QStringLiteral(" AND (sfk_1.单号 IS NULL)"));
    // The lines of a document in the order they were entered, which sfk.id leaves
    // open; a document settled twice over (only an imported file can hold one)
    // lists them once per settlement. It is the order the engine reads them in, so
    // it costs nothing.
    q.append(QStringLiteral(" order by sfk.id, jzmx.id, kcmx.id"));
    return q;
}

StatisticsQuery GoodsStatsFilter::everyLine()
{
    return StatisticsQuery(BaseQueries::dataTJSpLines()
                           + QStringLiteral(" where sfk.类别<>'结帐' order by sfk.id, jzmx.id, kcmx.id"));
}

std::vector<quint32> GoodsStatsFilter::select(const Dataset::Snapshot &all, const TDataModKvl &dm) const
{
    RowSelection s(all);
    DocumentStatsFilter::select(s, dm);
    s.idIn(QStringLiteral("kcsp_id"), dm.DataTJ_spzl, QStringLiteral("商品编号"), spbh);
    s.idIn(QStringLiteral("kcsp_id"), dm.DataTJ_spzl, QStringLiteral("商品名称"), spmc);
    s.idIn(QStringLiteral("kcsp_id"), dm.DataTJ_spzl, QStringLiteral("商品类别"), splb);
    s.idIn(QStringLiteral("kcsp_id"), dm.DataTJ_spzl, QStringLiteral("商品产地"), spcd);
    if (checkJZ)
        s.isNull(QStringLiteral("结帐单号"));
    return s.take();
}

} // namespace kvl
