// Texts of the joined base queries.
#include "BaseQueries.h"

#include "DocumentOpening.h"
#include "Tables.h"

#include <QStringList>

namespace kvl::BaseQueries {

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
    // The staff join follows the document join instead of being nested in it: the engine
    // no longer builds the whole of sfk joined to the staff for each settlement shown.
    // What the link takes, with the direction of its document: a shipment's part counts
    // positive, a purchase's or an advance received negative.
    return QStringLiteral("SELECT sfk.*,%1.%2*jzmx.%3 AS %4, %5.%6,jzmx.%7 FROM ((jzmx LEFT JOIN sfk ON jzmx.%8 = "
                          "sfk.id) LEFT JOIN %1 ON %1.id = sfk.id) LEFT JOIN %5 ON sfk.%9 = %5.id where %7=:id")
        .arg(OpenAmount::table, OpenAmount::direction, Jzmx::amount, Computed::settledAmount, Staff::table, Staff::name,
             Jzmx::settlementId, Jzmx::documentId, Sfk::staffId);
}

} // namespace kvl::BaseQueries
