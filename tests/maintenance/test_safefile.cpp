// Safe replacement on real files: the new content arrives whole, and every way
// of failing leaves the old target as it was and no temporary behind.
#include "DbError.h"
#include "SafeFile.h"
#include "TestDataFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace kvl;
using kvl::testdata::fileBytes;
using kvl::testdata::FileSizeLimit;

namespace {

// Any file in the folder whose name starts with a tilde, hidden ones included, counts as a
// leftover temporary; each test expects this list to be empty at the end.
QStringList temporaries(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_target;
    // The 46-byte line repeated 100 times gives 4600 bytes, so a target that was only partly
    // overwritten or cut short shows up in the comparison.
    const QByteArray m_old = QByteArray("old content, which must survive every failure\n").repeated(100);

private slots:
    // Runs before every test function and every data row, so each one starts from a fresh folder
    // holding only the target with the old content.
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_target = m_dir.filePath(QStringLiteral("KVL.DTA"));
        QFile f(m_target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_old);
    }

    void writeAllReplacesWholeContent()
    {
        // The 3 MiB content is far larger than the old target, so a copy that stopped early would
        // not compare equal.
        const QByteArray fresh(3 * 1024 * 1024, 'n');
        SafeFile::writeAll(m_target, fresh);
        QCOMPARE(fileBytes(m_target), fresh);
        QCOMPARE(temporaries(m_dir.path()), QStringList());
        // A target that does not exist yet is simply created.
        SafeFile::writeAll(m_dir.filePath(QStringLiteral("new.kvl")), "x");
        QCOMPARE(fileBytes(m_dir.filePath(QStringLiteral("new.kvl"))), QByteArray("x"));
    }

    void targetUntouchedUntilCommit()
    {
        SafeFile f(m_target);
        f.open();
        f.write("new");
        f.close();
        // Before commit the written bytes live only in the temporary, which must sit in the
        // target's own folder.
        QCOMPARE(fileBytes(f.temporaryPath()), QByteArray("new"));
        QCOMPARE(QFileInfo(f.temporaryPath()).absolutePath(), QFileInfo(m_target).absolutePath());
        QCOMPARE(fileBytes(m_target), m_old);
        f.commit();
        QCOMPARE(fileBytes(m_target), QByteArray("new"));
        QCOMPARE(temporaries(m_dir.path()), QStringList());
    }

    void abandonedWriteLeavesNothing_data()
    {
        QTest::addColumn<bool>("explicitDiscard");
        QTest::newRow("discard") << true;
        // Destruction without commit must clean up just as an explicit discard does.
        QTest::newRow("destroyed without commit") << false;
    }
    void abandonedWriteLeavesNothing()
    {
        QFETCH(bool, explicitDiscard);
        {
            SafeFile f(m_target);
            f.open();
            f.write("half of it");
            if (explicitDiscard)
                f.discard();
        }
        QCOMPARE(fileBytes(m_target), m_old);
        QCOMPARE(temporaries(m_dir.path()), QStringList());
    }

    void failureKeepsOldTarget_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("target folder missing") << "missing folder";
        QTest::newRow("target folder read-only") << "read-only folder";
        QTest::newRow("disk full while writing") << "size limit";
        QTest::newRow("target is a folder, rename fails") << "folder target";
    }
    void failureKeepsOldTarget()
    {
        QFETCH(QString, failure);
        QString target = m_target;
        const QByteArray fresh(2 * 1024 * 1024, 'n');
        // Only the size-limit row sets a limit; held here so it can be lifted before the checks.
        std::unique_ptr<FileSizeLimit> limit;
        if (failure == "missing folder") {
            target = m_dir.filePath(QStringLiteral("gone/KVL.DTA"));
        } else if (failure == "read-only folder") {
            // The read-only row is skipped when running as the super-user.
            if (geteuid() == 0)
                QSKIP("the super-user writes into read-only folders; the other rows cover the failure paths");
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        } else if (failure == "size limit") {
            // The 256 KiB cap is well below the 2 MiB content, so the write fails partway through.
            limit = std::make_unique<FileSizeLimit>(256 * 1024);
        } else if (failure == "folder target") {
            // A folder with something inside stands where the file should go, so writing succeeds
            // and only the final step onto the target fails.
            target = m_dir.filePath(QStringLiteral("sub"));
            QDir().mkpath(target + QStringLiteral("/inside"));
        }

        bool thrown = false;
        try {
            SafeFile::writeAll(target, fresh);
        } catch (const DbError &e) {
            thrown = true;
            QVERIFY(!e.message().isEmpty());
        }
        // Limit and permissions are restored before any check, because a failing check returns at
        // once and would otherwise leave the folder read-only for the next row.
        limit.reset();
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(thrown);
        QCOMPARE(fileBytes(m_target), m_old);
        QCOMPARE(temporaries(m_dir.path()), QStringList());
        // The missing-folder row must fail without creating that folder.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("gone"))));
    }

    void replaceBySiblingFile()
    {
        const QString source = m_dir.filePath(QStringLiteral("compacted.tmp"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("compacted");
        f.close();
        SafeFile::replace(source, m_target);
        QCOMPARE(fileBytes(m_target), QByteArray("compacted"));
        // The source is used up by the replacement.
        QVERIFY(!QFileInfo::exists(source));
    }

    void replaceAcrossFoldersRefused()
    {
        QTemporaryDir other;
        const QString source = other.filePath(QStringLiteral("elsewhere"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("elsewhere");
        f.close();
        // A source in another folder is refused with a DbError, and both files stay as they were.
        QVERIFY_THROWS_EXCEPTION(DbError, SafeFile::replace(source, m_target));
        QCOMPARE(fileBytes(m_target), m_old);
        QCOMPARE(fileBytes(source), QByteArray("elsewhere"));
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "test_safefile.moc"
