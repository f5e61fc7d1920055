// The change journal's table, its triggers and its reading.
#include "ChangeJournal.h"

#include "Connection.h"
#include "DbError.h"
#include "ServerDialect.h"
#include "ServerRules.h"
#include "Statement.h"
#include "Tables.h"

#include <QStringList>

#include <algorithm>

namespace kvl::ChangeJournal {

namespace {

// A table the journal follows: the triggers' prefix and what the entry names as its
// documents (the row's own id for a header, its header for a line, both ends of a link).
struct Followed
{
    const char *prefix;
    QString table;
    QString document; // "" : none
    QString linked;   // "" : none
};

QList<Followed> followed()
{
    return {{"sfk", Sfk::table, Sfk::id, {}},
            {"kcmx", Kcmx::table, Kcmx::documentId, {}},
            {"jzmx", Jzmx::table, Jzmx::settlementId, Jzmx::documentId},
            {"wldw", Partner::table, {}, {}},
            {"spzl", Goods::table, {}, {}},
            {"gsyg", Staff::table, {}, {}}};
}

// "INSERT INTO 变更记录(...) VALUES (...);" for the row as `side` (NEW or OLD) holds it.
QString noteOf(const Followed &f, const QString &side)
{
    QStringList columns{Journal::tableName, Journal::rowId},
        values{u'\'' + f.table + u'\'', side + QStringLiteral(".id")};
    if (!f.document.isEmpty()) {
        columns << Journal::documentId;
        values << side + u'.' + f.document;
    }
    if (!f.linked.isEmpty()) {
        columns << Journal::linkedId;
        values << side + u'.' + f.linked;
    }
    return QStringLiteral("INSERT INTO %1(%2) VALUES (%3);")
        .arg(Journal::table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString idList(const std::vector<qint64> &ids)
{
    QStringList out;
    out.reserve(qsizetype(ids.size()));
    for (const qint64 id : ids)
        out << QString::number(id);
    return out.join(u',');
}

void sortUnique(std::vector<qint64> &ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// More documents than this are not looked up one by one (a tidy of years): their
// readers read everything again, which costs no more.
constexpr size_t kLinkedLookup = 2000;

} // namespace

QString createSql()
{
    QString sql = QStringLiteral("CREATE TABLE %1 (\n"
                                 "  %2 INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                 "  %3 TEXT NOT NULL,\n"
                                 "  %4 INTEGER,\n"
                                 "  %5 INTEGER,\n"
                                 "  %6 INTEGER\n"
                                 ") STRICT;\n")
                      .arg(Journal::table, Journal::serial, Journal::tableName, Journal::rowId, Journal::documentId,
                           Journal::linkedId);
    for (const Followed &f : followed()) {
        const QString prefix = QString::fromLatin1(f.prefix) + QStringLiteral("_journal_");
        const QString newRow = noteOf(f, QStringLiteral("NEW")), oldRow = noteOf(f, QStringLiteral("OLD"));
        // A row moved to another key or document is noted where it was as well.
        QStringList keys{QStringLiteral("id")}, moved{QStringLiteral("OLD.id IS NOT NEW.id")};
        for (const QString &c : {f.document, f.linked})
            if (!c.isEmpty() && c != QLatin1String("id")) {
                keys << c;
                moved << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(c);
            }
        sql += QStringLiteral("CREATE TRIGGER %1ins AFTER INSERT ON %2 BEGIN %3 END;\n"
                              "CREATE TRIGGER %1upd AFTER UPDATE ON %2 BEGIN %4 END;\n"
                              "CREATE TRIGGER %1key AFTER UPDATE OF %5 ON %2 WHEN %6 BEGIN %7 END;\n"
                              "CREATE TRIGGER %1del AFTER DELETE ON %2 BEGIN %7 END;\n")
                   .arg(prefix, f.table, newRow, newRow, keys.join(QStringLiteral(", ")),
                        moved.join(QStringLiteral(" OR ")), oldRow);
    }
    return sql;
}

QString serverOrderSql()
{
    // Names as the server spells the journal's: quoted, as every name with Chinese characters.
    // The numbering runs as the books' owner: a 业务员 saves without any right to the clock,
    // which he could otherwise set back under the other clerks' views.
    const QString table = u'"' + Journal::table + u'"', serial = u'"' + Journal::serial + u'"';
    const QStringList followedTables = [] {
        QStringList out;
        for (const Followed &f : followed())
            out << f.table;
        return out;
    }();
    QString sql = QStringLiteral(R"SQL(
CREATE TABLE kvl_journal_clock (books bigint NOT NULL, serial bigint NOT NULL);
INSERT INTO kvl_journal_clock SELECT pg_current_xact_id()::text::bigint, coalesce(max(%2), 0) FROM %1;
CREATE SEQUENCE kvl_journal_pending;
ALTER TABLE %1 ALTER COLUMN %2 DROP IDENTITY;
ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT -nextval('kvl_journal_pending');
CREATE FUNCTION kvl_journal_number() RETURNS trigger LANGUAGE plpgsql
  SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE
  pending bigint;
  base bigint;
BEGIN
  -- The transaction's first entry numbers them all; the later ones find theirs done.
  IF NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = NEW.%2) THEN
    RETURN NULL;
  END IF;
  SELECT count(*) INTO pending FROM %1 WHERE %2 < 0;
  UPDATE kvl_journal_clock SET serial = serial + pending RETURNING serial - pending INTO base;
  UPDATE %1 AS e SET %2 = base + p.n
    FROM (SELECT %2 AS was, row_number() OVER (ORDER BY %2 DESC) AS n FROM %1 WHERE %2 < 0) AS p
    WHERE e.%2 = p.was;
  RETURN NULL;
END $f$;
CREATE CONSTRAINT TRIGGER kvl_journal_number AFTER INSERT ON %1 DEFERRABLE INITIALLY DEFERRED
  FOR EACH ROW EXECUTE FUNCTION kvl_journal_number();
CREATE FUNCTION kvl_journal_emptied() RETURNS trigger LANGUAGE plpgsql
  SECURITY DEFINER SET search_path FROM CURRENT AS $f$
BEGIN
  UPDATE kvl_journal_clock SET books = pg_current_xact_id()::text::bigint;
  RETURN NULL;
END $f$;
)SQL")
                      .arg(table, serial);
    for (const QString &t : followedTables)
        sql += QStringLiteral("CREATE TRIGGER kvl_journal_emptied AFTER TRUNCATE ON \"%1\" "
                              "FOR EACH STATEMENT EXECUTE FUNCTION kvl_journal_emptied();\n")
                   .arg(t);
    return sql;
}

ServerClock serverClock(Connection &conn)
{
    ServerClock out;
    ServerLink *link = conn.server();
    if (!link)
        return out;
    EngineError error;
    const ServerResult r =
        link->run(QByteArrayLiteral("SELECT books, serial, kvl_layout_version() FROM kvl_journal_clock"), {}, &error);
    if (r.get() && r.rows() == 1 && !r.isNull(0, 0)) {
        out.books = r.value(0, 0).toInt();
        out.serial = r.value(0, 1).toInt();
        out.layout = r.value(0, 2).toInt();
    }
    return out;
}

qint64 lastSerial(Connection &conn)
{
    try {
        // Entries below zero are the reader's own transaction's, numbered when it commits.
        Statement st(conn, QStringLiteral("SELECT max(%1) FROM %2 WHERE %1 > 0").arg(Journal::serial, Journal::table));
        return st.next() && !st.isNull(0) ? st.int64(0) : 0;
    } catch (const DbError &) {
        return -1;
    }
}

Since since(Connection &conn, qint64 serial)
{
    Since out;
    out.last = serial;
    {
        // The oldest entry kept: one after the serial asked (or none at all) and
        // nothing between can have gone.
        Statement oldest(conn,
                         QStringLiteral("SELECT min(%1) FROM %2 WHERE %1 > 0").arg(Journal::serial, Journal::table));
        out.complete = !oldest.next() || oldest.isNull(0) || oldest.int64(0) <= serial + 1;
    }
    if (!out.complete)
        return out;
    Statement st(conn, QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %1 > ? ORDER BY %1")
                           .arg(Journal::serial, Journal::tableName, Journal::rowId, Journal::documentId,
                                Journal::linkedId, Journal::table));
    st.bind(1, Value::integer(serial));
    while (st.next()) {
        ++out.entries;
        out.last = st.int64(0);
        const QString table = st.text(1);
        if (table == Partner::table || table == Goods::table || table == Staff::table) {
            if (st.isNull(2))
                continue;
            std::vector<qint64> &ids = table == Partner::table ? out.partners
                                       : table == Goods::table ? out.goods
                                                               : out.staff;
            ids.push_back(st.int64(2));
            continue;
        }
        for (const int c : {3, 4})
            if (!st.isNull(c))
                out.documents.push_back(st.int64(c));
    }
    for (std::vector<qint64> *ids : {&out.documents, &out.partners, &out.goods, &out.staff})
        sortUnique(*ids);
    if (out.documents.empty() || out.documents.size() > kLinkedLookup)
        return out;
    // The other end of every link that reaches them.
    const QString list = idList(out.documents);
    Statement linked(conn, QStringLiteral("SELECT %1 FROM %3 WHERE %2 IN (%4) UNION SELECT %2 FROM %3 WHERE %1 IN (%4)")
                               .arg(Jzmx::settlementId, Jzmx::documentId, Jzmx::table, list));
    while (linked.next())
        if (!linked.isNull(0))
            out.documents.push_back(linked.int64(0));
    sortUnique(out.documents);
    return out;
}

void trim(Connection &conn, qint64 caughtUp)
{
    const qint64 keepFrom = caughtUp - kKept;
    if (keepFrom <= 0)
        return;
    try {
        // On a server no clerk writes the journal himself: its own function trims it there.
        if (conn.isServer() && ServerRules::trimsJournal(conn)) {
            ServerDialect::Translated t;
            t.sql = ServerRules::trimJournalSql().toUtf8();
            conn.runOnServer(t, {Value::integer(caughtUp)});
            return;
        }
        {
            Statement oldest(
                conn, QStringLiteral("SELECT min(%1) FROM %2 WHERE %1 > 0").arg(Journal::serial, Journal::table));
            if (!oldest.next() || oldest.isNull(0) || oldest.int64(0) > caughtUp - 2 * kKept)
                return;
        }
        Statement drop(conn, QStringLiteral("DELETE FROM %1 WHERE %2 > 0 AND %2 < ? AND %2 < (SELECT max(%2) FROM %1)")
                                 .arg(Journal::table, Journal::serial));
        drop.bind(1, Value::integer(keepFrom));
        drop.exec();
    } catch (const DbError &) {
        // A file that cannot be written now (opened to be read, a full disk) keeps a
        // longer journal; its readers are no worse off.
    }
}

} // namespace kvl::ChangeJournal
