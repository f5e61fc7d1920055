// Compaction of real data files: smaller, same content, still a data file of the
// program; and when it cannot be done, the message and the old file as it was.
#include "CompactDataFile.h"
#include "DataFileCheck.h"
#include "DialogFixture.h"
#include "EngineConditions.h"
#include "MaintenanceTexts.h"
#include "Schema.h"
#include "TestDataFiles.h"

#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;
using namespace kvl::testdata;

// Each slot runs in its own folder under one temporary root, which init makes fresh before every
// test; the root and everything in it are removed when the test object is destroyed.
class TestCompact : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    // Folder of the current test only, so leftovers() sees no files from other tests.
    QString m_dir;
    QString m_data;

private slots:
    void init()
    {
        // Static, so the count runs across the whole run: the first test gets app1, the third
        // app3, and no test reuses another's folder.
        static int n = 0;
        m_dir = m_root.filePath(QStringLiteral("app%1").arg(++n));
        QDir().mkpath(m_dir);
        m_data = m_dir + QStringLiteral("/KVL.DTA");
        // 3000 partners, so the deletions below free enough pages for the shrink to be measurable.
        makePartnersFile(m_data, 3000);
    }

    void shrinksAndKeepsContent()
    {
        // Keeps only ids divisible by 10, about 300 of 3000 rows, so the compacted file should
        // fall well under half its old size.
        deletePartners(m_data, QStringLiteral("id % 10 <> 0"));
        const qint64 before = QFileInfo(m_data).size();
        // The digest is taken before compacting so that logical content can be compared after the
        // file's bytes have changed.
        const QByteArray content = contentDigest(m_data);

        const CompactResult r = CompactDataFile(m_data);
        // An empty message is success; detail is used only as the assertion text when replaced is
        // false.
        QCOMPARE(r.message, QString());
        QVERIFY2(r.replaced, qPrintable(r.detail));
        QVERIFY2(QFileInfo(m_data).size() < before / 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(QFileInfo(m_data).size())));
        QCOMPARE(contentDigest(m_data), content);
        DataFileCheck::verify(m_data, kPassword);
        // After the replace, no temporary or renamed copy may remain in the folder.
        QCOMPARE(leftovers(m_dir), QStringList());
    }

    // The tables of the later layouts come along: age ranges, templates, settings.
    void keepsTheLaterLayoutsTables()
    {
        const QString path = m_dir + QStringLiteral("/LATER/KVL.DTA");
        QDir().mkpath(m_dir + QStringLiteral("/LATER"));
        // A file made by Schema rather than makePartnersFile, so it has the later tables; its
        // password is therefore passed to CompactDataFile explicitly.
        Schema::createDataFile(path, QStringLiteral("杭州测试商行"));
        // One string joins age ranges, report templates and settings; ifnull keeps an empty report
        // table from turning the whole dump into NULL.
        const QString dump = QStringLiteral(
            "SELECT (SELECT group_concat(序号 || ':' || 起始天数 || '-' || ifnull(截止天数, '')) FROM 账龄区间) || '|' || "
            "ifnull((SELECT group_concat(Name || hex(Template)) FROM report), '') || '|' || (SELECT group_concat(名称 || 值) FROM 系统设置)");
        dialogtest::execOn(path,
                           QStringLiteral("DELETE FROM 账龄区间; INSERT INTO 账龄区间 VALUES (1, 0, 45), (2, 46, NULL);"
                                          "INSERT INTO 系统设置(名称, 值) VALUES ('自动备份份数', '3');"
                                          "INSERT INTO report(Name, Template) VALUES ('账龄分析表', X'7B7D')"));
        const QString before = dialogtest::textOn(path, dump);
        // Confirms the inserts took effect, so the final comparison is not between two empty
        // dumps.
        QVERIFY(before.startsWith(QStringLiteral("1:0-45,2:46-|")));
        QVERIFY(before.contains(QStringLiteral("账龄分析表7B7D|自动备份份数3")));
        const CompactResult r = CompactDataFile(path, Schema::databasePassword());
        QVERIFY2(r.replaced, qPrintable(r.detail));
        QCOMPARE(dialogtest::textOn(path, dump), before);
    }

    void heldFileNamesItsHolder()
    {
        const QByteArray before = fileBytes(m_data);
        Connection holder;
        // An open connection holds the file; compaction must refuse and name the holder's host,
        // here this machine.
        holder.connect(m_data, kPassword);
        const CompactResult r = CompactDataFile(m_data);
        // Disconnected before the checks, so a failing check cannot leave the file held.
        holder.disconnect();
        QVERIFY(!r.replaced);
        QCOMPARE(r.message, MaintenanceTexts::lockedBy(QSysInfo::machineHostName()));
        // Bytes, not a digest: a refusal must not touch the file at all.
        QCOMPARE(fileBytes(m_data), before);
    }

    void unusableFileRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another password") << "password";
        QTest::newRow("not a data file") << "text";
        QTest::newRow("no data file") << "missing";
    }
    void unusableFileRefused()
    {
        QFETCH(QString, kind);
        QString path = m_data;
        if (kind == "password") {
            path = m_dir + QStringLiteral("/OTHER.DTA");
            makePartnersFile(path, 5, QStringLiteral("别家"), QStringLiteral("another"));
        } else if (kind == "text") {
            writeBytes(m_data, QByteArray("not a data file\n").repeated(1000));
        } else {
            // No file is made here; whatever fileBytes gives for the path must be the same
            // afterwards, so compaction must not create it.
            path = m_dir + QStringLiteral("/NONE.DTA");
        }
        const QByteArray before = fileBytes(path);
        const CompactResult r = CompactDataFile(path);
        QVERIFY(!r.replaced);
        QVERIFY(!r.detail.isEmpty());
        // For every kind, the message wraps the detail reported by the failed open.
        QCOMPARE(r.message, MaintenanceTexts::openConflict(r.detail));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(leftovers(m_dir), QStringList());
    }

    void fullDiskLeavesOldFile()
    {
        // Half the rows go, so compaction has to write a new file of real size.
        deletePartners(m_data, QStringLiteral("id % 2 = 0"));
        const QByteArray before = fileBytes(m_data);
        CompactResult r;
        {
            // The limit ends at the closing brace, before the checks below read the file.
            FileSizeLimit limit(64 * 1024);
            r = CompactDataFile(m_data);
        }
        QVERIFY(!r.replaced);
        // Not the engine's English: a write refused past the limit is told as a disk to look at.
        QVERIFY2(r.message == NativeError::conditionText(NativeError::DiskFull)
                     || r.message == NativeError::conditionText(NativeError::DiskError),
                 qPrintable(r.message));
        QCOMPARE(fileBytes(m_data), before);
        QCOMPARE(leftovers(m_dir), QStringList());
        // Matching bytes is not enough: the old file must still open and pass the check.
        DataFileCheck::verify(m_data, kPassword);
    }
};

// No GUI application is needed, since these tests open no dialogs.
QTEST_GUILESS_MAIN(TestCompact)
#include "test_compact.moc"
