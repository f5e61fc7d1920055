// The program's statements are written once, in the data file's dialect; this turns
// one into what the server understands. Names keep their spelling on both engines:
// the server folds bare ASCII names to lower case, so quoted ones are folded the same
// way, and names with Chinese characters are quoted.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace kvl::ServerDialect {

struct Translated
{
    QByteArray sql;      // with $1, $2... in place of the parameters
    QStringList params;  // the name of each $n without its colon, empty for a "?"
    bool insert = false; // an INSERT: the row's rowid comes back for lastInsertId()
    bool refused = false;
    QString refusal; // why it cannot run on the server (refused)
    // The ASCII names the statement spells, by their folded form: a result column the
    // server names in lower case is given back the statement's spelling.
    QHash<QString, QString> spelling;
    bool namesRowid = false; // a statement that names rowid sees that column
};

Translated translate(const QString &sql);

// The statements of a script, split at the semicolons outside texts and names.
QStringList splitScript(const QString &sql);

// A GLOB pattern as a regular expression of the server, anchored at both ends.
QString globToRegex(const QString &glob);

// The statements that make on the server what one statement made in a data file: a
// table (its rules refuse with the same texts, a rowid column as the file's), an index,
// a trigger (as a function of the server's), a view. The table's and its `columns`'
// spellings are kept in notes on them, which the results' names are read back from.
QStringList layoutStatements(const QString &sql, const QStringList &columns = {});

// The functions and views the translated statements rely on (iif, the table
// information, the list of tables, the layout version); run once into an empty database.
QString supportSql();

} // namespace kvl::ServerDialect
