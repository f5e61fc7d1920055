// One state of the books as a connection sees it. The program holds a data file
// alone, so every change of a row passes its own connection: what was read from the
// file at one state is still what the file holds while the state stays the same. On a
// server other clerks write too: there the state is the change journal's newest serial
// (numbered as transactions commit) in one making of the books, so it moves with every
// row any clerk writes in the tables the journal follows, and with nothing else.
#pragma once

#include <QtGlobal>

namespace kvl {

class Connection;

struct DataFileState
{
    quint64 opening = 0; // Connection::openSerial(); on a server the making of the books
    qint64 writes = -1;  // rows the connection has inserted, updated or deleted since; on a
                         // server the journal's newest serial
    int layout = -1;     // the engine's schema cookie: tables dropped or made anew; on a
                         // server the layout's version
    bool shared = false; // books on a server, which other clerks write meanwhile

    // The state now. Inside an open transaction the rows read may still be rolled
    // back, so the state then is one that no other state equals (not even itself).
    // On a server, rows read after the state was taken stand at it or later: whoever
    // keeps rows takes the state before reading them, and rows read then stay current
    // while the state does (on a file, where reading writes nothing others can see,
    // the state after the reading serves as well).
    static DataFileState of(Connection &c);
    // The state rows read since `before` was taken stand at: `before` itself on a server,
    // the state now on a file (the reading's own writes, a trimmed journal, counted in).
    static DataFileState ofRowsReadSince(const DataFileState &before, Connection &c);

    bool isKnown() const { return opening != 0 && writes >= 0; }
    bool operator==(const DataFileState &o) const
    {
        return isKnown() && o.isKnown() && opening == o.opening && writes == o.writes && layout == o.layout
               && shared == o.shared;
    }
    bool operator!=(const DataFileState &o) const { return !(*this == o); }
    // The same opening of the file in the same layout, both states known: whatever
    // was written between them passed the change journal's triggers.
    bool sameFileAs(const DataFileState &o) const
    {
        return isKnown() && o.isKnown() && opening == o.opening && layout == o.layout && shared == o.shared;
    }
};

} // namespace kvl
