// The offer to restore a damaged data file at start-up, through the maintenance
// dialog's own restore and the list of automatic backups.
#include "DamagedDataFile.h"

#include "AutoBackup.h"
#include "AutoBackupSettings.h"
#include "BackupRestore.h"
#include "FileDialogs.h"
#include "MaintenanceBoxes.h"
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

QString madeText(const AutoBackup::Entry &backup)
{
    return backup.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A backup file from the file dialog; empty when none was chosen or it names the data file.
QString backupFromDialog(const QString &data)
{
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

// The backup the user wants in the damaged file's place; empty: none, go on with it.
QString chosenBackup(const QList<AutoBackup::Entry> &backups, const QString &data)
{
    if (!backups.isEmpty()) {
        const QMessageBox::StandardButton answer =
            Messages::questionWithCancel(MaintenanceTexts::damagedAtStart(madeText(backups.first())));
        if (answer == QMessageBox::Yes)
            return backups.first().path;
        if (answer != QMessageBox::No)
            return QString();
    } else if (Messages::question(MaintenanceTexts::damagedAtStartNoAutoBackup()) != QMessageBox::Yes) {
        return QString();
    }
    return backupFromDialog(data);
}

// The damaged file kept as it is beside the automatic backups, once: `kept` holds where.
bool keepDamaged(const QString &data, const QString &folder, QString *kept)
{
    if (!kept->isEmpty())
        return true;
    const QString path = QDir(folder).filePath(MaintenanceTexts::damagedCopyName(QDateTime::currentDateTime()));
    if (const MaintenanceResult copy = KeepDamagedDataFile(data, path); copy.outcome != MaintenanceResult::Done) {
        Messages::warning(copy.message);
        return false;
    }
    *kept = path;
    return true;
}

// A file the program damaged and still opened: the user may go on with it and mend it
// later in 数据库维护.
void offerWhileOpen(const QString &data)
{
    const QString folder = autoBackupFolder(data);
    const QString backup = chosenBackup(AutoBackup::list(folder), data);
    QString kept;
    if (backup.isEmpty() || !keepDamaged(data, folder, &kept))
        return;
    const QString message = TFMzlsjk::restoreDataFile(backup);
    Messages::warning(message + QStringLiteral("\r\r") + MaintenanceTexts::damagedKeptAt(kept));
}

// The restore's boxes at start, where the data module holds nothing of the file it could
// not open: nothing to let go, and nothing made again by the boxes. A module made on the
// old file after a failed restore would only refuse it once more, in words that send the
// user to 数据库维护, which he cannot reach from here.
class RestoreAtStartBoxes : public MaintenanceBoxes
{
public:
    RestoreAtStartBoxes() : MaintenanceBoxes(nullptr) {}
    void releaseDataFile() override {}
};

// The backup to put in the place of a file that cannot be opened; empty: the user ends
// the program. A file dialog closed without a backup asks again.
QString backupOrEnd(const QString &data, const QString &folder)
{
    for (;;) {
        const QList<AutoBackup::Entry> backups = AutoBackup::list(folder);
        if (!backups.isEmpty()) {
            const QMessageBox::StandardButton answer =
                Messages::questionWithCancel(MaintenanceTexts::unopenableAtStart(madeText(backups.first())));
            if (answer == QMessageBox::Yes)
                return backups.first().path;
            if (answer != QMessageBox::No)
                return QString();
        } else if (Messages::question(MaintenanceTexts::unopenableAtStartNoAutoBackup()) != QMessageBox::Yes) {
            return QString();
        }
        if (QString chosen = backupFromDialog(data); !chosen.isEmpty())
            return chosen;
    }
}

// A file the program cannot open at all: it cannot go on with it, so the choice is a
// backup in its place or the end. Until a restore gives a file the data module opens,
// the user is asked again; the program ends when he gives up.
void offerInPlaceOfUnopenable(const QString &data)
{
    const QString folder = autoBackupFolder(data);
    QString kept;
    for (;;) {
        const QString backup = backupOrEnd(data, folder);
        if (backup.isEmpty() || !keepDamaged(data, folder, &kept))
            return;
        RestoreAtStartBoxes boxes;
        const MaintenanceResult restored = RestoreDataFile(backup, data, boxes);
        boxes.finish();
        if (restored.outcome != MaintenanceResult::Done) {
            Messages::warning(restored.message);
            continue;
        }
        Messages::warning(restored.message + QStringLiteral("\r\r") + MaintenanceTexts::damagedKeptAt(kept));
        delete session().data();
        new TDataModKvl(nullptr, TDataModKvl::Unopenable::LeftToCaller);
        if (session().connected() || !session().data()->unopenable())
            return;
    }
}

} // namespace

void OfferRestoreOfDamagedFile()
{
    const QString data = TFMzlsjk::dataFilePath();
    if (session().connected())
        offerWhileOpen(data);
    else
        offerInPlaceOfUnopenable(data);
}

} // namespace kvl
