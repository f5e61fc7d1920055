// Reading the state of the data file.
#include "DataFileState.h"

#include "ChangeJournal.h"
#include "Connection.h"

#include <sqlite3.h>

namespace kvl {

DataFileState DataFileState::of(Connection &c)
{
    DataFileState s;
    if (c.isServer()) {
        if (c.inTransaction())
            return s;
        const ChangeJournal::ServerClock clock = ChangeJournal::serverClock(c);
        if (clock.books == 0)
            return s; // books moved before the journal was numbered on commit
        s.shared = true;
        s.opening = quint64(clock.books);
        s.writes = clock.serial;
        s.layout = int(clock.layout);
        return s;
    }
    sqlite3 *db = c.handle();
    if (!db || !sqlite3_get_autocommit(db))
        return s;
    s.opening = c.openSerial();
    // Counts the rows of every INSERT, UPDATE and DELETE, those of triggers included;
    // a statement rolled back still counts, which only costs one more reading.
    s.writes = sqlite3_total_changes64(db);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        s.layout = sqlite3_column_int(st, 0);
    else
        s.writes = -1;
    sqlite3_finalize(st);
    return s;
}

DataFileState DataFileState::ofRowsReadSince(const DataFileState &before, Connection &c)
{
    return before.shared ? before : of(c);
}

} // namespace kvl
