// The maintenance operations as the maintenance dialog, the start-up and the end of the
// program run them, and as a test or a server runs them without a window: each takes
// plain values and returns what came of it, with the program's own text. Questions,
// progress and the moment the data file must be let go pass through the host the caller
// supplies; nothing here shows a box.
#pragma once

#include "DocumentDraft.h"
#include "Schema.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace kvl {

struct AutoBackupSettings;

class Connection;

// What an operation asks of whoever runs it. The window answers with its boxes, its
// progress window and the data module released; a test or a server with plain code.
struct MaintenanceHost : Questions
{
    // The caller's own connections to the data file closed, so that the file can be
    // compacted or replaced. Called once at most, and only when the operation goes on.
    virtual void releaseDataFile() = 0;
    // The text to show while the work runs; an empty text: the work shows nothing now.
    virtual void progress(const QString &text) = 0;
    // A warning to show now, before the operation goes on: a failed purge before the
    // compaction that still runs, an import's success before the file is compacted.
    virtual void tell(const QString &text) = 0;
};

struct MaintenanceResult
{
    // Refused: nothing was done and the file was not let go (a name that is the data file's,
    // an import that cannot start). Declined: the question was answered No.
    enum Outcome { Done, Refused, Declined, Failed } outcome = Done;
    QString message;          // the text to show at the end; empty: nothing to show
    bool information = false; // the message is news, not a warning
};

// What a tidy removes before it compacts.
enum class SettledPurge { None, All, UpToDay };

// The data file compacted, then written to `backupPath` in the backup format. A file the
// engine finds damaged, or one the user made read-only (the file or its folder), is backed
// up as it is; "数据库备份成功！" or why not.
MaintenanceResult BackupDataFile(const QString &dataPath, const QString &backupPath, MaintenanceHost &host,
                                 const QString &password = Schema::databasePassword());

// The data file replaced by the content of the backup `backupPath`, only when that makes a
// sound data file (BackupRestore::restore); "恢复成功！" or why not, the file then unchanged.
// Refused before anything is let go when the data file or its folder is read-only.
MaintenanceResult RestoreDataFile(const QString &backupPath, const QString &dataPath, MaintenanceHost &host,
                                  const QString &password = Schema::databasePassword());

// The same from one of the automatic backups, after the question naming it.
MaintenanceResult RestoreAutoBackup(const QString &backupPath, const QString &dataPath, MaintenanceHost &host,
                                    const QString &password = Schema::databasePassword());

// After the question: settled business removed on `conn` as `purge` says (none when `conn`
// is null: the program could not open the file), then the file compacted, which runs even
// when the purge failed (its text told first).
MaintenanceResult TidyDataFile(Connection *conn, SettledPurge purge, const QDate &day, const QString &dataPath,
                               MaintenanceHost &host, const QString &password = Schema::databasePassword());

// After the question: every business and master-data row removed on `conn` (null: the
// program could not open the file, which fails), then the file compacted.
MaintenanceResult RebuildDataFile(Connection *conn, const QString &dataPath, MaintenanceHost &host,
                                  const QString &password = Schema::databasePassword());

// Refused unless the file on `current` is fresh or rebuilt (every counter 0); null: the
// program could not open it, refused as well.
MaintenanceResult ImportCanStart(Connection *current);

// The older data file `olderPath` opened on `older` (from a copy beside `dataPath`) and
// checked, refused when it cannot be opened or its rows contradict each other; then its
// business and master data copied into `current`, `older` closed, the file let go and
// compacted. "老版本的数据已经全部成功导入。" is told before the compaction.
MaintenanceResult ImportOlderDataFile(Connection &older, Connection &current, const QString &olderPath,
                                      const QString &dataPath, MaintenanceHost &host,
                                      const QString &password = Schema::databasePassword());

// The automatic backup at the end of the program, when the file's settings ask for it:
// Done with nothing to show, or Failed with "自动备份没有成功：" and the reason.
MaintenanceResult AutoBackupAtExit(const QString &dataPath, const QDateTime &now, MaintenanceHost &host,
                                   const QString &password = Schema::databasePassword());

// The same once the books' settings are read, wherever the books are: nothing when they do
// not ask for it, else `make` writes the backup while the progress shows, and what it throws
// comes back as Failed with "自动备份没有成功：" and the reason.
MaintenanceResult AutoBackupAsSet(const AutoBackupSettings &settings, MaintenanceHost &host,
                                  const std::function<void()> &make);

// A damaged data file copied as it is to `keptPath` (its folder made usable first), before
// a restore replaces it; Failed with "损坏的数据文件没能先备份，所以没有恢复：" and the reason.
MaintenanceResult KeepDamagedDataFile(const QString &dataPath, const QString &keptPath);

} // namespace kvl
