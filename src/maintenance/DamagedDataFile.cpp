// The offer to restore a damaged data file at start-up, through the maintenance
// dialog's own restore and the list of automatic backups.
#include "DamagedDataFile.h"

#include "AutoBackup.h"
#include "AutoBackupSettings.h"
#include "BackupRestore.h"
#include "FileDialogs.h"
#include "MaintenanceOperations.h"
#include "MaintenanceTexts.h"
#include "Messages.h"
#include "ProgramSession.h"
#include "Zzlsjk.h"
#include "datakvl.h"

#include <QDateTime>
#include <QDir>

namespace kvl {

namespace {

QString autoBackupFolder(const QString &data)
{
    AutoBackupSettings settings;
    if (session().data() && session().connected()) {
        try {
            settings = AutoBackupSettings::read(session().data()->ConKVL);
        } catch (const DbError &) {
            // The settings may lie on a damaged page: the default folder then.
        }
    }
    return settings.folderFor(data);
}

// The backup the user wants in the damaged file's place; empty: none, go on with it.
QString chosenBackup(const QList<AutoBackup::Entry> &backups, const QString &data)
{
    if (!backups.isEmpty()) {
        const QString made = backups.first().made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QMessageBox::StandardButton answer = Messages::questionWithCancel(MaintenanceTexts::damagedAtStart(made));
        if (answer == QMessageBox::Yes)
            return backups.first().path;
        if (answer != QMessageBox::No)
            return QString();
    } else if (Messages::question(MaintenanceTexts::damagedAtStartNoAutoBackup()) != QMessageBox::Yes) {
        return QString();
    }
    FileDialogRequest request;
    TFMzlsjk::setUpRestoreDialog(request, nullptr);
    request.initialDir = session().dataDir();
    const FileDialogResult chosen = FileDialogs::run(request);
    if (!chosen.accepted)
        return QString();
    if (BackupRestore::namesDataFile(chosen.file, data)) {
        Messages::warning(MaintenanceTexts::sameNameAsDataFile());
        return QString();
    }
    return chosen.file;
}

} // namespace

void OfferRestoreOfDamagedFile()
{
    const QString data = TFMzlsjk::dataFilePath();
    const QString folder = autoBackupFolder(data);
    const QString backup = chosenBackup(AutoBackup::list(folder), data);
    if (backup.isEmpty())
        return;
    const QString kept = QDir(folder).filePath(MaintenanceTexts::damagedCopyName(QDateTime::currentDateTime()));
    if (const MaintenanceResult copy = KeepDamagedDataFile(data, kept); copy.outcome != MaintenanceResult::Done) {
        Messages::warning(copy.message);
        return;
    }
    const QString message = TFMzlsjk::restoreDataFile(backup);
    Messages::warning(message + QStringLiteral("\r\r") + MaintenanceTexts::damagedKeptAt(kept));
}

} // namespace kvl
