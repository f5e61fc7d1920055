// The program's own layout read from a fresh data file made by its own code,
// once per run, and compared with a file's schema object by object.
#include "OwnLayout.h"

#include "Connection.h"
#include "Schema.h"
#include "Statement.h"

#include <QList>
#include <QTemporaryDir>

#include <algorithm>

namespace kvl {

namespace {

using SchemaObject = OwnLayout::Object;

// The engine's own objects (sqlite_sequence, automatic indexes) are not the file's to choose.
QList<SchemaObject> objectsOf(Connection &conn)
{
    QList<SchemaObject> all;
    // sql IS NOT NULL excludes automatic indexes, which have no SQL text. The ESCAPE makes the
    // underscore literal, so only names starting with sqlite_ are excluded. Rows keep the schema
    // table's rowid order, and addMissingOwn creates objects in that order.
    Statement st(conn,
                 QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    while (st.next())
        all << SchemaObject{st.text(0), st.text(1), st.text(2), st.text(3)};
    return all;
}

QStringList columnsOf(Connection &conn, const QString &table)
{
    QStringList out;
    Statement st(conn, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st.bind(1, Value(table));
    while (st.next())
        out << st.text(0);
    return out;
}

const QList<SchemaObject> &ownObjects()
{
    // Built on the first call only: Schema makes a fresh file in a temporary directory, and its
    // objects are read back. The connection, declared later, is destroyed before the directory is
    // removed.
    static const QList<SchemaObject> own = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("own-layout.dta"));
        Schema::createDataFile(path, QString());
        Connection conn;
        conn.connect(path, Schema::databasePassword());
        QList<SchemaObject> objects = objectsOf(conn);
        for (SchemaObject &o : objects)
            if (o.type == QLatin1String("table"))
                o.columns = columnsOf(conn, o.name);
        return objects;
    }();
    return own;
}

// Type must match exactly and the name case-insensitively. The returned pointer stays valid
// because the list is static.
const SchemaObject *ownNamed(const QString &type, const QString &name)
{
    for (const SchemaObject &o : ownObjects())
        if (o.type == type && o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

const QList<OwnLayout::Object> &OwnLayout::objects()
{
    return ownObjects();
}

int OwnLayout::dropForeign(Connection &conn)
{
    ownObjects(); // made before the transaction, on a file of its own
    QStringList drops;
    for (const SchemaObject &o : objectsOf(conn)) {
        const SchemaObject *own = ownNamed(o.type, o.name);
        // A table of the program keeps its rows whatever words made it; the
        // layout check judges its columns.
        const bool keep = o.type == QLatin1String("table") ? own != nullptr : own && own->sql == o.sql;
        if (!keep)
            drops << QStringLiteral("DROP %1 IF EXISTS %2;").arg(o.type.toUpper(), quoted(o.name));
    }
    if (drops.isEmpty())
        return 0;
    // Triggers and views first: dropping a table takes its indexes and triggers with it.
    std::stable_sort(drops.begin(), drops.end(), [](const QString &a, const QString &b) {
        return !a.startsWith(QLatin1String("DROP TABLE")) && b.startsWith(QLatin1String("DROP TABLE"));
    });
    Transaction tr(conn);
    conn.exec(drops.join(QLatin1Char('\n')));
    tr.commit();
    // Returns how many objects were dropped. When nothing is dropped, no transaction is opened.
    return int(drops.size());
}

int OwnLayout::addMissingOwn(Connection &conn)
{
    QStringList present;
    for (const SchemaObject &o : objectsOf(conn))
        present << o.type + QLatin1Char(':') + o.name.toLower();
    QStringList creates;
    for (const SchemaObject &o : ownObjects()) {
        // Tables are left to makeTablesOwn, which reports a missing one instead of creating it.
        if (o.type == QLatin1String("table") || present.contains(o.type + QLatin1Char(':') + o.name.toLower()))
            continue;
        creates << o.sql + QLatin1Char(';');
    }
    if (creates.isEmpty())
        return 0;
    Transaction tr(conn);
    conn.exec(creates.join(QLatin1Char('\n')));
    tr.commit();
    return int(creates.size());
}

QString OwnLayout::makeTablesOwn(Connection &conn)
{
    QStringList remade;
    const QList<SchemaObject> present = objectsOf(conn);
    for (const SchemaObject &own : ownObjects()) {
        if (own.type != QLatin1String("table"))
            continue;
        const auto found = std::find_if(present.begin(), present.end(), [&](const SchemaObject &o) {
            return o.type == own.type && o.name.compare(own.name, Qt::CaseInsensitive) == 0;
        });
        // Each failed check returns its message before any statement has run, because the rebuilds
        // run only after the loop.
        if (found == present.end())
            return QStringLiteral("没有表［%1］。").arg(own.name);
        if (found->sql == own.sql)
            continue;
        // Columns must match as sets, ignoring case. A missing column and an extra column are each
        // refused; only order or declarations may differ.
        const QStringList columns = columnsOf(conn, own.name);
        for (const QString &c : own.columns)
            if (!columns.contains(c, Qt::CaseInsensitive))
                return QStringLiteral("表［%1］中没有［%2］。").arg(own.name, c);
        for (const QString &c : columns)
            if (!own.columns.contains(c, Qt::CaseInsensitive))
                return QStringLiteral("表［%1］中多了［%2］。").arg(own.name, c);
        QStringList names;
        for (const QString &c : own.columns)
            names << quoted(c);
        const QString list = names.join(u',');
        const QString kept = own.name + QStringLiteral("_kept");
        // Example for table t: ALTER TABLE "t" RENAME TO "t_kept"; the own CREATE; INSERT INTO
        // "t"(cols) SELECT cols FROM "t_kept"; DROP TABLE "t_kept". Copying by column name puts
        // reordered columns in the right place.
        remade << QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(quoted(own.name), quoted(kept)) + own.sql
                      + QStringLiteral(";INSERT INTO %1(%2) SELECT %2 FROM %3;DROP TABLE %3;")
                            .arg(quoted(own.name), list, quoted(kept));
    }
    if (remade.isEmpty())
        return QString();
    // Whatever else names a table (the open amounts' view) goes on naming the new one.
    conn.exec(QStringLiteral("PRAGMA legacy_alter_table=ON"));
    try {
        Transaction tr(conn);
        conn.exec(remade.join(u'\n'));
        tr.commit();
    } catch (...) {
        conn.exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
        throw;
    }
    conn.exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
    // An empty text means every table now matches the program's own layout.
    return QString();
}

} // namespace kvl
