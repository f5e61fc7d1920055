// The aging statement.
#include "AgingFilter.h"

#include "Dataset.h"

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
    f << agingField(QStringLiteral("dw_id"), {}, ValueType::Integer, false)
      << agingField(QStringLiteral("单位编号"), {}, ValueType::Text) << agingField(QStringLiteral("单位名称"), {}, ValueType::Text);
    for (int k = 0; k < ranges.size(); ++k)
        f << agingField(rangeField(k), ranges[k].caption(), ValueType::Money);
    f << agingField(QStringLiteral("合计"), {}, ValueType::Money);
    ds.setFieldDefs(f);
}

QString AgingFilter::rangeField(int k)
{
    return QStringLiteral("区间%1").arg(k + 1);
}

StatisticsQuery AgingFilter::query(const QList<AgingRange> &ranges) const
{
    // A document's range follows from its date alone: it is at most `to` days old
    // when dated on or after 截止日期 − to. Comparing the stored text with those
    // dates spares the engine a date calculation on each of hundreds of thousands of rows.
    QString bucket = QStringLiteral("CASE");
    for (int k = 0; k + 1 < ranges.size(); ++k)
        bucket += QStringLiteral(" WHEN sfk.制单日期>=:Vqj%1 THEN %1").arg(k);
    bucket += QStringLiteral(" ELSE %1 END").arg(ranges.size() - 1);

    QString sums;
    for (int k = 0; k < ranges.size(); ++k)
        sums += QStringLiteral("sum(CASE WHEN d.qj=%1 THEN d.je ELSE 0 END) AS %2, ").arg(k).arg(rangeField(k));

    StatisticsQuery q(QStringLiteral(
        "SELECT d.dw_id, 往来单位.单位编号, 往来单位.单位名称, %1sum(d.je) AS 合计 FROM "
        "(SELECT sfk.dw_id, %2 AS qj, sfk.应收款金额（出货）-sfk.结帐、应付款金额（进货） AS je FROM sfk "
        "WHERE sfk.类别 IN ('出货','进货') AND sfk.制单日期<:Vjzhrq "
        "AND NOT EXISTS (SELECT 1 FROM jzmx JOIN sfk AS sfk_1 ON sfk_1.id=jzmx.sf_id "
        "WHERE jzmx.sfid_mx=sfk.id AND sfk_1.制单日期<:Vjzhrq)")
                          .arg(sums, bucket));
    // Both bounds are the midnight after 截止日期: documents carry the time they were entered.
    q.bind(QStringLiteral("Vjzhrq"), StatisticsQuery::midnight(jzhrq.addDays(1)));
    for (int k = 0; k + 1 < ranges.size(); ++k)
        q.bind(QStringLiteral("Vqj%1").arg(k), StatisticsQuery::midnight(jzhrq.addDays(-*ranges[k].to)));
    if (lb == Receivable)
        q.append(QStringLiteral(" AND (sfk.类别='出货')"));
    else if (lb == Payable)
        q.append(QStringLiteral(" AND (sfk.类别='进货')"));
    q.addLike(QStringLiteral("sfk.dw_id IN (SELECT id FROM 往来单位 WHERE 单位编号 like :Vdw_bh)"), QStringLiteral("Vdw_bh"), dwbh);
    q.addLike(QStringLiteral("sfk.dw_id IN (SELECT id FROM 往来单位 WHERE 单位名称 like :Vdw_mc)"), QStringLiteral("Vdw_mc"), dw);
    q.addLike(QStringLiteral("sfk.xszg_id IN (SELECT id FROM 公司员工 WHERE 员工姓名 like :Vyw_mc)"), QStringLiteral("Vyw_mc"), yw);
    q.append(QStringLiteral(") AS d LEFT JOIN 往来单位 ON 往来单位.id=d.dw_id GROUP BY d.dw_id ORDER BY 往来单位.单位编号, d.dw_id"));
    return q;
}

} // namespace kvl
