// Who may read the books: every operation on real files, with the umask most systems
// have (022), leaves each file it makes readable by its owner alone and each file it
// replaces with the mode that one had, so a data file kept private stays private.
#include "AutoBackup.h"
#include "BackupRestore.h"
#include "CompactDataFile.h"
#include "Schema.h"
#include "TestDataFiles.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace kvl;
using namespace kvl::testdata;

namespace {

QString modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8) : QString();
}

void addRow(const char *name, const char *operation, const char *before, const char *after)
{
    QTest::newRow(name) << QString::fromUtf8(operation) << QString::fromUtf8(before) << QString::fromUtf8(after);
}

void setMode(const QString &path, const QString &octal)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(octal.toUInt(nullptr, 8))) == 0);
}

} // namespace

class TestFileModes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ::umask(022); }

    void modeAfterEachOperation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("before"); // the mode of what the operation replaces; "" none
        QTest::addColumn<QString>("after");
        addRow("new data file", "create", "", "600");
        addRow("kvl-mkdata's data file", "mkdata", "", "600");
        addRow("整理 keeps a private data file private", "compact", "600", "600");
        addRow("整理 keeps a shared data file shared", "compact", "640", "640");
        addRow("备份 to a new file", "backup", "", "600");
        addRow("备份 over a private backup", "backup", "600", "600");
        addRow("备份 over a shared backup", "backup", "644", "644");
        addRow("恢复 keeps a private data file private", "restore", "600", "600");
        addRow("恢复 keeps a shared data file shared", "restore", "644", "644");
        addRow("automatic backup", "automatic", "", "600");
        // Only a computer's name, read by whoever is refused the file to tell him who holds it.
        addRow("the holder's name beside the data file", "hold", "", "644");
    }

    void modeAfterEachOperation()
    {
        QFETCH(QString, operation);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("KVL.DTA"));
        const QString backup = dir.filePath(QStringLiteral("20261213.kvl"));
        const QString folder = dir.filePath(QStringLiteral("备份/自动备份"));
        QString result = data;
        if (operation == "create") {
            Schema::createDataFile(data, QStringLiteral("杭州测试商行"));
        } else if (operation == "mkdata") {
            result = dir.filePath(QStringLiteral("新/KVL.DTA"));
            QCOMPARE(QProcess::execute(QStringLiteral(KVL_MKDATA), {dir.filePath(QStringLiteral("新"))}), 0);
            QCOMPARE(modeOf(dir.filePath(QStringLiteral("新"))), QStringLiteral("700"));
        } else {
            makePartnersFile(data, 30);
            if (operation == "compact") {
                setMode(data, before);
                QVERIFY(CompactDataFile(data).replaced);
            } else if (operation == "backup") {
                result = backup;
                if (!before.isEmpty()) {
                    writeBytes(backup, "an older backup");
                    setMode(backup, before);
                }
                BackupRestore::backup(data, backup);
            } else if (operation == "restore") {
                BackupRestore::backup(data, backup);
                setMode(data, before);
                BackupRestore::restore(backup, data);
            } else if (operation == "hold") {
                Connection held;
                held.connect(data, kPassword);
                QCOMPARE(modeOf(Connection::lockFilePath(data)), after);
                return;
            } else if (operation == "automatic") {
                result = AutoBackup::make(data, folder, 3, QDateTime(QDate(2026, 12, 13), QTime(18, 0)));
                // Both folders it had to make are the owner's alone.
                QCOMPARE(modeOf(folder), QStringLiteral("700"));
                QCOMPARE(modeOf(dir.filePath(QStringLiteral("备份"))), QStringLiteral("700"));
            }
        }
        QCOMPARE(modeOf(result), after);
        // Nothing else the operation left behind is open to others either.
        for (const QFileInfo &f : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
            if (f.absoluteFilePath() != result && f.fileName() != QFileInfo(backup).fileName())
                QVERIFY2(!(QFileInfo(f).permissions() & (QFile::ReadOther | QFile::ReadGroup)),
                         qPrintable(f.fileName()));
    }
};

QTEST_GUILESS_MAIN(TestFileModes)
#include "test_file_modes.moc"
