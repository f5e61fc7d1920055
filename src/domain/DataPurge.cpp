// The purge and rebuild statements. 结帐 serves as the mark of what a purge removes,
// so each purge ends by clearing it, and begins by clearing it too: a mark some
// earlier program left on an open document would otherwise remove that document
// with the settled ones.
#include "DataPurge.h"

#include "Connection.h"
#include "Statement.h"

namespace kvl {

namespace {

void runAll(Connection &conn, std::initializer_list<const char *> statements, const Value &day = Value())
{
    Transaction tr(conn);
    for (const char *sql : statements) {
        Statement st(conn, QString::fromUtf8(sql));
        if (st.hasParameter(QStringLiteral("zdrq")))
            st.bind(QStringLiteral("zdrq"), day);
        st.exec();
    }
    tr.commit();
}

} // namespace

namespace {

// Marks what is settled for good and purges it. A settlement's links tie it to the
// documents it takes (and to earlier settlements whose advance it took): the rows so tied
// go together or stay together, for a link that went while one of its ends stayed would
// change what is open of the other. So first every settled row is marked (a shipment or
// purchase all of whose amount links take, a settlement with no advance left, dated on or
// before `day` when one is given), then the mark is taken off every row tied to an unmarked
// one until none is left, and the marked rows go with their lines and links.
void purgeSettledForGood(Connection &conn, const Value &day)
{
    Transaction tr(conn);
    const auto run = [&](const char *sql) {
        Statement st(conn, QString::fromUtf8(sql));
        if (st.hasParameter(QStringLiteral("zdrq")))
            st.bind(QStringLiteral("zdrq"), day);
        st.exec();
        return conn.changes();
    };
    // Only rows whose mark changes are written: every write of a row is noted in the
    // change journal, and a purge of years need not note every document twice.
    run("update sfk set 结帐=False where 结帐 IS NOT False");
    run("update sfk set 结帐=True where id in (select o.id from 单据未结 o join sfk d on d.id = o.id where "
        "o.未结金额 = 0 and (o.已结金额 > 0 or d.类别 = '结帐') and (d.类别 <> '结帐' or d.制单日期 <= :zdrq))");
    while (run("update sfk set 结帐=False where 结帐=True and exists(select 1 from jzmx j join sfk t on "
               "t.id = (case when j.sf_id = sfk.id then j.sfid_mx else j.sf_id end) where (j.sf_id = sfk.id or "
               "j.sfid_mx = sfk.id) and t.结帐=False)")
           > 0) {}
    run("delete from jzmx where sf_id in (select id from sfk where 结帐=True) or sfid_mx in (select id from sfk "
        "where 结帐=True)");
    run("delete from kcmx where (sf_id in (select id from sfk where (结帐=True)))");
    run("delete from sfk where 结帐=True");
    run("update sfk set 结帐=False where 结帐 IS NOT False");
    tr.commit();
}

} // namespace

void DataPurge::purgeAllSettled(Connection &conn)
{
    // A day after every date a document can carry (a NULL compared with a date would need
    // its type told to a server).
    purgeSettledForGood(conn, Value(QStringLiteral("9999-12-31 23:59:59")));
}

void DataPurge::purgeSettledUpTo(Connection &conn, const QDate &day)
{
    // Documents carry the time they were entered; a settlement made at any hour
    // of the chosen day is one dated on that day.
    purgeSettledForGood(conn, Value(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")));
}

void DataPurge::rebuild(Connection &conn)
{
    runAll(conn, {
                     "delete from jzmx where true",
                     "delete from kcmx where true",
                     "delete from sfk where true",
                     "delete from 公司员工 where true",
                     "delete from 计量单位 where true",
                     "delete from 商品产地 where true",
                     "delete from 商品类别 where true",
                     "delete from 商品资料 where true",
                     "delete from 往来单位 where true",
                     "delete from GridColSelect where true",
                     "UPDATE PH SET dw=0,zg=0,sp=0,sfk=0,dh_ysk=0,dh_yfk=0,dh_sk=0",
                 });
}

} // namespace kvl
