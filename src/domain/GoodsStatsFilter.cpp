// The statements of the goods in/out statistics.
#include "GoodsStatsFilter.h"

#include "RowSelection.h"
#include "StatisticsNames.h"
#include "Tables.h"

#include <iterator>

namespace kvl {

namespace {

// The order of query() and everyLine(): the lines of a document in the order they
// were entered, which sfk.id leaves open; a document settled twice over (only an
// imported file can hold one) lists them once per settlement. It is the order the
// engine reads them in, so it costs nothing.
const char *const kLineOrder = " order by sfk.id, kcmx.id";

QString notSettlements()
{
    return QStringLiteral("sfk.%1<>'结帐'").arg(Sfk::kind);
}

} // namespace

QString GoodsStatsFilter::partShareSql()
{
    // Over the lines of the document (sfk, its open figures sfk_1), in the order they
    // were entered: C the line's running sum of amounts, its own included; T the sum of
    // all of them; R the document's open balance. floor(C*R/T) minus the same at the
    // line before: each part is within 0.0001 of the line's exact proportion, and the
    // parts of a document add up to R exactly, whatever their number (the floors
    // telescope to floor(T*R/T) - 0). Lines that sum to nothing give no proportion: the
    // last line carries R.
    const QString line = QStringLiteral("kcmx.");
    const QString lines = QStringLiteral("(SELECT %1 FROM kcmx k WHERE k.%2 = kcmx.%2%3)");
    const QString upToHere = lines.arg(QStringLiteral("sum(ifnull(k.%1,0))").arg(Kcmx::amount), Kcmx::documentId,
                                       QStringLiteral(" AND k.%1 <= kcmx.%1").arg(Kcmx::id));
    const QString all = lines.arg(QStringLiteral("sum(ifnull(k.%1,0))").arg(Kcmx::amount), Kcmx::documentId, QString());
    const QString last = lines.arg(QStringLiteral("max(k.%1)").arg(Kcmx::id), Kcmx::documentId, QString());
    const QString open = QStringLiteral("sfk_1.") + OpenAmount::balance;
    return QStringLiteral("CASE WHEN %1 = 0 THEN CASE WHEN %2%3 = %4 THEN %5 ELSE 0 END "
                          "ELSE kvl_share(%6, %5, %1) - kvl_share(%6 - ifnull(%2%7,0), %5, %1) END")
        .arg(all, line, Kcmx::id, last, open, upToHere, Kcmx::amount);
}

GoodsStatsFilter GoodsStatsFilter::defaults(const QDate &today)
{
    return openedAt<GoodsStatsFilter>(today);
}

QString GoodsStatsFilter::linesSql()
{
    // Driven from the documents: the settlement that closed each document is looked up
    // once (a document several settlements took part of is still one row), and its lines
    // follow it. The amounts first compare the kind with the two kinds
    // the program writes and only then fall back on the original LIKE test.
    const QString kind = QStringLiteral("sfk.") + Sfk::kind, je = QStringLiteral("kcmx.") + Kcmx::amount;
    const QString settlement = QStringLiteral("sfk_1.") + OpenAmount::closedBy;
    const QString shipped = QStringLiteral("CASE WHEN %1='出货' THEN %2 WHEN %1='进货' THEN 0 WHEN '出货' LIKE %1 "
                                           "THEN %2 ELSE 0 END AS %3")
                                .arg(kind, je, Computed::shippedAmount);
    const QString purchased = QStringLiteral("CASE WHEN %1='进货' THEN %2 WHEN %1='出货' THEN 0 WHEN '进货' LIKE %1 "
                                             "THEN %2 ELSE 0 END AS %3")
                                  .arg(kind, je, Computed::purchasedAmount);
    // A line's balance: nothing once its document is settled; its whole amount while
    // nothing of the document is settled; in between, its share of what is open (see
    // partShareSql).
    const QString whole =
        QStringLiteral("CASE WHEN %1='出货' THEN %2 WHEN %1='进货' THEN -1*%2 WHEN '出货' LIKE %1 THEN "
                       "%2 ELSE -1*%2 END")
            .arg(kind, je);
    const QString balance =
        QStringLiteral("CASE WHEN %1 IS NOT NULL THEN 0 WHEN ifnull(sfk_1.%2,0)=0 THEN %3 ELSE %4 END AS %5")
            .arg(settlement, OpenAmount::settled, whole, partShareSql(), Computed::balance);
    return QStringLiteral("SELECT sfk.*, %1 AS %2, kcmx.%3, kcmx.%4,%5,%6,%7,kcmx.%8 AS %8, kcmx.%9 FROM "
                          "sfk LEFT JOIN %10 AS sfk_1 ON sfk_1.id = sfk.id CROSS JOIN kcmx ON kcmx.%11 = sfk.id")
        .arg(settlement, Computed::settlementNumber, Kcmx::quantity, Kcmx::price, shipped, purchased, balance,
             Kcmx::note, Kcmx::goodsId)
        .arg(OpenAmount::table, Kcmx::documentId);
}

StatisticsQuery GoodsStatsFilter::query() const
{
    StatisticsQuery q(linesSql());
    q.whereDates(qshrq, jzhrq);
    q.append(QStringLiteral(" AND ") + notSettlements());
    addConditions(q);
    const QString goodsId = QStringLiteral("kcmx.") + Kcmx::goodsId;
    const std::pair<const QString &, const QString &> byGoods[] = {
        {Goods::code, spbh}, {Goods::name, spmc}, {Goods::category, splb}, {Goods::origin, spcd}};
    const char *const params[] = {"Vspbh", "Vspmc", "Vsplb", "Vspcd"};
    for (size_t i = 0; i < std::size(params); ++i) {
        const QString param = QString::fromLatin1(params[i]);
        q.addLike(idWhereNameLike(goodsId, Goods::table, byGoods[i].first, param), param, byGoods[i].second);
    }
    if (checkJZ)
        q.append(QStringLiteral(" AND (sfk_1.%1 IS NULL)").arg(OpenAmount::closedBy));
    q.append(QString::fromLatin1(kLineOrder));
    return q;
}

StatisticsQuery GoodsStatsFilter::everyLine(const std::vector<qint64> *only)
{
    const QString of =
        only ? StatisticsQuery::idIn(QStringLiteral("sfk.id"), *only) + QStringLiteral(" AND ") : QString();
    return StatisticsQuery(linesSql() + QStringLiteral(" where ") + of + notSettlements()
                           + QString::fromLatin1(kLineOrder));
}

std::vector<quint32> GoodsStatsFilter::select(const Dataset::Snapshot &all, const StatisticsNames &names) const
{
    RowSelection s(all);
    DocumentStatsFilter::select(s, names);
    s.idIn(Kcmx::goodsId, names.goods, Goods::code, spbh);
    s.idIn(Kcmx::goodsId, names.goods, Goods::name, spmc);
    s.idIn(Kcmx::goodsId, names.goods, Goods::category, splb);
    s.idIn(Kcmx::goodsId, names.goods, Goods::origin, spcd);
    if (checkJZ)
        s.isNull(Computed::settlementNumber);
    return s.take();
}

} // namespace kvl
