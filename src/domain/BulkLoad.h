// Filling tables with many rows inside one open transaction: their indexes and
// triggers are taken off for the load and put back before the commit, each index
// then built from all rows at once instead of row by row, and the enforced links
// checked for all rows in one pass each. A rollback puts everything back as it was.
#pragma once

#include <QStringList>

namespace kvl {

class Connection;

class BulkLoad
{
public:
    // Drops the indexes and triggers of `tables`, remembering them. Needs an open transaction.
    BulkLoad(Connection &conn, const QStringList &tables);

    // Creates them again, then fails (DbError) on the first row that names a
    // missing master, as the link would have failed writing it.
    void finish();

private:
    Connection &m_conn;
    QStringList m_recreate; // the statements that made them
};

} // namespace kvl
