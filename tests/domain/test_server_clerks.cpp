// The clerks of books on the test's own server: the roles the move makes, held by the
// server's grants whatever client a clerk connects with (here the plain connection and
// statements of any program), the clerks' accounts kept by the server, and the books
// held by one clerk alone for an operation that needs them so.
#include "Connection.h"
#include "DataFilePassword.h"
#include "DataPurge.h"
#include "DbErrorText.h"
#include "DocumentNumber.h"
#include "DocumentRules.h"
#include "MaintenanceTexts.h"
#include "MasterData.h"
#include "OneValue.h"
#include "ServerBooks.h"
#include "ServerClerks.h"
#include "ServerExclusive.h"
#include "ServerMaintenance.h"
#include "ServerPlace.h"
#include "ServerRules.h"
#include "TestServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

namespace {

constexpr qint64 U = 10000;

struct Answers : MaintenanceHost
{
    QStringList asked;
    bool answer = true;
    bool ask(const QString &text) override
    {
        asked << text;
        return answer;
    }
    void releaseDataFile() override {}
    void progress(const QString &) override {}
    void tell(const QString &) override {}
};

DocumentDraft shipment(const QString &number, qint64 amount)
{
    DocumentDraft d;
    d.kind = DocumentKind::Shipment;
    d.partnerId = 1;
    d.date = QDate(2026, 5, 6);
    d.number = number;
    DraftLine l;
    l.goodsId = 1;
    l.goodsName = QStringLiteral("绿茶");
    l.quantity = U;
    l.price = amount;
    l.amount = amount;
    d.lines << l;
    return d;
}

// The text the program shows for what `sql` run on `conn` failed with; empty when it ran.
QString refusalOf(Connection &conn, const QString &sql)
{
    try {
        conn.exec(sql);
    } catch (const DbError &e) {
        return DbErrorText(e.message(), QString(), e.errors());
    }
    return QString();
}

} // namespace

class TestServerClerks : public QObject
{
    Q_OBJECT

    TestServer m_server;
    QTemporaryDir m_dir;
    QString m_file;

    // Over TCP with a password: the way a clerk's computer signs in (scram-sha-256).
    ServerSettings account(const QString &database, const QString &user, const QString &password,
                           const QString &computer = QString())
    {
        ServerSettings s = m_server.overTcp(database);
        s.user = user;
        s.password = password;
        s.computer = computer;
        return s;
    }

    // A database owned by the shop's manager account `owner` (no superuser), as the
    // README makes it; its name.
    QString shopDatabase(const QString &owner)
    {
        static int n = 0;
        QString name = QStringLiteral("shop%1").arg(++n);
        Connection admin;
        admin.connectServer(m_server.local(QStringLiteral("postgres")));
        admin.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2 TEMPLATE template0 ENCODING 'UTF8' "
                                  "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                       .arg(name, owner));
        return name;
    }

    // The fresh data file moved by the manager laoban into a new database of his; its name.
    QString movedBooks()
    {
        QString db = shopDatabase(QStringLiteral("laoban"));
        Connection file, books;
        file.connect(m_file, DataFilePassword());
        books.connectServer(account(db, QStringLiteral("laoban"), QStringLiteral("老板口令")));
        const MaintenanceResult moved = MoveBooksToServer(file, books);
        if (moved.outcome != MaintenanceResult::Done)
            qFatal("the books did not move: %s", qPrintable(moved.message));
        books.exec(QStringLiteral("INSERT INTO 往来单位 (id, 单位编号, 单位名称) VALUES (1, 'A1', '华东商行')"));
        books.exec(QStringLiteral("INSERT INTO 商品资料 (id, 商品编号, 商品名称) VALUES (1, 'S1', '绿茶')"));
        books.exec(QStringLiteral("UPDATE PH SET dw=1, sp=1"));
        return db;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.started(), qPrintable(m_server.output()));
        QProcess mk;
        mk.start(QStringLiteral(KVL_MKDATA), {m_dir.path()});
        QVERIFY(mk.waitForFinished(60000) && mk.exitCode() == 0);
        m_file = m_dir.filePath(QStringLiteral("KVL.DTA"));
        Connection admin;
        admin.connectServer(m_server.local(QStringLiteral("postgres")));
        admin.exec(QStringLiteral("CREATE ROLE laoban LOGIN CREATEROLE PASSWORD '老板口令'"));
        admin.exec(QStringLiteral("CREATE ROLE zhanggui LOGIN PASSWORD '掌柜口令'"));
    }

    // An account that may not make roles cannot give the clerks theirs: the move is refused
    // before anything is written.
    void moverWithoutRolesIsRefused()
    {
        const QString db = shopDatabase(QStringLiteral("zhanggui"));
        Connection file, books;
        file.connect(m_file, DataFilePassword());
        books.connectServer(account(db, QStringLiteral("zhanggui"), QStringLiteral("掌柜口令")));
        const MaintenanceResult moved = MoveBooksToServer(file, books);
        QCOMPARE(moved.outcome, MaintenanceResult::Refused);
        QCOMPARE(moved.message,
                 QStringLiteral("服务器上的帐户“zhanggui”没有建立用户的权限，不能为各操作员分配管理员、"
                                "业务员的角色。\r\r请服务器的管理员先授予这个帐户建立用户的权限，再迁移。"));
        QCOMPARE(scalar(books, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()")),
                 0);
    }

    // A 业务员 connected with the plain connection of any client: his work goes through, and
    // what his role does not allow the server refuses, each with the program's text.
    void clerkIsHeldToHisWork()
    {
        const QString db = movedBooks();
        Connection boss;
        boss.connectServer(account(db, QStringLiteral("laoban"), QStringLiteral("老板口令")));
        QCOMPARE(ServerClerks::roleOf(boss), ClerkRole::Manager);
        QVERIFY(ServerClerks::add(boss, QStringLiteral("小王"), ClerkRole::Clerk, QStringLiteral("wang-1"),
                                  QStringLiteral("wang-1"))
                    .done);

        Connection wang;
        wang.connectServer(account(db, QStringLiteral("小王"), QStringLiteral("wang-1")));
        QCOMPARE(ServerClerks::roleOf(wang), ClerkRole::Clerk);

        // His work: shipments, a settlement, a partner changed, a document deleted.
        Answers yes;
        const DocumentResult first = SaveGoodsDocument(wang, shipment(QStringLiteral("CH00000001"), 100 * U), yes);
        QCOMPARE(first.outcome, DocumentResult::Done);
        const DocumentResult second = SaveGoodsDocument(wang, shipment(QStringLiteral("CH00000002"), 40 * U), yes);
        QCOMPARE(second.outcome, DocumentResult::Done);
        const DocumentResult third = SaveGoodsDocument(wang, shipment(QStringLiteral("CH00000003"), 7 * U), yes);
        QCOMPARE(third.outcome, DocumentResult::Done);
        DocumentDraft jz;
        jz.kind = DocumentKind::Settlement;
        jz.partnerId = 1;
        jz.date = QDate(2026, 5, 7);
        jz.number = ProposeDocumentNumber(wang, DocumentKind::Settlement);
        jz.settles = {first.id};
        QCOMPARE(SaveSettlementDocument(wang, jz).outcome, DocumentResult::Done);
        const MasterResult goods = AddMasterRecord(wang, MasterTable::Goods,
                                                   {{QStringLiteral("商品编号"), Value(QStringLiteral("S2"))},
                                                    {QStringLiteral("商品名称"), Value(QStringLiteral("红茶"))}});
        QVERIFY2(goods.outcome == MasterResult::Done, qPrintable(goods.message));
        QCOMPARE(refusalOf(wang, QStringLiteral("UPDATE 往来单位 SET 单位名称='华东商行二部' WHERE id=1")), QString());
        QCOMPARE(DeleteDocument(wang, third.id, yes).outcome, DocumentResult::Done);
        QVERIFY(scalar(boss, QStringLiteral("SELECT count(*) FROM 变更记录")) > 0);

        // What his role does not allow, as any client would try it.
        const QString notPermitted = MaintenanceTexts::notPermitted();
        const struct
        {
            const char *what, *sql;
            QString refusal;
        } refused[] = {
            {"company name", "UPDATE PH SET UserName='别家'", notPermitted},
            {"login password", "UPDATE PH SET pass=''", notPermitted},
            {"counter set back", "UPDATE PH SET dh_ysk=0",
             QStringLiteral("只有管理员才能修改系统参数（编号只能向前）。")},
            {"settings", "DELETE FROM 系统设置", ServerRules::settingsText()},
            {"templates", "DELETE FROM report", ServerRules::templatesText()},
            {"the clerks' roles", "DELETE FROM kvl_roles", notPermitted},
            {"a settled document", "DELETE FROM sfk WHERE 单号='CH00000001'",
             QStringLiteral("此单已经结帐，不能删除！")},
            {"documents in bulk", "DELETE FROM kcmx WHERE true",
             QStringLiteral("只有管理员才能成批删除单据（整理数据库）。")},
            {"a table", "DROP TABLE sfk", notPermitted},
            {"an account", "CREATE ROLE 小李 LOGIN", notPermitted},
            {"the manager's password", "ALTER ROLE laoban PASSWORD 'x'", notPermitted},
            {"the manager's group", "GRANT \"kvl管理员_%1\" TO 小王", notPermitted},
        };
        for (const auto &r : refused) {
            const QString got = refusalOf(wang, QString::fromUtf8(r.sql).arg(db));
            QVERIFY2(got == r.refusal, qPrintable(QString::fromUtf8(r.what) + QStringLiteral(": ") + got));
        }
        // The purge's first step, marking what it takes, is refused him already.
        try {
            DataPurge::purgeAllSettled(wang);
            QFAIL("a 业务员 purged the settled documents");
        } catch (const DbError &e) {
            QCOMPARE(DbErrorText(e.message(), QString(), e.errors()), ServerRules::settledMarkText());
        }
        QCOMPARE(ServerClerks::add(wang, QStringLiteral("小李"), ClerkRole::Manager, QStringLiteral("li"),
                                   QStringLiteral("li"))
                     .message,
                 notPermitted);
        QCOMPARE(scalar(boss, QStringLiteral("SELECT count(*) FROM sfk")), 3);
        QCOMPARE(textOf(boss, QStringLiteral("SELECT UserName FROM PH")),
                 textOf(wang, QStringLiteral("SELECT UserName FROM PH")));
        QCOMPARE(textOf(boss, QStringLiteral("SELECT 单位名称 FROM 往来单位 WHERE id=1")),
                 QStringLiteral("华东商行二部"));

        // The manager does all of it.
        QCOMPARE(refusalOf(boss, QStringLiteral("UPDATE PH SET dh_ysk=0")), QString());
        DataPurge::purgeAllSettled(boss);
        QCOMPARE(scalar(boss, QStringLiteral("SELECT count(*) FROM sfk")), 1);
    }

    // The clerks as 数据库维护 keeps them: added with a role, a password reset, suspended and
    // let in again; names are names, however they are spelled.
    void clerksAreKeptByTheServer()
    {
        const QString db = movedBooks();
        Connection boss;
        boss.connectServer(account(db, QStringLiteral("laoban"), QStringLiteral("老板口令")));

        const struct
        {
            const char *name, *password, *repeated;
            QString message, field;
        } refusals[] = {
            {"  ", "a", "a", QStringLiteral("请录入用户名！"), QStringLiteral("name")},
            {"pg_clerk", "a", "a", QStringLiteral("用户名不能以“pg_”开头，请换一个用户名！"), QStringLiteral("name")},
            {"一二三四五六七八九十一二三四五六七八九十一二", "a", "a",
             QStringLiteral("用户名太长，最多63个字节（21个汉字），请缩短后再保存！"), QStringLiteral("name")},
            {"小赵", "", "", QStringLiteral("请录入口令！"), QStringLiteral("password")},
            {"小赵", "zhao", "zhao2", QStringLiteral("两次录入的口令不一样，请重新录入！"),
             QStringLiteral("password2")},
            {"laoban", "a", "a", QStringLiteral("服务器上已经有用户“laoban”，请换一个用户名！"),
             QStringLiteral("name")},
        };
        for (const auto &r : refusals) {
            const ClerkResult got = ServerClerks::add(boss, QString::fromUtf8(r.name), ClerkRole::Clerk,
                                                      QString::fromUtf8(r.password), QString::fromUtf8(r.repeated));
            QVERIFY(!got.done);
            QCOMPARE(got.message, r.message);
            QCOMPARE(got.field, r.field);
        }

        const QString odd = QStringLiteral("王\"; DROP TABLE sfk; --");
        QVERIFY(ServerClerks::add(boss, odd, ClerkRole::Clerk, QStringLiteral("o-1"), QStringLiteral("o-1")).done);
        QVERIFY(ServerClerks::add(boss, QStringLiteral("小赵"), ClerkRole::Manager, QStringLiteral("zhao-1"),
                                  QStringLiteral("zhao-1"))
                    .done);
        QCOMPARE(scalar(boss, QStringLiteral("SELECT count(*) FROM sfk")), 0); // the table is there
        const QList<ClerkAccount> clerks = ServerClerks::list(boss);
        QStringList shown;
        for (const ClerkAccount &a : clerks)
            shown << QStringLiteral("%1 %2%3").arg(a.name, ClerkRoleName(a.role),
                                                   a.suspended ? QStringLiteral(" 停用") : QString());
        QCOMPARE(shown, (QStringList{QStringLiteral("laoban 管理员"), QStringLiteral("小赵 管理员"),
                                     odd + QStringLiteral(" 业务员")}));
        // The server keeps the verifier, never the password.
        Connection super;
        super.connectServer(m_server.local(db));
        QVERIFY(textOf(super, QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = '小赵'"))
                    .startsWith(QLatin1String("SCRAM-SHA-256$")));

        // A second 管理员 manages the clerks himself.
        Connection zhao;
        zhao.connectServer(account(db, QStringLiteral("小赵"), QStringLiteral("zhao-1")));
        QCOMPARE(ServerClerks::roleOf(zhao), ClerkRole::Manager);
        QVERIFY(ServerClerks::resetPassword(zhao, odd, QStringLiteral("o-2"), QStringLiteral("o-2")).done);
        const auto signIn = [&](const QString &user, const QString &password) {
            try {
                Connection c;
                c.connectServer(account(db, user, password));
                return QString();
            } catch (const DbError &e) {
                return ServerPlace::signInRefusal(e, account(db, user, password));
            }
        };
        QCOMPARE(signIn(odd, QStringLiteral("o-1")), QStringLiteral("用户名或密码不正确,请重新录入！"));
        QCOMPARE(signIn(odd, QStringLiteral("o-2")), QString());

        QCOMPARE(ServerClerks::setSuspended(zhao, QStringLiteral("小赵"), true).message,
                 QStringLiteral("不能停用自己的帐户！"));
        QCOMPARE(ServerClerks::setSuspended(zhao, QStringLiteral("无此人"), true).message,
                 QStringLiteral("没有操作员“无此人”。"));
        QVERIFY(ServerClerks::setSuspended(zhao, odd, true).done);
        QVERIFY(ServerClerks::list(boss)[2].suspended);
        const QString suspended = QStringLiteral("帐户“%1”不能登录服务器上的数据库“%2”（已经停用，或不是这个数据库的"
                                                 "操作员），请与管理员联系。")
                                      .arg(odd, db);
        QCOMPARE(signIn(odd, QStringLiteral("o-2")), suspended);
        QVERIFY(ServerClerks::setSuspended(zhao, odd, false).done);
        QCOMPARE(signIn(odd, QStringLiteral("o-2")), QString());

        // Made again by a 管理员 who did not move the books (as after the layout is made anew),
        // the roles stand as they were and still hold a 业务员 to his work.
        ServerClerks::setUp(zhao);
        QCOMPARE(ServerClerks::list(boss).size(), 3);
        {
            Connection clerk;
            clerk.connectServer(account(db, odd, QStringLiteral("o-2")));
            QCOMPARE(ServerClerks::roleOf(clerk), ClerkRole::Clerk);
            QCOMPARE(refusalOf(clerk, QStringLiteral("UPDATE PH SET UserName='别家'")),
                     MaintenanceTexts::notPermitted());
        }

        // Another shop's books on the same server: his account is not one of their clerks.
        const QString other = movedBooks();
        QVERIFY(ServerClerks::managerGroup(other) != ServerClerks::managerGroup(db));
        try {
            Connection c;
            c.connectServer(account(other, odd, QStringLiteral("o-2")));
            QFAIL("a clerk of one shop signed in to another's books");
        } catch (const DbError &e) {
            QCOMPARE(ServerPlace::signInRefusal(e, account(other, odd, QString())),
                     QStringLiteral("帐户“%1”不能登录服务器上的数据库“%2”（已经停用，或不是这个数据库的操作员），"
                                    "请与管理员联系。")
                         .arg(odd, other));
        }
    }

    // An operation that needs the books to itself: refused while another clerk is signed
    // in, naming his computer; while it holds them nobody signs in; a connection that goes
    // lets them go.
    void booksToOneClerkAlone()
    {
        const QString db = movedBooks();
        Connection boss;
        boss.connectServer(account(db, QStringLiteral("laoban"), QStringLiteral("老板口令"), QStringLiteral("账房")));
        QVERIFY(
            ServerClerks::add(boss, QStringLiteral("小钱"), ClerkRole::Clerk, QStringLiteral("q"), QStringLiteral("q"))
                .done);
        QCOMPARE(ServerExclusive::signIn(boss), QString());

        auto wang = std::make_unique<Connection>();
        wang->connectServer(account(db, QStringLiteral("小钱"), QStringLiteral("q"), QStringLiteral("仓库-2号机")));
        QCOMPARE(ServerExclusive::signIn(*wang), QString());
        QCOMPARE(ServerExclusive::othersSignedIn(boss), QStringList{QStringLiteral("仓库-2号机")});

        const QString lockedByWang = QStringLiteral("数据库被［仓库-2号机］上的用户锁定，请稍后再试......");
        QCOMPARE(ServerExclusive::acquire(boss), lockedByWang);
        Answers host;
        const MaintenanceResult tidy = TidyServerBooks(boss, SettledPurge::All, QDate(), host);
        QCOMPARE(tidy.outcome, MaintenanceResult::Refused);
        QCOMPARE(tidy.message, lockedByWang);
        QVERIFY(host.asked.isEmpty());
        // Refused, the manager is still signed in as before.
        QCOMPARE(ServerExclusive::othersSignedIn(*wang), QStringList{QStringLiteral("账房")});

        wang.reset(); // he signs out (or his program ends); the server lets his hold go as his link ends
        QTRY_VERIFY(ServerExclusive::othersSignedIn(boss).isEmpty());
        {
            ServerExclusive::Hold hold(boss);
            QVERIFY2(hold.held(), qPrintable(hold.refused()));
            Connection li;
            li.connectServer(account(db, QStringLiteral("小钱"), QStringLiteral("q"), QStringLiteral("门市")));
            const QString lockedByBoss = QStringLiteral("数据库被［账房］上的用户锁定，请稍后再试......");
            QCOMPARE(ServerExclusive::heldByOther(li), lockedByBoss);
            QCOMPARE(ServerExclusive::signIn(li), lockedByBoss);
        }
        Connection li;
        li.connectServer(account(db, QStringLiteral("小钱"), QStringLiteral("q"), QStringLiteral("门市")));
        QCOMPARE(ServerExclusive::heldByOther(li), QString());
        QCOMPARE(ServerExclusive::signIn(li), QString());
        li.disconnect();
        QTRY_VERIFY(ServerExclusive::othersSignedIn(boss).isEmpty());

        // Alone, the tidy runs; a hold whose connection went lets the books go with it.
        const MaintenanceResult alone = TidyServerBooks(boss, SettledPurge::All, QDate(), host);
        QVERIFY2(alone.outcome == MaintenanceResult::Done, qPrintable(alone.message));
        QCOMPARE(host.asked, QStringList{MaintenanceTexts::tidyQuestion()});
        QCOMPARE(ServerExclusive::acquire(boss), QString());
        boss.disconnect();
        Connection again;
        again.connectServer(account(db, QStringLiteral("小钱"), QStringLiteral("q")));
        QCOMPARE(ServerExclusive::signIn(again), QString());
    }
};

QTEST_GUILESS_MAIN(TestServerClerks)
#include "test_server_clerks.moc"
