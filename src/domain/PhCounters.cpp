// Counter reads and updates in the statements the program has always used.
#include "PhCounters.h"

#include "Connection.h"
#include "Statement.h"

namespace kvl {

namespace {

// The two statements for one kind of row: `read` selects the id counter first and then any number
// counters, in the column order AllocateId reads them; `update` writes them back under the
// parameter names AllocateId binds.
struct CounterUse
{
    const char *read;
    const char *update;
};

// Shipment and Purchase share one pair: both advance sfk, and one statement rewrites both number
// counters, so AllocateId advances only the one of its kind.
CounterUse use(NumberedRow kind)
{
    switch (kind) {
    case NumberedRow::Partner:
        return {"SELECT dw from PH", "UPDATE PH SET dw=:PPP1"};
    case NumberedRow::Goods:
        return {"SELECT sp from PH", "UPDATE PH SET sp=:PPP1"};
    case NumberedRow::Staff:
        return {"SELECT zg from PH", "UPDATE PH SET zg=:PPP1"};
    case NumberedRow::Shipment:
    case NumberedRow::Purchase:
        return {"SELECT sfk,dh_ysk,dh_yfk from PH", "UPDATE PH SET sfk=:PPP,dh_ysk=:ppp1,dh_yfk=:ppp2"};
    case NumberedRow::Settlement:
        return {"SELECT sfk,dh_sk from PH", "UPDATE PH SET sfk=:PPP,dh_sk=:ppp1"};
    }
    return {};
}

} // namespace

qint64 AllocateId(Connection &conn, NumberedRow kind)
{
    // The increment has to roll back together with a failed save, so it is refused outside a
    // transaction.
    if (!conn.inTransaction())
        conn.failWith(1, QStringLiteral("编号只能在保存的事务中分配。"));
    const CounterUse u = use(kind);
    // The row is written first: on a server another clerk's save that moves the counters
    // waits here until this transaction ends, and the read below sees its counters.
    conn.exec(QStringLiteral("UPDATE PH SET dw=dw"));
    Statement read(conn, QString::fromUtf8(u.read));
    if (!read.next())
        conn.failWith(1, QStringLiteral("参数表 PH 中没有记录。"));
    // For example, PH.sfk at 41 gives the new document id 42, and 42 is written back.
    const qint64 id = read.int64(0) + 1;
    Statement update(conn, QString::fromUtf8(u.update));
    switch (kind) {
    case NumberedRow::Partner:
    case NumberedRow::Goods:
    case NumberedRow::Staff:
        update.bind(QStringLiteral("PPP1"), Value::integer(id));
        break;
    case NumberedRow::Shipment:
    case NumberedRow::Purchase: {
        // Both number counters are written whatever the kind: with dh_ysk 7 and dh_yfk 3, a
        // shipment stores 8 and 3, a purchase 7 and 4.
        const bool shipment = kind == NumberedRow::Shipment;
        update.bind(QStringLiteral("PPP"), Value::integer(id));
        update.bind(QStringLiteral("ppp1"), Value::integer(read.int64(1) + (shipment ? 1 : 0)));
        update.bind(QStringLiteral("ppp2"), Value::integer(read.int64(2) + (shipment ? 0 : 1)));
        break;
    }
    case NumberedRow::Settlement:
        // A settlement advances sfk and its own number counter dh_sk by one each.
        update.bind(QStringLiteral("PPP"), Value::integer(id));
        update.bind(QStringLiteral("ppp1"), Value::integer(read.int64(1) + 1));
        break;
    }
    update.exec();
    return id;
}

// Runs in its own transaction; only a PH whose dw, zg, sp and sfk are all 0 is rebuilt, and any
// non-zero one leaves every counter alone.
void RepairCounters(Connection &conn)
{
    try {
        Transaction tr(conn);
        {
            Statement ph(conn, QStringLiteral("SELECT * from PH"));
            if (!ph.next())
                return;
            for (int i = 0; i < ph.columnCount(); ++i) {
                const QString name = ph.columnName(i);
                if ((name == QLatin1String("dw") || name == QLatin1String("zg") || name == QLatin1String("sp")
                     || name == QLatin1String("sfk"))
                    && ph.int64(i) != 0)
                    return;
            }
        }
        qint64 largest[4];
        // Same order as the update's columns: 往来单位 sets dw, 公司员工 zg, 商品资料 sp and sfk's rows sfk.
        const char *tables[4] = {"往来单位", "公司员工", "商品资料", "sfk"};
        for (int i = 0; i < 4; ++i) {
            Statement max(
                conn,
                QStringLiteral("SELECT iif(MAX(id)>0,MAX(id),0) AS ibh from %1").arg(QString::fromUtf8(tables[i])));
            largest[i] = max.next() ? max.int64(0) : 0;
        }
        Statement update(conn, QStringLiteral("UPDATE PH SET dw=:PPP,zg=:PPP1,sp=:PPP2,sfk=:PPP3"));
        update.bind(QStringLiteral("PPP"), Value::integer(largest[0]));
        update.bind(QStringLiteral("PPP1"), Value::integer(largest[1]));
        update.bind(QStringLiteral("PPP2"), Value::integer(largest[2]));
        update.bind(QStringLiteral("PPP3"), Value::integer(largest[3]));
        update.exec();
        tr.commit();
    } catch (const DbError &) {
        // A failed repair leaves the counters as they were; start-up goes on.
    }
}

} // namespace kvl
