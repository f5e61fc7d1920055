// A clerk's save when the link to the books on a server breaks under it: the backend ended
// from a second connection while a line is written or while the server commits, the server
// stopped and started again, the answer to a COMMIT lost on the way. Each time nothing is
// written half, the clerk reads what became of his save, and the next save on the same
// connection works once the server is back, its number following the last without a gap.
#include "Connection.h"
#include "DbErrorText.h"
#include "DocumentNumber.h"
#include "DocumentRules.h"
#include "MaintenanceOperations.h"
#include "OneValue.h"
#include "Schema.h"
#include "ServerBooks.h"
#include "ServerExclusive.h"
#include "ServerLink.h"
#include "Statement.h"
#include "TestServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <poll.h>
#include <thread>

using namespace kvl;
using namespace kvl::test;

namespace {

constexpr qint64 U = 10000; // one unit in ten-thousandths

struct NoQuestions : Questions
{
    bool ask(const QString &) override { return true; }
};

// A link between the program and the server that passes every byte, until it is told to
// lose the server's answer to the next COMMIT: the COMMIT reaches the server, which
// commits, and the link is then cut before a byte of the answer comes back. New links pass
// again, unless the relay is told to take none (the network still gone).
class Relay
{
public:
    explicit Relay(quint16 serverPort) : m_serverPort(serverPort)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(m_listen, 8) == 0
            && ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { pump(); });
    }
    ~Relay()
    {
        m_stop = true;
        m_thread.join();
        for (const Pair &p : m_pairs) {
            ::close(p.client);
            ::close(p.server);
        }
        ::close(m_listen);
    }
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;

    quint16 port() const { return m_port; }
    void loseNextCommitAnswer() { m_loseCommit = true; }
    void refuseNewLinks() { m_refuse = true; }
    int commitsCut() const { return m_cut; }

private:
    struct Pair
    {
        int client = -1, server = -1;
        bool commitSent = false;
    };

    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }

    void accept()
    {
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (m_refuse) {
            ::close(client);
            return;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(m_serverPort);
        if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        m_pairs.push_back({client, server, false});
    }

    // Passes what one side sent to the other; false when the pair is done.
    bool pass(Pair &p, bool fromClient)
    {
        char buffer[65536];
        const ssize_t n = ::read(fromClient ? p.client : p.server, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        if (fromClient && m_loseCommit && QByteArray::fromRawData(buffer, n).contains("COMMIT")) {
            m_loseCommit = false;
            p.commitSent = true;
        } else if (!fromClient && p.commitSent) {
            // The server answered the COMMIT: it is done there, and the answer goes nowhere.
            ++m_cut;
            return false;
        }
        return ::write(fromClient ? p.server : p.client, buffer, size_t(n)) == n;
    }

    void pump()
    {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Pair &p : m_pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            // Only the pairs polled: one accepted now is read at the next round.
            const size_t polled = m_pairs.size();
            if (fds[0].revents & POLLIN)
                accept();
            for (size_t i = 0; i < polled; ++i) {
                Pair &p = m_pairs[i];
                bool alive = true;
                if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))
                    alive = pass(p, true);
                if (alive && fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR))
                    alive = pass(p, false);
                if (!alive) {
                    ::close(p.client);
                    ::close(p.server);
                    p.client = p.server = -1;
                }
            }
            std::erase_if(m_pairs, [](const Pair &p) { return p.client < 0; });
        }
    }

    quint16 m_serverPort;
    quint16 m_port = 0;
    int m_listen = -1;
    std::vector<Pair> m_pairs;
    std::atomic<bool> m_stop{false}, m_loseCommit{false}, m_refuse{false};
    std::atomic<int> m_cut{0};
    std::thread m_thread;
};

} // namespace

class TestServerDropped : public QObject
{
    Q_OBJECT
    TestServer m_server;
    QTemporaryDir m_dir;

    // A database holding fresh books with one partner and one goods item; its settings.
    ServerSettings freshBooks()
    {
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("fresh%1.DTA").arg(++n));
        Schema::createDataFile(path, QStringLiteral("测试商行"));
        Connection file, books;
        file.connect(path, Schema::databasePassword());
        ServerSettings settings = m_server.newDatabase();
        books.connectServer(settings);
        const MaintenanceResult moved = MoveBooksToServer(file, books);
        if (moved.outcome != MaintenanceResult::Done)
            qFatal("the books did not move: %s", qPrintable(moved.message));
        books.exec(QStringLiteral("INSERT INTO 往来单位 (id, 单位编号, 单位名称) VALUES (1, 'A1', '华东商行')"));
        books.exec(QStringLiteral("INSERT INTO 商品资料 (id, 商品编号, 商品名称) VALUES (1, 'S1', '绿茶')"));
        return settings;
    }

    // A shipment as the editor saves it, under the number proposed now or `number`.
    static DocumentResult saveShipment(Connection &conn, const QString &number = QString())
    {
        DocumentDraft d;
        d.kind = DocumentKind::Shipment;
        d.partnerId = 1;
        d.date = QDate(2026, 5, 6);
        d.number = number.isEmpty() ? ProposeDocumentNumber(conn, DocumentKind::Shipment) : number;
        DraftLine l;
        l.goodsId = 1;
        l.goodsName = QStringLiteral("绿茶");
        l.quantity = 2 * U;
        l.price = 50 * U;
        l.amount = 100 * U;
        d.lines = {l};
        NoQuestions none;
        return SaveGoodsDocument(conn, d, none);
    }

    // The shipments' numbers in the order they were written, and the counters in PH.
    static QString stored(Connection &c)
    {
        QStringList numbers;
        Statement st(c, QStringLiteral("SELECT 单号 FROM sfk ORDER BY id"));
        while (st.next())
            numbers << st.text(0);
        return numbers.join(u',') + QStringLiteral(" lines ")
               + QString::number(scalar(c, QStringLiteral("SELECT count(*) FROM kcmx"))) + QStringLiteral(" PH ")
               + textOf(c, QStringLiteral("SELECT sfk||'/'||dh_ysk FROM PH"));
    }

    // The backend of `database` that waits in pg_sleep, ended from a connection of its own.
    void endSleepingBackend(const QString &database)
    {
        Connection admin;
        admin.connectServer(m_server.local(QStringLiteral("postgres")));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            Statement st(admin, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                               "WHERE datname = ? AND wait_event = 'PgSleep'"));
            st.bind(1, Value(database));
            if (st.next())
                return;
            QThread::msleep(20);
        }
        QFAIL("the save never reached the sleeping trigger");
    }

private slots:
    void initTestCase() { QVERIFY2(m_server.started(), qPrintable(m_server.output())); }
    // A case that failed while the server was stopped leaves it running for the next.
    void cleanup()
    {
        if (!m_server.running())
            QVERIFY(m_server.start());
    }

    // The backend ended while the save writes a line, or while the server runs the checks
    // of its COMMIT: rolled back, told so, and the same connection saves next time.
    void backendEndedMidSave_data()
    {
        QTest::addColumn<QString>("trigger"); // the sleep the save meets, made on kcmx
        QTest::newRow("while a line is written") << "CREATE TRIGGER sleepy AFTER INSERT ON kcmx "
                                                    "FOR EACH ROW EXECUTE FUNCTION sleepy()";
        QTest::newRow("while the server commits")
            << "CREATE CONSTRAINT TRIGGER sleepy AFTER INSERT ON kcmx "
               "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION sleepy()";
    }
    void backendEndedMidSave()
    {
        QFETCH(QString, trigger);
        const ServerSettings settings = freshBooks();
        Connection clerk;
        clerk.connectServer(settings);
        QCOMPARE(saveShipment(clerk).outcome, DocumentResult::Done);
        const QString before = stored(clerk);
        {
            Connection admin;
            admin.connectServer(settings);
            admin.execNative(QStringLiteral("CREATE FUNCTION sleepy() RETURNS trigger LANGUAGE plpgsql AS "
                                            "$$ BEGIN PERFORM pg_sleep(60); RETURN NULL; END $$"));
            admin.execNative(trigger);
        }
        DocumentResult r;
        std::thread saving([&] { r = saveShipment(clerk); });
        endSleepingBackend(settings.database);
        saving.join();
        QCOMPARE(r.outcome, DocumentResult::Failed);
        QCOMPARE(r.message, ConnectionLostText(true));
        Connection admin;
        admin.connectServer(settings);
        QCOMPARE(stored(admin), before);
        admin.execNative(QStringLiteral("DROP TRIGGER sleepy ON kcmx"));
        // The next save on the clerk's own connection: opened again, numbered after the first.
        const DocumentResult again = saveShipment(clerk);
        QCOMPARE(again.outcome, DocumentResult::Done);
        QCOMPARE(again.number, QStringLiteral("CH00000002"));
        QCOMPARE(stored(admin), QStringLiteral("CH00000001,CH00000002 lines 2 PH 2/2"));
    }

    // The server stopped while the clerk works: his save is refused with the text while it is
    // down and goes through once it is back; a restart while he is idle passes unnoticed.
    void serverStoppedAndStartedAgain()
    {
        const ServerSettings settings = freshBooks();
        Connection clerk;
        clerk.connectServer(settings);
        QCOMPARE(saveShipment(clerk).outcome, DocumentResult::Done);
        QVERIFY(m_server.stop());
        // The editor proposed its number before; 保存 pressed twice while the server is down.
        const QString proposed = QStringLiteral("CH00000002");
        const DocumentResult down = saveShipment(clerk, proposed);
        QCOMPARE(down.outcome, DocumentResult::Failed);
        QCOMPARE(down.message, ConnectionLostText(true));
        QCOMPARE(saveShipment(clerk, proposed).message, ConnectionLostText(true));
        QVERIFY(m_server.start());
        QCOMPARE(saveShipment(clerk).number, QStringLiteral("CH00000002"));
        QVERIFY(m_server.restart());
        QCOMPARE(saveShipment(clerk).number, QStringLiteral("CH00000003"));
        Connection admin;
        admin.connectServer(settings);
        QCOMPARE(stored(admin), QStringLiteral("CH00000001,CH00000002,CH00000003 lines 3 PH 3/3"));
    }

    // A signed-in clerk's link opened again after a restart holds the books shared again, so
    // an operation that needs them alone still waits for him; while one has them, his new
    // link is not used (his save is refused as out of reach), and it is once that ends.
    void sharedHoldTakenAgainOnANewLink()
    {
        const ServerSettings settings = freshBooks();
        Connection clerk;
        clerk.connectServer(settings);
        QCOMPARE(ServerExclusive::signIn(clerk), QString());
        QVERIFY(m_server.restart());
        QCOMPARE(saveShipment(clerk).number, QStringLiteral("CH00000001"));
        // The new link is set as the first was.
        EngineError error;
        for (const auto &[setting, value] : {std::pair{"jit", "off"}, std::pair{"work_mem", "64MB"}}) {
            const ServerResult shown = clerk.server()->run(QByteArray("SHOW ") + setting, {}, &error);
            QVERIFY2(shown.get(), qPrintable(error.description));
            QCOMPARE(shown.value(0, 0).toString(), QString::fromLatin1(value));
        }
        Connection boss;
        boss.connectServer(settings);
        QCOMPARE(ServerExclusive::othersSignedIn(boss).size(), 1);
        QVERIFY(!ServerExclusive::acquire(boss).isEmpty());

        QVERIFY(m_server.restart());
        QCOMPARE(ServerExclusive::acquire(boss), QString());
        // The editor proposed its number before.
        QCOMPARE(saveShipment(clerk, QStringLiteral("CH00000002")).message, ConnectionLostText(true));
        ServerExclusive::release(boss);
        QCOMPARE(saveShipment(clerk).number, QStringLiteral("CH00000002"));
        QCOMPARE(ServerExclusive::othersSignedIn(boss).size(), 1);
        QCOMPARE(stored(boss), QStringLiteral("CH00000001,CH00000002 lines 2 PH 2/2"));
    }

    // The server commits and its answer is lost on the way: asked again on a new link the
    // save is known done; with no link to be had, the clerk is told it may be either, and
    // it was in fact done once.
    void commitAnswerLost_data()
    {
        QTest::addColumn<bool>("linkBack");
        QTest::addColumn<QString>("told"); // empty: saved
        QTest::newRow("a new link at once") << true << QString();
        QTest::newRow("no link to be had") << false << CommitUnknownText();
    }
    void commitAnswerLost()
    {
        QFETCH(bool, linkBack);
        QFETCH(QString, told);
        const ServerSettings settings = freshBooks();
        Relay relay(m_server.overTcp(settings.database).port);
        ServerSettings through = m_server.overTcp(settings.database);
        through.port = relay.port();
        Connection clerk;
        clerk.connectServer(through);
        QCOMPARE(saveShipment(clerk).outcome, DocumentResult::Done);
        relay.loseNextCommitAnswer();
        if (!linkBack)
            relay.refuseNewLinks();
        const DocumentResult r = saveShipment(clerk);
        QCOMPARE(relay.commitsCut(), 1);
        QVERIFY2(r.outcome == (told.isEmpty() ? DocumentResult::Done : DocumentResult::Failed), qPrintable(r.message));
        QCOMPARE(r.message, told);
        Connection admin;
        admin.connectServer(settings);
        QCOMPARE(stored(admin), QStringLiteral("CH00000001,CH00000002 lines 2 PH 2/2"));
    }
};

QTEST_MAIN(TestServerDropped)
#include "test_server_dropped.moc"
