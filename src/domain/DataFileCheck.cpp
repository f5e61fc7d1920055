// The check of a data file before it takes the place of KVL.DTA.
#include "DataFileCheck.h"

#include "Connection.h"
#include "MaintenanceError.h"
#include "Schema.h"
#include "Statement.h"

namespace kvl {

void DataFileCheck::verify(const QString &path, const QString &password)
{
    Connection conn;
    try {
        // Read only, so the file checked gains no journal or holder beside it.
        conn.connectReadOnly(path, password);
    } catch (const DbError &e) {
        throw MaintenanceError(QString(), e.message());
    }
    verify(conn);
}

QString DataFileCheck::damagedPrefix()
{
    return QStringLiteral("数据文件已损坏：");
}

void DataFileCheck::verify(Connection &conn)
{
    try {
        QStringList problems;
        {
            Statement check(conn, QStringLiteral("PRAGMA integrity_check"));
            while (check.next())
                problems << check.text(0);
        }
        if (problems != QStringList{QStringLiteral("ok")})
            throw MaintenanceError(QString(), damagedPrefix() + problems.join(QLatin1Char(';')));
        // Sound but not the program's layout: the connection would refuse it later.
        const QString layout = Schema::layoutProblem(conn);
        if (!layout.isEmpty())
            throw MaintenanceError(QString(), layout);
    } catch (const DbError &e) {
        throw MaintenanceError(QString(),
                               (e.firstNative() == NativeError::Damaged ? damagedPrefix() : QString()) + e.message());
    }
}

} // namespace kvl
