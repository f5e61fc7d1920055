// Texts of the joined base queries.
#include "BaseQueries.h"

#include "DocumentOpening.h"
#include "Tables.h"

#include <QStringList>

namespace kvl::BaseQueries {

namespace {

// A document's balance: its receivable less its payable.
QString balance()
{
    return QStringLiteral("(sfk.%1-sfk.%2)").arg(Sfk::receivable, Sfk::payable);
}

} // namespace

QString dataSfk()
{
    // The business window's list reads the same statement through the document rules.
    return DocumentListBaseSql();
}

QString dataSfkJz()
{
    // The settlement rules read their candidates with the same statement.
    return SettlementCandidatesBaseSql();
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
