// A data file with a broken page of sfk: the start finds it with the engine's quick
// check, says so in Chinese and offers the newest automatic backup or one the user
// chooses, keeping the damaged file as it is first; and 数据备份 copies a damaged
// file as it is instead of refusing it.
#include "DialogFixture.h"

#include "AutoBackup.h"
#include "AutoBackupSettings.h"
#include "BackupCodec.h"
#include "BackupRestore.h"
#include "DamagedDataFile.h"
#include "FileConditions.h"
#include "FileDialogAnswers.h"
#include "MaintenanceTexts.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "Startup.h"
#include "Zzlsjk.h"

#include <QBuffer>
#include <QtTest>

using namespace kvl;
using namespace kvl::dialogtest;

namespace {

const QDateTime kAutoBackupMade(QDate(2026, 12, 1), QTime(10, 0));

QByteArray decoded(const QString &backup)
{
    QFile in(backup);
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    BackupCodec::decode(in, out);
    return out.data();
}

QStringList keptCopies(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("损坏-*.kvl")}, QDir::Files);
}

bool hasPartner(qint64 id)
{
    return scalar(current(), QStringLiteral("SELECT count(*) FROM 往来单位 WHERE id=%1").arg(id)) == 1;
}

} // namespace

class TestDamagedStart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    int m_folders = 0;

    // A program folder whose KVL.DTA (the small sample) has an automatic backup, then
    // partner 9001, then a chosen backup, then partner 9002, then a broken page of sfk.
    QString damagedProgramFolder()
    {
        QString folder = m_root.filePath(QStringLiteral("app%1/").arg(++m_folders));
        QDir().mkpath(folder);
        const QString data = folder + QStringLiteral("KVL.DTA");
        makeSampleFile(data, QStringLiteral("杭州测试商行"));
        AutoBackup::make(data, AutoBackupSettings::defaultFolder(data), 10, kAutoBackupMade);
        execOn(data, QStringLiteral("INSERT INTO 往来单位(id, 单位名称) VALUES(9001, '自动备份之后')"));
        BackupRestore::backup(data, chosenBackup());
        execOn(data, QStringLiteral("INSERT INTO 往来单位(id, 单位名称) VALUES(9002, '损坏之前')"));
        test::breakTablePage(data, Schema::databasePassword(), QStringLiteral("sfk"));
        return folder;
    }
    QString chosenBackup() const { return m_root.filePath(QStringLiteral("选定的备份-%1.kvl").arg(m_folders)); }

    StartupOptions options(const QString &folder)
    {
        StartupOptions o;
        o.instanceKey = QStringLiteral("KavDamaged-%1-%2").arg(QCoreApplication::applicationPid()).arg(m_folders);
        o.appDir = folder;
        o.wait = [](int) {};
        return o;
    }

private slots:
    void initTestCase() { Startup::setDamagedFileStep(OfferRestoreOfDamagedFile); }

    void damageFoundAtStart_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("partner9001");
        QTest::newRow("是: the newest automatic backup") << int(QMessageBox::Yes) << true << false;
        QTest::newRow("否: a backup the user chooses") << int(QMessageBox::No) << true << true;
        QTest::newRow("取消: the damaged file stays in use") << int(QMessageBox::Cancel) << false << true;
    }
    void damageFoundAtStart()
    {
        QFETCH(int, answer);
        QFETCH(bool, restored);
        QFETCH(bool, partner9001);
        const QString folder = damagedProgramFolder();
        const QString data = folder + QStringLiteral("KVL.DTA");
        const QString autoFolder = AutoBackupSettings::defaultFolder(data);
        const QByteArray damaged = fileBytes(data);

        MessageRecorder messages;
        messages.queueAnswer(QMessageBox::StandardButton(answer));
        FileDialogAnswers files;
        files.choose(chosenBackup());
        ModalHandlers dialogs;
        ProgressLog progress;
        Startup start(options(folder));
        QCOMPARE(start.run(), StartupOutcome::Running);

        const QStringList texts = messages.texts();
        QVERIFY2(!texts.isEmpty(), "the damaged file was not noticed");
        QCOMPARE(texts.first(),
                 Messages::withLineBreaks(MaintenanceTexts::damagedAtStart(QStringLiteral("2026-12-01 10:00:00"))));
        QCOMPARE(messages.transcript().first().buttons, MessageButtons::YesNoCancel);
        QCOMPARE(files.pending(), answer == QMessageBox::No ? 0 : 1);
        QVERIFY(session().connected());
        QCOMPARE(hasPartner(9001), partner9001);
        if (!restored) {
            QCOMPARE(texts.size(), 1);
            QVERIFY(keptCopies(autoFolder).isEmpty());
            QVERIFY(!Startup::damageOf(current()).isEmpty());
            QCOMPARE(fileBytes(data), damaged);
            return;
        }
        QVERIFY(Startup::damageOf(current()).isEmpty());
        QVERIFY(!hasPartner(9002));
        QCOMPARE(progress.texts, QStringList{MaintenanceTexts::restoreProgress()});
        // What the damaged file still held is kept, byte for byte, beside the automatic backups.
        const QStringList kept = keptCopies(autoFolder);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(decoded(QDir(autoFolder).filePath(kept.first())), damaged);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.last(),
                 Messages::withLineBreaks(MaintenanceTexts::restoreDone() + QStringLiteral("\r\r")
                                          + MaintenanceTexts::damagedKeptAt(QDir(autoFolder).filePath(kept.first()))));
        // The kept copy is no automatic backup: the next rotation does not count or remove it.
        QCOMPARE(AutoBackup::list(autoFolder).size(), 1);
    }

    void backupCopiesADamagedFileAsItIs()
    {
        const QString folder = damagedProgramFolder();
        session().setAppDir(folder);
        const QString data = folder + QStringLiteral("KVL.DTA");
        const QByteArray damaged = fileBytes(data);
        new TDataModKvl;
        QVERIFY(session().connected());
        const QString backup = m_root.filePath(QStringLiteral("原样.kvl"));
        {
            TFMzlsjk d;
            MessageRecorder messages;
            FileDialogAnswers files;
            files.choose(backup);
            d.BbfClick();
            QCOMPARE(messages.texts(), QStringList{Messages::withLineBreaks(MaintenanceTexts::damagedBackedUpAsIs())});
        }
        QVERIFY(session().connected());
        delete session().data();
        QCOMPARE(fileBytes(data), damaged);
        QCOMPARE(decoded(backup), damaged);
    }
};

QTEST_MAIN(TestDamagedStart)
#include "test_damaged_start.moc"
