// Each operation in the order the maintenance dialog has always run it: the question, the
// work on the open file, the file let go, the compaction or replacement, the text.
#include "MaintenanceOperations.h"

#include "AutoBackup.h"
#include "AutoBackupSettings.h"
#include "BackupRestore.h"
#include "CompactDataFile.h"
#include "Connection.h"
#include "DataPurge.h"
#include "DbErrorText.h"
#include "ImportOlderData.h"
#include "MaintenanceError.h"
#include "MaintenanceTexts.h"
#include "SafeFile.h"

#include <QFileInfo>

namespace kvl {

namespace {

MaintenanceResult result(MaintenanceResult::Outcome outcome, const QString &message)
{
    MaintenanceResult r;
    r.outcome = outcome;
    r.message = message;
    return r;
}

MaintenanceResult refusedAsDataFile(const QString &chosen, const QString &dataPath)
{
    if (BackupRestore::namesDataFile(chosen, dataPath))
        return result(MaintenanceResult::Refused, MaintenanceTexts::sameNameAsDataFile());
    return result(MaintenanceResult::Done, QString());
}

// The text of a lower step's failure; `otherwise` when it brings none of its own.
template<typename Work>
QString failureOf(const QString &otherwise, Work work)
{
    try {
        work();
        return QString();
    } catch (const MaintenanceError &e) {
        return e.message().isEmpty() ? otherwise : e.message();
    } catch (const std::exception &) {
        return otherwise;
    }
}

} // namespace

MaintenanceResult BackupDataFile(const QString &dataPath, const QString &backupPath, MaintenanceHost &host,
                                 const QString &password)
{
    if (MaintenanceResult refused = refusedAsDataFile(backupPath, dataPath); refused.outcome != MaintenanceResult::Done)
        return refused;
    MaintenanceResult made = result(MaintenanceResult::Done, MaintenanceTexts::backupDone());
    const QString failure = failureOf(MaintenanceTexts::backupFailed(), [&] {
        host.progress(MaintenanceTexts::backupProgress());
        host.releaseDataFile();
        if (BackupRestore::readOnlyPlace(dataPath) != BackupRestore::ReadOnlyPlace::None) {
            // A compaction would replace the file the user made read-only, or find no room for
            // its copy in a read-only folder: the file is backed up as it is, once nobody
            // writes it and no write to it was cut off.
            BackupRestore::asOperation(MaintenanceTexts::backupFailed(), [&] { Connection().checkSteady(dataPath); });
            BackupRestore::backup(dataPath, backupPath);
            return;
        }
        const CompactResult compacted = CompactDataFile(dataPath, password);
        if (compacted.damaged) {
            // Not compactable, but every byte of it is kept as it is, so nothing more is lost.
            made.message = MaintenanceTexts::damagedBackedUpAsIs();
        } else if (!compacted.replaced) {
            made = result(MaintenanceResult::Failed, compacted.message);
            return;
        }
        BackupRestore::backup(dataPath, backupPath);
    });
    host.progress(QString());
    if (!failure.isEmpty())
        return result(MaintenanceResult::Failed, failure);
    return made;
}

MaintenanceResult RestoreDataFile(const QString &backupPath, const QString &dataPath, MaintenanceHost &host,
                                  const QString &password)
{
    if (MaintenanceResult refused = refusedAsDataFile(backupPath, dataPath); refused.outcome != MaintenanceResult::Done)
        return refused;
    // Told before the file is let go: the program goes on with it as it is.
    if (const QString refusal = BackupRestore::restoreRefusal(dataPath); !refusal.isEmpty())
        return result(MaintenanceResult::Refused, refusal);
    const QString failure = failureOf(MaintenanceTexts::restoreFailed(), [&] {
        host.progress(MaintenanceTexts::restoreProgress());
        host.releaseDataFile();
        BackupRestore::restore(backupPath, dataPath, password);
    });
    host.progress(QString());
    if (!failure.isEmpty())
        return result(MaintenanceResult::Failed, failure);
    return result(MaintenanceResult::Done, MaintenanceTexts::restoreDone());
}

MaintenanceResult RestoreAutoBackup(const QString &backupPath, const QString &dataPath, MaintenanceHost &host,
                                    const QString &password)
{
    if (const QString refusal = BackupRestore::restoreRefusal(dataPath); !refusal.isEmpty())
        return result(MaintenanceResult::Refused, refusal);
    if (!host.ask(MaintenanceTexts::autoBackupRestoreQuestion(QFileInfo(backupPath).fileName())))
        return result(MaintenanceResult::Declined, QString());
    return RestoreDataFile(backupPath, dataPath, host, password);
}

MaintenanceResult TidyDataFile(Connection *conn, SettledPurge purge, const QDate &day, const QString &dataPath,
                               MaintenanceHost &host, const QString &password)
{
    if (!host.ask(MaintenanceTexts::tidyQuestion()))
        return result(MaintenanceResult::Declined, QString());
    host.progress(MaintenanceTexts::tidyProgress());
    bool purged = false;
    if (purge != SettledPurge::None && conn) {
        try {
            if (purge == SettledPurge::All)
                DataPurge::purgeAllSettled(*conn);
            else
                DataPurge::purgeSettledUpTo(*conn, day);
            purged = true;
        } catch (const DbError &e) {
            // A failed purge changed nothing; the compaction still runs, as it always has.
            host.progress(QString());
            host.tell(DbErrorText(e.message(), MaintenanceTexts::tidyContext(), e.errors()));
        }
    }
    host.releaseDataFile();
    const CompactResult compacted = CompactDataFile(dataPath, password);
    host.progress(QString());
    if (compacted.replaced) {
        MaintenanceResult done = result(MaintenanceResult::Done, MaintenanceTexts::tidyDone());
        done.information = true;
        return done;
    }
    // The purge is committed whatever became of the compaction: the user must hear what was done.
    if (purged)
        return result(MaintenanceResult::Failed, MaintenanceTexts::purgedNotCompacted(compacted.message));
    return result(MaintenanceResult::Failed, compacted.message);
}

MaintenanceResult RebuildDataFile(Connection *conn, const QString &dataPath, MaintenanceHost &host,
                                  const QString &password)
{
    if (!host.ask(MaintenanceTexts::rebuildQuestion()))
        return result(MaintenanceResult::Declined, QString());
    host.progress(MaintenanceTexts::rebuildProgress());
    CompactResult compacted;
    try {
        if (!conn)
            throw DbError(MaintenanceTexts::dataFileNotConnected());
        DataPurge::rebuild(*conn);
        host.releaseDataFile();
        compacted = CompactDataFile(dataPath, password);
    } catch (const DbError &e) {
        host.progress(QString());
        return result(MaintenanceResult::Failed,
                      DbErrorText(e.message(), MaintenanceTexts::rebuildContext(), e.errors()));
    }
    host.progress(QString());
    if (compacted.replaced)
        return result(MaintenanceResult::Done, MaintenanceTexts::rebuildDone());
    return result(MaintenanceResult::Failed, compacted.message);
}

MaintenanceResult ImportCanStart(Connection *current)
{
    bool empty = false;
    try {
        empty = current && ImportOlderData::countersAllZero(*current);
    } catch (const DbError &) {
        // A file whose counters cannot be read is no fresh file.
    }
    return result(empty ? MaintenanceResult::Done : MaintenanceResult::Refused,
                  empty ? QString() : MaintenanceTexts::importNeedsEmptyFile());
}

MaintenanceResult ImportOlderDataFile(Connection &older, Connection &current, const QString &olderPath,
                                      const QString &dataPath, MaintenanceHost &host, const QString &password)
{
    SafeFile olderCopy(dataPath);
    try {
        ImportOlderData::open(older, olderPath.trimmed(), password, olderCopy);
    } catch (const DbError &) {
        return result(MaintenanceResult::Refused, MaintenanceTexts::importCannotConnect());
    }
    try {
        ImportOlderData::check(older);
    } catch (const MaintenanceError &e) {
        older.disconnect();
        return result(MaintenanceResult::Refused, e.message());
    } catch (const DbError &) {
        older.disconnect();
        return result(MaintenanceResult::Refused, MaintenanceTexts::importCannotConnect());
    }

    // Either way the copy rolled back: the file is as it was before the import.
    MaintenanceResult stopped;
    host.progress(MaintenanceTexts::importProgress());
    try {
        ImportOlderData::copy(older, current, [&](const QString &text) { host.progress(text); });
    } catch (const MaintenanceError &e) {
        // A row of the older file the books refuse: the same file is refused again, so the
        // text names the row and no second try is suggested.
        stopped = result(MaintenanceResult::Refused, e.message());
    } catch (const DbError &e) {
        // The machine failed under the copy (a full disk, a disk error): worth another try.
        const QString condition = FileConditionText(e);
        stopped = result(MaintenanceResult::Failed,
                         condition.isEmpty() ? MaintenanceTexts::importFailed()
                                             : MaintenanceTexts::importFailed() + QStringLiteral("\r\r") + condition);
    }
    host.progress(QString());
    older.disconnect();
    olderCopy.discard();
    if (!stopped.message.isEmpty())
        return stopped;

    host.releaseDataFile();
    host.tell(MaintenanceTexts::importDone());
    const CompactResult compacted = CompactDataFile(dataPath, password);
    if (compacted.replaced)
        return result(MaintenanceResult::Done, QString());
    return result(MaintenanceResult::Done, compacted.message);
}

MaintenanceResult AutoBackupAtExit(const QString &dataPath, const QDateTime &now, MaintenanceHost &host,
                                   const QString &password)
{
    AutoBackupSettings settings;
    try {
        Connection conn;
        conn.connect(dataPath, password);
        settings = AutoBackupSettings::read(conn);
    } catch (const DbError &) {
        // A file the program could not use this time holds no settings to follow.
        return result(MaintenanceResult::Done, QString());
    }
    return AutoBackupAsSet(settings, host, [&] {
        AutoBackup::make(dataPath, settings.folderFor(dataPath), settings.copies, now, password);
    });
}

MaintenanceResult AutoBackupAsSet(const AutoBackupSettings &settings, MaintenanceHost &host,
                                  const std::function<void()> &make)
{
    if (!settings.onExit)
        return result(MaintenanceResult::Done, QString());
    host.progress(MaintenanceTexts::autoBackupProgress());
    QString failure;
    try {
        make();
    } catch (const MaintenanceError &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    host.progress(QString());
    if (!failure.isEmpty())
        return result(MaintenanceResult::Failed, MaintenanceTexts::autoBackupFailed(failure));
    return result(MaintenanceResult::Done, QString());
}

MaintenanceResult KeepDamagedDataFile(const QString &dataPath, const QString &keptPath)
{
    try {
        const QString folder = QFileInfo(keptPath).absolutePath();
        if (const QString problem = AutoBackupSettings::folderProblem(folder); !problem.isEmpty())
            throw MaintenanceError(problem, folder);
        BackupRestore::backup(dataPath, keptPath);
    } catch (const MaintenanceError &e) {
        // Replaced without a copy, what the damaged file still holds would be gone for good.
        return result(MaintenanceResult::Failed, MaintenanceTexts::damagedNotKept(e.message()));
    }
    return result(MaintenanceResult::Done, QString());
}

} // namespace kvl
