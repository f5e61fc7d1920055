// A data file with a broken page of sfk: the start finds it with the engine's quick
// check, says so in Chinese and offers the newest automatic backup or one the user
// chooses, keeping the damaged file as it is first; and 数据备份 copies a damaged
// file as it is instead of refusing it. A data file that cannot be opened at all
// leaves the start a backup in its place or the end, and no text sends the user to
// 数据库维护, which he cannot reach then.
#include "DialogFixture.h"

#include "AutoBackup.h"
#include "AutoBackupSettings.h"
#include "BackupCodec.h"
#include "BackupRestore.h"
#include "ClerkAtKeyboard.h"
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

enum class Unopenable { TableListBroken, NotADataFile };

// Garbage over the list of tables (the engine's header kept), or over the header itself:
// the connection refuses the first as damaged, the second as no data file of the program's.
void makeUnopenable(const QString &path, Unopenable how)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        qFatal("cannot write %s", qPrintable(path));
    const qint64 from = how == Unopenable::TableListBroken ? 100 : 0;
    f.seek(from);
    QByteArray garbage(int(1024 - from), '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) & 0xff);
    f.write(garbage);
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
    // The same file, without its automatic backup when `withAutoBackup` is false, made
    // impossible to open instead of one damaged page.
    QString unopenableProgramFolder(Unopenable how, bool withAutoBackup)
    {
        QString folder = m_root.filePath(QStringLiteral("app%1/").arg(++m_folders));
        QDir().mkpath(folder);
        const QString data = folder + QStringLiteral("KVL.DTA");
        makeSampleFile(data, QStringLiteral("杭州测试商行"));
        if (withAutoBackup)
            AutoBackup::make(data, AutoBackupSettings::defaultFolder(data), 10, kAutoBackupMade);
        execOn(data, QStringLiteral("INSERT INTO 往来单位(id, 单位名称) VALUES(9001, '自动备份之后')"));
        BackupRestore::backup(data, chosenBackup());
        execOn(data, QStringLiteral("INSERT INTO 往来单位(id, 单位名称) VALUES(9002, '损坏之前')"));
        makeUnopenable(data, how);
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

    // Answers to the offer in turn (是 restores from the newest automatic backup, 否 opens
    // the file dialog, which picks the chosen backup when `dialogPicks`); the start ends
    // Running on the restored file, or NotConnected with the file as it was.
    void unopenableAtStart_data()
    {
        QTest::addColumn<Unopenable>("how");
        QTest::addColumn<bool>("autoBackup");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("dialogPicks");
        QTest::addColumn<int>("restoredFrom"); // 0: the end; 1: the automatic backup; 2: the chosen one
        const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
        const Unopenable broken = Unopenable::TableListBroken, foreign = Unopenable::NotADataFile;
        QTest::newRow("是: the newest automatic backup") << broken << true << QList<int>{yes} << false << 1;
        QTest::newRow("否: a chosen backup") << broken << true << QList<int>{no} << true << 2;
        QTest::newRow("否, dialog closed, asked again, 取消") << broken << true << QList<int>{no, cancel} << false << 0;
        QTest::newRow("取消: the end") << broken << true << QList<int>{cancel} << false << 0;
        QTest::newRow("no automatic backup, 是: a chosen backup") << broken << false << QList<int>{yes} << true << 2;
        QTest::newRow("no automatic backup, 否: the end") << broken << false << QList<int>{no} << false << 0;
        QTest::newRow("no data file of ours, 是") << foreign << true << QList<int>{yes} << false << 1;
        QTest::newRow("no data file of ours, 取消") << foreign << true << QList<int>{cancel} << false << 0;
    }
    void unopenableAtStart()
    {
        QFETCH(Unopenable, how);
        QFETCH(bool, autoBackup);
        QFETCH(QList<int>, answers);
        QFETCH(bool, dialogPicks);
        QFETCH(int, restoredFrom);
        const QString folder = unopenableProgramFolder(how, autoBackup);
        const QString data = folder + QStringLiteral("KVL.DTA");
        const QString autoFolder = AutoBackupSettings::defaultFolder(data);
        const QByteArray unopenable = fileBytes(data);

        MessageRecorder messages;
        for (int a : answers)
            messages.queueAnswer(QMessageBox::StandardButton(a));
        FileDialogAnswers files;
        if (dialogPicks)
            files.choose(chosenBackup());
        ModalHandlers dialogs;
        ProgressLog progress;
        Startup start(options(folder));
        const StartupOutcome outcome = start.run();

        const QString offer = autoBackup ? MaintenanceTexts::unopenableAtStart(QStringLiteral("2026-12-01 10:00:00"))
                                         : MaintenanceTexts::unopenableAtStartNoAutoBackup();
        QStringList expected;
        for (qsizetype i = 0; i < answers.size(); ++i)
            expected << Messages::withLineBreaks(offer);
        QCOMPARE(messages.pendingAnswers(), 0);
        QCOMPARE(files.pending(), 0);
        for (const QString &text : messages.texts())
            QVERIFY2(!text.contains(QStringLiteral("数据库维护")), qPrintable(text));
        QCOMPARE(messages.transcript().first().buttons,
                 autoBackup ? MessageButtons::YesNoCancel : MessageButtons::YesNo);
        if (restoredFrom == 0) {
            QCOMPARE(outcome, StartupOutcome::NotConnected);
            QCOMPARE(messages.texts(), expected);
            QVERIFY(!session().connected());
            QVERIFY(!start.mainWindow());
            QCOMPARE(fileBytes(data), unopenable);
            QVERIFY(keptCopies(autoFolder).isEmpty());
            return;
        }
        QCOMPARE(outcome, StartupOutcome::Running);
        QVERIFY(session().connected());
        QVERIFY(start.mainWindow());
        QCOMPARE(progress.texts, QStringList{MaintenanceTexts::restoreProgress()});
        QCOMPARE(hasPartner(9001), restoredFrom == 2);
        QVERIFY(!hasPartner(9002));
        // What the file held is kept, byte for byte, and the user is told where.
        const QStringList kept = keptCopies(autoFolder);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(decoded(QDir(autoFolder).filePath(kept.first())), unopenable);
        expected << Messages::withLineBreaks(
            MaintenanceTexts::restoreDone() + QStringLiteral("\r\r")
            + MaintenanceTexts::damagedKeptAt(QDir(autoFolder).filePath(kept.first())));
        QCOMPARE(messages.texts(), expected);
    }

    // The real, blocking box: Esc ends the program; 是 restores and the program opens.
    void unopenableAtStartWithRealBoxes_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc: the end") << true;
        QTest::newRow("是: the newest automatic backup") << false;
    }
    void unopenableAtStartWithRealBoxes()
    {
        using Clerk = test::ClerkAtKeyboard;
        QFETCH(bool, escape);
        const QString folder = unopenableProgramFolder(Unopenable::TableListBroken, true);
        const QString data = folder + QStringLiteral("KVL.DTA");
        const QByteArray unopenable = fileBytes(data);
        Clerk clerk(
            {escape ? Clerk::Step(Clerk::KeyInBox{Qt::Key_Escape}) : Clerk::Step(Clerk::Answer{QMessageBox::Yes})});
        Startup start(options(folder));
        const StartupOutcome outcome = start.run();
        QTRY_VERIFY(clerk.done());
        QCOMPARE(clerk.mostAtOnce(), 1);
        const QString offer =
            Messages::withLineBreaks(MaintenanceTexts::unopenableAtStart(QStringLiteral("2026-12-01 10:00:00")));
        if (escape) {
            QCOMPARE(clerk.texts(), QStringList{offer});
            QCOMPARE(outcome, StartupOutcome::NotConnected);
            QVERIFY(!session().connected());
            QCOMPARE(fileBytes(data), unopenable);
            return;
        }
        QCOMPARE(clerk.texts().size(), 2);
        QCOMPARE(clerk.texts().first(), offer);
        QVERIFY(clerk.texts().last().startsWith(MaintenanceTexts::restoreDone()));
        QCOMPARE(outcome, StartupOutcome::Running);
        QVERIFY(session().connected());
        QVERIFY(!hasPartner(9001));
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
