// The tables, indexes and triggers this program makes, told apart from anything
// else a data file from elsewhere may carry: a trigger or view somebody added
// runs inside the program's own statements, so a restored file keeps none.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kvl {

class Connection;

class OwnLayout
{
public:
    // One object of the program's layout as a fresh data file holds it.
    struct Object
    {
        QString type, name, table, sql;
        QStringList columns = {}; // a table's, as a fresh data file has them
    };
    // The program's own objects, in the order a fresh data file made them.
    static const QList<Object> &objects();

    // Drops every view, every table the program does not make, and every index
    // and trigger that is not the program's own, word for word. Runs before the
    // upgrade, so no foreign trigger fires inside its steps. Returns how many
    // objects went. Throws DbError; then the file is as it was.
    static int dropForeign(Connection &conn);

    // Makes again each of the program's indexes and triggers the file lacks (one
    // dropped above for differing from the program's text). Runs on an upgraded
    // file. Returns how many were made. Throws DbError.
    static int addMissingOwn(Connection &conn);

    // Makes each of the program's tables exactly as a fresh data file has it: a table whose
    // words differ (a rule missing, a width changed) is made anew and its rows copied into
    // it, so they meet the program's rules or are refused by them. Runs on an upgraded file,
    // before addMissingOwn (a table made anew loses its indexes and triggers). Returns the
    // text of what cannot be mended (a table missing, a column too many or too few),
    // empty when the tables are the program's. Throws DbError (a row a rule refuses).
    static QString makeTablesOwn(Connection &conn);
};

} // namespace kvl
