// The statement of account's lines.
#include "AccountStatement.h"

#include "Connection.h"
#include "Dataset.h"
#include "Statement.h"
#include "StatisticsQuery.h"
#include "Tables.h"

namespace kvl {

namespace {

// What one document adds to the partner's balance, by kind. Any other kind adds
// nothing, as no list of the program counts it.
QString amounts()
{
    // Each document row gets three columns, and only the one matching its kind is non-zero. For
    // example, a 出货 with 500 receivable and 0 payable gives 500, 0, 0.
    return QStringLiteral("CASE WHEN %1='出货' THEN %2 ELSE 0 END AS %4, "
                          "CASE WHEN %1='进货' THEN %3 ELSE 0 END AS %5, "
                          "CASE WHEN %1='结帐' THEN %3-%2 ELSE 0 END AS %6")
        .arg(Sfk::kind, Sfk::receivable, Sfk::payable, Computed::increase, Computed::decrease, Computed::settlement);
}

// increase − decrease − settlement: what a line adds to the balance.
QString change()
{
    // This expression works only over a subquery that has already named the three amounts()
    // columns. Both balanceBefore and open() wrap amounts() that way.
    return QStringLiteral("%1-%2-%3").arg(Computed::increase, Computed::decrease, Computed::settlement);
}

// The bound of "dated on or before `day`": documents carry the time they were entered.
Value dayAfter(const QDate &day)
{
    // The midnight after `day` is the bound, so a document entered at 18:00 on the last day still
    // falls below it.
    return StatisticsQuery::midnight(day.addDays(1));
}

// Every statement field is read-only; only the display format changes between money fields.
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

FieldDef textField(const QString &name, int size)
{
    FieldDef f = plainField(name);
    f.type = ValueType::Text;
    f.size = size;
    return f;
}

} // namespace

QString StatementTitle()
{
    return QStringLiteral("往来单位对账单");
}

qint64 AccountStatement::balanceBefore(Connection &conn, qint64 partnerId, const QDate &day)
{
    // The inner select is needed because change() refers to the column aliases that amounts()
    // defines. ifnull makes a partner with no earlier documents start at 0.
    Statement st(conn, QStringLiteral("SELECT ifnull(sum(%1),0) FROM (SELECT %2 FROM sfk WHERE %3=:dw AND %4<:before)")
                           .arg(change(), amounts(), Sfk::partnerId, Sfk::date));
    st.bind(QStringLiteral("dw"), Value::integer(partnerId));
    // The bound is the midnight of `day` itself, so the opening balance at `from` leaves out every
    // document dated on `from`.
    st.bind(QStringLiteral("before"), StatisticsQuery::midnight(day));
    // An aggregate without GROUP BY always yields exactly one row, so next() needs no check.
    st.next();
    return st.int64(0);
}

qint64 AccountStatement::opening(Connection &conn) const
{
    return balanceBefore(conn, partnerId, from);
}

void AccountStatement::open(Dataset &lines, qint64 openingBalance) const
{
    using namespace Computed;
    // The running balance adds row by row (ROWS, not the peers of a RANGE), in the
    // order the lines are listed, the id settling documents of one date and number.
    const QString sql =
        QStringLiteral(
            "SELECT 0 AS %1, 0 AS id, NULL AS %2, '上期结余' AS %3, '' AS %4, '' AS %5, "
            "0 AS %6, 0 AS %7, 0 AS %8, :opening AS %9 "
            "UNION ALL "
            "SELECT 1, id, %10, %3, %4, %5, %6, %7, %8, "
            ":opening + sum(%11) OVER (ORDER BY %10, %4, id ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) "
            "FROM (SELECT id, %10, %3, %4, %5, %12 FROM sfk WHERE %13=:dw AND %10>=:from AND %10<:until) "
            "ORDER BY 1, 3, 5, 2")
            .arg(lineOrder, lineDate, Sfk::kind, Sfk::number, Sfk::note, increase, decrease, settlement, runningBalance)
            .arg(Sfk::date, change(), amounts(), Sfk::partnerId);
    // The dataset is closed and its SQL, field definitions and parameters are all replaced, so one
    // Dataset can be reopened for another partner or period. The final ORDER BY puts the 上期结余 row
    // (order 0) first, then sorts by date, number and id.
    lines.close();
    lines.setSql(sql);
    QList<FieldDef> f;
    FieldDef date = plainField(lineDate);
    date.type = ValueType::DateTime;
    date.displayFormat = QStringLiteral("yyyy/mm/dd");
    const QString amountFormat = QStringLiteral(",0.00;;#");
    // lineOrder and id stay hidden: they only order and identify the rows.
    f << plainField(lineOrder, false) << plainField(QStringLiteral("id"), false) << date << textField(Sfk::kind, 4)
      << textField(Sfk::number, 10) << textField(Sfk::note, 60) << moneyField(increase, amountFormat)
      << moneyField(decrease, amountFormat) << moneyField(settlement, amountFormat)
      << moneyField(runningBalance, QStringLiteral(",0.00"));
    lines.setFieldDefs(f);
    lines.clearParams();
    lines.setParam(QStringLiteral("opening"), Value::money(openingBalance));
    lines.setParam(QStringLiteral("dw"), Value::integer(partnerId));
    lines.setParam(QStringLiteral("from"), StatisticsQuery::midnight(from));
    // An end before the start spans no document.
    lines.setParam(QStringLiteral("until"), to < from ? StatisticsQuery::midnight(from) : dayAfter(to));
    lines.open();
}

qint64 AccountStatement::closing(Dataset &lines)
{
    // A dataset opened by open() always has at least the 上期结余 row. With no documents in the
    // period, the last row is that line and the closing balance equals the opening one.
    const int n = lines.recordCount();
    if (n == 0)
        return 0;
    return lines.valueAt(n - 1, lines.fieldIndex(Computed::runningBalance)).moneyUnits();
}

StatementFigures AccountStatement::figures(Connection &conn) const
{
    StatementFigures out;
    // The opening balance is queried once and used both as the :opening parameter and as
    // out.opening, so the two always agree.
    const qint64 start = opening(conn);
    Dataset lines(conn);
    open(lines, start);
    out.opening = Money::fromUnits(start);
    out.closing = Money::fromUnits(closing(lines));
    const auto money = [&](int row, const QString &field) {
        return lines.valueAt(row, lines.fieldIndex(field)).asMoney();
    };
    // The first row is the balance brought forward.
    for (int r = 1; r < lines.recordCount(); ++r) {
        StatementLine l;
        l.id = lines.valueAt(r, lines.fieldIndex(QStringLiteral("id"))).toInt();
        l.date = lines.valueAt(r, lines.fieldIndex(Computed::lineDate)).toDateTime();
        l.kind = lines.valueAt(r, lines.fieldIndex(Sfk::kind)).toString();
        l.number = lines.valueAt(r, lines.fieldIndex(Sfk::number)).toString();
        l.remark = lines.valueAt(r, lines.fieldIndex(Sfk::note)).toString();
        l.increase = money(r, Computed::increase);
        l.decrease = money(r, Computed::decrease);
        l.settled = money(r, Computed::settlement);
        l.balance = money(r, Computed::runningBalance);
        out.lines << l;
    }
    return out;
}

StatementPartner AccountStatement::partner(Connection &conn, qint64 partnerId)
{
    // The partner is looked up by a positional parameter on the id.
    Statement p(conn, QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE id=?")
                          .arg(Partner::name, Partner::code, Partner::contact, Partner::phone, Partner::table));
    p.bind(1, Value::integer(partnerId));
    StatementPartner out;
    // When no partner has this id, every field of the result stays empty.
    if (p.next()) {
        out.name = p.text(0);
        out.code = p.text(1);
        out.contact = p.text(2);
        out.phone = p.text(3);
    }
    return out;
}

} // namespace kvl
