// The automatic backups: one file per run in the backup format, named by the
// moment it was made (e.g. 20261211-183000.kvl), the newest N of them kept.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "Schema.h"

namespace kvl {

class Connection;

class AutoBackup
{
public:
    struct Entry
    {
        QString path;
        QDateTime made;
        qint64 size = 0;
    };

    static QString fileName(const QDateTime &made);
    // The moment in a name this program gave, or an invalid one for any other name.
    static QDateTime madeAt(const QString &fileName);

    // The automatic backups in `folder`, newest first; other files are not listed.
    static QList<Entry> list(const QString &folder);

    // Writes a backup of the closed data file into `folder` (created when
    // missing) under the name of `made`, then removes the oldest automatic
    // backups beyond `copies`. The data file is only read. Throws
    // MaintenanceError whose message is the reason.
    static QString make(const QString &dataPath, const QString &folder, int copies, const QDateTime &made,
                        const QString &password = Schema::databasePassword());

    // The same for the books on a server: written out as a data file, checked, then
    // encoded, under the same name and with the same rotation.
    static QString makeFromServer(Connection &server, const QString &folder, int copies, const QDateTime &made);

    // Removes the automatic backups in `folder` beyond the newest `copies`.
    static void rotate(const QString &folder, int copies);
};

} // namespace kvl
