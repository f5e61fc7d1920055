// Each rule of the books as one question over them whole, asked in turn; the first that
// finds a row names it. The questions read the tables with grouped sums (never a document
// at a time), so years of books are judged in about the time one statistics read takes.
#include "BooksCheck.h"

#include "Connection.h"
#include "DocumentKind.h"
#include "DocumentNumber.h"
#include "OpenAmountsSql.h"
#include "PasswordHash.h"
#include "Statement.h"

#include <QStringList>

namespace kvl::BooksCheck {

namespace {

// A question: the statement (its first row is the fault, its columns the texts' arguments)
// and the text that names it.
struct Rule
{
    const char *sql;
    const char *text;
};

// Returns the statement with its {net_d}, {net_s} and {dir_t} placeholders replaced by the
// OpenAmountsSql expressions over the aliases d, s and t. It works on its own copy, so kRules
// keeps its placeholders, and a statement without them passes through unchanged.
QString fill(QString sql)
{
    return sql.replace(QStringLiteral("{net_d}"), OpenAmountsSql::net(QStringLiteral("d")))
        .replace(QStringLiteral("{net_s}"), OpenAmountsSql::net(QStringLiteral("s")))
        .replace(QStringLiteral("{dir_t}"), OpenAmountsSql::direction(QStringLiteral("t")));
}

// firstFault asks these in order, so their order decides which fault is named. The checks for
// kinds, partners and missing documents come before the amount checks, whose JOINs would silently
// skip rows that point at missing documents. Each ends in LIMIT 1, so it yields at most one row.
const Rule kRules[] = {
    {"SELECT ifnull(单号,''), ifnull(类别,'') FROM sfk WHERE ifnull(类别,'') NOT IN ('出货','进货','结帐') LIMIT 1",
     "单据“%1”的类别“%2”不是出货、进货或结帐。"},
    {"SELECT ifnull(单号,'') FROM sfk d WHERE NOT EXISTS(SELECT 1 FROM 往来单位 w WHERE w.id = d.dw_id) LIMIT 1",
     "单据“%1”的往来单位不存在。"},
    {"SELECT 单号, count(*) FROM sfk WHERE ifnull(单号,'') <> '' GROUP BY 类别, 单号 HAVING count(*) > 1 LIMIT 1",
     "单号“%1”有 %2 张单据。"},
    {"SELECT j.sf_id FROM jzmx j WHERE NOT EXISTS(SELECT 1 FROM sfk s WHERE s.id = j.sf_id) LIMIT 1",
     "有结帐明细属于不存在的结帐单（编号 %1）。"},
    {"SELECT s.单号 FROM jzmx j JOIN sfk s ON s.id = j.sf_id WHERE NOT EXISTS(SELECT 1 FROM sfk d WHERE d.id = "
     "j.sfid_mx) LIMIT 1",
     "结帐单“%1”结了一张不存在的单据。"},
    {"SELECT k.sf_id FROM kcmx k WHERE NOT EXISTS(SELECT 1 FROM sfk d WHERE d.id = k.sf_id) LIMIT 1",
     "有商品明细属于不存在的单据（编号 %1）。"},
    {"SELECT s.单号, s.类别 FROM jzmx j JOIN sfk s ON s.id = j.sf_id WHERE s.类别 <> '结帐' LIMIT 1",
     "单据“%1”是%2单，不能结帐别的单据。"},
    {"SELECT s.单号 FROM jzmx j JOIN sfk s ON s.id = j.sf_id WHERE j.sfid_mx = j.sf_id LIMIT 1",
     "结帐单“%1”结了它自己。"},
    {"SELECT s.单号, d.单号 FROM jzmx j JOIN sfk s ON s.id = j.sf_id JOIN sfk d ON d.id = j.sfid_mx "
     "WHERE s.dw_id IS NOT d.dw_id LIMIT 1",
     "结帐单“%1”结了其他往来单位的单据“%2”。"},
    {"SELECT d.单号, count(*) FROM jzmx j JOIN sfk d ON d.id = j.sfid_mx GROUP BY j.sf_id, j.sfid_mx, d.单号 "
     "HAVING count(*) > 1 LIMIT 1",
     "单据“%1”结帐了 %2 次。"},
    {"SELECT d.单号 FROM jzmx j JOIN sfk d ON d.id = j.sfid_mx WHERE j.结帐金额 < 0 LIMIT 1",
     "单据“%1”的结帐金额小于０。"},
    {"SELECT d.单号 FROM sfk d JOIN (SELECT sfid_mx, sum(结帐金额) AS v FROM jzmx GROUP BY sfid_mx) t "
     "ON t.sfid_mx = d.id WHERE d.类别 <> '结帐' AND t.v > abs({net_d}) LIMIT 1",
     "单据“%1”结帐的金额超过了它的金额。"},
    {"SELECT s.单号 FROM sfk s JOIN (SELECT j.sf_id, sum({dir_t} * j.结帐金额) AS v FROM jzmx j JOIN sfk t "
     "ON t.id = j.sfid_mx GROUP BY j.sf_id) l ON l.sf_id = s.id WHERE s.类别 = '结帐' AND "
     "(({net_s} < 0 AND {net_s} + l.v > 0) OR ({net_s} > 0 AND {net_s} + l.v < 0) OR ({net_s} = 0 AND l.v <> 0)) "
     "LIMIT 1",
     "结帐单“%1”所结的金额超过了它的实收/实付金额和所用的预收/预付款。"},
    {"SELECT d.单号 FROM sfk d JOIN (SELECT sfid_mx, sum(结帐金额) AS v FROM jzmx GROUP BY sfid_mx) t "
     "ON t.sfid_mx = d.id JOIN (SELECT j.sf_id, sum({dir_t} * j.结帐金额) AS v FROM jzmx j JOIN sfk t "
     "ON t.id = j.sfid_mx GROUP BY j.sf_id) l ON l.sf_id = d.id WHERE d.类别 = '结帐' AND t.v > abs({net_d} + l.v) "
     "LIMIT 1",
     "结帐单“%1”的预收/预付款被以后的结帐单用得超过了它的金额。"},
    {"SELECT DISTINCT d.单号 FROM kcmx k JOIN sfk d ON d.id = k.sf_id WHERE d.类别 NOT IN ('出货','进货') LIMIT 1",
     "结帐单“%1”有商品明细。"},
    {"SELECT d.单号 FROM kcmx k JOIN sfk d ON d.id = k.sf_id WHERE ifnull(k.sl,0) < 0 OR ifnull(k.dj,0) < 0 OR "
     "ifnull(k.je,0) < 0 LIMIT 1",
     "单据“%1”的商品明细有小于０的数量、单价或金额。"},
    {"SELECT d.单号 FROM sfk d JOIN (SELECT sf_id, sum(je) AS v FROM kcmx GROUP BY sf_id) k ON k.sf_id = d.id "
     "WHERE d.类别 IN ('出货','进货') AND abs({net_d}) <> ifnull(k.v, 0) LIMIT 1",
     "单据“%1”的金额与商品明细不符。"},
};

// The counters of ids and numbers at or past what is in use.
QString counterFault(Connection &conn)
{
    // Slot 0 is the id counter sfk; slots 1 to 3 are dh_ysk, dh_yfk and dh_sk, in the same order
    // as kinds below, so kind i pairs with counters[i + 1].
    qint64 counters[4] = {};
    {
        Statement ph(conn, QStringLiteral("SELECT sfk, dh_ysk, dh_yfk, dh_sk FROM PH"));
        // Only the first PH row is read, and a PH with no row is reported as a fault in itself.
        if (!ph.next())
            return QStringLiteral("参数表 PH 中没有记录。");
        for (int i = 0; i < 4; ++i)
            counters[i] = ph.int64(i);
    }
    {
        Statement ids(conn, QStringLiteral("SELECT ifnull(max(id), 0) FROM sfk"));
        // A counter equal to the largest id passes; only a larger id in use is a fault. For
        // example, counter 40 with max id 41 is reported. An empty sfk gives 0, which never
        // exceeds the counter.
        if (ids.next() && ids.int64(0) > counters[0])
            return QStringLiteral("单据的编号计数器是 %1，已有编号 %2 的单据。").arg(counters[0]).arg(ids.int64(0));
    }
    const DocumentKind kinds[] = {DocumentKind::Shipment, DocumentKind::Purchase, DocumentKind::Settlement};
    for (int i = 0; i < 3; ++i) {
        const QString prefix = DocumentNumberPrefix(kinds[i]);
        // LIKE only narrows the rows to those starting with the prefix. CounterOfNumber decides
        // whether a number has the counter's form, and numbers it rejects are ignored.
        Statement numbers(conn, QStringLiteral("SELECT 单号 FROM sfk WHERE 类别 = ? AND 单号 LIKE ?"));
        numbers.bind(1, Value(DocumentKindName(kinds[i])));
        numbers.bind(2, Value(prefix + QLatin1Char('%')));
        qint64 largest = 0;
        QString named;
        while (numbers.next()) {
            const QString number = numbers.text(0);
            // The strict comparison keeps the first number that reaches the largest value as the
            // one named.
            if (const std::optional<qint64> n = CounterOfNumber(prefix, number); n && *n > largest) {
                largest = *n;
                named = number;
            }
        }
        // For example, a counter of 10 against an existing number whose digits give 12 is a fault:
        // the next new numbers would collide with it.
        if (largest > counters[i + 1])
            return QStringLiteral("%1单的单号计数器是 %2，已有单号“%3”：以后的新单据会用到已有的单号。")
                .arg(DocumentKindName(kinds[i]))
                .arg(counters[i + 1])
                .arg(named);
    }
    return QString();
}

QString passwordFault(Connection &conn)
{
    Statement ph(conn, QStringLiteral("SELECT ifnull(pass, '') FROM PH"));
    // A missing or empty password passes. Only a non-empty value that PasswordHash::isHash does
    // not recognise is reported. PH has a row by this point, because counterFault, which runs
    // first, reports a PH without one.
    if (ph.next() && !ph.text(0).isEmpty() && !PasswordHash::isHash(ph.text(0)))
        return QStringLiteral("登录口令没有按本程序的方式保存。");
    return QString();
}

} // namespace

// The table rules are asked first, then the counters, then the password. The first non-empty text
// found is returned, so later checks do not run once a fault is found.
QString firstFault(Connection &conn)
{
    for (const Rule &r : kRules) {
        Statement st(conn, fill(QString::fromUtf8(r.sql)));
        // A statement that yields no row means its rule holds.
        if (!st.next())
            continue;
        QString text = QString::fromUtf8(r.text);
        // The row's columns fill the text's %1, %2 placeholders in column order, each as text.
        for (int c = 0; c < st.columnCount(); ++c)
            text = text.arg(st.text(c));
        return text;
    }
    if (QString fault = counterFault(conn); !fault.isEmpty())
        return fault;
    return passwordFault(conn);
}

} // namespace kvl::BooksCheck
