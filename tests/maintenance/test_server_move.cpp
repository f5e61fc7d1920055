// 迁移到服务器 through the maintenance dialog on a real data file and the test's own
// server: what the manager types refused with its text and nothing written beside the
// program; the books moved whole, the settings file written without the password, and the
// program told to end so that its next start opens the server.
#include "AppEvents.h"
#include "ClerkDialog.h"
#include "DialogFixture.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ServerBooks.h"
#include "ServerExclusive.h"
#include "ServerMoveDialog.h"
#include "ServerPlace.h"
#include "TestServer.h"
#include "Zzlsjk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace kvl;
using namespace kvl::dialogtest;

// Each test gets its own reset application folder. The server is started once for the whole case,
// and each test makes a fresh empty database on it, so no test sees another's books.
class TestServerMove : public QObject
{
    Q_OBJECT
    AppFolder m_app;
    // initTestCase fails the whole case with the server's own output when this did not start, so
    // no later test reports a misleading refusal.
    test::TestServer m_server;

    // The maintenance dialog's 迁移到服务器 with `fill` typing into the boxes, then 迁移 once
    // and, unless it closed, 取消.
    void move(const std::function<void(TFMfwq &)> &fill)
    {
        // Each modal dialog blocks its opener, so each handler is queued before the click that
        // opens its dialog. The outer handler queues the inner one before clicking Bfwq, and
        // OpenMaintenanceDialog only runs after the outer one is queued.
        ModalHandlers h;
        h.enqueue([&](QDialog &maintenance) {
            auto &dialog = static_cast<TFMzlsjk &>(maintenance);
            h.enqueue([&](QDialog &d) {
                auto &f = static_cast<TFMfwq &>(d);
                fill(f);
                // One click on BOk. If the move is refused, the dialog stays open, and Breturn
                // closes it so the modal loop can end.
                f.BOk->click();
                if (f.isVisible())
                    f.Breturn->click();
            });
            dialog.Bfwq->click();
            // After a completed move the maintenance dialog may already be closed; rejecting it
            // only when still visible keeps the test from hanging on it.
            if (dialog.isVisible())
                dialog.reject();
        });
        OpenMaintenanceDialog(nullptr);
    }

    // Rows and sums of the business and the counters, as either engine gives them.
    static QString figures(Connection &c)
    {
        // All counts, sums, the counters and the company name are joined into one text with ||,
        // which SQLite and PostgreSQL both accept. One comparison of two strings then shows the
        // file's figures and the server's are the same.
        return textOf(
            c, QStringLiteral("SELECT (SELECT count(*) FROM sfk)||'/'||(SELECT count(*) FROM kcmx)||'/'||"
                              "(SELECT count(*) FROM jzmx)||'/'||(SELECT sum(je) FROM kcmx)||'/'||"
                              "(SELECT sum(应收款金额（出货）) FROM sfk)||'/'||(SELECT count(*) FROM 往来单位)||'/'||"
                              "(SELECT sfk||'/'||dh_ysk||'/'||dh_sk||'/'||UserName FROM PH)"));
    }

    // Puts host, port as decimal text, database, user and password into the five boxes, so the
    // tests below start from a complete entry and only change what they need.
    static void type(TFMfwq &f, const ServerSettings &s)
    {
        f.fwq->setText(s.host);
        f.dk->setText(QString::number(s.port));
        f.sjk->setText(s.database);
        f.yhm->setText(s.user);
        f.kl->setText(s.password);
    }

private slots:
    // Stops the whole case at once if the test server could not be started, showing what it
    // printed.
    void initTestCase() { QVERIFY2(m_server.started(), qPrintable(m_server.output())); }
    void init() { m_app.setUp(); }
    void cleanup() { m_app.tearDown(); }

    void refusedWithoutTrace_data()
    {
        // An empty field means every box stays filled, and the row tests a later refusal instead.
        QTest::addColumn<QString>("field"); // the box left empty, or none
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("answer"); // the question answered 是
        QTest::addColumn<QString>("told");
        // Rows with an emptied box are refused before any question, so the only message is the
        // text named here.
        QTest::newRow("no database") << "sjk" << QString() << true << "请录入数据库！";
        QTest::newRow("no server") << "fwq" << QString() << true << "请录入服务器！";
        // All boxes are filled but the password is wrong; the question is answered 是, and the
        // server's refusal of the login is the one text shown after it.
        QTest::newRow("wrong password") << QString() << "错的" << true << "用户名或密码不正确,请重新录入！";
        // Nothing is wrong in the boxes, but 否 is answered, so the question is the only message
        // and nothing is told after it.
        QTest::newRow("question answered 否") << QString() << QString() << false << QString();
    }

    void refusedWithoutTrace()
    {
        QFETCH(QString, field);
        QFETCH(QString, password);
        QFETCH(bool, answer);
        QFETCH(QString, told);
        // A fresh database for every row, reached over TCP as the dialog would reach it, so an
        // earlier row cannot leave tables behind.
        const ServerSettings target = m_server.overTcp(m_server.newDatabase().database);
        MessageRecorder messages;
        // Only one answer is queued, for the confirming question; rows that are refused earlier
        // never use it.
        messages.queueAnswer(answer ? QMessageBox::Yes : QMessageBox::No);
        // The boxes are filled from the target first, and only then is the row's password put in
        // or its box cleared, so each row differs from a complete entry in one way only.
        move([&](TFMfwq &f) {
            type(f, target);
            if (!password.isEmpty())
                f.kl->setText(password);
            if (!field.isEmpty())
                f.findChild<QLineEdit *>(field)->clear();
        });
        // With no box empty, the first message is the confirming question, which is taken off
        // before comparing. For example, "wrong password" leaves exactly its one refusal text, and
        // "question answered 否" leaves an empty list.
        QStringList shown = messages.texts();
        if (field.isEmpty())
            QVERIFY(shown.takeFirst().startsWith(QStringLiteral("把本机的全部数据迁移到服务器")));
        QCOMPARE(shown, told.isEmpty() ? QStringList() : QStringList{told});
        // Whatever the refusal, no server settings file may appear in the program's folder, so the
        // next start still opens the data file.
        QVERIFY(!ServerPlace::read(m_app.dir()));
        Connection books;
        // The target is read through the local connection, and zero tables in its public schema
        // show that nothing was copied before the refusal.
        books.connectServer(m_server.local(target.database));
        QCOMPARE(scalar(books, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname='public'")), 0);
    }

    void booksMovedAndTheProgramEnds()
    {
        const ServerSettings target = m_server.overTcp(m_server.newDatabase().database);
        // Taken from the open data file before the move, to compare with the server's copy
        // afterwards.
        const QString before = figures(current());
        // Counts requests to end the program; the move must send exactly one.
        QSignalSpy ended(AppEvents::instance(), &AppEvents::programEndRequested);
        MessageRecorder messages;
        messages.queueAnswer(QMessageBox::Yes);
        move([&](TFMfwq &f) { type(f, target); });
        // Two messages: the confirming question answered Yes, and the final report.
        QCOMPARE(messages.texts().size(), 2);
        QVERIFY2(messages.texts().last().endsWith(QStringLiteral("逐表核对无误。\n\n本系统将结束。请重新启动本系统，"
                                                                 "用服务器上的帐户登录。")),
                 qPrintable(messages.texts().last()));
        QCOMPARE(ended.count(), 1);
        // The settings file must name the same host, port, database and user the dialog was given.
        const std::optional<ServerSettings> place = ServerPlace::read(m_app.dir());
        QVERIFY(place);
        QCOMPARE(place->host, target.host);
        QCOMPARE(place->port, target.port);
        QCOMPARE(place->database, target.database);
        QCOMPARE(place->user, target.user);
        // The password, as UTF-8 bytes, must appear nowhere in the written settings file.
        QVERIFY(!fileBytes(m_app.dir() + ServerPlace::fileName()).contains(target.password.toUtf8()));
        Connection books;
        books.connectServer(m_server.local(target.database));
        // The same joined figures on both sides show that rows, sums, counters and company name
        // were all moved.
        QCOMPARE(figures(books), before);
        // The file's change journal stays with the file: the books' readers on the server
        // start from them whole, with nothing of the file's to trim at their first start.
        QVERIFY(scalar(current(), QStringLiteral("SELECT count(*) FROM 变更记录")) > 0);
        // The file keeps its change journal, while the server starts with an empty one.
        QCOMPARE(scalar(books, QStringLiteral("SELECT count(*) FROM 变更记录")), 0);
        // The server's planner has the books' figures from the start.
        QVERIFY(test::plannerKnows(books, "sfk"));
    }

    // 数据库维护 on the books on a server, for a 管理员: only what works there, and the page
    // 操作员 where clerks are added, given a new password, suspended and let in again; a tidy
    // while a clerk is signed in is refused naming his computer.
    void maintenanceOnTheServer()
    {
        // Not const, because the computer name is set on it before it becomes the session's
        // server.
        ServerSettings books = m_server.overTcp(m_server.newDatabase().database);
        {
            // The connection used for the move is scoped so that it is closed before the session
            // is switched to the server.
            Connection server;
            server.connectServer(books);
            QCOMPARE(MoveBooksToServer(current(), server).outcome, MaintenanceResult::Done);
        }
        // The file's data module is deleted first. The server settings are set, and only then is a
        // new data module made, which the checks below show connected as the manager.
        delete session().data();
        // The manager's computer name; the clerk below signs in from 仓库, and that name is what the
        // tidy refusal must report.
        books.computer = QStringLiteral("账房");
        session().setServer(books);
        new TDataModKvl;
        QVERIFY(session().connected());
        QCOMPARE(session().role(), ClerkRole::Manager);

        // Each operator row becomes "name role state", for example "kvl 管理员 正常", so whole lists
        // can be compared.
        const auto rows = [](TFMzlsjk &d) {
            QStringList out;
            for (int i = 0; i < d.czyList->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *item = d.czyList->topLevelItem(i);
                out << item->text(0) + u' ' + item->text(1) + u' ' + item->text(2);
            }
            return out;
        };
        // Makes the row whose first column equals the name the current one; the buttons below act
        // on the current row.
        const auto select = [](TFMzlsjk &d, const QString &name) {
            for (int i = 0; i < d.czyList->topLevelItemCount(); ++i)
                if (d.czyList->topLevelItem(i)->text(0) == name)
                    d.czyList->setCurrentItem(d.czyList->topLevelItem(i));
        };
        // Tries a clerk login from 仓库 and returns null when the server refuses it, so a refused
        // password or a suspended clerk can be checked with a single QVERIFY.
        const auto signIn = [&](const QString &password) {
            ServerSettings clerk = books;
            clerk.user = QStringLiteral("小周");
            clerk.password = password;
            clerk.computer = QStringLiteral("仓库");
            auto c = std::make_unique<Connection>();
            try {
                c->connectServer(clerk);
            } catch (const DbError &) {
                return std::unique_ptr<Connection>();
            }
            return c;
        };

        MessageRecorder messages;
        ModalHandlers h;
        std::unique_ptr<Connection> clerk;
        h.enqueue([&](QDialog &maintenance) {
            auto &d = static_cast<TFMzlsjk &>(maintenance);
            // On the server, importing and moving are off, while backup, restore, tidy and rebuild
            // stay on.
            for (QWidget *w : std::initializer_list<QWidget *>{d.Bsj, d.Bfwq})
                QVERIFY(!w->isEnabled());
            for (QWidget *w : std::initializer_list<QWidget *>{d.Bbf, d.Bhf, d.SpeedButton1, d.xtchj})
                QVERIFY(w->isEnabled());
            QVERIFY(!d.GroupBox6->isHidden() && d.xtdl->isHidden() && !d.GroupBox7->isHidden());
            QCOMPARE(rows(d), QStringList{QStringLiteral("kvl 管理员 正常")});

            // The first OK has mismatched passwords, so the dialog must stay open and the mismatch
            // text is recorded. The second OK, after the second box is corrected, adds the clerk.
            h.enqueue([&](QDialog &one) {
                auto &c = static_cast<TFMczy &>(one);
                QCOMPARE(c.windowTitle(), QStringLiteral("增加操作员"));
                c.yhm->setText(QStringLiteral("小周"));
                c.kl->setText(QStringLiteral("z1"));
                c.kl2->setText(QStringLiteral("z2"));
                c.BOk->click();
                QVERIFY(c.isVisible());
                c.kl2->setText(QStringLiteral("z1"));
                c.BOk->click();
            });
            d.Bczyadd->click();
            QCOMPARE(rows(d), (QStringList{QStringLiteral("kvl 管理员 正常"), QStringLiteral("小周 业务员 正常")}));

            select(d, QStringLiteral("小周"));
            h.enqueue([&](QDialog &one) {
                auto &c = static_cast<TFMczy &>(one);
                QCOMPARE(c.windowTitle(), QStringLiteral("重设口令"));
                QVERIFY(c.yhm->isReadOnly());
                c.kl->setText(QStringLiteral("z3"));
                c.kl2->setText(QStringLiteral("z3"));
                c.BOk->click();
            });
            d.Bczykl->click();
            // After the reset, the old password z1 must no longer let the clerk in.
            QVERIFY(!signIn(QStringLiteral("z1")));

            // One Yes is queued, for the suspend question. Enabling the clerk again asks nothing,
            // as the final message list shows no second question.
            messages.queueAnswer(QMessageBox::Yes);
            d.Bczyty->click();
            QCOMPARE(rows(d)[1], QStringLiteral("小周 业务员 停用"));
            // While the clerk is suspended, the same button offers 启用.
            QCOMPARE(d.Bczyty->text(), QStringLiteral("启用(&T)"));
            QVERIFY(!signIn(QStringLiteral("z3")));
            d.Bczyty->click();
            QCOMPARE(rows(d)[1], QStringLiteral("小周 业务员 正常"));

            clerk = signIn(QStringLiteral("z3"));
            QVERIFY(clerk);
            // The clerk holds an exclusive sign-in, and the test expects an empty text back. The
            // tidy that follows is then refused, naming 仓库.
            QCOMPARE(ServerExclusive::signIn(*clerk), QString());
            d.SpeedButton1->click();
            d.reject();
        });
        OpenMaintenanceDialog(nullptr);
        // Four messages in this order: the password mismatch, the reset notice, the suspend
        // question, and the tidy refusal naming the clerk's computer.
        QCOMPARE(messages.texts(),
                 (QStringList{QStringLiteral("两次录入的口令不一样，请重新录入！"),
                              QStringLiteral("操作员“小周”的口令已经重设。"),
                              QStringLiteral("停用操作员“小周”吗？\n\n停用以后，他不能再登录服务器上的数据库。"),
                              QStringLiteral("数据库被［仓库］上的用户锁定，请稍后再试......")}));
        // Clears the server from the session so the session no longer points at the server after
        // this test.
        session().setServer(std::nullopt);
    }
};

QTEST_MAIN(TestServerMove)
#include "test_server_move.moc"
