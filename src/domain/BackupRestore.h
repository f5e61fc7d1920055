// Backup of the data file to a backup file and restore from one, both written so
// that a crash or a full disk at any moment leaves the old file or the new one.
//
// Contract with the caller: both run on a closed data file. The data module is
// released first, so no connection of this process holds KVL.DTA; a restore
// refuses to run while some connection (here or in another process) still does,
// and holds the file itself until its replacement is in place.
#pragma once

#include "Schema.h"

#include <QDate>
#include <QString>

#include <functional>

namespace kvl {

class Connection;
class FileHold;
class SafeFile;

class BackupRestore
{
public:
    // The name the save dialog offers: the day as eight digits, year first, and
    // the backup extension, e.g. "20040305.kvl".
    static QString defaultBackupFileName(const QDate &day);

    // True when the name the user chose (trimmed) is the data file itself, in any
    // letter case, also when written relatively or through a link, or one of the
    // names the program and its engine make beside it (journal, holder, temporaries).
    static bool namesDataFile(const QString &chosen, const QString &dataPath);

    // What keeps the data file at `dataPath` from being written or replaced: the file made
    // read-only, or its folder; decided by the mode bits, so root's answer is the user's.
    enum class ReadOnlyPlace { None, File, Folder };
    static ReadOnlyPlace readOnlyPlace(const QString &dataPath);
    // Why a restore may not replace the data file at `dataPath` (read-only, or in a
    // read-only folder), in the user's words; empty when it may.
    static QString restoreRefusal(const QString &dataPath);

    // Writes a backup of the data file under `backupPath` (trimmed), creating or
    // replacing it; a file under that name is always a whole backup. Reads the data file
    // only, so a read-only file or folder is backed up as well. Throws
    // MaintenanceError with the text "操作过程中出错，没有备份成功！", or the
    // same-name text when `backupPath` is the data file.
    static void backup(const QString &dataPath, const QString &backupPath);

    // Replaces the data file with the content of the backup file, only when the
    // backup is a regular file whose content decodes completely into a sound data
    // file that opens with `password` and upgrades as the program's start does.
    // What is put in place is upgraded, keeps only the program's own tables,
    // indexes and triggers, and is compacted when it carries slack. KVL.DTA is held
    // throughout. Throws MaintenanceError with "操作过程中出错，没有恢复成功！"
    // (the data file unchanged), the text of a file of a later version, the
    // same-name text, or the text of a read-only data file or folder (nothing done).
    static void restore(const QString &backupPath, const QString &dataPath,
                        const QString &password = Schema::databasePassword());

    // The backup `backupPath` decoded into `decoded` (a temporary beside its own target) and
    // made the program's own as a restore makes it: a later layout refused, foreign
    // objects dropped, upgraded, checked, compacted into `compacted` when it carries
    // slack. Returns the temporary that holds the result, `candidate` connected to it.
    // Throws MaintenanceError or DbError as restore() meets them (before its texts).
    static SafeFile &openBackup(const QString &backupPath, SafeFile &decoded, SafeFile &compacted,
                                Connection &candidate, const QString &password = Schema::databasePassword());

    // Runs `work`, turning whatever it throws into a MaintenanceError with `message` (a
    // later layout and a full disk with their own words), as backup and restore report.
    static void asOperation(const QString &message, const std::function<void()> &work);

private:
    static void holdOldFile(Connection &old, FileHold &unusable, const QString &dataPath, const QString &password);
};

} // namespace kvl
