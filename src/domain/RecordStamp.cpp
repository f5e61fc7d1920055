// A record's digest: every column of its rows, in the order the books hold them, read in
// the caller's transaction.
#include "RecordStamp.h"

#include "Connection.h"
#include "Statement.h"
#include "Tables.h"

#include <QCryptographicHash>

namespace kvl::RecordStamp {

namespace {

// Adds the rows `sql` selects for `id`; true when there was one.
bool addRows(QCryptographicHash &hash, Connection &conn, const QString &sql, qint64 id)
{
    Statement st(conn, sql);
    st.bind(1, Value::integer(id));
    bool any = false;
    while (st.next()) {
        any = true;
        hash.addData(QByteArrayView("\x1e", 1));
        for (int c = 0; c < st.columnCount(); ++c) {
            const Value v = st.value(c);
            // The type goes in too: a NULL and an empty text, 0 and '0' differ.
            hash.addData(QByteArray::number(int(v.type())));
            hash.addData(QByteArrayView("\x1f", 1));
            hash.addData(v.type() == ValueType::Bytes ? v.toBytes() : v.toString().toUtf8());
            hash.addData(QByteArrayView("\x1f", 1));
        }
    }
    return any;
}

} // namespace

QByteArray ofDocument(Connection &conn, qint64 id)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!addRows(hash, conn, QStringLiteral("SELECT * FROM %1 WHERE id=?").arg(Sfk::table), id))
        return {};
    hash.addData(QByteArrayView("\x1d", 1));
    addRows(hash, conn, QStringLiteral("SELECT * FROM %1 WHERE %2=? ORDER BY id").arg(Kcmx::table, Kcmx::documentId),
            id);
    hash.addData(QByteArrayView("\x1d", 1));
    addRows(hash, conn,
            QStringLiteral("SELECT * FROM %1 WHERE %2=? ORDER BY %3")
                .arg(Jzmx::table, Jzmx::settlementId, Jzmx::documentId),
            id);
    return hash.result().toHex();
}

std::optional<QString> documentChanged(Connection &conn, qint64 id, const QByteArray &stamp)
{
    if (stamp.isEmpty())
        return std::nullopt;
    holdRow(conn, Sfk::table, id);
    const QByteArray now = ofDocument(conn, id);
    if (!now.isEmpty() && now != stamp)
        return QStringLiteral("该单据已被其他用户修改，请关闭后重新打开。");
    return std::nullopt;
}

void holdRow(Connection &conn, const QString &table, qint64 id)
{
    Statement st(conn, QStringLiteral("UPDATE %1 SET id=id WHERE id=?").arg(table));
    st.bind(1, Value::integer(id));
    st.exec();
}

QString recordChangedText()
{
    return QStringLiteral("该记录已被其他用户修改，请关闭后重新打开。");
}

QString documentDeletedText()
{
    return QStringLiteral("该单据已被其他用户删除。");
}

} // namespace kvl::RecordStamp
