// Texts of the joined base queries.
#include "BaseQueries.h"

#include "Tables.h"

#include <QStringList>

namespace kvl::BaseQueries {

namespace {

// A document's balance: its receivable less its payable.
QString balance()
{
    return QStringLiteral("(sfk.%1-sfk.%2)").arg(Sfk::receivable, Sfk::payable);
}

// The documents joined to the settlement linking each (sfk_1).
QString withSettlement(const QString &documents)
{
    return QStringLiteral("(%1 LEFT JOIN jzmx ON sfk.id = jzmx.%2) LEFT JOIN sfk AS sfk_1 ON jzmx.%3 = sfk_1.id")
        .arg(documents, Jzmx::documentId, Jzmx::settlementId);
}

QString withStaff(const QString &documents)
{
    return QStringLiteral("%1 LEFT JOIN %2 ON sfk.%3 = %2.id").arg(documents, Staff::table, Sfk::staffId);
}

} // namespace

QString dataSfk()
{
    const QString partners = QStringLiteral("(%1) LEFT JOIN %2 ON sfk.%3 = %2.id")
                                 .arg(withStaff(QStringLiteral("sfk")), Partner::table, Sfk::partnerId);
    return QStringLiteral("SELECT %1.%2, sfk.*, IIf((sfk_1.%3 IS NULL ) And sfk.%4<>'结帐',%5,0) AS %6, %7.%8, "
                          "IIf(sfk.%4='结帐',sfk.%3,sfk_1.%3) AS %9 FROM %10")
        .arg(Partner::table, Partner::name, Sfk::number, Sfk::kind, balance(), Computed::balance, Staff::table,
             Staff::name, Computed::settlementNumber)
        .arg(withSettlement(QStringLiteral("(%1)").arg(partners)));
}

QString dataSfkJz()
{
    return QStringLiteral("SELECT sfk.*, %1 AS %2, %3.%4,sfk_1.%5 AS %6 FROM %7")
        .arg(balance(), Computed::balance, Staff::table, Staff::name, Sfk::number, Computed::settlementNumber,
             withSettlement(QStringLiteral("(%1)").arg(withStaff(QStringLiteral("sfk")))));
}

QString dataKcmx()
{
    return QStringLiteral("select *  from %1").arg(Kcmx::table);
}

QString dataSfkKcmx()
{
    QStringList goods;
    for (const QString &c : {Goods::code, Goods::name, Goods::category, Goods::origin, Goods::unit})
        goods << Goods::table + u'.' + c;
    return QStringLiteral("SELECT %1, kcmx.%2, kcmx.%3, kcmx.%4, kcmx.%5,kcmx.%6 FROM kcmx LEFT JOIN %7 ON kcmx.%8 = "
                          "%7.id where %6=:id")
        .arg(goods.join(QStringLiteral(", ")), Kcmx::quantity, Kcmx::price, Kcmx::amount, Kcmx::note, Kcmx::documentId,
             Goods::table, Kcmx::goodsId);
}

// The staff join follows the document join instead of being nested in it: the same
// rows, but the engine no longer builds the whole of sfk joined to the staff for
// each settlement the business window's detail grid shows (a third of a second on
// a file of ten years).
QString dataSfkJzmx()
{
    return QStringLiteral("SELECT sfk.*,%1 AS %2, %3.%4,jzmx.%5 FROM (jzmx LEFT JOIN sfk ON jzmx.%6 = sfk.id) "
                          "LEFT JOIN %3 ON sfk.%7 = %3.id where %5=:id")
        .arg(balance(), Computed::settledAmount, Staff::table, Staff::name, Jzmx::settlementId, Jzmx::documentId,
             Sfk::staffId);
}

} // namespace kvl::BaseQueries
