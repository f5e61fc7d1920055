// The program started on books that a settings file beside it puts on a server: the clerk
// signs in with his own account (a wrong password told, Esc ending the start), the program
// then reads and writes the server, and nothing of the data file's own care (its login
// password, maintenance, the automatic backup) runs on the file left beside it.
#include "CoreTestData.h"
#include "MaintenanceOperations.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ServerBooks.h"
#include "ServerClerks.h"
#include "ServerExclusive.h"
#include "ServerLogin.h"
#include "ServerPlace.h"
#include "Startup.h"
#include "Statement.h"
#include "TestServer.h"
#include "WorkingWindows.h"
#include "datakvl.h"
#include "main.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kvl;

namespace {

QString uniqueKey()
{
    static int n = 0;
    return QStringLiteral("KavServer-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
}

} // namespace

class TestServerStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_server.started(), qPrintable(m_server.output())); }

    // Each row: the passwords typed, one after the other, then 确定 or Esc.
    void clerkSignsIn_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("refusals");
        QTest::newRow("right at once") << QStringList{test::TestServer::password()} << false << 0;
        QTest::newRow("wrong, then right") << QStringList{"kvl", test::TestServer::password()} << false << 1;
        QTest::newRow("wrong, then Esc") << QStringList{"kvl"} << true << 1;
        QTest::newRow("Esc at once") << QStringList{} << true << 0;
    }

    void clerkSignsIn()
    {
        QFETCH(QStringList, typed);
        QFETCH(bool, escape);
        QFETCH(int, refusals);
        CoreTestData data;
        // The file's own login password is not asked on a server: each clerk has his account.
        data.create(QStringLiteral("远航贸易"), QStringLiteral("Mi31"), true);
        ServerSettings place = m_server.overTcp(m_server.newDatabase().database);
        {
            Connection file, books;
            file.connect(data.dataFile(), Schema::databasePassword());
            books.connectServer(place);
            QCOMPARE(MoveBooksToServer(file, books).outcome, MaintenanceResult::Done);
            // The file left beside the program differs from the books from here on.
            file.exec(QStringLiteral("DELETE FROM kcmx"));
        }
        place.password.clear();
        QVERIFY(ServerPlace::write(data.folder(), place));

        MessageRecorder messages;
        ModalHandlers dialogs;
        dialogs.enqueue([&](QDialog &d) {
            auto &login = static_cast<TFmServerLogin &>(d);
            QCOMPARE(login.yhm->text(), QStringLiteral("kvl"));
            for (const QString &one : typed) {
                login.kllr->setText(one);
                QTest::mouseClick(login.RzBitBtn1, Qt::LeftButton);
            }
            if (escape) {
                QTest::keyClick(login.kllr, Qt::Key_Escape);
                QCoreApplication::processEvents();
            }
        });
        StartupOptions options;
        options.instanceKey = uniqueKey();
        options.appDir = data.folder();
        options.wait = [](int) {};
        Startup start(options);
        const StartupOutcome outcome = start.run();
        QCOMPARE(dialogs.shown(), QStringList{QStringLiteral("FmServerLogin")});
        QCOMPARE(messages.texts(), QStringList(refusals, QStringLiteral("用户名或密码不正确,请重新录入！")));
        if (escape) {
            QCOMPARE(outcome, StartupOutcome::LoginCancelled);
            QVERIFY(!start.mainWindow());
            return;
        }
        QCOMPARE(outcome, StartupOutcome::Running);
        QVERIFY(start.mainWindow()->isVisible());
        Connection &conn = session().data()->ConKVL;
        QVERIFY(conn.isServer());
        QCOMPARE(session().companyName(), QStringLiteral("远航贸易"));
        // The lines are the server's, not the emptied file's.
        Statement lines(conn, QStringLiteral("SELECT count(*) FROM kcmx"));
        QVERIFY(lines.next());
        QVERIFY(lines.int64(0) > 0);
        // The password is never written beside the program.
        QFile settings(data.folder() + ServerPlace::fileName());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains(test::TestServer::password().toUtf8()));

        // The mover is the books' 管理员.
        QCOMPARE(session().role(), ClerkRole::Manager);
        start.mainWindow()->closeWithoutQuestion();
        session().setServer(std::nullopt);
    }

    // A 业务员 signs in: while a 管理员's operation has the books to itself he is told who
    // holds them and the dialog stays; once it is done he is in, and 数据库维护 is refused him.
    void clerkSignsInAsHisRole()
    {
        CoreTestData data;
        data.create(QStringLiteral("远航贸易"), QString(), false);
        ServerSettings place = m_server.overTcp(m_server.newDatabase().database);
        Connection boss;
        {
            Connection file;
            file.connect(data.dataFile(), Schema::databasePassword());
            place.computer = QStringLiteral("账房");
            boss.connectServer(place);
            QCOMPARE(MoveBooksToServer(file, boss).outcome, MaintenanceResult::Done);
            QVERIFY(ServerClerks::add(boss, QStringLiteral("小孙"), ClerkRole::Clerk, QStringLiteral("sun"),
                                      QStringLiteral("sun"))
                        .done);
        }
        QCOMPARE(ServerExclusive::acquire(boss), QString());
        place.user = QStringLiteral("小孙");
        place.password.clear();
        place.computer.clear();
        QVERIFY(ServerPlace::write(data.folder(), place));

        MessageRecorder messages;
        ModalHandlers dialogs;
        dialogs.enqueue([&](QDialog &d) {
            auto &login = static_cast<TFmServerLogin &>(d);
            login.kllr->setText(QStringLiteral("sun"));
            QTest::mouseClick(login.RzBitBtn1, Qt::LeftButton);
            ServerExclusive::release(boss);
            login.kllr->setText(QStringLiteral("sun"));
            QTest::mouseClick(login.RzBitBtn1, Qt::LeftButton);
        });
        StartupOptions options;
        options.instanceKey = uniqueKey();
        options.appDir = data.folder();
        options.wait = [](int) {};
        Startup start(options);
        QCOMPARE(start.run(), StartupOutcome::Running);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("数据库被［账房］上的用户锁定，请稍后再试......")});
        QCOMPARE(session().role(), ClerkRole::Clerk);
        // Signed in, he holds the books shared: the manager's operation is refused now.
        QVERIFY(ServerExclusive::acquire(boss).startsWith(QStringLiteral("数据库被［")));

        messages.clear();
        QVERIFY(!WorkingWindows::runMaintenanceDialog(start.mainWindow()));
        QCOMPARE(messages.texts(), QStringList{ServerClerks::maintenanceRefused()});
        start.mainWindow()->closeWithoutQuestion();
        session().setServer(std::nullopt);
        session().setRole(ClerkRole::Manager);
    }

private:
    test::TestServer m_server;
};

QTEST_MAIN(TestServerStart)
#include "test_server_start.moc"
