// Moving the books between the two engines: the program's own layout read from a fresh
// data file, made on the other side, filled row for row and checked before the commit.
#include "ServerBooks.h"

#include "AutoBackup.h"
#include "AutoBackupSettings.h"
#include "BackupCodec.h"
#include "BackupRestore.h"
#include "BooksCheck.h"
#include "ChangeJournal.h"
#include "Connection.h"
#include "DbErrorText.h"
#include "MaintenanceError.h"
#include "MaintenanceTexts.h"
#include "OpenAmountsSql.h"
#include "OwnLayout.h"
#include "SafeFile.h"
#include "SchemaUpgrade.h"
#include "ServerClerks.h"
#include "ServerDialect.h"
#include "ServerExclusive.h"
#include "ServerPlace.h"
#include "Statement.h"
#include "Tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace kvl {

namespace {

// Rows written by one statement: few enough for any engine's limit on parameters.
constexpr int kBatchRows = 100;

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A table's name as the server's statements spell it: the layout folds names of ASCII
// letters to lower case there (the program's spelling stays in a note on the table).
QString serverName(const QString &name)
{
    const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    return quoted(ascii ? name.toLower() : name);
}

// One table of the layout as the copy reads and writes it.
struct TableCopy
{
    QString name;
    QStringList columns;
    QStringList types;    // INTEGER, TEXT or BLOB, as the file declares them
    bool ownRowid = true; // the rowid is a number of the row's own, not its integer key
};

QList<TableCopy> tablesOf(Connection &conn)
{
    QList<TableCopy> tables;
    for (const OwnLayout::Object &o : OwnLayout::objects()) {
        // The file's password gate belongs to the file, not to the books.
        if (o.type != QLatin1String("table") || o.name.startsWith(QLatin1String("kvl_")))
            continue;
        TableCopy t{o.name, {}, {}, true};
        int keys = 0;
        bool integerKey = false;
        Statement info(conn, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
        info.bind(1, Value(o.name));
        while (info.next()) {
            t.columns << info.text(0);
            t.types << info.text(1).toUpper();
            if (info.int64(2) > 0) {
                ++keys;
                integerKey = info.text(1).toUpper() == QLatin1String("INTEGER");
            }
        }
        t.ownRowid = !(keys == 1 && integerKey);
        tables << t;
    }
    return tables;
}

// The program's objects of `type`; for the server, the open amounts in the view's shape
// for its planner.
QStringList layoutOf(const QString &type, bool forServer = false)
{
    QStringList out;
    for (const OwnLayout::Object &o : OwnLayout::objects())
        if (o.type == type && !o.name.startsWith(QLatin1String("kvl_")))
            out << (forServer && o.name == OpenAmount::table ? OpenAmountsSql::serverView() : o.sql);
    return out;
}

// The server's statistics of the tables just filled, taken in the filling transaction:
// without them its planner guesses until its own housekeeping comes round, and a first
// statistics refresh right after a move took several times as long.
void analyze(Connection &server, const QList<TableCopy> &tables)
{
    QStringList names;
    for (const TableCopy &t : tables)
        names << serverName(t.name);
    server.execNative(QStringLiteral("ANALYZE %1").arg(names.join(u',')));
}

// The figures that tell two copies of a table apart: its rows and, per column, the values
// present and the sum of the numbers or of the lengths of the texts and bytes.
QString figuresOf(Connection &conn, const TableCopy &t)
{
    QStringList terms{QStringLiteral("count(*)")};
    for (int c = 0; c < t.columns.size(); ++c) {
        const QString col = quoted(t.columns[c]);
        terms << QStringLiteral("count(%1)").arg(col)
              << (t.types[c] == QLatin1String("INTEGER") ? QStringLiteral("sum(%1)").arg(col)
                                                         : QStringLiteral("sum(length(%1))").arg(col));
    }
    Statement st(conn, QStringLiteral("SELECT %1 FROM %2").arg(terms.join(u','), quoted(t.name)));
    QStringList out;
    if (st.next())
        for (int c = 0; c < st.columnCount(); ++c)
            out << (st.isNull(c) ? QStringLiteral("-") : st.text(c));
    return out.join(u' ');
}

qint64 copyRows(Connection &from, Connection &to, const TableCopy &t)
{
    QStringList names;
    if (t.ownRowid)
        names << QStringLiteral("rowid");
    for (const QString &c : t.columns)
        names << quoted(c);
    const QString list = names.join(u',');
    Statement read(from, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(list, quoted(t.name)));
    const int width = int(names.size());
    const QString row = QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(u',') + QLatin1Char(')');
    std::vector<Value> pending;
    qint64 rows = 0;
    auto write = [&] {
        const int n = int(pending.size()) / width;
        if (n == 0)
            return;
        Statement insert(
            to,
            QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(quoted(t.name), list, QStringList(n, row).join(u',')));
        for (size_t i = 0; i < pending.size(); ++i)
            insert.bind(int(i) + 1, pending[i]);
        insert.exec();
        rows += n;
        pending.clear();
    };
    while (read.next()) {
        for (int c = 0; c < width; ++c)
            pending.push_back(read.value(c));
        if (int(pending.size()) >= kBatchRows * width)
            write();
    }
    write();
    return rows;
}

// Copies every table and checks each; returns the rows copied, or the text of the first
// table whose copy differs.
qint64 copyAndCheck(Connection &from, Connection &to, QString *mismatch)
{
    qint64 rows = 0;
    for (const TableCopy &t : tablesOf(from)) {
        // The change journal tells the readers of this file what changed under them; the
        // books' readers on the other side start from the books whole, and a journal of
        // years (a file never trimmed) would only be deleted there again.
        if (t.name == Journal::table)
            continue;
        rows += copyRows(from, to, t);
        const QString was = figuresOf(from, t), now = figuresOf(to, t);
        if (was != now) {
            *mismatch = QStringLiteral("表［%1］复制后核对不符（%2 / %3）。").arg(t.name, was, now);
            return -1;
        }
    }
    return rows;
}

// The name and column of each key the engine numbers itself (AUTOINCREMENT in the file).
QList<std::pair<QString, QString>> numberedKeys()
{
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\S+)"));
    static const QRegularExpression key(QStringLiteral("(\\S+)\\s+INTEGER\\s+PRIMARY\\s+KEY\\s+AUTOINCREMENT"));
    QList<std::pair<QString, QString>> out;
    for (const QString &sql : layoutOf(QStringLiteral("table"))) {
        const QRegularExpressionMatch k = key.match(sql);
        if (k.hasMatch())
            out.append({head.match(sql).captured(1), k.captured(1)});
    }
    return out;
}

qint64 scalarOf(Statement &st)
{
    return st.next() && !st.isNull(0) ? st.int64(0) : 0;
}

// The server's counters of new keys start after the file's: the largest key in use, or a
// larger one the file's engine handed out before its row was deleted.
void carryCountersToServer(Connection &file, Connection &server)
{
    QList<std::pair<QString, QString>> counters;
    {
        Statement ids(server, QStringLiteral("SELECT c.relname, a.attname FROM pg_attribute a "
                                             "JOIN pg_class c ON c.oid = a.attrelid "
                                             "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                             "WHERE n.nspname = current_schema() AND a.attidentity <> ''"));
        while (ids.next())
            counters.append({ids.text(0), ids.text(1)});
    }
    for (const auto &[table, column] : counters) {
        qint64 handedOut = 0;
        for (const auto &[name, key] : numberedKeys()) {
            if (name.compare(table, Qt::CaseInsensitive) != 0 || key.compare(column, Qt::CaseInsensitive) != 0)
                continue;
            Statement seq(file, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
            seq.bind(1, Value(name));
            handedOut = scalarOf(seq);
        }
        Statement set(server, QStringLiteral("SELECT setval(pg_get_serial_sequence(quote_ident(:t), :c), "
                                             "greatest(:was, (SELECT coalesce(max(%1), 0) FROM %2)) + 1, false)")
                                  .arg(column, quoted(table)));
        set.bind(QStringLiteral("t"), Value(table));
        set.bind(QStringLiteral("c"), Value(column));
        set.bind(QStringLiteral("was"), Value::integer(handedOut));
        set.exec();
    }
}

// The file's engine remembers the largest key it handed out; the server's counter may be
// past the largest key still in use.
void carryCountersToFile(Connection &server, Connection &file)
{
    for (const auto &[table, column] : numberedKeys()) {
        Statement last(server, QStringLiteral("SELECT coalesce((SELECT last_value FROM pg_sequences WHERE "
                                              "schemaname = current_schema() AND sequencename = "
                                              "split_part(pg_get_serial_sequence(quote_ident(:t), :c), '.', 2)), 0)"));
        last.bind(QStringLiteral("t"), Value(table));
        last.bind(QStringLiteral("c"), Value(column.toLower()));
        const qint64 handedOut = scalarOf(last);
        Statement drop(file, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"));
        drop.bind(1, Value(table));
        drop.exec();
        Statement keep(file, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) "
                                            "SELECT ?, max(?, coalesce((SELECT max(%1) FROM %2), 0))")
                                 .arg(column, quoted(table)));
        keep.bind(1, Value(table));
        keep.bind(2, Value::integer(handedOut));
        keep.exec();
    }
}

MaintenanceResult outcome(MaintenanceResult::Outcome o, const QString &text, bool information = false)
{
    MaintenanceResult r;
    r.outcome = o;
    r.message = text;
    r.information = information;
    return r;
}

QString failureText(const DbError &e)
{
    return DbErrorText(e.message(), QString(), e.errors());
}

} // namespace

MaintenanceResult MoveBooksToServer(Connection &file, Connection &server)
{
    try {
        if (SchemaUpgrade::fileVersion(file) != SchemaUpgrade::currentVersion())
            return outcome(MaintenanceResult::Refused,
                           QStringLiteral("数据文件的版本与本程序不同，请先用本程序打开它（完成升级）后再迁移。"));
        {
            Statement any(server, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"));
            if (scalarOf(any) != 0)
                return outcome(MaintenanceResult::Refused,
                               QStringLiteral("服务器上的数据库“%1”不是空的，不能迁移到那里。\r\r"
                                              "请为本系统新建一个空的数据库，再迁移。")
                                   .arg(server.path()));
        }
        if (const QString cannot = ServerClerks::cannotSetUp(server); !cannot.isEmpty())
            return outcome(MaintenanceResult::Refused, cannot);
        // Books the program would refuse to store go nowhere.
        if (const QString fault = BooksCheck::firstFault(file); !fault.isEmpty())
            return outcome(MaintenanceResult::Refused,
                           QStringLiteral("数据文件中的数据不符合本系统的规则，不能迁移：\r\r%1").arg(fault));
        const QList<TableCopy> tables = tablesOf(file);
        Transaction tr(server);
        server.execNative(ServerDialect::supportSql());
        for (const OwnLayout::Object &o : OwnLayout::objects()) {
            if (o.type != QLatin1String("table") || o.name.startsWith(QLatin1String("kvl_")))
                continue;
            QStringList columns;
            for (const TableCopy &t : tables)
                if (t.name == o.name)
                    columns = t.columns;
            for (const QString &one : ServerDialect::layoutStatements(o.sql, columns))
                server.execNative(one);
        }
        QString mismatch;
        const qint64 rows = copyAndCheck(file, server, &mismatch);
        if (rows < 0)
            return outcome(MaintenanceResult::Failed,
                           mismatch + QStringLiteral("\r\r迁移没有完成，服务器上的数据库仍是空的。"));
        // The links and indexes come after the rows, which the file already held to them.
        for (const QString &type : {QStringLiteral("index"), QStringLiteral("trigger"), QStringLiteral("view")})
            for (const QString &sql : layoutOf(type, true))
                for (const QString &one : ServerDialect::layoutStatements(sql))
                    server.execNative(one);
        carryCountersToServer(file, server);
        // Clerks write at the same time there: the journal numbered as they commit.
        server.execNative(ChangeJournal::serverOrderSql());
        server.exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaUpgrade::fileVersion(file)));
        // The mover becomes the books' first 管理员.
        ServerClerks::setUp(server);
        analyze(server, tables);
        tr.commit();
        return outcome(MaintenanceResult::Done,
                       QStringLiteral("数据已经全部迁移到服务器上的数据库“%1”，共%2行，逐表核对无误。")
                           .arg(server.path())
                           .arg(rows),
                       true);
    } catch (const DbError &e) {
        return outcome(MaintenanceResult::Failed,
                       QStringLiteral("迁移没有完成，服务器上的数据库仍是空的：\r\r") + failureText(e));
    }
}

MaintenanceResult WriteServerBooksToFile(Connection &server, const QString &path, const QString &password)
{
    try {
        Connection::createDataFile(path, password);
    } catch (const DbError &e) {
        return outcome(MaintenanceResult::Refused, failureText(e));
    }
    // Every table read in one snapshot, so a save another clerk commits meanwhile is in the
    // copy whole or not at all.
    const bool snapshot = !server.inTransaction();
    try {
        if (snapshot)
            server.execNative(QStringLiteral("START TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
        Connection file;
        file.connect(path, password);
        qint64 rows = 0;
        {
            Transaction tr(file);
            for (const QString &sql : layoutOf(QStringLiteral("table")))
                file.exec(sql);
            QString mismatch;
            rows = copyAndCheck(server, file, &mismatch);
            if (rows < 0)
                throw DbError(mismatch);
            for (const QString &type : {QStringLiteral("index"), QStringLiteral("trigger"), QStringLiteral("view")})
                for (const QString &sql : layoutOf(type))
                    file.exec(sql);
            carryCountersToFile(server, file);
            file.exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaUpgrade::fileVersion(server)));
            tr.commit();
        }
        file.disconnect();
        if (snapshot)
            server.rollback();
        return outcome(MaintenanceResult::Done,
                       QStringLiteral("服务器上的数据已经写成数据文件“%1”，共%2行，逐表核对无误。").arg(path).arg(rows),
                       true);
    } catch (const DbError &e) {
        if (snapshot)
            server.rollback();
        QFile::remove(path);
        return outcome(MaintenanceResult::Failed,
                       QStringLiteral("不能把服务器上的数据写成数据文件：\r\r") + failureText(e));
    }
}

MaintenanceResult MoveBooksToServerAt(Connection &file, const ServerSettings &server, const QString &folder)
{
    Connection books;
    try {
        books.connectServer(server);
    } catch (const DbError &e) {
        return outcome(MaintenanceResult::Refused, ServerPlace::signInRefusal(e, server));
    }
    MaintenanceResult moved = MoveBooksToServer(file, books);
    if (moved.outcome != MaintenanceResult::Done)
        return moved;
    ServerSettings remembered = server;
    remembered.password.clear();
    if (!ServerPlace::write(folder, remembered))
        return outcome(
            MaintenanceResult::Failed,
            moved.message
                + QStringLiteral("\r\r但是不能在本系统的文件夹中写入服务器设置“%1”，本机仍使用原来的数据库。")
                      .arg(ServerPlace::fileName()));
    moved.message += QStringLiteral("\r\r本系统将结束。请重新启动本系统，用服务器上的帐户登录。");
    return moved;
}

MaintenanceResult ReplaceServerBooks(Connection &file, Connection &server)
{
    const QString unchanged = QStringLiteral("\r\r服务器上的数据没有改变。");
    try {
        if (SchemaUpgrade::fileVersion(file) != SchemaUpgrade::currentVersion()
            || SchemaUpgrade::fileVersion(server) != SchemaUpgrade::currentVersion())
            return outcome(MaintenanceResult::Refused,
                           QStringLiteral("数据的版本与本程序不同，不能恢复到服务器上。") + unchanged);
        const QList<TableCopy> tables = tablesOf(file);
        QStringList names;
        for (const TableCopy &t : tables)
            names << serverName(t.name);
        Transaction tr(server);
        // The rows come from a checked file whole: the rules' triggers (and the change
        // journal's) wait until every table is filled, as when the books were moved.
        for (const QString &name : names)
            server.execNative(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(name));
        server.execNative(QStringLiteral("TRUNCATE %1").arg(names.join(u',')));
        QString mismatch;
        const qint64 rows = copyAndCheck(file, server, &mismatch);
        if (rows < 0)
            return outcome(MaintenanceResult::Failed, mismatch + unchanged);
        for (const QString &name : names)
            server.execNative(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(name));
        carryCountersToServer(file, server);
        // The journal's triggers were held back over the TRUNCATE: the books are marked new
        // by hand, so every clerk's views read them whole. The journal itself stays empty
        // (the backup's is not copied), and its clock runs on from where it was.
        server.execNative(QStringLiteral("UPDATE kvl_journal_clock SET books = pg_current_xact_id()::text::bigint"));
        analyze(server, tables);
        tr.commit();
        return outcome(MaintenanceResult::Done,
                       QStringLiteral("服务器上的数据已经换成备份中的数据，共%1行，逐表核对无误。").arg(rows), true);
    } catch (const DbError &e) {
        return outcome(MaintenanceResult::Failed, failureText(e) + unchanged);
    }
}

MaintenanceResult BackupServerBooks(Connection &server, const QString &backupPath, MaintenanceHost &host)
{
    host.progress(MaintenanceTexts::backupProgress());
    QString failure;
    try {
        BackupRestore::asOperation(MaintenanceTexts::backupFailed(), [&] {
            // The books written as a data file beside the backup, then encoded into it; the
            // backup's name takes the whole of it in one rename, or keeps what it held.
            SafeFile books(backupPath.trimmed()), out(backupPath.trimmed());
            books.open();
            books.close();
            QFile::remove(books.temporaryPath());
            const MaintenanceResult written = WriteServerBooksToFile(server, books.temporaryPath());
            if (written.outcome != MaintenanceResult::Done)
                throw MaintenanceError(QString(), written.message);
            QFile data(books.temporaryPath());
            if (!data.open(QIODevice::ReadOnly))
                throw MaintenanceError(QString(), data.errorString());
            out.open();
            BackupCodec::encode(data, data.size(), out.device());
            out.commit();
        });
    } catch (const MaintenanceError &e) {
        failure = e.message().isEmpty() ? MaintenanceTexts::backupFailed() : e.message();
    }
    host.progress(QString());
    if (!failure.isEmpty())
        return outcome(MaintenanceResult::Failed, failure);
    return outcome(MaintenanceResult::Done, MaintenanceTexts::backupDone());
}

MaintenanceResult RestoreServerBooks(const QString &backupPath, const ServerSettings &server, MaintenanceHost &host,
                                     const QString &password)
{
    host.progress(MaintenanceTexts::restoreProgress());
    MaintenanceResult replaced = outcome(MaintenanceResult::Failed, MaintenanceTexts::restoreFailed());
    QString failure, locked;
    try {
        BackupRestore::asOperation(MaintenanceTexts::restoreFailed(), [&] {
            // Decoded into the system's temporary folder: nothing is written beside the program.
            const QString scratch = QDir(QDir::tempPath()).filePath(QStringLiteral("KVL.DTA"));
            SafeFile decoded(scratch), compacted(scratch);
            host.releaseDataFile();
            Connection books;
            books.connectServer(server);
            // The books to this connection alone, or nothing begins.
            const ServerExclusive::Hold alone(books);
            if (!alone.held()) {
                locked = alone.refused();
                return;
            }
            Connection candidate;
            BackupRestore::openBackup(backupPath, decoded, compacted, candidate, password);
            replaced = ReplaceServerBooks(candidate, books);
        });
    } catch (const MaintenanceError &e) {
        failure = e.message().isEmpty() ? MaintenanceTexts::restoreFailed() : e.message();
    }
    host.progress(QString());
    if (!failure.isEmpty())
        return outcome(MaintenanceResult::Failed, failure);
    if (!locked.isEmpty())
        return outcome(MaintenanceResult::Refused, locked);
    if (replaced.outcome != MaintenanceResult::Done)
        return outcome(replaced.outcome, MaintenanceTexts::restoreFailed() + QStringLiteral("\r\r") + replaced.message);
    return outcome(MaintenanceResult::Done, MaintenanceTexts::restoreDone());
}

MaintenanceResult RestoreServerAutoBackup(const QString &backupPath, const ServerSettings &server,
                                          MaintenanceHost &host)
{
    if (!host.ask(MaintenanceTexts::autoBackupRestoreQuestion(QFileInfo(backupPath).fileName())))
        return outcome(MaintenanceResult::Declined, QString());
    return RestoreServerBooks(backupPath, server, host);
}

MaintenanceResult AutoBackupServerAtExit(const ServerSettings &server, const QString &dataPath, const QDateTime &now,
                                         MaintenanceHost &host)
{
    Connection books;
    AutoBackupSettings settings;
    try {
        books.connectServer(server);
        settings = AutoBackupSettings::read(books);
    } catch (const DbError &) {
        // Books the program cannot reach now hold no settings to follow.
        return outcome(MaintenanceResult::Done, QString());
    }
    return AutoBackupAsSet(
        settings, host, [&] { AutoBackup::makeFromServer(books, settings.folderFor(dataPath), settings.copies, now); });
}

} // namespace kvl
