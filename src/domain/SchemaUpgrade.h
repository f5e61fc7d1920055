// The layout versions of the data file. Version 1 is the twelve tables every
// data file has; each later version adds tables of its own beside them, so a
// file of an older version is brought up to date by adding, never by changing
// what the user stored.
#pragma once

#include <QString>

namespace kvl {

class Connection;

namespace SchemaUpgrade {

// The version this program writes and reads.
int currentVersion();

// The version recorded in `conn`'s file.
int fileVersion(Connection &conn);

// What a file of a later layout than currentVersion() is refused with: this
// program does not know what the later version keeps in it, so it neither
// reads nor writes it.
QString newerVersionText();

// Throws DbError (NativeError::NewerLayout, newerVersionText()) when the file's
// layout is later than this program's.
void refuseNewer(Connection &conn);

// Runs every step after the file's version in one transaction and records the
// new version with them; a file at this version is left as it is, one of a later
// version refused by refuseNewer(). Throws DbError, and then the file is as it was.
void upgrade(Connection &conn);

} // namespace SchemaUpgrade
} // namespace kvl
