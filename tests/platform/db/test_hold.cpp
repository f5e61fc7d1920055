// The exclusive hold on a real data file: whatever else in the process opens and
// closes the file, a bare engine client and a second program in other processes
// stay out until the connection ends; the engine's journal still guards writes.
#include "Connection.h"
#include "Statement.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <unistd.h>

using namespace kvl;

namespace {

const QString kPassword = QStringLiteral("PlumHarbor7|XRZ");

// The engine's own command-line client in another process; true when it got in.
bool bareEngineAdmitted(const QString &file, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(20000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
           && !p.readAllStandardError().contains("locked");
}

// This test program started again as a second connection in another process.
bool secondProgramAdmitted(const QString &file)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--connect"), file});
    if (!p.waitForFinished(20000))
        return false;
    return p.exitCode() == 0;
}

QStringList folderListing(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestHold : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_file;

private slots:
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_file = m_dir.filePath(QStringLiteral("KVL.DTA"));
        Connection::createDataFile(m_file, kPassword);
        Connection c;
        c.connect(m_file, kPassword);
        c.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, s TEXT) STRICT; INSERT INTO t(s) VALUES('甲');");
    }

    void holdOutlastsOtherHandles_data()
    {
        QTest::addColumn<QString>("touch");
        QTest::newRow("nothing else") << "none";
        QTest::newRow("another handle opened and closed") << "file";
        QTest::newRow("file information") << "info";
        QTest::newRow("file type sniffed from its bytes") << "mime";
        QTest::newRow("a file dialog on the folder") << "dialog";
    }
    void holdOutlastsOtherHandles()
    {
        QFETCH(QString, touch);
        Connection c;
        c.connect(m_file, kPassword);
        if (touch == "file") {
            QFile f(m_file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.read(15), QByteArray("SQLite format 3"));
            f.close();
        } else if (touch == "info") {
            QFileInfo info(m_file);
            QVERIFY(info.size() > 0);
            QVERIFY(info.isReadable());
        } else if (touch == "mime") {
            QVERIFY(QMimeDatabase().mimeTypeForFile(m_file).isValid());
        } else if (touch == "dialog") {
            QFileDialog dialog(nullptr, QStringLiteral("设定背景图片"), m_dir.path());
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            QSignalSpy loaded(&dialog, &QFileDialog::directoryEntered);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.selectFile(m_file);
            QTest::qWait(800); // the model lists, stats and sniffs the folder's files
            dialog.reject();
        }
        QVERIFY(!bareEngineAdmitted(m_file, QStringLiteral("BEGIN IMMEDIATE; INSERT INTO t(s) VALUES('乙'); COMMIT;")));
        QVERIFY(!bareEngineAdmitted(m_file, QStringLiteral("SELECT count(*) FROM t;")));
        QVERIFY(!secondProgramAdmitted(m_file));
        Connection second;
        QVERIFY_THROWS_EXCEPTION(DbError, second.connect(m_file, kPassword));
        // The holder still works on the file.
        c.exec("INSERT INTO t(s) VALUES('丙')");

        c.disconnect();
        QVERIFY(bareEngineAdmitted(m_file, QStringLiteral("BEGIN IMMEDIATE; INSERT INTO t(s) VALUES('丁'); COMMIT;")));
        QVERIFY(secondProgramAdmitted(m_file));
        c.connect(m_file, kPassword);
        Statement n(c, "SELECT count(*) FROM t");
        QVERIFY(n.next());
        QCOMPARE(n.int64(0), 3);
    }

    // A write cut off by the end of the process: the next connect plays the
    // journal back, so the file holds what it held before that write.
    void interruptedWriteIsRolledBack()
    {
        QProcess crash;
        crash.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash"), m_file});
        QVERIFY(crash.waitForFinished(30000));
        QCOMPARE(crash.exitCode(), 7);
        QVERIFY2(QFileInfo(m_file + "-journal").size() > 0, "no journal left by the cut-off write");
        Connection c;
        c.connect(m_file, kPassword);
        Statement n(c, "SELECT count(*) FROM t");
        QVERIFY(n.next());
        QCOMPARE(n.int64(0), 1);
        Statement check(c, "PRAGMA integrity_check");
        QVERIFY(check.next());
        QCOMPARE(check.text(0), QStringLiteral("ok"));
        QVERIFY(!QFile::exists(m_file + "-journal"));
        // The next write keeps its journal on disk again, under its name.
        c.beginTransaction();
        c.exec("INSERT INTO t(s) VALUES('乙')");
        QVERIFY(QFileInfo(m_file + "-journal").size() > 0);
        c.rollback();
    }

    void journalGuardsEachWrite()
    {
        Connection c;
        c.connect(m_file, kPassword);
        for (const auto &[pragma, value] : {std::pair{"PRAGMA journal_mode", "delete"}, {"PRAGMA synchronous", "2"}}) {
            Statement st(c, QString::fromLatin1(pragma));
            QVERIFY(st.next());
            QCOMPARE(st.text(0), QString::fromLatin1(value));
        }
        c.beginTransaction();
        c.exec("INSERT INTO t(s) VALUES('戊')");
        QVERIFY(QFile::exists(m_file + "-journal"));
        c.commit();
        // Between transactions nothing but the file and the holder's name beside it.
        QCOMPARE(folderListing(m_dir.path()), (QStringList{"KVL.DTA", "KVL.DTA.lock"}));
        c.disconnect();
        QCOMPARE(folderListing(m_dir.path()), QStringList{"KVL.DTA"});
    }

    void fileLeftInWriteAheadModeIsTakenBack()
    {
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(m_file.toUtf8().constData(), &raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw, "PRAGMA journal_mode=WAL; INSERT INTO t(s) VALUES('己');", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(raw);
        Connection c;
        c.connect(m_file, kPassword);
        Statement n(c, "SELECT count(*) FROM t");
        QVERIFY(n.next());
        QCOMPARE(n.int64(0), 2);
        c.disconnect();
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(int(f.read(20).at(18)), 1); // rollback journal again
        QCOMPARE(folderListing(m_dir.path()), QStringList{"KVL.DTA"});
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--connect") {
        QCoreApplication app(argc, argv);
        Connection c;
        try {
            c.connect(QString::fromLocal8Bit(argv[2]), kPassword);
        } catch (const DbError &e) {
            return e.firstNative() == NativeError::Locked ? 2 : 3;
        }
        return 0;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--crash") {
        QCoreApplication app(argc, argv);
        Connection c;
        c.connect(QString::fromLocal8Bit(argv[2]), kPassword);
        // A cache of a few pages spills the change into the file before commit.
        c.exec("PRAGMA cache_size=4");
        c.beginTransaction();
        c.exec("UPDATE t SET s='改过'");
        c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
               "INSERT INTO t(s) SELECT printf('%0200d', i) FROM n");
        ::_exit(7);
    }
    QApplication app(argc, argv);
    TestHold t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_hold.moc"
