// Whether a file is a sound data file of this program: it opens through the
// password gate, the engine's integrity check finds nothing wrong, and it has
// the program's tables with their columns and the one parameter row.
#pragma once

#include <QString>

namespace kvl {

class Connection;

class DataFileCheck
{
public:
    // Throws MaintenanceError (detail only) when the file is not a data file of
    // this program, has another password, is held by someone, is damaged, or
    // lacks a table, a column or the parameter row.
    // Reads only: the file's bytes are the same afterwards.
    static void verify(const QString &path, const QString &password);
    // The same checks on a file `conn` already has open.
    static void verify(Connection &conn);
    // How the detail of a damaged file's refusal begins.
    static QString damagedPrefix();
};

} // namespace kvl
