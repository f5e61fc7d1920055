// Where the books are: without a word, in the data file KVL.DTA; with the small file
// KVL.SRV beside it, on the server that file names. The file keeps the server, the port,
// the database and the last clerk who signed in, never a password: each clerk gives his
// own when the program starts. A line "computer=..." names this computer to the other
// clerks ("数据库被［前台］上的用户锁定..."); without it the system's name for it.
#pragma once

#include "ServerLink.h"

#include <QString>

#include <optional>

namespace kvl {
class DbError;
}

namespace kvl::ServerPlace {

// The settings file's name in the data folder.
QString fileName();

// The server named in `folder`'s settings file (no password); none without the file, or
// when it names no server and database.
std::optional<ServerSettings> read(const QString &folder);

// The settings written for the next start, the password left out. False when the file
// cannot be written.
bool write(const QString &folder, const ServerSettings &settings);

// What the clerk is told when signing in to `account` failed with `e`.
QString signInRefusal(const DbError &e, const ServerSettings &account);

} // namespace kvl::ServerPlace
