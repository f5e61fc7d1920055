#include "AutoBackupOnExit.h"

#include "AutoBackup.h"
#include "AutoBackupSettings.h"
#include "Connection.h"
#include "MaintenanceError.h"
#include "MaintenanceTexts.h"
#include "Messages.h"
#include "ProgressScope.h"
#include "Schema.h"
#include "Zzlsjk.h"

#include <QDateTime>

namespace kvl {

void AutoBackupOnExit(QWidget *parent)
{
    const QString data = TFMzlsjk::dataFilePath();
    AutoBackupSettings settings;
    try {
        Connection conn;
        conn.connect(data, Schema::databasePassword());
        settings = AutoBackupSettings::read(conn);
    } catch (const DbError &) {
        // A file the program could not use this time holds no settings to follow.
        return;
    }
    if (!settings.onExit)
        return;
    QString failure;
    {
        ProgressScope progress(MaintenanceTexts::autoBackupProgress());
        try {
            AutoBackup::make(data, settings.folderFor(data), settings.copies, QDateTime::currentDateTime());
        } catch (const MaintenanceError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    }
    if (!failure.isEmpty())
        Messages::warning(MaintenanceTexts::autoBackupFailed(failure), parent);
}

} // namespace kvl
