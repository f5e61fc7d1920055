// The books' advisory lock: shared by the signed-in programs, exclusive for an operation.
#include "ServerExclusive.h"

#include "Connection.h"
#include "DbErrorText.h"
#include "MaintenanceTexts.h"
#include "ServerDialect.h"
#include "ServerLink.h"

#include <QStringList>

namespace kvl::ServerExclusive {

namespace {

// The lock's key ("KVLS"); the server keeps one lock of that key per database.
const QString kKey = QStringLiteral("1263946835");

ServerResult native(Connection &conn, const QString &sql)
{
    ServerDialect::Translated t;
    t.sql = sql.toUtf8();
    return conn.runOnServer(t, {});
}

bool yes(Connection &conn, const QString &sql)
{
    ServerResult r = native(conn, sql);
    return r.rows() > 0 && r.value(0, 0).toInt() != 0;
}

// The computers of the other connections holding the lock (in `mode`, or any), each once.
QStringList holders(Connection &conn, const QString &mode)
{
    ServerResult r = native(
        conn, QStringLiteral(
                  "SELECT a.application_name, a.usename::text FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                  "WHERE l.locktype = 'advisory' AND l.granted AND l.pid <> pg_backend_pid() "
                  "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                  "AND l.classid = 0 AND l.objid = %1 AND l.objsubid = 1 %2 ORDER BY l.pid")
                  .arg(kKey, mode.isEmpty() ? QString() : QStringLiteral("AND l.mode = '%1'").arg(mode)));
    QStringList out;
    for (int i = 0; i < r.rows(); ++i) {
        QString name = ServerLink::computerOf(r.value(i, 0).toString());
        if (name.isEmpty())
            name = r.value(i, 1).toString();
        if (!out.contains(name))
            out << name;
    }
    return out;
}

QString lockedText(const QStringList &computers)
{
    return MaintenanceTexts::lockedBy(computers.join(QStringLiteral("、")));
}

} // namespace

QString signIn(Connection &conn)
{
    if (!conn.isServer())
        return QString();
    const QString take = QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)").arg(kKey);
    if (yes(conn, take)) {
        // A link opened again after a break takes the hold again before it is used.
        conn.server()->holdOnEveryLink(take.toUtf8());
        return QString();
    }
    return lockedText(holders(conn, QStringLiteral("ExclusiveLock")));
}

QString heldByOther(Connection &conn)
{
    if (!conn.isServer())
        return QString();
    const QStringList by = holders(conn, QStringLiteral("ExclusiveLock"));
    return by.isEmpty() ? QString() : lockedText(by);
}

QStringList othersSignedIn(Connection &conn)
{
    return conn.isServer() ? holders(conn, QString()) : QStringList();
}

QString acquire(Connection &conn)
{
    if (!conn.isServer())
        return QString();
    const bool shared = yes(conn, QStringLiteral("SELECT pg_advisory_unlock_shared(%1)").arg(kKey));
    if (yes(conn, QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(kKey)))
        return QString();
    const QStringList others = holders(conn, QString());
    if (shared)
        native(conn, QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)").arg(kKey));
    return lockedText(others);
}

void release(Connection &conn)
{
    if (!conn.isServer())
        return;
    native(conn, QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kKey));
    native(conn, QStringLiteral("SELECT pg_try_advisory_lock_shared(%1)").arg(kKey));
}

Hold::Hold(Connection &conn) : m_conn(conn)
{
    try {
        m_refusal = acquire(conn);
    } catch (const DbError &e) {
        m_refusal = DbErrorText(e.message(), QString(), e.errors());
    }
}

Hold::~Hold()
{
    if (!held())
        return;
    try {
        release(m_conn);
    } catch (const DbError &) {
        // A connection that broke meanwhile let the lock go with it.
    }
}

} // namespace kvl::ServerExclusive
