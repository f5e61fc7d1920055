// One state of the data file as the program's own connection sees it. The
// program holds the file alone, so every change of a row passes that connection:
// what was read from the file at one state is still what the file holds while
// the state stays the same.
#pragma once

#include <QtGlobal>

namespace kvl {

class Connection;

struct DataFileState
{
    quint64 opening = 0; // Connection::openSerial()
    qint64 writes = -1;  // rows the connection has inserted, updated or deleted since
    int layout = -1;     // the engine's schema cookie: tables dropped or made anew

    // The state now. Inside an open transaction the rows read may still be rolled
    // back, so the state then is one that no other state equals (not even itself).
    static DataFileState of(Connection &c);

    bool isKnown() const { return opening != 0 && writes >= 0; }
    bool operator==(const DataFileState &o) const
    {
        return isKnown() && o.isKnown() && opening == o.opening && writes == o.writes && layout == o.layout;
    }
    bool operator!=(const DataFileState &o) const { return !(*this == o); }
    // The same opening of the file in the same layout, both states known: whatever
    // was written between them passed the change journal's triggers.
    bool sameFileAs(const DataFileState &o) const
    {
        return isKnown() && o.isKnown() && opening == o.opening && layout == o.layout;
    }
};

} // namespace kvl
