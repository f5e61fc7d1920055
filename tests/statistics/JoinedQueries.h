// The two statistics' selections by the program's original statements, every name
// joined per row, "order by sfk.id". With BlankFilters::SkipBlank each gives the rows
// (and for goods the order) the refresh gives: the yardstick the refreshes are checked
// and measured against.
#pragma once

#include "GoodsStatsFilter.h"
#include "OriginalStatements.h"
#include "StatisticsQuery.h"
#include "UnsettledFilter.h"

namespace kvl {

// How the original statements treat a blank filter. AsWritten: each text condition
// always stands, a blank one as LIKE '%%', which drops rows whose column is NULL.
// SkipBlank: a condition only for a filter that is not blank, the rows the refresh gives.
enum class BlankFilters { AsWritten, SkipBlank };

inline void addLike(StatisticsQuery &q, const QString &condition, const QString &param, const QString &typed,
                    BlankFilters blank)
{
    if (blank == BlankFilters::SkipBlank) {
        q.addLike(condition, param, typed);
        return;
    }
    q.append(QStringLiteral(" AND (") + condition + u')');
    q.bind(param, Value(StatisticsQuery::likePattern(typed)));
}

// The statement with its date range as originally written.
inline StatisticsQuery writtenDates(const QString &statement, const DocumentStatsFilter &f)
{
    StatisticsQuery q(statement + QStringLiteral(" where (sfk.制单日期>=:Vqshrq) and (sfk.制单日期<=:Vjzhrq)"));
    q.bind(QStringLiteral("Vqshrq"), StatisticsQuery::midnight(f.qshrq));
    q.bind(QStringLiteral("Vjzhrq"), StatisticsQuery::midnight(f.jzhrq));
    return q;
}

inline StatisticsQuery joinedQuery(const GoodsStatsFilter &f, BlankFilters blank)
{
    StatisticsQuery q = writtenDates(OriginalTJSp(), f);
    q.append(QStringLiteral(" AND sfk.类别<>'结帐'"));
    addLike(q, QStringLiteral("sfk.类别 like :Vlb"), QStringLiteral("Vlb"), f.lb, blank);
    addLike(q, QStringLiteral("sfk.单号 like :Vdh "), QStringLiteral("Vdh"), f.dh, blank);
    addLike(q, QStringLiteral("往来单位.单位编号 like :Vdw_bh"), QStringLiteral("Vdw_bh"), f.dwbh, blank);
    addLike(q, QStringLiteral("往来单位.单位名称 like :Vdw_mc"), QStringLiteral("Vdw_mc"), f.dw, blank);
    // The staff condition was written only for a typed name, even originally.
    q.addLike(QStringLiteral("公司员工.员工姓名 like :Vyw_mc"), QStringLiteral("Vyw_mc"), f.yw);
    addLike(q, QStringLiteral("商品资料.商品编号 like :Vspbh"), QStringLiteral("Vspbh"), f.spbh, blank);
    addLike(q, QStringLiteral("商品资料.商品名称 like :Vspmc "), QStringLiteral("Vspmc"), f.spmc, blank);
    addLike(q, QStringLiteral("商品资料.商品类别 like :Vsplb"), QStringLiteral("Vsplb"), f.splb, blank);
    addLike(q, QStringLiteral("商品资料.商品产地 like :Vspcd"), QStringLiteral("Vspcd"), f.spcd, blank);
    q.append(f.checkJZ ? QStringLiteral(" AND (sfk_1.单号 IS NULL) order by sfk.id") : QStringLiteral(" order by sfk.id"));
    return q;
}

inline StatisticsQuery joinedQuery(const UnsettledFilter &f, BlankFilters blank)
{
    StatisticsQuery q = writtenDates(OriginalTJYsk(), f);
    addLike(q, QStringLiteral("sfk.类别 like :Vlb"), QStringLiteral("Vlb"), f.lb, blank);
    addLike(q, QStringLiteral("sfk.单号 like :Vdh "), QStringLiteral("Vdh"), f.dh, blank);
    addLike(q, QStringLiteral("sfk.备注 like :Vbz"), QStringLiteral("Vbz"), f.bz, blank);
    addLike(q, QStringLiteral("往来单位.单位编号 like :Vdw_bh"), QStringLiteral("Vdw_bh"), f.dwbh, blank);
    addLike(q, QStringLiteral("往来单位.单位名称 like :Vdw_mc"), QStringLiteral("Vdw_mc"), f.dw, blank);
    // The staff condition was written only for a typed name, even originally.
    q.addLike(QStringLiteral("公司员工.员工姓名 like :Vyw_mc"), QStringLiteral("Vyw_mc"), f.yw);
    q.append(QStringLiteral(" AND (sfk_1.单号 IS NULL ) AND sfk.类别<>'结帐' order by sfk.id"));
    return q;
}

} // namespace kvl
