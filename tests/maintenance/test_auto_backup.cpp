// The automatic backup at the end of the program, on real data files and real
// folders: its settings through the maintenance dialog and back, the backup the
// exit writes (read by Python's zlib and by the restore), the rotation that
// keeps the newest N and leaves other files alone, a folder that cannot serve,
// and the restore of one chosen from the dialog's list.
#include "DialogFixture.h"

#include "AutoBackup.h"
#include "AutoBackupOnExit.h"
#include "AutoBackupSettings.h"
#include "BackupRestore.h"
#include "FileDialogAnswers.h"
#include "MessageRecorder.h"
#include "Zzlsjk.h"
#include "main.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>

using namespace kvl;
using namespace kvl::dialogtest;

namespace {

// Decodes a backup with Python's zlib, as any other program would read it:
// the length field, whether the stream ends cleanly, and the first bytes.
QString readWithPython(const QString &backup, const QString &decodedTo)
{
    QProcess py;
    // The script goes to python3 through -c, and the backup and the output path follow it, so the
    // script sees them as sys.argv[1] and sys.argv[2]; the length field is read as a little-endian
    // signed 32-bit number.
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
        "import struct, sys, zlib\n"
        "raw = open(sys.argv[1], 'rb').read()\n"
        "n = struct.unpack('<i', raw[:4])[0]\n"
        "d = zlib.decompressobj()\n"
        "out = d.decompress(raw[4:]) + d.flush()\n"
        "open(sys.argv[2], 'wb').write(out)\n"
        "print(n == len(out), d.eof, out[:15].decode())\n"), backup, decodedTo});
    // Waits up to a minute. A sound backup prints "True True SQLite format 3": the length field
    // equals the inflated size, the stream reached its end, and the first 15 inflated bytes are
    // the SQLite file header.
    py.waitForFinished(60000);
    return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
}

// Writes the fixed bytes "not a backup", so a test can show a file was left alone by comparing it
// with these same bytes afterwards.
void touch(const QString &path)
{
    writeBytes(path, QByteArray("not a backup"));
}

} // namespace

// Every test function gets its own numbered program folder with the sample business through init,
// and cleanup deletes the data module, so settings saved by one test never reach the next.
class TestAutoBackup : public QObject
{
    Q_OBJECT
    AppFolder m_app;

    // The main window ended as the user ends it: the exit question answered 是.
    // Returns what the user was told after the question.
    QStringList endProgram(ProgressLog &progress)
    {
        // The ending step is set before the window exists so that closing it runs the automatic
        // backup; it is set back to null below so windows made later close without it.
        TFMmain::setEndingStep(AutoBackupOnExit);
        QPointer<TFMmain> main = new TFMmain;
        main->show();
        MessageRecorder rec;
        // The queued Yes answers the exit question that close() asks; every text shown afterwards
        // is recorded too.
        rec.queueAnswer(QMessageBox::Yes);
        main->close();
        // Runs the pending deferred deletions, so a window that deleted itself on closing is gone
        // now and the QPointer reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (main)
            qWarning("the main window is still there");
        TFMmain::setEndingStep(nullptr);
        QStringList texts = rec.texts();
        // The first recorded text must be the exit question. It is removed, so the caller sees
        // only what followed, for example an empty list when the backup ran without a word.
        if (texts.value(0) != TFMmain::exitQuestion())
            qWarning("no exit question");
        texts.removeFirst();
        Q_UNUSED(progress);
        return texts;
    }

private slots:
    // Each test starts from a fresh folder and data file.
    void init() { m_app.setUp(); }
    void cleanup() { m_app.tearDown(); }

    void settingsRoundTripThroughTheDialog()
    {
        // This folder does not exist yet, and it lies outside the program's folder, under the
        // test's root.
        const QString folder = m_app.path("elsewhere/备份");
        {
            TFMzlsjk d;
            // Before anything is saved, the dialog shows backups off, 10 copies, and the folder
            // 自动备份 inside the program's folder in native separators.
            QCOMPARE(d.GroupBox6->title().trimmed(), "自动备份");
            QCOMPARE(d.zdbf->text(), "退出系统时自动备份");
            QVERIFY(!d.zdbf->isChecked());
            QCOMPARE(d.zdbffs->text(), "10");
            QCOMPARE(d.zdbfml->text(), QDir::toNativeSeparators(m_app.dir() + "自动备份"));
            QCOMPARE(d.Bzdbfhf->text(), "恢复所选备份");
            // The choose button puts the chosen folder in the box.
            FileDialogAnswers files;
            // The next file dialog returns this answer, and the request is checked to have asked
            // for a folder rather than a file.
            files.choose(folder);
            d.Bzdbfml->click();
            QCOMPARE(files.requests().value(0).mode, FileDialogRequest::Mode::Folder);
            QCOMPARE(d.zdbfml->text(), folder);
            d.zdbf->setChecked(true);
            d.zdbffs->setText("3");
            MessageRecorder rec;
            d.BSave->click();
            // A valid save shows no message at all.
            QCOMPARE(rec.texts(), QStringList());
        }
        QVERIFY(QFileInfo(folder).isDir()); // a folder that did not exist is created
        // The settings are read back from the data module's connection, so the save went into the
        // data file: on, 3 copies, the chosen folder.
        QCOMPARE(AutoBackupSettings::read(current()), (AutoBackupSettings{true, 3, folder}));
        TFMzlsjk again;
        QVERIFY(again.zdbf->isChecked());
        QCOMPARE(again.zdbffs->text(), "3");
        QCOMPARE(again.zdbfml->text(), folder);
        // The default folder is kept as none, so it follows the data file.
        again.zdbfml->setText(m_app.dir() + "自动备份");
        MessageRecorder rec;
        again.BSave->click();
        // Typing the default path back in stores an empty folder.
        QCOMPARE(AutoBackupSettings::read(current()).folder, QString());
    }

    // Copies of 0, 100 or nothing share the message of the 1-to-99 range, while a folder that is a
    // file or lies under a file gets its own message, naming the path in place of %1.
    void refusedAtSave_data()
    {
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("folder"); // relative to the test's root; empty: the default
        QTest::addColumn<QString>("message");
        const QString range = "自动备份的份数只能是 1 到 99，请重新录入！";
        QTest::newRow("no copies") << "0" << "" << range;
        QTest::newRow("a hundred copies") << "100" << "" << range;
        QTest::newRow("copies left empty") << "" << "" << range;
        QTest::newRow("folder is a file") << "5" << "plain.txt" << "自动备份的文件夹不能使用：“%1”不是文件夹。";
        QTest::newRow("folder under a file") << "5" << "plain.txt/sub" << "自动备份的文件夹不能使用：不能创建文件夹“%1”。";
    }
    void refusedAtSave()
    {
        QFETCH(QString, copies);
        QFETCH(QString, folder);
        QFETCH(QString, message);
        touch(m_app.path("plain.txt"));
        const QByteArray before = businessDigest(current());
        TFMzlsjk d;
        d.zdbf->setChecked(true);
        d.zdbffs->setText(copies);
        if (!folder.isEmpty())
            d.zdbfml->setText(m_app.path(folder));
        MessageRecorder rec;
        d.BSave->click();
        // Messages with %1 expect the folder's full path in it; the others are compared exactly as
        // written.
        QCOMPARE(rec.texts(), QStringList{message.contains("%1") ? message.arg(m_app.path(folder)) : message});
        // A refused save writes nothing: the settings still equal the defaults, and the business
        // tables are unchanged.
        QCOMPARE(AutoBackupSettings::read(current()), AutoBackupSettings());
        QCOMPARE(businessDigest(current()), before);
    }

    void exitWritesABackupOthersRead()
    {
        // businessDigest does not cover 信用额度, so a credit limit row is added here and looked for
        // separately in the decoded backup.
        current().exec("INSERT INTO 信用额度(dw_id, 信用额度) VALUES(1, 123456789)");
        AutoBackupSettings s;
        s.onExit = true;
        s.write(current());
        const QByteArray business = businessDigest(current());
        // closedBytes releases the data module, reads the file and makes a new module; these bytes
        // are compared after the exit to show the exit only read the file.
        const QByteArray dataBytes = m_app.closedBytes();
        ProgressLog progress;
        const QStringList told = endProgram(progress);
        QCOMPARE(told, QStringList());
        QVERIFY(progress.texts.contains("正在自动备份，请稍候......"));
        // The progress window was hidden again once the backup finished.
        QVERIFY(!progress.isProgressShown());
        QCOMPARE(fileBytes(m_app.data()), dataBytes); // the data file is only read

        const QString folder = m_app.dir() + "自动备份";
        const QList<AutoBackup::Entry> made = AutoBackup::list(folder);
        QCOMPARE(made.size(), 1);
        // The backup's time is within 60 seconds of now, in either direction.
        QVERIFY(qAbs(made[0].made.secsTo(QDateTime::currentDateTime())) < 60);
        // The folder holds the new backup and nothing else, hidden files included, so no temporary
        // was left behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(made[0].path).fileName()});

        const QString decoded = m_app.path("decoded.DTA");
        QCOMPARE(readWithPython(made[0].path, decoded), "True True SQLite format 3");
        {
            // Compacted, and with every table, the credit limits too.
            Connection c;
            c.connect(decoded, Schema::databasePassword());
            QCOMPARE(businessDigest(c), business);
            QCOMPARE(scalar(c, "SELECT 信用额度 FROM 信用额度 WHERE dw_id=1"), 123456789);
            // A freelist count of 0 shows the copy inside the backup carries no free pages.
            QCOMPARE(scalar(c, "PRAGMA freelist_count"), 0);
        }
        const QString restored = m_app.path("restored/KVL.DTA");
        QDir().mkpath(QFileInfo(restored).path());
        // Restores into a new folder, so the data file in use is not touched; the settings row
        // travels inside the file, so the restored file still has onExit.
        BackupRestore::restore(made[0].path, restored);
        Connection r;
        r.connect(restored, Schema::databasePassword());
        QCOMPARE(businessDigest(r), business);
        QCOMPARE(AutoBackupSettings::read(r).onExit, true);
        // A fresh data module is made on KVL.DTA before cleanup deletes it.
        delete session().data();
        new TDataModKvl;
    }

    // With the default settings the exit makes no folder and shows no backup progress.
    void offMakesNoBackup()
    {
        ProgressLog progress;
        QCOMPARE(endProgram(progress), QStringList());
        QVERIFY(!QFileInfo::exists(m_app.dir() + "自动备份"));
        QVERIFY(!progress.texts.contains("正在自动备份，请稍候......"));
        delete session().data();
        new TDataModKvl;
    }

    // Eight backups with automatic names, at 08:00 on 1 to 8 January, plus six names that differ
    // from that form only a little; rotation must count only the eight.
    void rotationKeepsTheNewestAutomaticOnes()
    {
        const QString folder = m_app.path("rotation");
        QDir().mkpath(folder);
        const QDateTime first(QDate(2026, 1, 1), QTime(8, 0, 0));
        for (int i = 0; i < 8; ++i)
            touch(QDir(folder).filePath(AutoBackup::fileName(first.addDays(i))));
        const QStringList others = {"20261211.kvl", "20260101-0800.kvl", "手工备份.kvl", "notes.txt",
                                    "20260101-080000.kvl.bak", "x20260101-080000.kvl"};
        for (const QString &name : others)
            touch(QDir(folder).filePath(name));
        // The data module is released while make reads the file directly, and made again
        // afterwards.
        delete session().data();
        const QDateTime now(QDate(2026, 12, 11), QTime(18, 30, 0));
        // Keeping 3 of the nine automatic files leaves the new one, named from `now`, and the two
        // newest old ones, 8 and 7 January; list gives them newest first.
        const QString made = AutoBackup::make(m_app.data(), folder, 3, now);
        new TDataModKvl;
        QCOMPARE(QFileInfo(made).fileName(), "20261211-183000.kvl");
        QStringList kept;
        for (const AutoBackup::Entry &e : AutoBackup::list(folder))
            kept << QFileInfo(e.path).fileName();
        QCOMPARE(kept, QStringList({"20261211-183000.kvl", "20260108-080000.kvl", "20260107-080000.kvl"}));
        // Every other name still holds its original bytes, so rotation deleted or rewrote none of
        // them.
        for (const QString &name : others)
            QCOMPARE(fileBytes(QDir(folder).filePath(name)), QByteArray("not a backup"));
    }

    void failingFolderWarnsAndTheProgramStillEnds_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file where the folder should be") << "plain.txt" << "“%1”不是文件夹。";
        QTest::newRow("under a file") << "plain.txt/自动备份" << "不能创建文件夹“%1”。";
    }
    void failingFolderWarnsAndTheProgramStillEnds()
    {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        touch(m_app.path("plain.txt"));
        AutoBackupSettings s;
        s.onExit = true;
        s.folder = m_app.path(folder);
        s.write(current());
        const QByteArray dataBytes = m_app.closedBytes();
        ProgressLog progress;
        // The only text after the exit question is the failure with its reason, and endProgram's
        // checks show the window still closed.
        QCOMPARE(endProgram(progress), QStringList{"自动备份没有成功：" + reason.arg(m_app.path(folder))});
        QVERIFY(!progress.isProgressShown());
        QCOMPARE(fileBytes(m_app.data()), dataBytes);
        // The file standing where the folder should be is not overwritten.
        QCOMPARE(fileBytes(m_app.path("plain.txt")), QByteArray("not a backup"));
        delete session().data();
        new TDataModKvl;
    }

    void restoreChosenFromTheList()
    {
        // Two backups with fixed times, one change between them and another after the second, so
        // each backup and the live file hold a different name for partner 1.
        const QString folder = m_app.dir() + "自动备份";
        const QByteArray older = businessDigest(current());
        // The data module is released while make and execOn use the file directly.
        delete session().data();
        AutoBackup::make(m_app.data(), folder, 10, QDateTime(QDate(2026, 12, 10), QTime(9, 5, 7)));
        execOn(m_app.data(), "UPDATE 往来单位 SET 单位名称='改过的名称' WHERE id=1");
        AutoBackup::make(m_app.data(), folder, 10, QDateTime(QDate(2026, 12, 11), QTime(18, 30, 0)));
        execOn(m_app.data(), "UPDATE 往来单位 SET 单位名称='再改过' WHERE id=1");
        new TDataModKvl;

        TFMzlsjk d;
        // The dialog lists the backups newest first, with the date, the time and a size in KB as
        // columns.
        QCOMPARE(d.zdbfList->topLevelItemCount(), 2);
        QCOMPARE(d.zdbfList->topLevelItem(0)->text(0), "2026-12-11");
        QCOMPARE(d.zdbfList->topLevelItem(0)->text(1), "18:30:00");
        QCOMPARE(d.zdbfList->topLevelItem(1)->text(0), "2026-12-10");
        QCOMPARE(d.zdbfList->topLevelItem(1)->text(1), "09:05:07");
        QVERIFY(d.zdbfList->topLevelItem(1)->text(2).endsWith(" KB"));
        // Selects the older backup, made before both changes, whose content the digest `older`
        // describes.
        d.zdbfList->setCurrentItem(d.zdbfList->topLevelItem(1));
        ProgressLog progress;
        MessageRecorder rec;
        // The first click is answered No, and the live file keeps the latest name.
        rec.queueAnswer(QMessageBox::No);
        d.Bzdbfhf->click();
        QCOMPARE(textOf(current(), "SELECT 单位名称 FROM 往来单位 WHERE id=1"), "再改过");
        rec.queueAnswer(QMessageBox::Yes);
        d.Bzdbfhf->click();
        // Both clicks ask the same question, naming the chosen file; only the second, answered
        // Yes, is followed by success.
        QCOMPARE(rec.texts(), QStringList({"用自动备份“20261210-090507.kvl”恢复数据库吗？当前数据库中的资料将被替换！",
                                           "用自动备份“20261210-090507.kvl”恢复数据库吗？当前数据库中的资料将被替换！",
                                           "恢复成功！"}));
        // Only the No click and the Yes click ran, and ProgressLog drops a repeat of the text just
        // shown, so this shows the restore text was the only progress text.
        QCOMPARE(progress.texts, QStringList{"正在恢复，请稍候......"});
        // The live connection now reads the content from before both changes.
        QCOMPARE(businessDigest(current()), older);
    }
};

QTEST_MAIN(TestAutoBackup)
#include "test_auto_backup.moc"
