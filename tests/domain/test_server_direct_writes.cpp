// The books on a server against direct writes: each case a script run with psql, the
// server's own client, under a clerk's own account and password, once as a 业务员 and once
// as a 管理员, on small books the program's rules wrote; what the server refused it refused
// with the program's Chinese text, whoever the clerk. The same table runs on books moved to
// the server and on books of the layout before these rules, brought up to date by the
// program's upgrade.
#include "BooksRules.h"
#include "ChangeJournal.h"
#include "Connection.h"
#include "DataFilePassword.h"
#include "DocumentNumber.h"
#include "DocumentRules.h"
#include "OneValue.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "ServerBooks.h"
#include "ServerClerks.h"
#include "ServerRules.h"
#include "SmallBooks.h"
#include "Statement.h"
#include "TestServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

namespace {

constexpr qint64 U = test::kUnit;

// The manager's login is created once in initTestCase with this password, and every database made
// by movedBooks is owned by it; startPsql hands the password to psql through PGPASSWORD.
const QString kManager = QStringLiteral("laoban"), kManagerPassword = QStringLiteral("老板口令");
// The 业务员's login is created only with the first books (ServerClerks::add); each later database
// just grants it that database's clerk group, so one account and password serve both databases.
const QString kClerk = QStringLiteral("小王"), kClerkPassword = QStringLiteral("wang-1");

using test::AnswerYes;

// The small books on the server.
void writeBooks(Connection &c)
{
    test::writeSmallBooks(c);
}

// Expected value for a case the server refused, in the same "refused: text" form that outcome
// builds from psql's error output.
QString refused(const QString &text)
{
    return QStringLiteral("refused: ") + text;
}

// What outcome returns when psql exits cleanly, writes nothing to stderr and prints nothing.
const QString kDone = QStringLiteral("done");

// Expected value for statements that printed something: outcome joins psql's output lines with
// single spaces, so two rows 199999 and 299999 are expected as done("199999 299999").
QString done(const char *output)
{
    return kDone + QStringLiteral(": ") + QString::fromUtf8(output);
}

} // namespace

// Builds two databases once, one moved and one upgraded from layout 7, then runs every scripted
// write against each of them twice: once as the 业务员 and once as the 管理员, each through psql.
class TestServerDirectWrites : public QObject
{
    Q_OBJECT

    TestServer m_server;
    // Holds the data files created before each move to the server.
    QTemporaryDir m_dir;
    // Database names set in initTestCase; every data row and both later cases run against them.
    QString m_moved, m_upgraded;

    // The server's TCP settings for `database`, with the user and password replaced, so each
    // connection signs in under a clerk's own account.
    ServerSettings account(const QString &database, const QString &user, const QString &password)
    {
        ServerSettings s = m_server.overTcp(database);
        s.user = user;
        s.password = password;
        return s;
    }

    // The sample books moved by the manager into a new database of his, with a 业务员; its name.
    QString movedBooks()
    {
        // The counter gives each call a new database name: shop1 for the moved books and shop2 for
        // the books upgradedBooks builds on top of it. The branch below relies on n == 1 for the
        // first call.
        static int n = 0;
        QString db = QStringLiteral("shop%1").arg(++n);
        {
            // The connection to postgres lives only in this block, so it ends before the new
            // database is used.
            Connection admin;
            admin.connectServer(m_server.local(QStringLiteral("postgres")));
            // The manager owns the new database, so his own connection below can move the books
            // into it.
            admin.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2 TEMPLATE template0 ENCODING 'UTF8' "
                                      "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                           .arg(db, kManager));
        }
        const QString path = m_dir.filePath(db + QStringLiteral(".dta"));
        Schema::createDataFile(path, QStringLiteral("规则商行"));
        Connection file, books;
        file.connect(path, DataFilePassword());
        books.connectServer(account(db, kManager, kManagerPassword));
        // qFatal stops the whole run, because every later row depends on these books.
        const MaintenanceResult moved = MoveBooksToServer(file, books);
        if (moved.outcome != MaintenanceResult::Done)
            qFatal("the books did not move: %s", qPrintable(moved.message));
        // The sample books are written only after the move, so they pass through the rules the
        // move installed.
        writeBooks(books);
        // The server's accounts are the server's: the 业务员 of the first books joins these.
        if (n == 1) {
            // The first database creates the clerk's login; if that fails nothing else can run as
            // a 业务员.
            if (!ServerClerks::add(books, kClerk, ClerkRole::Clerk, kClerkPassword, kClerkPassword).done)
                qFatal("no 业务员");
        } else {
            // Logins belong to the server, not to a database, so for later databases the existing
            // 业务员 only joins the clerk group of this database.
            books.execNative(QStringLiteral("GRANT \"%1\" TO %2").arg(ServerClerks::clerkGroup(db), kClerk));
        }
        return db;
    }

    // The sample books as the layout before these rules left them (the books' rules, the
    // guards of the roles and the owner's rights of the journal's writers gone, the 业务员
    // writing the aging ranges and the journal himself), then opened by a 管理员's program.
    QString upgradedBooks()
    {
        // Starts from freshly moved books, so this database is separate from m_moved.
        QString db = movedBooks();
        {
            Connection super;
            super.connectServer(m_server.local(db));
            // The expression captures the name in each BooksRules statement that begins with
            // CREATE TRIGGER. For example, "CREATE TRIGGER x ..." drops the function
            // "kvl_trigger_x"(), and CASCADE takes the trigger with it.
            static const QRegularExpression trigger(QStringLiteral("^CREATE TRIGGER (\\S+)"));
            for (const QString &sql : BooksRules::statements())
                if (const QRegularExpressionMatch m = trigger.match(sql); m.hasMatch())
                    super.execNative(QStringLiteral("DROP FUNCTION \"kvl_trigger_%1\"() CASCADE").arg(m.captured(1)));
            // Undoes the rest of the rules. It drops the guard, numbering-lock and trim functions,
            // switches every journal trigger function back to SECURITY INVOKER with no
            // search_path, and grants the clerk role direct writes on 账龄区间 and 变更记录. Finally it
            // marks the books as layout 7. In the LIKE pattern the backslashes make each
            // underscore match literally.
            super.execNative(QStringLiteral(
                "DROP FUNCTION kvl_guard_journal, kvl_guard_shared, kvl_guard_settled_mark, kvl_number_lock, "
                "kvl_journal_trim CASCADE;"
                "DO $f$ DECLARE r record; BEGIN FOR r IN SELECT oid::regprocedure AS fn FROM pg_proc "
                "WHERE proname LIKE 'kvl\\_trigger\\_%\\_journal\\_%' LOOP "
                "EXECUTE format('ALTER FUNCTION %s SECURITY INVOKER RESET search_path', r.fn); END LOOP; END $f$;"
                "DO $f$ BEGIN EXECUTE format('GRANT INSERT, UPDATE, DELETE ON \"账龄区间\", \"变更记录\" TO %I', "
                "(SELECT clerk FROM kvl_roles)); END $f$;"
                "SELECT kvl_set_layout_version(7)"));
        }
        // The upgrade is run over the manager's account, as a 管理员's program would open the books.
        Connection boss;
        boss.connectServer(account(db, kManager, kManagerPassword));
        // Checks that the older layout really took hold before upgrading; otherwise the upgraded
        // rows would test nothing.
        if (SchemaUpgrade::fileVersion(boss) != 7)
            qFatal("not the older layout");
        // After this the rows expect exactly the same answers as on the moved books.
        SchemaUpgrade::upgrade(boss);
        return db;
    }

    // psql running `sql` in a transaction it rolls back, stopping at the first error.
    void startPsql(QProcess &p, const QString &database, const QString &user, const QString &password,
                   const QString &sql)
    {
        // psql comes from PATH, with a fixed install path as the fallback.
        QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
        if (psql.isEmpty())
            psql = QStringLiteral("/usr/lib/postgresql/15/bin/psql");
        // PGPASSWORD lets psql sign in without a prompt. PGCLIENTENCODING keeps the Chinese SQL
        // and the server's Chinese error texts in UTF-8, which outcome decodes.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), password);
        env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
        p.setProcessEnvironment(env);
        // Used only for host and port; user and database are passed to psql directly.
        const ServerSettings s = account(database, user, password);
        // -X skips the user's psqlrc, -q silences command tags, and -A with -t prints bare
        // unaligned values, so output compares as plain text. ON_ERROR_STOP makes psql stop at the
        // first error and exit non-zero.
        p.start(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                       QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), s.host,
                       QStringLiteral("-p"), QString::number(s.port), QStringLiteral("-U"), user, QStringLiteral("-d"),
                       database});
        // Every case is rolled back, so no row changes what the next row (or the manager's run of
        // the same row) sees. `sql` gets a closing semicolon here. On an error psql stops before
        // ROLLBACK, and the open transaction ends with the connection.
        p.write((QStringLiteral("BEGIN;\n%1;\nROLLBACK;\n").arg(sql)).toUtf8());
        // Closing stdin ends psql's input, so it exits after the script instead of waiting.
        p.closeWriteChannel();
    }

    // What it said: the refusal's text, or what the statements printed.
    static QString outcome(QProcess &p)
    {
        // A script that hangs, for example one stuck behind a lock, yields this text instead of
        // stalling the test.
        if (!p.waitForFinished(30000))
            return QStringLiteral("psql did not finish");
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        // Only a zero exit with an empty stderr counts as done; any stderr output, notices
        // included, is treated as a refusal.
        if (p.exitCode() == 0 && err.isEmpty())
            return out.isEmpty() ? kDone : kDone + QStringLiteral(": ") + out.split(u'\n').join(u' ');
        // When the error carries {B} and {E} markers, only the text between them is compared;
        // otherwise all of stderr is. For example, "ERROR: {B}X{E}" gives "refused: X", and the +3
        // skips the three-character marker.
        const qsizetype b = err.indexOf(QLatin1String("{B}")), e = err.indexOf(QLatin1String("{E}"));
        return refused(b >= 0 && e > b ? err.mid(b + 3, e - b - 3) : err);
    }

    // Blocking run. oneNumberGivenTwiceAtOnce calls startPsql and outcome separately so it can act
    // while psql waits.
    QString byPsql(const QString &database, const QString &user, const QString &password, const QString &sql)
    {
        QProcess p;
        startPsql(p, database, user, password, sql);
        return outcome(p);
    }

private slots:
    // CREATEROLE lets the manager's own connection create the 业务员's login in movedBooks. The moved
    // books must be built first, since that first call is the one that creates the clerk.
    void initTestCase()
    {
        QVERIFY2(m_server.started(), qPrintable(m_server.output()));
        Connection admin;
        admin.connectServer(m_server.local(QStringLiteral("postgres")));
        admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE PASSWORD '%2'").arg(kManager, kManagerPassword));
        m_moved = movedBooks();
        m_upgraded = upgradedBooks();
    }

    void directWrites_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("asClerk");
        QTest::addColumn<QString>("asManager");
        // Expected refusals are built from the program's own texts, so the table follows any
        // change in wording.
        const QString journal = refused(ServerRules::journalText());
        const QString aging = refused(ServerRules::agingRangesText());
        const QString templates = refused(ServerRules::templatesText());
        const QString settings = refused(ServerRules::settingsText());
        const QString mark = refused(ServerRules::settledMarkText());
        // asClerk and asManager differ only for shared settings and the settled mark; every other
        // row expects the same answer from both clerks.
        const struct
        {
            const char *name, *sql;
            QString asClerk, asManager;
        } cases[] = {
            // The journal: its triggers write it as a clerk works; nobody writes it himself.
            {"a partner renamed, noted by the journal",
             "UPDATE 往来单位 SET 单位名称 = '华东商行二部' WHERE id = 1;"
             "SELECT count(*) FROM 变更记录 WHERE 表名 = '往来单位' AND 序号 < 0",
             done("1"), done("1")},
            {"journal: an entry made up", "INSERT INTO 变更记录 (表名, 记录id) VALUES ('sfk', 1)", journal, journal},
            {"journal: an entry changed", "UPDATE 变更记录 SET 记录id = 0", journal, journal},
            {"journal: emptied", "DELETE FROM 变更记录", journal, journal},
            {"journal: truncated", "TRUNCATE 变更记录", journal, journal},
            // Shared settings: a 管理员 may change them, delete every age range included.
            {"aging ranges: all deleted", "DELETE FROM 账龄区间", aging, kDone},
            {"aging ranges: one added", "INSERT INTO 账龄区间 (序号, 起始天数, 截止天数) VALUES (99, 1000, NULL)",
             aging, kDone},
            {"aging ranges: truncated", "TRUNCATE 账龄区间", aging, kDone},
            {"templates: renamed", "UPDATE report SET name = name || '2'", templates, kDone},
            {"templates: all deleted", "DELETE FROM report", templates, kDone},
            {"settings: one added", "INSERT INTO 系统设置 (名称, 值) VALUES ('试验项', '0')", settings, kDone},
            {"settings: emptied", "DELETE FROM 系统设置", settings, kDone},
            // 结帐 follows the links: a 管理员's tidy sets it, a 业务员 never (the program's
            // save writes it off, which anyone may).
            {"settled mark set by hand", "UPDATE sfk SET 结帐 = 1 WHERE id = 5", mark, kDone},
            {"a document stored marked settled",
             "INSERT INTO sfk (id, 制单日期, 类别, 单号, dw_id, 结帐) "
             "VALUES (60, '2026-06-01 00:00:00', '出货', 'CH00000060', 1, 1)",
             mark, kDone},
            {"settled mark written off", "UPDATE sfk SET 结帐 = 0 WHERE id IN (1, 5)", kDone, kDone},
            // The books' own rules, for every clerk alike.
            {"a settled document's amount", "UPDATE sfk SET 应收款金额（出货） = 300000 WHERE id = 1",
             refused(BooksRules::headerNotLinesText()), refused(BooksRules::headerNotLinesText())},
            {"a settled document's lines", "UPDATE kcmx SET sl = sl * 2, je = je * 2 WHERE sf_id = 1",
             refused(BooksRules::settledUnchangedText()), refused(BooksRules::settledUnchangedText())},
            {"a settled document's line in place, the sum kept",
             "UPDATE kcmx SET sl = 40000, dj = 50000 WHERE sf_id = 1", refused(BooksRules::settledUnchangedText()),
             refused(BooksRules::settledUnchangedText())},
            {"a line added to a settled document",
             "INSERT INTO kcmx (sf_id, kcsp_id, sl, dj, je) VALUES (1, 1, 10000, 10000, 10000)",
             refused(BooksRules::settledUnchangedText()), refused(BooksRules::settledUnchangedText())},
            {"a settlement's links all set to document 1, settled already",
             "UPDATE jzmx SET sfid_mx = 1 WHERE sf_id = 4", refused(SchemaUpgrade::overTakingText()),
             refused(SchemaUpgrade::overTakingText())},
            {"a settlement's link set to 1 fen (the rest of the money an advance)",
             "UPDATE jzmx SET 结帐金额 = 1 WHERE sf_id = 4 AND sfid_mx = 1;"
             "SELECT 未结金额 FROM 单据未结 WHERE id IN (1, 4) ORDER BY id",
             done("199999 299999"), done("199999 299999")},
            {"a link raised past the settlement's money",
             "INSERT INTO jzmx (sf_id, sfid_mx, 结帐金额) VALUES (4, 5, 50000);"
             "UPDATE jzmx SET 结帐金额 = 150000 WHERE sf_id = 4 AND sfid_mx = 5",
             refused(BooksRules::settlementOverTakenText()), refused(BooksRules::settlementOverTakenText())},
            {"a settlement's money lowered below its links",
             "UPDATE sfk SET 结帐、应付款金额（进货） = 100000 WHERE id = 4",
             refused(BooksRules::settlementOverTakenText()), refused(BooksRules::settlementOverTakenText())},
            {"a link to another partner's document", "INSERT INTO jzmx (sf_id, sfid_mx, 结帐金额) VALUES (4, 3, 10000)",
             refused(BooksRules::linkPartnerText()), refused(BooksRules::linkPartnerText())},
            {"a shipment settling", "INSERT INTO jzmx (sf_id, sfid_mx, 结帐金额) VALUES (1, 5, 10000)",
             refused(BooksRules::linkKindText()), refused(BooksRules::linkKindText())},
            {"a link taking nothing", "INSERT INTO jzmx (sf_id, sfid_mx, 结帐金额) VALUES (4, 5, 0)",
             refused(BooksRules::linkPositiveText()), refused(BooksRules::linkPositiveText())},
            {"a link taking more than is open", "INSERT INTO jzmx (sf_id, sfid_mx, 结帐金额) VALUES (4, 5, 400000)",
             refused(SchemaUpgrade::overTakingText()), refused(SchemaUpgrade::overTakingText())},
            {"a document given another's number", "UPDATE sfk SET 单号 = 'CH00000001' WHERE id = 5",
             refused(BooksRules::duplicateNumberText()), refused(BooksRules::duplicateNumberText())},
            {"a document stored past the counters",
             "INSERT INTO sfk (id, 制单日期, 类别, 单号, dw_id) VALUES (500, '2026-06-01 00:00:00', '出货', "
             "'CH00000500', 1);"
             "SELECT sfk, dh_ysk FROM ph",
             done("500|500"), done("500|500")},
            {"a document of an unknown kind",
             "INSERT INTO sfk (id, 制单日期, 类别, 单号, dw_id) VALUES (61, '2026-06-01 00:00:00', '退货', 'TH1', 1)",
             refused(BooksRules::documentKindText()), refused(BooksRules::documentKindText())},
            {"a settled document moved to another partner", "UPDATE sfk SET dw_id = 2 WHERE id = 1",
             refused(BooksRules::linkedChangeText()), refused(BooksRules::linkedChangeText())},
            {"2 x 10 = 5", "INSERT INTO kcmx (sf_id, kcsp_id, sl, dj, je) VALUES (5, 1, 20000, 100000, 50000)",
             refused(BooksRules::lineArithmeticText()), refused(BooksRules::lineArithmeticText())},
            {"a line below zero", "UPDATE kcmx SET sl = -10000, je = -100000 WHERE sf_id = 5",
             refused(BooksRules::lineFiguresText()), refused(BooksRules::lineFiguresText())},
            {"goods lines on a settlement",
             "INSERT INTO kcmx (sf_id, kcsp_id, sl, dj, je) VALUES (4, 1, 10000, 10000, 10000)",
             refused(BooksRules::linesOnlyOnGoodsText()), refused(BooksRules::linesOnlyOnGoodsText())},
            {"an open document's header not its lines",
             "UPDATE sfk SET 应收款金额（出货） = 应收款金额（出货） + 1 WHERE id = 5",
             refused(BooksRules::headerNotLinesText()), refused(BooksRules::headerNotLinesText())},
            {"a line changed: the header follows",
             "UPDATE kcmx SET sl = 40000, je = 400000 WHERE sf_id = 5; SELECT 应收款金额（出货） FROM sfk WHERE id = 5",
             done("400000"), done("400000")},
        };
        // Each case becomes two rows, named for example "moved: journal: emptied" and "upgraded
        // from layout 7: journal: emptied".
        for (const auto &[books, database] :
             {std::pair{"moved", m_moved}, std::pair{"upgraded from layout 7", m_upgraded}})
            for (const auto &c : cases)
                QTest::addRow("%s: %s", books, c.name)
                    << database << QString::fromUtf8(c.sql) << c.asClerk << c.asManager;
    }
    // Both runs use the same SQL in separate rolled-back transactions, so the clerk's run never
    // changes what the manager's run finds.
    void directWrites()
    {
        QFETCH(QString, database);
        QFETCH(QString, sql);
        QFETCH(QString, asClerk);
        QFETCH(QString, asManager);
        QCOMPARE(byPsql(database, kClerk, kClerkPassword, sql), asClerk);
        QCOMPARE(byPsql(database, kManager, kManagerPassword, sql), asManager);
    }

    // The program trims the journal at its start as whichever clerk signs in: a 业务员's trim
    // drops what no reader needs, and nobody's drops the newest entries.
    void journalTrimmedByAnyClerk()
    {
        // Both connections stay open for the whole case: the manager writes the partners, and the
        // trim and reads happen as the 业务员.
        Connection boss, wang;
        boss.connectServer(account(m_moved, kManager, kManagerPassword));
        wang.connectServer(account(m_moved, kClerk, kClerkPassword));
        // Writes three times kKept partners; the check below confirms the journal then holds more
        // entries than that.
        boss.exec(QStringLiteral("INSERT INTO 往来单位 (id, 单位编号, 单位名称) "
                                 "SELECT 1000 + n, 'T' || n, '试' || n FROM generate_series(1, %1) n")
                      .arg(3 * ChangeJournal::kKept));
        // The newest serial is taken before any trim; the case ends by checking that no trim moved
        // it.
        const qint64 newest = ChangeJournal::lastSerial(wang);
        QVERIFY(scalar(boss, QStringLiteral("SELECT count(*) FROM 变更记录")) > 3 * ChangeJournal::kKept);
        // Asked to drop everything, the server's trim keeps the newest entries a reader may need.
        QCOMPARE(byPsql(m_moved, kClerk, kClerkPassword,
                        QStringLiteral("SELECT kvl_journal_trim(9223372036854775807) > 0; "
                                       "SELECT count(*) FROM 变更记录 WHERE 序号 >= %1")
                            .arg(newest - ChangeJournal::kKept)),
                 done("t %1").arg(ChangeJournal::kKept + 1));
        // This trim, run as the 业务员 through the program, stays: exactly kKept + 1 entries remain
        // afterwards.
        ChangeJournal::trim(wang, newest);
        QCOMPARE(scalar(boss, QStringLiteral("SELECT count(*) FROM 变更记录")), ChangeJournal::kKept + 1);
        QCOMPARE(ChangeJournal::lastSerial(boss), newest);
        // A reader starting from the oldest kept serial still finds the journal complete, with
        // kKept entries.
        const ChangeJournal::Since since = ChangeJournal::since(wang, newest - ChangeJournal::kKept);
        QVERIFY(since.complete);
        QCOMPARE(since.entries, ChangeJournal::kKept);
    }

    // Two clerks giving one number at the same moment, neither saved yet: the second waits
    // for the first and is refused once it is saved.
    void oneNumberGivenTwiceAtOnce()
    {
        Connection boss, super;
        boss.connectServer(account(m_moved, kManager, kManagerPassword));
        super.connectServer(m_server.local(m_moved));
        // The manager's renumbering stays uncommitted while the 业务员's psql tries the same number.
        Transaction first(boss);
        boss.exec(QStringLiteral("UPDATE sfk SET 单号 = 'CH00000099' WHERE id = 5"));
        QProcess second;
        startPsql(second, m_moved, kClerk, kClerkPassword,
                  QStringLiteral("INSERT INTO sfk (id, 制单日期, 类别, 单号, dw_id) "
                                 "VALUES (70, '2026-06-01 00:00:00', '出货', 'CH00000099', 1)"));
        // Polls until exactly one lock is waiting, which shows psql is blocked behind the first
        // transaction; committing earlier would not test the wait.
        QTRY_COMPARE(scalar(super, QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted")), 1);
        // Once the first number is saved, the waiting insert resumes and hits the duplicate-number
        // rule.
        first.commit();
        // outcome waits up to 30 seconds for psql to finish.
        QCOMPARE(outcome(second), refused(BooksRules::duplicateNumberText()));
    }
};

// A core application is enough: the cases only run processes and connections.
QTEST_GUILESS_MAIN(TestServerDirectWrites)
#include "test_server_direct_writes.moc"
