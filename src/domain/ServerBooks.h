// The books moved between a data file and a database on a server, whole: every table
// of the program's layout (the counters in PH, the templates, the grid layouts and the
// settings with the business), made on the other side from the same statements that
// make a fresh data file, copied row for row, and checked table by table (rows, and per
// column the values present, the sum of the numbers and of the lengths of the texts)
// before anything is kept.
#pragma once

#include "MaintenanceOperations.h"
#include "ServerLink.h"

#include <QString>

namespace kvl {

class Connection;

// The books of the data file on `file` copied into the empty database on `server`: its
// layout made, the rows copied, the counters of new keys carried, the copy checked, all
// in one transaction, so a refusal or failure leaves the database as empty as it was.
// The clerks' groups and grants are made with them (ServerClerks::setUp), the mover the
// first 管理员. Refused when the database holds tables already, the file's layout is not
// this program's, or the account may not make the clerks' roles.
MaintenanceResult MoveBooksToServer(Connection &file, Connection &server);

// What 迁移到服务器 does: signs in to `server`, moves the books of `file` there as above
// and, once they are there, writes the settings file in `folder` (ServerPlace), so that the
// program opens the server from its next start. A sign-in that fails is refused with the
// clerk's text; nothing is written beside the program unless the move was done.
MaintenanceResult MoveBooksToServerAt(Connection &file, const ServerSettings &server, const QString &folder);

// The books on `server` written out as a new data file at `path` (what a backup of a
// server's books is made from), checked the same way; on failure no file is left there.
MaintenanceResult WriteServerBooksToFile(Connection &server, const QString &path,
                                         const QString &password = Schema::databasePassword());

// The books on `server` replaced whole by those of the data file on `file` (of the
// program's layout, as a restore prepares it) in one transaction: every table of the layout
// emptied and filled again row for row, the counters of new keys carried, the copy checked
// table by table as a move checks it. A refusal or failure leaves the books as they were.
// Needs an account that owns the tables (the one that moved the books there).
MaintenanceResult ReplaceServerBooks(Connection &file, Connection &server);

// 数据库备份 of the books on a server: the same backup file the data file's backup writes
// (the books written out as a data file, checked, then encoded), so a backup restores in
// either place. Read in one snapshot while others go on working. "数据库备份成功！" or
// "操作过程中出错，没有备份成功！" (a full disk, a name that is not a file: with what to do).
MaintenanceResult BackupServerBooks(Connection &server, const QString &backupPath, MaintenanceHost &host);

// 数据库恢复 into the books on a server: the backup `backupPath` (taken in either place)
// decoded and made the program's own exactly as a restore of the data file makes it, then
// the books replaced by it (ReplaceServerBooks) on a connection of its own signed in with
// `server`, after the program's own connection was let go. "恢复成功！", or the data
// file's texts of a refused backup ("操作过程中出错，没有恢复成功！", a later version) with
// the books unchanged.
MaintenanceResult RestoreServerBooks(const QString &backupPath, const ServerSettings &server, MaintenanceHost &host,
                                     const QString &password = Schema::databasePassword());

// The same from one of the automatic backups, after the question naming it.
MaintenanceResult RestoreServerAutoBackup(const QString &backupPath, const ServerSettings &server,
                                          MaintenanceHost &host);

// The automatic backup at the end of the program on a server: when the books' settings ask
// for it, a backup of the books signed in with `server` into the automatic backups' folder
// (beside `dataPath`, the data file's place, unless the settings name another), with the data
// file's naming and rotation. Done with nothing to show, or Failed with "自动备份没有成功：".
MaintenanceResult AutoBackupServerAtExit(const ServerSettings &server, const QString &dataPath, const QDateTime &now,
                                         MaintenanceHost &host);

} // namespace kvl
