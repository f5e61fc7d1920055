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

// The view of every document's open amount and the triggers that keep links within it,
// as the current layout holds them (the statements, for an engine that makes its own).
QString OpenAmountsSql();
// A login password kept as typed (an older file, a file from elsewhere) becomes its hash;
// a hash and the empty text stay as they are.
void hashStoredPasswords(Connection &conn);

// Links stored without an amount (by a layout that settled whole documents) take the
// whole amount of the document they name.
void linksTakeWholeDocuments(Connection &conn);

// The engine's refusals of a link taking more than is open, and of a shipment or purchase
// changed to less than its settlements take.
QString overTakingText();
QString belowSettledText();

} // namespace SchemaUpgrade
} // namespace kvl
