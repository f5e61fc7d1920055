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

} // namespace kvl
