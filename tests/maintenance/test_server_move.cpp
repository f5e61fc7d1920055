// 迁移到服务器 through the maintenance dialog on a real data file and the test's own
// server: what the manager types refused with its text and nothing written beside the
// program; the books moved whole, the settings file written without the password, and the
// program told to end so that its next start opens the server.
#include "AppEvents.h"
#include "DialogFixture.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ServerMoveDialog.h"
#include "ServerPlace.h"
#include "TestServer.h"
#include "Zzlsjk.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kvl;
using namespace kvl::dialogtest;

class TestServerMove : public QObject
{
    Q_OBJECT
    AppFolder m_app;
    test::TestServer m_server;

    // The maintenance dialog's 迁移到服务器 with `fill` typing into the boxes, then 迁移 once
    // and, unless it closed, 取消.
    void move(const std::function<void(TFMfwq &)> &fill)
    {
        ModalHandlers h;
        h.enqueue([&](QDialog &maintenance) {
            auto &dialog = static_cast<TFMzlsjk &>(maintenance);
            h.enqueue([&](QDialog &d) {
                auto &f = static_cast<TFMfwq &>(d);
                fill(f);
                f.BOk->click();
                if (f.isVisible())
                    f.Breturn->click();
            });
            dialog.Bfwq->click();
            if (dialog.isVisible())
                dialog.reject();
        });
        OpenMaintenanceDialog(nullptr);
    }

    // Rows and sums of the business and the counters, as either engine gives them.
    static QString figures(Connection &c)
    {
        return textOf(
            c, QStringLiteral("SELECT (SELECT count(*) FROM sfk)||'/'||(SELECT count(*) FROM kcmx)||'/'||"
                              "(SELECT count(*) FROM jzmx)||'/'||(SELECT sum(je) FROM kcmx)||'/'||"
                              "(SELECT sum(应收款金额（出货）) FROM sfk)||'/'||(SELECT count(*) FROM 往来单位)||'/'||"
                              "(SELECT sfk||'/'||dh_ysk||'/'||dh_sk||'/'||UserName FROM PH)"));
    }

    static void type(TFMfwq &f, const ServerSettings &s)
    {
        f.fwq->setText(s.host);
        f.dk->setText(QString::number(s.port));
        f.sjk->setText(s.database);
        f.yhm->setText(s.user);
        f.kl->setText(s.password);
    }

private slots:
    void initTestCase() { QVERIFY2(m_server.started(), qPrintable(m_server.output())); }
    void init() { m_app.setUp(); }
    void cleanup() { m_app.tearDown(); }

    void refusedWithoutTrace_data()
    {
        QTest::addColumn<QString>("field"); // the box left empty, or none
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("answer"); // the question answered 是
        QTest::addColumn<QString>("told");
        QTest::newRow("no database") << "sjk" << QString() << true << "请录入数据库！";
        QTest::newRow("no server") << "fwq" << QString() << true << "请录入服务器！";
        QTest::newRow("wrong password") << QString() << "错的" << true << "用户名或密码不正确,请重新录入！";
        QTest::newRow("question answered 否") << QString() << QString() << false << QString();
    }

    void refusedWithoutTrace()
    {
        QFETCH(QString, field);
        QFETCH(QString, password);
        QFETCH(bool, answer);
        QFETCH(QString, told);
        const ServerSettings target = m_server.overTcp(m_server.newDatabase().database);
        MessageRecorder messages;
        messages.queueAnswer(answer ? QMessageBox::Yes : QMessageBox::No);
        move([&](TFMfwq &f) {
            type(f, target);
            if (!password.isEmpty())
                f.kl->setText(password);
            if (!field.isEmpty())
                f.findChild<QLineEdit *>(field)->clear();
        });
        QStringList shown = messages.texts();
        if (field.isEmpty())
            QVERIFY(shown.takeFirst().startsWith(QStringLiteral("把本机的全部数据迁移到服务器")));
        QCOMPARE(shown, told.isEmpty() ? QStringList() : QStringList{told});
        QVERIFY(!ServerPlace::read(m_app.dir()));
        Connection books;
        books.connectServer(m_server.local(target.database));
        QCOMPARE(scalar(books, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname='public'")), 0);
    }

    void booksMovedAndTheProgramEnds()
    {
        const ServerSettings target = m_server.overTcp(m_server.newDatabase().database);
        const QString before = figures(current());
        QSignalSpy ended(AppEvents::instance(), &AppEvents::programEndRequested);
        MessageRecorder messages;
        messages.queueAnswer(QMessageBox::Yes);
        move([&](TFMfwq &f) { type(f, target); });
        QCOMPARE(messages.texts().size(), 2);
        QVERIFY2(messages.texts().last().endsWith(QStringLiteral("逐表核对无误。\n\n本系统将结束。请重新启动本系统，"
                                                                 "用服务器上的帐户登录。")),
                 qPrintable(messages.texts().last()));
        QCOMPARE(ended.count(), 1);
        const std::optional<ServerSettings> place = ServerPlace::read(m_app.dir());
        QVERIFY(place);
        QCOMPARE(place->host, target.host);
        QCOMPARE(place->port, target.port);
        QCOMPARE(place->database, target.database);
        QCOMPARE(place->user, target.user);
        QVERIFY(!fileBytes(m_app.dir() + ServerPlace::fileName()).contains(target.password.toUtf8()));
        Connection books;
        books.connectServer(m_server.local(target.database));
        QCOMPARE(figures(books), before);
    }
};

QTEST_MAIN(TestServerMove)
#include "test_server_move.moc"
