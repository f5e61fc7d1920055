// The open amounts of the documents, in the view's two shapes and the whole books' one.
#include "OpenAmountsSql.h"

namespace kvl::OpenAmountsSql {

namespace {

// What a settlement's own links take, each with the direction of the document it takes
// from (t); and what the links of settlements (s) take of a document.
QString linkedSum()
{
    return QStringLiteral("sum(%1 * j.结帐金额)").arg(direction(QStringLiteral("t")));
}
const QString linkedFrom = QStringLiteral("FROM jzmx j JOIN sfk t ON t.id = j.sfid_mx");
const QString settledSum = QStringLiteral("sum(j.结帐金额)");
const QString settledFrom = QStringLiteral("FROM jzmx j JOIN sfk s ON s.id = j.sf_id");

// The columns of the open amounts over each document d, given what its own links take
// (`linked`, for a settlement) and what links take of it (`settled`), both read by `joins`
// or by themselves; with the number of the settlement that closed it when `closedBy`.
QString amounts(const QString &linked, const QString &settled, const QString &joins, bool closedBy)
{
    QString sql = QStringLiteral("SELECT id, 方向, 单据金额, 已结金额, 单据金额 - 已结金额 AS 未结金额, "
                                 "方向 * (单据金额 - 已结金额) AS 应收款余额");
    if (closedBy)
        sql += QStringLiteral(", CASE WHEN 单据金额 - 已结金额 <> 0 THEN NULL WHEN 类别 = '结帐' THEN 单号 "
                              "ELSE (SELECT s.单号 FROM jzmx j JOIN sfk s ON s.id = j.sf_id WHERE j.sfid_mx = o.id "
                              "ORDER BY s.制单日期 DESC, s.id DESC LIMIT 1) END AS 结帐单号");
    return sql
           + QStringLiteral(" FROM (SELECT d.id AS id, d.类别 AS 类别, d.单号 AS 单号, %1 AS 方向, "
                            "abs(%2) + %1 * %3 AS 单据金额, %4 AS 已结金额 FROM sfk d%5) AS o")
                 .arg(direction(QStringLiteral("d")), net(QStringLiteral("d")), linked, settled, joins);
}

// A sum as an exact integer on both engines: the server sums integers into its decimal
// type otherwise, whose arithmetic took a quarter of a whole-books read (an overflow is
// refused either way).
QString asInteger(const QString &sum)
{
    return QStringLiteral("CAST(%1 AS BIGINT)").arg(sum);
}

const QString ofSettlement = QStringLiteral("j.sf_id = d.id AND d.类别 = '结帐'");
const QString ofDocument = QStringLiteral("j.sfid_mx = d.id");

QString view(const QString &select)
{
    return QStringLiteral("CREATE VIEW 单据未结 AS ") + select;
}

} // namespace

// The direction and size of a document: a shipment's amount is owed to us, a purchase's
// by us; a settlement's money received counts like a purchase (it offsets shipments),
// money paid like a shipment.
QString net(const QString &alias)
{
    return QStringLiteral("(ifnull(%1.应收款金额（出货）,0)-ifnull(%1.结帐、应付款金额（进货）,0))").arg(alias);
}

QString direction(const QString &alias)
{
    return QStringLiteral("(CASE WHEN %1 > 0 THEN 1 WHEN %1 < 0 THEN -1 ELSE 0 END)").arg(net(alias));
}

QString fileView()
{
    return view(amounts(QStringLiteral("(SELECT ifnull(%1, 0) %2 WHERE %3)").arg(linkedSum(), linkedFrom, ofSettlement),
                        QStringLiteral("(SELECT ifnull(%1, 0) %2 WHERE %3)").arg(settledSum, settledFrom, ofDocument),
                        QString(), true));
}

QString serverView()
{
    return view(amounts(
        QStringLiteral("ifnull(lk.v, 0)"), QStringLiteral("ifnull(st.v, 0)"),
        QStringLiteral(" LEFT JOIN LATERAL (SELECT %1 AS v %2 WHERE %3) AS lk ON true"
                       " LEFT JOIN LATERAL (SELECT %4 AS v %5 WHERE %6) AS st ON true")
            .arg(asInteger(linkedSum()), linkedFrom, ofSettlement, asInteger(settledSum), settledFrom, ofDocument),
        true));
}

QString wholeBooks()
{
    return QLatin1Char('(')
           + amounts(QStringLiteral("ifnull(lk.v, 0)"), QStringLiteral("ifnull(st.v, 0)"),
                     QStringLiteral(" LEFT JOIN %1 AS lk ON lk.id = d.id AND d.类别 = '结帐'"
                                    " LEFT JOIN (SELECT j.sfid_mx AS id, %2 AS v %3 GROUP BY j.sfid_mx) AS st"
                                    " ON st.id = d.id")
                         .arg(everyOwnLinks(), asInteger(settledSum), settledFrom),
                     false)
           + QLatin1Char(')');
}

QString ownLinksOf(const QString &alias)
{
    return QStringLiteral("(SELECT ifnull(%1, 0) %2 WHERE j.sf_id = %3.id)")
        .arg(asInteger(linkedSum()), linkedFrom, alias);
}

QString everyOwnLinks()
{
    return QStringLiteral("(SELECT j.sf_id AS id, %1 AS v %2 GROUP BY j.sf_id)")
        .arg(asInteger(linkedSum()), linkedFrom);
}

} // namespace kvl::OpenAmountsSql
