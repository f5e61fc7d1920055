// Backups of the books on the test's own server in the one backup format: a backup taken in
// either place restores in either place with every row as it was, a backup the data file's
// restore refuses is refused for the server with the same text and the books left alone, the
// maintenance dialog's buttons work on a server, and the automatic backup at the end of the
// program follows the server's books into the folder beside the program.
#include "AutoBackup.h"
#include "AutoBackupOnExit.h"
#include "AutoBackupSettings.h"
#include "BackupCodec.h"
#include "ChangeJournal.h"
#include "DialogFixture.h"
#include "FileDialogAnswers.h"
#include "MaintenanceOperations.h"
#include "MaintenanceTexts.h"
#include "MessageRecorder.h"
#include "ServerBooks.h"
#include "ServerExclusive.h"
#include "TestServer.h"
#include "Zzlsjk.h"

#include <QBuffer>
#include <QGroupBox>
#include <QtTest>

using namespace kvl;
using namespace kvl::dialogtest;

namespace {

// An operation's caller without windows: nobody holds the files it works on.
struct Host : MaintenanceHost
{
    QStringList asked;
    int released = 0;
    bool ask(const QString &text) override
    {
        asked << text;
        return true;
    }
    void releaseDataFile() override { ++released; }
    void progress(const QString &) override {}
    void tell(const QString &) override {}
};

} // namespace

class TestServerBackup : public QObject
{
    Q_OBJECT
    AppFolder m_app;
    test::TestServer m_server;
    int m_files = 0;

    // A data file of the sample business (`seed` tells two apart) outside the program's folder.
    QString sampleFile(quint64 seed)
    {
        QString path = m_app.path(QStringLiteral("样本%1.DTA").arg(++m_files));
        makeSampleFile(path, QStringLiteral("样本商行%1").arg(seed), false, seed);
        return path;
    }

    // The books of a sample file moved into a new database of the test's server.
    ServerSettings serverBooks(quint64 seed)
    {
        ServerSettings settings = m_server.newDatabase();
        Connection file, books;
        file.connect(sampleFile(seed), Schema::databasePassword());
        books.connectServer(settings);
        const MaintenanceResult moved = MoveBooksToServer(file, books);
        if (moved.outcome != MaintenanceResult::Done)
            qFatal("not moved: %s", qPrintable(moved.message));
        return settings;
    }

    // Every row of the books, read from a data file: the server's written out as one first.
    QByteArray digestOfFile(const QString &path)
    {
        Connection c;
        c.connect(path, Schema::databasePassword());
        return businessDigest(c);
    }
    QByteArray digestOfServer(const ServerSettings &settings)
    {
        Connection books;
        books.connectServer(settings);
        const QString written = m_app.path(QStringLiteral("写出%1.DTA").arg(++m_files));
        const MaintenanceResult r = WriteServerBooksToFile(books, written);
        if (r.outcome != MaintenanceResult::Done)
            qFatal("not written: %s", qPrintable(r.message));
        return digestOfFile(written);
    }

    // A sound backup of a sample file.
    QString soundBackup()
    {
        QString backup = m_app.path(QStringLiteral("好%1.kvl").arg(++m_files));
        Host host;
        const MaintenanceResult made = BackupDataFile(sampleFile(7), backup, host);
        if (made.outcome != MaintenanceResult::Done)
            qFatal("no backup: %s", qPrintable(made.message));
        return backup;
    }

    // The program's session on the books at `settings`, its data module signed in there.
    void programOnServer(const ServerSettings &settings)
    {
        delete session().data();
        session().setServer(settings);
        new TDataModKvl;
        QVERIFY(session().connected() && current().isServer());
    }

private slots:
    void initTestCase() { QVERIFY2(m_server.started(), qPrintable(m_server.output())); }
    void init() { m_app.setUp(); }
    void cleanup()
    {
        session().setServer(std::nullopt);
        m_app.tearDown();
    }

    // Backed up in one place, restored into the other (or the same): the rows of the books
    // at the backup, every one, replace what the target held.
    void backupMovesBetweenTheModes_data()
    {
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<bool>("toServer");
        QTest::newRow("data file to server") << false << true;
        QTest::newRow("server to data file") << true << false;
        QTest::newRow("server to server") << true << true;
    }
    void backupMovesBetweenTheModes()
    {
        QFETCH(bool, fromServer);
        QFETCH(bool, toServer);
        const QString backup = m_app.path(QStringLiteral("备份%1.kvl").arg(++m_files));
        Host host;
        QByteArray source;
        if (fromServer) {
            const ServerSettings from = serverBooks(11);
            Connection books;
            books.connectServer(from);
            const MaintenanceResult made = BackupServerBooks(books, backup, host);
            QCOMPARE(made.message, MaintenanceTexts::backupDone());
            QCOMPARE(made.outcome, MaintenanceResult::Done);
            source = digestOfServer(from);
        } else {
            const QString from = sampleFile(11);
            QCOMPARE(BackupDataFile(from, backup, host).outcome, MaintenanceResult::Done);
            source = digestOfFile(from);
        }
        // Written in the one format: a length, then a zlib stream.
        QCOMPARE(fileBytes(backup).mid(4, 2).toHex(), QByteArray("789c"));

        if (toServer) {
            const ServerSettings to = serverBooks(22);
            QVERIFY(digestOfServer(to) != source);
            Connection books;
            books.connectServer(to);
            const ChangeJournal::ServerClock was = ChangeJournal::serverClock(books);
            const MaintenanceResult restored = RestoreServerBooks(backup, to, host);
            QCOMPARE(restored.message, MaintenanceTexts::restoreDone());
            QCOMPARE(restored.outcome, MaintenanceResult::Done);
            QCOMPARE(digestOfServer(to), source);
            QVERIFY(test::plannerKnows(books, "kcmx"));
            // The books are marked new, so a clerk's views read them whole, whatever the
            // journal's serials; the server's own counters came too, and its triggers work
            // again: a change the journal notes is numbered after the backup's entries.
            const ChangeJournal::ServerClock now = ChangeJournal::serverClock(books);
            QVERIFY(now.books != was.books);
            QVERIFY(now.serial >= scalar(books, QStringLiteral("SELECT coalesce(max(序号), 0) FROM 变更记录")));
            const qint64 last = scalar(books, QStringLiteral("SELECT coalesce(max(序号), 0) FROM 变更记录"));
            books.exec(QStringLiteral(
                "UPDATE 往来单位 SET 单位名称 = 单位名称 || '' WHERE id = (SELECT min(id) FROM 往来单位)"));
            QVERIFY(scalar(books, QStringLiteral("SELECT max(序号) FROM 变更记录")) > last);
        } else {
            const QString to = sampleFile(22);
            QVERIFY(digestOfFile(to) != source);
            QCOMPARE(RestoreDataFile(backup, to, host).outcome, MaintenanceResult::Done);
            QCOMPARE(digestOfFile(to), source);
        }
    }

    // Replacing the books waits until they are the restorer's alone: refused, naming the
    // computer of a clerk still signed in, with the books untouched; done once he has gone.
    void restoreWaitsForTheOtherClerks()
    {
        const ServerSettings books = serverBooks(31);
        const QByteArray before = digestOfServer(books);
        const QString backup = soundBackup();
        Host host;
        {
            ServerSettings wang = books;
            wang.computer = QStringLiteral("仓库-2号机");
            Connection other;
            other.connectServer(wang);
            QCOMPARE(ServerExclusive::signIn(other), QString());
            const MaintenanceResult r = RestoreServerBooks(backup, books, host);
            QCOMPARE(r.message, QStringLiteral("数据库被［仓库-2号机］上的用户锁定，请稍后再试......"));
            QCOMPARE(r.outcome, MaintenanceResult::Refused);
            QCOMPARE(digestOfServer(books), before);
        }
        QCOMPARE(RestoreServerBooks(backup, books, host).outcome, MaintenanceResult::Done);
        QVERIFY(digestOfServer(books) != before);
    }

    // What the data file's restore refuses, the server's refuses with the same text, and the
    // books on the server stay row for row as they were.
    void refusedBackupLeavesTheServerAlone_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("not a backup") << "text";
        QTest::newRow("a length and no stream") << "header";
        QTest::newRow("half a sound backup") << "half";
        QTest::newRow("a data file of another program") << "foreign";
        QTest::newRow("a data file of a later version") << "later";
        QTest::newRow("no such file") << "missing";
    }
    void refusedBackupLeavesTheServerAlone()
    {
        QFETCH(QString, fault);
        const QString bad = m_app.path(QStringLiteral("坏%1.kvl").arg(++m_files));
        if (fault == QLatin1String("text")) {
            writeBytes(bad, "这不是备份文件");
        } else if (fault == QLatin1String("header")) {
            writeBytes(bad, QByteArray("\x00\x10\x00\x00xyz", 7));
        } else if (fault == QLatin1String("half")) {
            QByteArray bytes = fileBytes(soundBackup());
            bytes.chop(bytes.size() / 2);
            writeBytes(bad, bytes);
        } else if (fault != QLatin1String("missing")) {
            const QString file = sampleFile(5);
            execOn(file, fault == QLatin1String("foreign") ? QStringLiteral("PRAGMA application_id=0")
                                                           : QStringLiteral("PRAGMA user_version=999"));
            QFile data(file);
            QVERIFY(data.open(QIODevice::ReadOnly));
            QFile out(bad);
            QVERIFY(out.open(QIODevice::WriteOnly));
            BackupCodec::encode(data, data.size(), out);
        }
        const QString file = sampleFile(3);
        const QByteArray fileBefore = fileBytes(file);
        Host host;
        const MaintenanceResult asFile = RestoreDataFile(bad, file, host);
        QCOMPARE(asFile.outcome, MaintenanceResult::Failed);
        QCOMPARE(fileBytes(file), fileBefore);

        const ServerSettings books = serverBooks(3);
        const QByteArray before = digestOfServer(books);
        const MaintenanceResult asServer = RestoreServerBooks(bad, books, host);
        QCOMPARE(asServer.outcome, MaintenanceResult::Failed);
        QCOMPARE(asServer.message, asFile.message);
        QCOMPARE(digestOfServer(books), before);
    }

    // 数据备份 and 数据恢复 of the dialog with the program on a server: the backup is the
    // server's books; the restore brings them back over a change, and the program reads them.
    void dialogBacksUpAndRestoresTheServer()
    {
        const ServerSettings books = serverBooks(20261211);
        programOnServer(books);
        const QByteArray atBackup = digestOfServer(books);
        const QString backup = m_app.path(QStringLiteral("20261214.kvl"));
        ProgressLog progress;
        TFMzlsjk d;
        // Offered on a server, as the automatic backup; an import into the file beside the
        // program is not.
        QVERIFY(d.Bbf->isEnabled() && d.Bhf->isEnabled() && !d.GroupBox6->isHidden());
        QVERIFY(!d.Bsj->isEnabled());
        {
            FileDialogAnswers files;
            files.choose(backup);
            MessageRecorder messages;
            d.BbfClick();
            QCOMPARE(messages.texts(), QStringList{MaintenanceTexts::backupDone()});
        }
        current().exec(QStringLiteral("DELETE FROM jzmx; UPDATE PH SET UserName='改过的名称'"));
        QVERIFY(digestOfServer(books) != atBackup);
        {
            FileDialogAnswers files;
            files.choose(backup);
            MessageRecorder messages;
            d.BhfClick();
            QCOMPARE(messages.texts(), QStringList{MaintenanceTexts::restoreDone()});
        }
        QCOMPARE(progress.texts,
                 (QStringList{MaintenanceTexts::backupProgress(), MaintenanceTexts::restoreProgress()}));
        QCOMPARE(digestOfServer(books), atBackup);
        QVERIFY(session().connected() && current().isServer());
        QCOMPARE(session().companyName(), QStringLiteral("样本商行20261211"));
        // Nothing was made or left beside the program: the data file there is not the books.
        QCOMPARE(QDir(m_app.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("KVL.DTA")});
    }

    // The books' settings ask for a backup at the end: each end of the program writes one into
    // the folder beside the program, named by the moment, the oldest beyond the copies kept
    // removed; the newest restores into a data file with every row. Settings that do not ask
    // for it: nothing is written.
    void automaticBackupAtTheEnd()
    {
        const ServerSettings books = serverBooks(31);
        {
            Connection c;
            c.connectServer(books);
            AutoBackupSettings settings;
            settings.onExit = false;
            settings.write(c);
        }
        const QString folder = AutoBackupSettings::defaultFolder(TFMzlsjk::dataFilePath());
        Host host;
        QCOMPARE(AutoBackupServerAtExit(books, TFMzlsjk::dataFilePath(), QDateTime::currentDateTime(), host).outcome,
                 MaintenanceResult::Done);
        QVERIFY(AutoBackup::list(folder).isEmpty());
        {
            Connection c;
            c.connectServer(books);
            AutoBackupSettings settings;
            settings.onExit = true;
            settings.copies = 2;
            settings.write(c);
        }
        const QDateTime first(QDate(2026, 12, 1), QTime(18, 0, 0));
        for (int day = 0; day < 3; ++day) {
            const MaintenanceResult r =
                AutoBackupServerAtExit(books, TFMzlsjk::dataFilePath(), first.addDays(day), host);
            QCOMPARE(r.message, QString());
            QCOMPARE(r.outcome, MaintenanceResult::Done);
        }
        // The program's own end on a server, through its session.
        programOnServer(books);
        AutoBackupOnExit(nullptr);
        const QList<AutoBackup::Entry> kept = AutoBackup::list(folder);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.last().made, first.addDays(2));
        QVERIFY(kept.first().made.date() == QDate::currentDate() || kept.first().made.date() > first.date());
        const QString restored = sampleFile(1);
        QCOMPARE(RestoreDataFile(kept.first().path, restored, host).outcome, MaintenanceResult::Done);
        QCOMPARE(digestOfFile(restored), digestOfServer(books));
    }
};

QTEST_MAIN(TestServerBackup)
#include "test_server_backup.moc"
