// The change journal: the data file's own triggers note every row written in the
// tables the statistics read (sfk, kcmx, jzmx, 往来单位, 商品资料, 公司员工) with a
// serial that only grows, so whoever holds rows read from them reads again only the
// documents and records written since the serial it last saw. Writes to any other
// table (grid layouts, report templates, parameters, settings, age ranges) note
// nothing. The same table and triggers serve the data file and a database server.
#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

namespace kvl {

class Connection;

namespace ChangeJournal {

// The table and its triggers, as the layout holds them.
QString createSql();

// On a database server, where clerks write at the same time, a serial taken when a row is
// written could become visible after a larger one: a reader that had passed it would miss
// that entry for good. These statements (in the server's own dialect, run once after the
// journal's table and triggers are made) number each transaction's entries as it commits
// instead, from one counter row that the committing transaction holds to its end: serials
// then grow in the order transactions commit, and whoever sees a serial sees every smaller
// one. The counter row also names this making of the books (a number no other making
// shares), renewed when a followed table is emptied whole: rows that left without an entry.
QString serverOrderSql();

// The state of the books on a server, in one look: the making of the books (0 when they
// have no counter row or it cannot be read) and the newest serial handed out.
struct ServerClock
{
    qint64 books = 0;
    qint64 serial = 0;
    qint64 layout = 0; // the layout's version
};
ServerClock serverClock(Connection &conn);

// The serial of the newest entry; 0 when there is none, -1 for a file without a
// journal (or that cannot be read). Read it before the rows it stands for: an entry
// made meanwhile is then read again, never missed.
qint64 lastSerial(Connection &conn);

// What was written after one serial.
struct Since
{
    // False when entries after the serial may have been trimmed away: whoever asked
    // cannot know what changed and reads everything again.
    bool complete = false;
    qint64 last = 0;       // the newest serial read (the one asked when there is none)
    qsizetype entries = 0; // entries read
    // The documents whose header, lines or links were written, with the documents
    // linked to them (a settlement and what it settles change each other's open
    // amounts): sorted, each once.
    std::vector<qint64> documents;
    // Per master table (往来单位, 商品资料, 公司员工), the ids written: sorted, each once.
    std::vector<qint64> partners, goods, staff;

    bool touchesDocuments() const { return !documents.empty(); }
    bool touchesMasters() const { return !partners.empty() || !goods.empty() || !staff.empty(); }
};

// Reads the entries after `serial`. Throws DbError.
Since since(Connection &conn, qint64 serial);

// Entries a reader may fall behind by before it must read everything again.
constexpr qint64 kKept = 2000;

// Once the journal holds more than twice kKept entries before `caughtUp` (a serial a
// reader has caught up to), drops all but the newest kKept of them; the newest entry
// always stays, so the serial goes on from it. A file that cannot be written is
// left as it is.
void trim(Connection &conn, qint64 caughtUp);

} // namespace ChangeJournal
} // namespace kvl
