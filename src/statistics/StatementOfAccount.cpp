// The statement of account's lines and the variables its template prints.
#include "StatementOfAccount.h"

#include "Connection.h"
#include "Dataset.h"
#include "ReportVariables.h"
#include "Statement.h"
#include "StatisticsQuery.h"
#include "datakvl.h"

namespace kvl {

namespace {

// What one document adds to the partner's balance, by kind. Any other kind adds
// nothing, as no list of the program counts it.
const char *const kAmounts =
    "CASE WHEN 类别='出货' THEN 应收款金额（出货） ELSE 0 END AS 应收增加, "
    "CASE WHEN 类别='进货' THEN 结帐、应付款金额（进货） ELSE 0 END AS 应收减少, "
    "CASE WHEN 类别='结帐' THEN 结帐、应付款金额（进货）-应收款金额（出货） ELSE 0 END AS 结帐金额";

// The bound of "dated on or before `day`": documents carry the time they were entered.
Value dayAfter(const QDate &day)
{
    return StatisticsQuery::midnight(day.addDays(1));
}

FieldDef moneyField(const QString &name, const QString &format)
{
    FieldDef f;
    f.name = name;
    f.type = ValueType::Money;
    f.displayFormat = format;
    f.readOnly = true;
    return f;
}

FieldDef plainField(const QString &name, bool visible = true)
{
    FieldDef f;
    f.name = name;
    f.readOnly = true;
    f.visible = visible;
    return f;
}

} // namespace

QString StatementTitle()
{
    return QStringLiteral("往来单位对账单");
}

qint64 StatementOfAccount::balanceBefore(Connection &conn, qint64 partnerId, const QDate &day)
{
    Statement st(conn, QStringLiteral("SELECT ifnull(sum(应收增加-应收减少-结帐金额),0) FROM (SELECT %1 FROM sfk "
                                      "WHERE dw_id=:dw AND 制单日期<:before)")
                           .arg(QString::fromUtf8(kAmounts)));
    st.bind(QStringLiteral("dw"), Value::integer(partnerId));
    st.bind(QStringLiteral("before"), StatisticsQuery::midnight(day));
    st.next();
    return st.int64(0);
}

qint64 StatementOfAccount::opening(Connection &conn) const
{
    return balanceBefore(conn, partnerId, from);
}

void StatementOfAccount::open(Dataset &lines, qint64 openingBalance) const
{
    // The running balance adds row by row (ROWS, not the peers of a RANGE), in the
    // order the lines are listed, the id settling documents of one date and number.
    const QString sql = QStringLiteral(
        "SELECT 0 AS 序, 0 AS id, NULL AS 日期, '上期结余' AS 类别, '' AS 单号, '' AS 备注, "
        "0 AS 应收增加, 0 AS 应收减少, 0 AS 结帐金额, :opening AS 余额 "
        "UNION ALL "
        "SELECT 1, id, 制单日期, 类别, 单号, 备注, 应收增加, 应收减少, 结帐金额, "
        ":opening + sum(应收增加-应收减少-结帐金额) OVER (ORDER BY 制单日期, 单号, id ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
        "FROM (SELECT id, 制单日期, 类别, 单号, 备注, %1 FROM sfk WHERE dw_id=:dw AND 制单日期>=:from AND 制单日期<:until) "
        "ORDER BY 1, 3, 5, 2").arg(QString::fromUtf8(kAmounts));
    lines.close();
    lines.setSql(sql);
    QList<FieldDef> f;
    FieldDef date = plainField(QStringLiteral("日期"));
    date.type = ValueType::DateTime;
    date.displayFormat = QStringLiteral("yyyy/mm/dd");
    FieldDef kind = plainField(QStringLiteral("类别"));
    kind.type = ValueType::Text;
    kind.size = 4;
    FieldDef number = plainField(QStringLiteral("单号"));
    number.type = ValueType::Text;
    number.size = 10;
    FieldDef remark = plainField(QStringLiteral("备注"));
    remark.type = ValueType::Text;
    remark.size = 60;
    f << plainField(QStringLiteral("序"), false) << plainField(QStringLiteral("id"), false) << date << kind << number
      << remark << moneyField(QStringLiteral("应收增加"), QStringLiteral(",0.00;;#"))
      << moneyField(QStringLiteral("应收减少"), QStringLiteral(",0.00;;#"))
      << moneyField(QStringLiteral("结帐金额"), QStringLiteral(",0.00;;#"))
      << moneyField(QStringLiteral("余额"), QStringLiteral(",0.00"));
    lines.setFieldDefs(f);
    lines.clearParams();
    lines.setParam(QStringLiteral("opening"), Value::money(openingBalance));
    lines.setParam(QStringLiteral("dw"), Value::integer(partnerId));
    lines.setParam(QStringLiteral("from"), StatisticsQuery::midnight(from));
    // An end before the start spans no document.
    lines.setParam(QStringLiteral("until"), to < from ? StatisticsQuery::midnight(from) : dayAfter(to));
    lines.open();
}

qint64 StatementOfAccount::closing(Dataset &lines)
{
    const int n = lines.recordCount();
    if (n == 0)
        return 0;
    return lines.valueAt(n - 1, lines.fieldIndex(QStringLiteral("余额"))).moneyUnits();
}

qint64 StatementOfAccount::prepare(TDataModKvl &dm, ReportVariables &variables) const
{
    Connection &conn = dm.ConKVL;
    const qint64 start = opening(conn);
    open(dm.DataDzd, start);
    const qint64 end = closing(dm.DataDzd);
    dm.DataDzd.first();

    Statement p(conn, QStringLiteral("SELECT 单位名称, 单位编号, 联系人, 联系电话 FROM 往来单位 WHERE id=?"));
    p.bind(1, Value::integer(partnerId));
    const bool found = p.next();
    const char *const names[] = {"单位名", "单位编号", "联系人", "联系电话"};
    for (int i = 0; i < 4; ++i)
        variables.insert(QString::fromUtf8(names[i]), found ? Value(p.text(i)) : Value(QString()));
    variables.insert(QStringLiteral("起始日期"), ReportDayCount(from));
    variables.insert(QStringLiteral("截止日期"), ReportDayCount(to));
    variables.insert(QStringLiteral("上期结余"), Value::money(start));
    variables.insert(QStringLiteral("期末余额"), Value::money(end));
    return end;
}

} // namespace kvl
