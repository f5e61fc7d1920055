// Backup and restore on real data files: the format as an independent zlib
// reader sees it, the byte-for-byte round trip, and every kind of bad backup
// refused with the restore's message while KVL.DTA stays as it was.
#include "BackupCodec.h"
#include "BackupRestore.h"
#include "EngineConditions.h"
#include "FileConditions.h"
#include "MaintenanceError.h"
#include "MaintenanceOperations.h"
#include "MaintenanceTexts.h"
#include "SafeFile.h"
#include "TestDataFiles.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>
#include <zlib.h>

using namespace kvl;
using namespace kvl::testdata;

namespace {

// The four-byte little-endian signed length that starts a backup; for example n = 300 gives the
// bytes 2C 01 00 00.
QByteArray lengthField(qint32 n)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(n, b.data());
    return b;
}

QByteArray zlibOf(const QByteArray &raw)
{
    // compressBound gives the largest output compress2 can produce; the buffer is made that big
    // and then cut to the size compress2 reports, giving the one-shot stream at the default level.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(int(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), Z_DEFAULT_COMPRESSION);
    out.resize(int(size));
    return out;
}

// What the restore says, or an empty text when it succeeded.
QString restoreMessage(const QString &backup, const QString &data)
{
    // Only MaintenanceError becomes a message; any other exception leaves the test function.
    try {
        BackupRestore::restore(backup, data);
    } catch (const MaintenanceError &e) {
        return e.message();
    }
    return QString();
}

QByteArray decodedBytes(const QString &backup)
{
    QFile in(backup);
    QByteArray bytes;
    QBuffer out(&bytes);
    // If either open fails, nothing is decoded and the result is empty.
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
        BackupCodec::decode(in, out);
    return bytes;
}

// An operation's caller without windows, answering Yes.
struct Host : MaintenanceHost
{
    // Every question is answered yes, progress and messages are dropped, and releaseDataFile does
    // nothing, as no data module holds the file here.
    bool ask(const QString &) override { return true; }
    void releaseDataFile() override {}
    void progress(const QString &) override {}
    void tell(const QString &) override {}
};

} // namespace

// Backup and restore are driven through BackupRestore, BackupCodec and the operations directly,
// with no windows.
class TestBackup : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    QString m_dir;     // serves as the program's folder
    QString m_data;    // the folder + KVL.DTA
    QString m_backups; // where the user keeps backups

private slots:
    // Numbered folders give each test function fresh ones under the same temporary root; the data
    // file has 300 partners and is brought to the current layout so a restore can give it back
    // byte for byte.
    void init()
    {
        static int n = 0;
        m_dir = m_root.filePath(QStringLiteral("app%1").arg(++n));
        m_backups = m_root.filePath(QStringLiteral("backups%1").arg(n));
        QDir().mkpath(m_dir);
        QDir().mkpath(m_backups);
        m_data = m_dir + QStringLiteral("/KVL.DTA");
        makePartnersFile(m_data, 300);
        upgradeDataFile(m_data);
    }

    void restoreReproducesDataFileByteForByte()
    {
        const QByteArray atBackup = fileBytes(m_data);
        const QString backup = m_backups + QStringLiteral("/20040305.kvl");
        BackupRestore::backup(m_data, backup);
        // The backups folder holds only the named backup, with no temporary beside it.
        QCOMPARE(QDir(m_backups).entryList(QDir::Files), QStringList{QStringLiteral("20040305.kvl")});

        // Work goes on after the backup; the restore brings back the file as it was.
        Connection conn;
        conn.connect(m_data, kPassword);
        // 200 partners from id 1000 change the file, which the next check confirms before the
        // restore.
        addPartners(conn, 1000, 200);
        conn.disconnect();
        QVERIFY(fileBytes(m_data) != atBackup);

        // An empty message means success: the bytes equal those at the backup, and nothing is left
        // in the program's folder.
        QCOMPARE(restoreMessage(backup, m_data), QString());
        QCOMPARE(fileBytes(m_data), atBackup);
        QCOMPARE(leftovers(m_dir), QStringList());
    }

    void backupReadByIndependentZlib()
    {
        // python3 is required here: without it the test fails rather than skipping.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QFAIL("python3 is needed as the independent zlib reader (scripts/install-deps.sh installs it)");
        const QString backup = m_backups + QStringLiteral("/b.kvl");
        BackupRestore::backup(m_data, backup);

        // Length header, the default-level zlib header, the data file inflated in
        // one call, and the very stream zlib's one-shot compress would have written.
        const char *script = R"(
import struct, sys, zlib
backup = open(sys.argv[1], 'rb').read()
data = open(sys.argv[2], 'rb').read()
n, = struct.unpack('<i', backup[:4])
assert n == len(data), ('length', n, len(data))
assert backup[4:6] == b'\x78\x9c', backup[4:6].hex()
assert zlib.decompress(backup[4:]) == data, 'content'
assert zlib.compress(data) == backup[4:], 'stream differs from zlib.compress at the default level'
print('ok', n)
)";
        QProcess py;
        // The script goes through -c, with the backup and the data file as sys.argv[1] and
        // sys.argv[2].
        py.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), backup, m_data});
        QVERIFY(py.waitForFinished(60000));
        // A failed assert writes its traceback to stderr, so an empty stderr and "ok" with the
        // file's size on stdout mean every assertion held.
        QCOMPARE(QString::fromUtf8(py.readAllStandardError()), QString());
        QCOMPARE(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
                 QStringLiteral("ok %1").arg(QFileInfo(m_data).size()));
    }

    // Sizes around and well beyond the chunks the codec reads and writes in.
    void codecRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("raw");
        // 3 MiB and 17 bytes from a seeded generator: random bytes barely compress, the input
        // spans many 256 KB chunks, and the last chunk is partly filled.
        QByteArray noise(3 * 1024 * 1024 + 17, '\0');
        QRandomGenerator random(7);
        for (char &c : noise)
            c = char(random.bounded(256));
        QTest::newRow("one byte") << QByteArray("x");
        QTest::newRow("exactly one chunk") << QByteArray(256 * 1024, 'k');
        QTest::newRow("incompressible, many input chunks") << noise;
        // 40 MiB of zeros shrink to a small stream, so while decoding, one chunk of input expands
        // into many chunks of output.
        QTest::newRow("zeros, many output chunks per input chunk") << QByteArray(40 * 1024 * 1024, '\0');
    }
    void codecRoundTrip()
    {
        QFETCH(QByteArray, raw);
        QBuffer data(&raw), backup, decoded;
        data.open(QIODevice::ReadOnly);
        backup.open(QIODevice::WriteOnly);
        // The encoder is given the size up front; its output must be that length field followed by
        // exactly the stream compress2 makes.
        BackupCodec::encode(data, raw.size(), backup);
        QCOMPARE(backup.data().left(4), lengthField(qint32(raw.size())));
        QCOMPARE(backup.data().mid(4), zlibOf(raw));

        // Reopening read-only rewinds the buffer; decode returns the number of bytes it wrote,
        // which must be the original size.
        backup.close();
        backup.open(QIODevice::ReadOnly);
        decoded.open(QIODevice::WriteOnly);
        QCOMPARE(BackupCodec::decode(backup, decoded), qint64(raw.size()));
        QVERIFY(decoded.data() == raw);
    }

    void dataFileShorterThanItsSizeRefused()
    {
        QByteArray raw("only this much");
        QBuffer data(&raw), backup;
        data.open(QIODevice::ReadOnly);
        backup.open(QIODevice::WriteOnly);
        // The size claimed is one byte more than the source holds, and encode must throw rather
        // than write a short backup.
        QVERIFY_THROWS_EXCEPTION(MaintenanceError, BackupCodec::encode(data, raw.size() + 1, backup));
    }

    void badBackupRefused_data()
    {
        QTest::addColumn<QString>("kind");
        // An empty refusal expects restoreFailed; only the damaged file and the two rows that
        // break the rules have texts of their own.
        QTest::addColumn<QString>("refusal"); // empty: the operation's own text
        QTest::newRow("empty file") << "empty" << QString();
        QTest::newRow("shorter than the length field") << "header" << QString();
        QTest::newRow("length 0") << "zero" << QString();
        QTest::newRow("negative length") << "negative" << QString();
        QTest::newRow("truncated stream") << "truncated" << QString();
        QTest::newRow("length larger than the stream gives") << "longer" << QString();
        QTest::newRow("length smaller than the stream gives") << "shorter" << QString();
        QTest::newRow("checksum broken") << "checksum" << QString();
        QTest::newRow("garbage") << "garbage" << QString();
        QTest::newRow("garbage behind a plausible length") << "garbage-after-length" << QString();
        QTest::newRow("tiny file claiming two gigabytes") << "claims-gigabytes" << QString();
        QTest::newRow("one megabyte of zeros claiming two gigabytes") << "zeros-claim-gigabytes" << QString();
        QTest::newRow("valid stream of something that is no data file") << "not-a-data-file" << QString();
        QTest::newRow("data file of another password") << "other-password" << QString();
        QTest::newRow("plain database of another program") << "foreign-database" << QString();
        QTest::newRow("damaged data file") << "damaged" << MaintenanceTexts::backupDamaged();
        // Through the gate and sound, but not a file the program can work on.
        QTest::newRow("data file without tables") << "no-tables" << QString();
        QTest::newRow("data file with an empty PH") << "empty-ph" << QString();
        QTest::newRow("data file with two PH rows") << "two-ph" << QString();
        QTest::newRow("data file lacking a column")
            << "lacks-column"
            << MaintenanceTexts::backupBreaksRules(QStringLiteral("表［商品资料］中没有［参考销价］。"));
        QTest::newRow("data file lacking a table")
            << "lacks-table" << MaintenanceTexts::backupBreaksRules(QStringLiteral("没有表［GridColSelect］。"));
        QTest::newRow("no such backup file") << "missing" << QString();
    }
    void badBackupRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        const QString good = m_backups + QStringLiteral("/good.kvl");
        // Each bad backup is built from a good backup of this data file: n is the data file's
        // length and `stream` is everything after the four-byte field.
        BackupRestore::backup(m_data, good);
        const QByteArray valid = fileBytes(good);
        const QByteArray raw = fileBytes(m_data);
        const qint32 n = qint32(raw.size());
        const QByteArray stream = valid.mid(4);

        QByteArray bad;
        // The "empty" kind leaves `bad` empty, so the file is written with no bytes.
        if (kind == "empty") {
        } else if (kind == "header") {
            // Three bytes, one short of a whole length field.
            bad = valid.left(3);
        } else if (kind == "zero") {
            bad = lengthField(0) + stream;
        } else if (kind == "negative") {
            bad = lengthField(-n) + stream;
        } else if (kind == "truncated") {
            // Cuts the good backup in half, so the stream ends early.
            bad = valid.left(valid.size() / 2);
        } else if (kind == "longer") {
            bad = lengthField(n + 1) + stream;
        } else if (kind == "shorter") {
            bad = lengthField(n - 1) + stream;
        } else if (kind == "checksum") {
            bad = valid;
            // The last byte belongs to the Adler-32 trailer of the zlib stream, so the data
            // inflates but the checksum no longer matches.
            bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x55);
        } else if (kind == "garbage") {
            bad = QByteArray("这不是备份文件，只是一些文字。").repeated(50);
        } else if (kind == "garbage-after-length") {
            // The length is right and each piece starts with the default zlib header bytes, but
            // what follows is not deflate data.
            bad = lengthField(n) + QByteArray("\x78\x9c garbage, not deflate data").repeated(20);
        } else if (kind == "claims-gigabytes") {
            // Claims 0x7fffffff bytes, the largest qint32, while the stream inflates to one byte;
            // the next row claims the same over a megabyte of zeros.
            bad = lengthField(0x7fffffff) + zlibOf("x");
        } else if (kind == "zeros-claim-gigabytes") {
            bad = lengthField(0x7fffffff) + zlibOf(QByteArray(1024 * 1024, '\0'));
        } else if (kind == "not-a-data-file") {
            const QByteArray text = QByteArray("往来单位,商品资料\n").repeated(5000);
            // The length and the stream are both valid, but what they hold is text, not a data
            // file.
            bad = lengthField(qint32(text.size())) + zlibOf(text);
        } else if (kind == "other-password") {
            const QString other = m_backups + QStringLiteral("/other.dta");
            // A sound data file, but made under another password than the one the restore opens
            // with.
            makePartnersFile(other, 10, QStringLiteral("别家公司"), QStringLiteral("another password"));
            const QByteArray otherRaw = fileBytes(other);
            bad = lengthField(qint32(otherRaw.size())) + zlibOf(otherRaw);
        } else if (kind == "foreign-database") {
            const QString other = m_backups + QStringLiteral("/foreign.db");
            // Python's sqlite3 writes a plain database with one table; the check below makes sure
            // the file was really written.
            QProcess::execute(
                QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sqlite3; c=sqlite3.connect('%1'); c.execute('create table t(x)'); c.commit()")
                     .arg(other)});
            const QByteArray otherRaw = fileBytes(other);
            QVERIFY(otherRaw.size() > 0);
            bad = lengthField(qint32(otherRaw.size())) + zlibOf(otherRaw);
        } else if (kind == "no-tables" || kind == "empty-ph" || kind == "two-ph" || kind == "lacks-column"
                   || kind == "lacks-table") {
            // Files that open with kPassword but break the program's rules: no tables at all, PH
            // emptied, PH rows doubled, a column dropped from 商品资料, or GridColSelect dropped.
            const QString other = m_backups + QStringLiteral("/unusable.dta");
            if (kind == "no-tables") {
                Connection::createDataFile(other, kPassword);
            } else {
                makePartnersFile(other, 10);
                Connection conn;
                conn.connect(other, kPassword);
                conn.exec(kind == "empty-ph"       ? QStringLiteral("DELETE FROM PH")
                          : kind == "two-ph"       ? QStringLiteral("INSERT INTO PH(UserName) SELECT UserName FROM PH")
                          : kind == "lacks-column" ? QStringLiteral("ALTER TABLE 商品资料 DROP COLUMN 参考销价")
                                                   : QStringLiteral("DROP TABLE GridColSelect"));
            }
            const QByteArray otherRaw = fileBytes(other);
            bad = lengthField(qint32(otherRaw.size())) + zlibOf(otherRaw);
        } else if (kind == "damaged") {
            // The partner table's first leaf page loses its page type: the
            // stream is fine, the data file inside it is not.
            QByteArray broken = raw;
            Connection conn;
            conn.connect(m_data, kPassword);
            // The page altered is the root page of PH, found through sqlite_schema.
            Statement st(conn, QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name='PH'"));
            QVERIFY(st.next());
            const qint64 page = st.int64(0);
            Statement ps(conn, QStringLiteral("PRAGMA page_size"));
            QVERIFY(ps.next());
            const qint64 pageSize = ps.int64(0);
            // Pages are numbered from 1, so page p starts at (p − 1) × pageSize; for example page
            // 3 with 4096-byte pages starts at byte 8192.
            broken[int((page - 1) * pageSize)] = char(0x01);
            bad = lengthField(n) + zlibOf(broken);
        }
        const QString path = m_backups + QStringLiteral("/bad.kvl");
        // The "missing" kind writes no file, so the restore is given a path that does not exist.
        if (kind != "missing")
            writeBytes(path, bad);

        // In every case the restore gives its message, KVL.DTA keeps its bytes, and nothing is
        // left beside it.
        QCOMPARE(restoreMessage(path, m_data), refusal.isEmpty() ? MaintenanceTexts::restoreFailed() : refusal);
        QCOMPARE(fileBytes(m_data), raw);
        QCOMPARE(leftovers(m_dir), QStringList());
    }

    void bytesAfterStreamIgnored()
    {
        const QString backup = m_backups + QStringLiteral("/b.kvl");
        BackupRestore::backup(m_data, backup);
        const QByteArray atBackup = fileBytes(m_data);
        // Bytes appended after the end of the stream, while the data file loses every partner
        // above id 10.
        writeBytes(backup, fileBytes(backup) + QByteArray("trailing bytes of a careless copy"));
        deletePartners(m_data, QStringLiteral("id > 10"));

        // The restore still succeeds and brings the file back to its bytes at the backup.
        QCOMPARE(restoreMessage(backup, m_data), QString());
        QCOMPARE(fileBytes(m_data), atBackup);
    }

    void restoreRefusedWhileDataFileHeld()
    {
        const QString backup = m_backups + QStringLiteral("/b.kvl");
        BackupRestore::backup(m_data, backup);
        deletePartners(m_data, QStringLiteral("id > 10"));
        const QByteArray before = fileBytes(m_data);

        // An open connection of this process on the data file makes the restore give
        // restoreFailed; after it closes, the file is as before.
        Connection holder;
        holder.connect(m_data, kPassword);
        QCOMPARE(restoreMessage(backup, m_data), MaintenanceTexts::restoreFailed());
        holder.disconnect();
        QCOMPARE(fileBytes(m_data), before);
        QCOMPARE(leftovers(m_dir), QStringList());
    }

    // From the first step of a restore to its rename and after it, KVL.DTA is
    // nobody else's: neither another connection's here nor another program's.
    void restoreHoldsTheDataFileThroughout()
    {
        const QString backup = m_backups + QStringLiteral("/b.kvl");
        BackupRestore::backup(m_data, backup);
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY(!python.isEmpty());
        QStringList seen;
        // The observer runs at every SafeFile step on any target, but only KVL.DTA is checked. At
        // each step it tries this program's own connection and a Python write that does not wait,
        // and records the step with both outcomes.
        SafeFile::setStepObserver([&](const QString &target, SafeFile::Step step) {
            if (QFileInfo(target).fileName() != QLatin1String("KVL.DTA"))
                return;
            QString here;
            try {
                Connection other;
                other.connect(m_data, kPassword);
                here = QStringLiteral("opened");
            } catch (const DbError &e) {
                // A Locked native error counts as held; any other error records its message, so it
                // shows up in the comparison.
                here = e.firstNative() == NativeError::Locked ? QStringLiteral("held") : e.message();
            }
            QProcess py;
            py.start(python, {QStringLiteral("-c"),
                              QStringLiteral("import sqlite3, sys\n"
                                             "c = sqlite3.connect(sys.argv[1], timeout=0)\n"
                                             "c.execute('BEGIN IMMEDIATE')\n"
                                             "c.execute('DELETE FROM 往来单位')\n"
                                             "c.commit()"),
                              m_data});
            py.waitForFinished(30000);
            // Python counts as refused only if it failed and its stderr mentions a lock; any other
            // outcome is recorded as written.
            const bool refused = py.exitCode() != 0 && py.readAllStandardError().contains("locked");
            seen << QStringLiteral("%1 %2 %3")
                        .arg(int(step))
                        .arg(here, refused ? QStringLiteral("held") : QStringLiteral("written"));
        });
        const QString message = restoreMessage(backup, m_data);
        // The observer is cleared so later restores run without it.
        SafeFile::setStepObserver({});
        QCOMPARE(message, QString());
        // Three steps, 0, 1 and 2, each with both openers kept out.
        QCOMPARE(seen, (QStringList{QStringLiteral("0 held held"), QStringLiteral("1 held held"),
                                    QStringLiteral("2 held held")}));
        Connection after;
        after.connect(m_data, kPassword);
        Statement partners(after, QStringLiteral("SELECT count(*) FROM 往来单位"));
        QVERIFY(partners.next());
        // Still 300 partners, so the Python delete never went through.
        QCOMPARE(partners.int64(0), qint64(300));
    }

    // A crash in the middle of a write leaves a journal the engine plays back at
    // the next opening. It belongs to the old file: played into the restored
    // one it would damage it, and removed without playing it, it would damage
    // the old one when the restore fails.
    void journalOfInterruptedWrite_data()
    {
        QTest::addColumn<bool>("goodBackup");
        QTest::newRow("restore succeeds") << true;
        QTest::newRow("restore refused") << false;
    }
    void journalOfInterruptedWrite()
    {
        QFETCH(bool, goodBackup);
        const QString backup = m_backups + QStringLiteral("/b.kvl");
        // The backup holds 100 partners and the committed file holds 500, so the two digests below
        // differ.
        deletePartners(m_data, QStringLiteral("id > 100"));
        BackupRestore::backup(m_data, backup);
        const QByteArray backedUp = contentDigest(m_data);
        Connection conn;
        conn.connect(m_data, kPassword);
        addPartners(conn, 1000, 400);
        conn.disconnect();
        const QByteArray committed = contentDigest(m_data);

        // A snapshot of the folder while a large change is half written to the file.
        const QString crashed = m_root.filePath(QStringLiteral("crashed%1").arg(goodBackup));
        QDir().mkpath(crashed);
        conn.connect(m_data, kPassword);
        // A cache of two pages makes the engine write changed pages into the file before the
        // commit, so the file is half changed and the journal holds the old pages.
        conn.exec(QStringLiteral("PRAGMA cache_size=2"));
        conn.beginTransaction();
        conn.exec(QStringLiteral("UPDATE 往来单位 SET 通信地址 = 通信地址 || '（已搬迁）'"));
        // The file and its journal are copied in the middle of the transaction, as a crash would
        // leave them; the rollback then returns m_data to the committed state.
        QVERIFY(QFile::copy(m_data, crashed + QStringLiteral("/KVL.DTA")));
        QVERIFY(QFile::copy(m_data + QStringLiteral("-journal"), crashed + QStringLiteral("/KVL.DTA-journal")));
        conn.rollback();
        conn.disconnect();
        const QString data = crashed + QStringLiteral("/KVL.DTA");
        // The crashed copy differs from the committed file, so pages really were written into it.
        QVERIFY(fileBytes(data) != fileBytes(m_data));

        if (!goodBackup)
            writeBytes(backup, fileBytes(backup).left(100));
        QCOMPARE(restoreMessage(backup, data), goodBackup ? QString() : MaintenanceTexts::restoreFailed());
        // If the restore succeeds, the content is the backup's; if it fails, the journal has been
        // played back, so the content is the committed one and not the half-written state. In both
        // cases no journal is left.
        QCOMPARE(contentDigest(data), goodBackup ? backedUp : committed);
        QCOMPARE(leftovers(crashed), QStringList());
    }

    // Books made read-only, the file or its folder, as an ordinary user meets them, whom the
    // modes stop (as root, the user "nobody" in a child): 数据备份 writes a whole copy
    // elsewhere, 数据恢复 is refused with the text naming them, and nothing lies beside them
    // afterwards.
    void readOnlyBooksOfAnOrdinaryUser_data()
    {
        QTest::addColumn<bool>("folder"); // the folder made read-only, else the file
        QTest::newRow("a read-only KVL.DTA") << false;
        QTest::newRow("KVL.DTA in a read-only folder") << true;
    }

    void readOnlyBooksOfAnOrdinaryUser()
    {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        // When the tests run as root, the folder is handed to the user and group the child runs
        // as, so that user can write in it.
        if (test::runningAsRoot())
            QVERIFY(::chown(QFile::encodeName(dir.path()).constData(), 65534, 65534) == 0);
        const QString books = dir.filePath(QStringLiteral("账本"));
        const QString data = books + QStringLiteral("/KVL.DTA");
        const QString copy = dir.filePath(QStringLiteral("副本.kvl"));
        // Everything inside the lambda runs as the ordinary user and returns one text joined by |,
        // compared as a whole below.
        const QString outcome = test::asOrdinaryUser([&] {
            QDir().mkpath(books);
            makePartnersFile(data, 50);
            upgradeDataFile(data);
            const QString other = dir.filePath(QStringLiteral("别的.kvl"));
            // `other` is a backup of the 50-partner file taken before the delete, so restoring it
            // would change the file.
            BackupRestore::backup(data, other);
            deletePartners(data, QStringLiteral("id > 10"));
            const QByteArray before = fileBytes(data);
            const QByteArray target = QFile::encodeName(folder ? books : data);
            ::chmod(target.constData(), folder ? 0555 : 0444);
            Host host;
            const MaintenanceResult made = BackupDataFile(data, copy, host, kPassword);
            const MaintenanceResult restored = RestoreDataFile(other, data, host, kPassword);
            // Lists what lies beside the data file after both operations; only KVL.DTA is
            // expected.
            const QStringList beside = QDir(books).entryList(QDir::Files | QDir::Hidden);
            ::chmod(target.constData(), folder ? 0755 : 0600);
            return QStringList{made.message, decodedBytes(copy) == before ? "whole copy" : "copy differs",
                               restored.message, fileBytes(data) == before ? "unchanged" : "changed", beside.join(u',')}
                .join(u'|');
        });
        // The expected refusal names the folder or the file in native separators.
        const QString refusal = folder ? MaintenanceTexts::restoreInReadOnlyFolder(QDir::toNativeSeparators(books))
                                       : MaintenanceTexts::restoreOverReadOnlyFile(QDir::toNativeSeparators(data));
        QCOMPARE(outcome, QStringList({MaintenanceTexts::backupDone(), QStringLiteral("whole copy"), refusal,
                                       QStringLiteral("unchanged"), QStringLiteral("KVL.DTA")})
                              .join(u'|'));
    }

    void dataFileNamedInAnyCase_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("same");
        // %1 is replaced by the program's folder; `same` is true where namesDataFile must treat
        // the name as the data file or one of the files kept beside it.
        QTest::newRow("as it is") << "%1/KVL.DTA" << true;
        QTest::newRow("lower case") << "%1/kvl.dta" << true;
        QTest::newRow("mixed case with blanks") << "  %1/Kvl.Dta " << true;
        QTest::newRow("through a dot folder") << "%1/sub/../KVL.DTA" << true;
        QTest::newRow("backup beside it") << "%1/KVL.DTA.kvl" << false;
        QTest::newRow("same name elsewhere") << "%1/../KVL.DTA" << false;
        QTest::newRow("nothing typed") << "" << false;
        QTest::newRow("its journal") << "%1/KVL.DTA-journal" << true;
        QTest::newRow("its log, lower case") << "%1/kvl.dta-wal" << true;
        QTest::newRow("its shared memory") << "%1/KVL.DTA-shm" << true;
        QTest::newRow("its holder's name") << "%1/KVL.DTA.lock" << true;
        QTest::newRow("its temporary") << "%1/~KVL.DTA.ab12cd34.tmp" << true;
        QTest::newRow("its holder's temporary") << "%1/~KVL.DTA.lock.ab12cd34.tmp" << true;
        QTest::newRow("a backup's temporary") << "%1/~20261213.kvl.ab12cd34.tmp" << true;
        QTest::newRow("a journal's name elsewhere") << "%1/../KVL.DTA-journal" << false;
        QTest::newRow("a tilde name of the user's") << "%1/~KVL.DTA.notes.tmp" << false;
    }
    void dataFileNamedInAnyCase()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, same);
        // "Nothing typed" stays an empty path.
        const QString path = chosen.isEmpty() ? chosen : chosen.arg(m_dir);
        QCOMPARE(BackupRestore::namesDataFile(path, m_data), same);
        if (!same)
            return;
        const QByteArray before = fileBytes(m_data);
        // For every name that counts, both a backup to it and a restore from it must be refused
        // with sameNameAsDataFile, and neither may write anything.
        for (const bool restoring : {false, true}) {
            try {
                restoring ? BackupRestore::restore(path, m_data) : BackupRestore::backup(m_data, path);
                QFAIL("the data file itself was accepted");
            } catch (const MaintenanceError &e) {
                QCOMPARE(e.message(), MaintenanceTexts::sameNameAsDataFile());
            }
        }
        QCOMPARE(fileBytes(m_data), before);
        QCOMPARE(QDir(m_dir).entryList(QDir::Files), QStringList{QStringLiteral("KVL.DTA")});
    }

    void dataFileThroughLinkIsSameName()
    {
        const QString link = m_backups + QStringLiteral("/link.kvl");
        // A symbolic link in the backups folder that points at the data file counts as the same
        // name.
        QVERIFY(QFile::link(m_data, link));
        QVERIFY(BackupRestore::namesDataFile(link, m_data));
    }

    void defaultNameIsTheDay()
    {
        QCOMPARE(BackupRestore::defaultBackupFileName(QDate(2004, 3, 5)), QStringLiteral("20040305.kvl"));
        QCOMPARE(BackupRestore::defaultBackupFileName(QDate(2025, 12, 31)), QStringLiteral("20251231.kvl"));
    }

    void failedBackupLeavesOldBackupWhole_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("data file missing") << false;
        QTest::newRow("disk full while writing") << true;
    }
    void failedBackupLeavesOldBackupWhole()
    {
        QFETCH(bool, diskFull);
        const QString backup = m_backups + QStringLiteral("/b.kvl");
        // A one-partner file gives an old backup of under 4096 bytes.
        makePartnersFile(m_dir + QStringLiteral("/SMALL.DTA"), 1);
        BackupRestore::backup(m_dir + QStringLiteral("/SMALL.DTA"), backup);
        const QByteArray old = fileBytes(backup);
        QVERIFY(old.size() < 4096);
        try {
            std::unique_ptr<FileSizeLimit> limit;
            // The 4096-byte limit is set only for the disk-full row, for the scope of this try
            // block.
            if (diskFull)
                limit = std::make_unique<FileSizeLimit>(4096);
            // The other row backs up a data file that does not exist.
            BackupRestore::backup(diskFull ? m_data : m_dir + QStringLiteral("/NOFILE.DTA"), backup);
            QFAIL("the backup succeeded");
        } catch (const MaintenanceError &e) {
            // A full disk is named, with what to do.
            QCOMPARE(e.message(), diskFull ? MaintenanceTexts::backupFailed() + QStringLiteral("\r\r")
                                                 + NativeError::conditionText(NativeError::DiskFull)
                                           : MaintenanceTexts::backupFailed());
        }
        // Either way the old backup keeps its bytes, and no temporary lies beside it.
        QCOMPARE(fileBytes(backup), old);
        QCOMPARE(QDir(m_backups).entryList(QDir::Files), QStringList{QStringLiteral("b.kvl")});
    }
};

// The backup tests open no windows, so they run without a GUI application.
QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
