// Rows only books an earlier version stored, or a file from elsewhere, can hold: written with
// the books' own rules set aside for the moment (as those books were written before them),
// then the rules made again. For tests of how the program reads such books.
#pragma once

#include "BooksRules.h"
#include "Connection.h"

#include <QStringList>

namespace kvl {

// The books' rules gone from `conn`'s file, as from a file an earlier version made.
inline void setBooksRulesAside(Connection &conn)
{
    conn.exec(BooksRules::dropStatements().join(u';'));
}

inline void writeAsOlderBooks(Connection &conn, const QString &sql)
{
    setBooksRulesAside(conn);
    conn.exec(sql);
    BooksRules::create(conn);
}

} // namespace kvl
