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
    // dates spares the engine a date calculation on each of hundreds of thousands
    // of rows; the ranges meet, so each bound ends one range and starts the next.
    const QString amount = QStringLiteral("sfk.应收款金额（出货）-sfk.结帐、应付款金额（进货）");
    // An aggregate's FILTER tests the row once, and reads its amount only for its range.
    QString sums;
    for (int k = 0; k < ranges.size(); ++k) {
        QString when;
        if (k + 1 < ranges.size())
            when = QStringLiteral("sfk.制单日期>=:Vqj%1").arg(k);
        if (k > 0)
            when += (when.isEmpty() ? QString() : QStringLiteral(" AND ")) + QStringLiteral("sfk.制单日期<:Vqj%1").arg(k - 1);
        if (when.isEmpty())
            sums += QStringLiteral("sum(%1) AS %2, ").arg(amount, rangeField(k));
        else
            sums += QStringLiteral("sum(%1) FILTER (WHERE %2) AS %3, ").arg(amount, when, rangeField(k));
    }

    // Open at the as-of date: linked by no settlement, or only by one dated after it.
    // The second test runs for linked documents alone, against the few documents
    // that settlements after that date settled (none when it is today). The sums
    // run over the index that holds these columns in partner order, so neither the
    // table's long rows are read nor the documents sorted.
    QString columns;
    for (int k = 0; k < ranges.size(); ++k)
        columns += QStringLiteral("ifnull(a.%1, 0) AS %1, ").arg(rangeField(k));
    StatisticsQuery q(QStringLiteral(
        "SELECT a.dw_id_ AS dw_id, 往来单位.单位编号, 往来单位.单位名称, %3a.合计 FROM (SELECT sfk.dw_id AS dw_id_, %1sum(%2) AS 合计 "
        "FROM sfk WHERE sfk.类别 IN ('出货','进货') AND sfk.制单日期<:Vjzhrq "
        "AND (NOT EXISTS (SELECT 1 FROM jzmx WHERE jzmx.sfid_mx=sfk.id) OR sfk.id IN (SELECT sfid_mx FROM jzmx WHERE sf_id IN "
        "(SELECT id FROM sfk WHERE 类别='结帐' AND 制单日期>=:Vjzhrq)))")
                          .arg(sums, amount, columns));
    // The bound is the midnight after 截止日期: documents carry the time they were entered.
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
    q.append(QStringLiteral(" GROUP BY sfk.dw_id) AS a LEFT JOIN 往来单位 ON 往来单位.id=a.dw_id_ "
                            "ORDER BY 往来单位.单位编号, a.dw_id_"));
    return q;
}

} // namespace kvl
