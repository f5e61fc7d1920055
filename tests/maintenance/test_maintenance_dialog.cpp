// The maintenance dialog on a real data file: its controls as they open, the
// counters and the password it stores, the password asked before it opens, and
// backup and restore driven through its buttons, file dialogs and messages.
#include "AppEvents.h"
#include "BackupCodec.h"
#include "BusinessNameDialog.h"
#include "ClerkAtKeyboard.h"
#include "DialogFixture.h"
#include "EngineConditions.h"
#include "FileDialogAnswers.h"
#include "MaintenanceTexts.h"
#include "MessageRecorder.h"
#include "Messages.h"
#include "ModalHandlers.h"
#include "ModalResult.h"
#include "NamedPipe.h"
#include "PasswordHash.h"
#include "Zlogin.h"
#include "Zzlsjk.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

using namespace kvl;
using namespace kvl::dialogtest;

namespace {

// A mode set on a file or folder for one test and put back when it ends, however it ends.
class ModeFor
{
public:
    // Encodes the path once and keeps it as bytes, so that the destructor later calls chmod on the
    // very same name the constructor read the mode from.
    ModeFor(const QString &path, mode_t mode) : m_path(QFile::encodeName(path))
    {
        // Reads the current mode before changing it, so that the destructor has something to
        // restore.
        struct stat st;
        ::stat(m_path.constData(), &st);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type: a plain file with st_mode 0100644 is kept as 0644.
        m_was = st.st_mode & 07777;
        ::chmod(m_path.constData(), mode);
    }
    // Runs whenever the object leaves scope, including when a failed QCOMPARE or QVERIFY returns
    // early from the test function. A folder left at 0555 would otherwise block the next test's
    // cleanup.
    ~ModeFor() { ::chmod(m_path.constData(), m_was); }

private:
    // Kept encoded, so the destructor needs no conversion.
    QByteArray m_path;
    // The mode bits found at construction, and written back by the destructor.
    mode_t m_was = 0;
};

// Gives the permission bits as octal digits without a leading zero, so 0600 reads "600". When stat
// fails, as for a missing file, the result is empty, and a comparison with "600" or "700" then
// fails.
QString modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8) : QString();
}

// Reads a backup file back through BackupCodec::decode into memory, so that a test can compare the
// decoded bytes with the data file's own bytes.
QByteArray decodedBackup(const QString &path)
{
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    BackupCodec::decode(in, out);
    return bytes;
}

} // namespace

// m_app is set up before, and torn down after, every test function by init and cleanup, so each
// test starts from its own fresh application folder and data file.
class TestMaintenanceDialog : public QObject
{
    Q_OBJECT
    AppFolder m_app;

    // Sets the login password as the dialog keeps it: as its hash.
    void setPassword(const QString &pass)
    {
        // Writes the hash into PH.pass through a bound parameter, so a password with quotes or any
        // other characters goes in unchanged.
        Statement st(current(), QStringLiteral("UPDATE PH SET pass=?"));
        st.bind(1, Value(PasswordHash::hashed(pass)));
        st.exec();
        // The session gets the text PH.pass now holds, which is the hash and not the typed
        // password. This is the same value the later checks compare session().loginPassword()
        // against.
        session().setLoginPassword(textOf(current(), QStringLiteral("SELECT pass FROM PH")));
    }
    // Raw text of PH.pass. It is empty when no password is kept.
    QString storedPassword() { return textOf(current(), QStringLiteral("SELECT pass FROM PH")); }
    // Whether PH.pass keeps `password` (as its hash, never as typed), or no password when empty.
    bool storedPasswordIs(const QString &password)
    {
        const QString stored = storedPassword();
        // For a non-empty password, the stored text must differ from the typed one, so a password
        // kept as typed fails, and PasswordHash::matches must accept it. An empty password means
        // PH.pass must be empty too.
        return password.isEmpty() ? stored.isEmpty() : stored != password && PasswordHash::matches(stored, password);
    }

    // The backup of a data file of the program's layout after `sql` ran on it.
    QByteArray backupOf(const QString &sql)
    {
        // A static counter gives each call its own file, source1.DTA, source2.DTA and so on,
        // because one data function calls backupOf several times in a run.
        static int n = 0;
        const QString path = m_app.path(QStringLiteral("source%1.DTA").arg(++n));
        makeSampleFile(path, QStringLiteral("别处的商行"), true);
        // Changes the sample file before encoding. The backup therefore carries whatever `sql`
        // left: a different user_version, a deleted PH row, or another name.
        execOn(path, sql);
        QFile data(path);
        data.open(QIODevice::ReadOnly);
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        // Encodes the whole file, its full size as the length, into the in-memory buffer whose
        // bytes are returned.
        BackupCodec::encode(data, data.size(), out);
        return bytes;
    }

private slots:
    // Gives every test function a fresh application folder before it runs.
    void init() { m_app.setUp(); }
    // Removes that folder again once the test function has finished, however it finished.
    void cleanup() { m_app.tearDown(); }

    // Checks the dialog exactly as it opens on a data file with no password and default counters.
    void opensWithEveryControlInItsState()
    {
        TFMzlsjk d;
        QCOMPARE(d.windowTitle(), QStringLiteral("数据库维护"));
        // Object names paired with their titles. The leading and trailing blanks inside the titles
        // are part of what must match.
        const std::pair<const char *, const char *> groups[] = {
            {"GroupBox1", " 数据备份、恢复、导入及重建 "},
            {"GroupBox2", " 数据整理（为了安全，整理之前请备份您的数据库）"},
            {"GroupBox5", " 系统参数 "}};
        for (const auto &[name, title] : groups)
            QCOMPARE(d.findChild<QGroupBox *>(QString::fromUtf8(name))->title(), QString::fromUtf8(title));
        // Captions include the & mnemonic markers and their blanks, and are compared as the exact
        // text.
        const std::pair<const char *, const char *> buttons[] = {
            {"Bbf", " 数据备份(&B)"},   {"Bhf", " 数据恢复(&R)"},           {"Bsj", " 数据导入(&U)"},
            {"xtchj", "系统重建(&J)"},  {"SpeedButton1", "整理数据库(&Z)"}, {"BSave", "确定(&Yes)"},
            {"RzBitBtn1", "取消(&Esc)"}};
        for (const auto &[name, caption] : buttons)
            QCOMPARE(d.findChild<QPushButton *>(QString::fromUtf8(name))->text(), QString::fromUtf8(caption));
        // The first option starts checked. The date label and the date edit stay disabled until
        // the third option is chosen.
        QVERIFY(d.findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->isChecked());
        QCOMPARE(d.RadioButton2->text(), QStringLiteral("优化数据库，并清除所有已经结帐的单据"));
        QCOMPARE(d.RadioButton3->text(), QStringLiteral("优化数据库，并清除某段日期内已经结帐的单据"));
        QVERIFY(!d.findChild<QLabel *>(QStringLiteral("Lrq"))->isEnabled());
        QVERIFY(!d.findChild<QDateEdit *>(QStringLiteral("rq"))->isEnabled());
        // The date edit starts at today's date, whatever day the test runs.
        QCOMPARE(d.rq->date(), QDate::currentDate());
        // Nine characters at most in each counter edit. This matches the nine-digit row of
        // countersShownAndStored.
        for (const char *name : {"dh_ysk", "dh_yfk", "dh_sk"})
            QCOMPARE(d.findChild<QLineEdit *>(QString::fromUtf8(name))->maxLength(), 9);
        QCOMPARE(d.Label1->text(), QStringLiteral("出货（应收款）单"));
        QCOMPARE(d.Label2->text(), QStringLiteral("进货（应付款）单"));
        QCOMPARE(d.Label3->text(), QStringLiteral("结算单"));
        QCOMPARE(d.findChild<QCheckBox *>(QStringLiteral("xtdl"))->text(), QStringLiteral("系统登时要求录入系统密码"));
        QCOMPARE(d.Lkl->text(), QStringLiteral("录入系统密码"));
        QCOMPARE(d.Lkl2->text(), QStringLiteral("再录一次"));
        QCOMPARE(d.kl->echoMode(), QLineEdit::Password);
        QCOMPARE(d.kl2->echoMode(), QLineEdit::Password);
        // No password in the file: the switch is off and the edits with it.
        QVERIFY(!d.xtdl->isChecked());
        QVERIFY(!d.kl->isEnabled() && !d.kl2->isEnabled() && !d.Lkl->isEnabled() && !d.Lkl2->isEnabled());
        // The filter uses the form "description|pattern" and the default extension is kvl, so a
        // name typed without an extension gets .kvl.
        QCOMPARE(d.SaveDialog1.title, QStringLiteral("数据备份到哪个文件"));
        QCOMPARE(d.SaveDialog1.filter, QStringLiteral("备份文件(*.kvl)|*.kvl"));
        QCOMPARE(d.SaveDialog1.defaultExt, QStringLiteral("kvl"));
        // Both file dialogs start in the session's application folder.
        QCOMPARE(d.SaveDialog1.initialDir, session().appDir());
        QCOMPARE(d.OpenDialog1.title, QStringLiteral("数据从哪个文件中恢复"));
        QCOMPARE(d.OpenDialog1.initialDir, session().appDir());
    }

    // Only RadioButton3 enables the date and its label. Going back to either other option disables
    // them again.
    void dateFollowsTheThirdOption()
    {
        TFMzlsjk d;
        d.RadioButton3->setChecked(true);
        QVERIFY(d.Lrq->isEnabled() && d.rq->isEnabled());
        d.RadioButton1->setChecked(true);
        QVERIFY(!d.Lrq->isEnabled() && !d.rq->isEnabled());
        d.RadioButton2->setChecked(true);
        // The second option also leaves the date disabled, not just the first.
        QVERIFY(!d.rq->isEnabled());
    }

    // Each counter is shown as the stored value plus one. A typed value is stored minus one, so
    // the next document takes the number typed. For example, 41 shows 42, typing 100 stores 99, 0
    // shows 1, and 999999999 stores 999999998.
    void countersShownAndStored_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<qint64>("stored");
        // An empty value means the edit is saved exactly as the dialog showed it.
        QTest::addColumn<QString>("typed"); // empty: left as shown
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("storedAfter");
        for (const char *c : {"dh_ysk", "dh_yfk", "dh_sk"}) {
            const QString col = QString::fromUtf8(c);
            QTest::addRow("%s 41 kept", c) << col << qint64(41) << QString() << QStringLiteral("42") << qint64(41);
            QTest::addRow("%s typed 100", c)
                << col << qint64(41) << QStringLiteral("100") << QStringLiteral("42") << qint64(99);
            QTest::addRow("%s fresh", c) << col << qint64(0) << QString() << QStringLiteral("1") << qint64(0);
            QTest::addRow("%s nine digits", c)
                << col << qint64(7) << QStringLiteral("999999999") << QStringLiteral("8") << qint64(999999998);
        }
    }

    void countersShownAndStored()
    {
        QFETCH(QString, column);
        QFETCH(qint64, stored);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qint64, storedAfter);
        // Only the column under test is set. The other two keep whatever the fresh data file
        // holds.
        current().exec(QStringLiteral("UPDATE PH SET %1=%2").arg(column).arg(stored));
        // The other two counters are read before the save, to prove afterwards that saving one
        // column left the others alone.
        const qint64 others[] = {scalar(current(), QStringLiteral("SELECT dh_ysk FROM PH")),
                                 scalar(current(), QStringLiteral("SELECT dh_yfk FROM PH")),
                                 scalar(current(), QStringLiteral("SELECT dh_sk FROM PH"))};
        {
            // The dialog lives in its own block. It is gone before the stored values are read and
            // before the second dialog below is opened.
            TFMzlsjk d;
            auto *edit = d.findChild<QLineEdit *>(column);
            QCOMPARE(edit->text(), shown);
            if (!typed.isEmpty()) {
                // Selecting everything first makes the typed keys replace the shown number instead
                // of adding to it.
                edit->selectAll();
                QTest::keyClicks(edit, typed);
                QCOMPARE(edit->text(), typed);
            }
            // Records every message raised during the save. The empty list checked next means the
            // save said nothing.
            MessageRecorder messages;
            d.BSaveClick();
            QCOMPARE(messages.texts(), QStringList());
            QCOMPARE(d.result(), int(mrOk));
        }
        // Saving stores the shown value minus one. Left as shown, "42" stores 41 again.
        QCOMPARE(scalar(current(), QStringLiteral("SELECT %1 FROM PH").arg(column)), storedAfter);
        const QStringList cols = {QStringLiteral("dh_ysk"), QStringLiteral("dh_yfk"), QStringLiteral("dh_sk")};
        // The loop skips the column under test and checks that the other two match what was read
        // before the dialog opened.
        for (int i = 0; i < 3; ++i)
            if (cols[i] != column)
                QCOMPARE(scalar(current(), QStringLiteral("SELECT %1 FROM PH").arg(cols[i])), others[i]);
        // The next document of that kind takes the number shown.
        TFMzlsjk again;
        // A second dialog shows storedAfter plus one. After typing 100 it shows 100, and after a
        // fresh 0 it shows 1.
        QCOMPARE(again.findChild<QLineEdit *>(column)->text(), QString::number(storedAfter + 1));
    }

    void counterEditsTakeDigitsOnly()
    {
        TFMzlsjk d;
        d.dh_ysk->clear();
        // Only digits get in, and the cap is nine characters. "12a-3.4 " gives 1234, then
        // "1234567890" adds just 12345 before the nine-character limit, giving 123412345.
        QTest::keyClicks(d.dh_ysk, QStringLiteral("12a-3.4 1234567890"));
        QCOMPARE(d.dh_ysk->text(), QStringLiteral("123412345"));
    }

    void uncheckingThePasswordSwitchClearsAndStoresNoPassword()
    {
        // With a password stored, building the dialog first shows the login dialog. The answer
        // that types the right password is queued before the dialog is constructed.
        setPassword(QStringLiteral("kvl2004"));
        ModalHandlers h;
        h.enqueue(typePassword(QStringLiteral("kvl2004")));
        TFMzlsjk d;
        QVERIFY(d.xtdl->isChecked());
        // Masked stand-ins for the password in use, which the dialog never holds.
        QVERIFY(!d.kl->text().isEmpty() && d.kl->text() != QStringLiteral("kvl2004"));
        // Both edits show the same masked text, so saving untouched would pass the check that the
        // two entries agree.
        QCOMPARE(d.kl2->text(), d.kl->text());
        QVERIFY(d.kl->isEnabled() && d.Lkl2->isEnabled());
        // Clicking the checked switch turns it off, which clears both edits and disables them with
        // their labels.
        d.xtdl->click();
        QVERIFY(d.kl->text().isEmpty() && d.kl2->text().isEmpty());
        QVERIFY(!d.kl->isEnabled() && !d.kl2->isEnabled() && !d.Lkl->isEnabled() && !d.Lkl2->isEnabled());
        // Saving with the switch off stores an empty PH.pass and empties the session's login
        // password too.
        d.BSaveClick();
        QCOMPARE(d.result(), int(mrOk));
        QCOMPARE(storedPassword(), QString());
        QCOMPARE(session().loginPassword(), QString());
        // Turning the switch on again re-enables both edits and both labels. They stay empty.
        d.xtdl->click();
        QVERIFY(d.kl->isEnabled() && d.kl2->isEnabled() && d.Lkl->isEnabled() && d.Lkl2->isEnabled());
    }

    // Passwords are trimmed at both ends and compared case-sensitively. A blank-only entry counts
    // as none, and an empty second entry counts as a mismatch.
    void passwordRefusalsAndAcceptance_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QString>("stored");  // the password PH.pass keeps afterwards
        // The expected refusal texts come from MaintenanceTexts, so the rows follow any change of
        // wording.
        const QString missing = MaintenanceTexts::passwordMissing(), differ = MaintenanceTexts::passwordsDiffer();
        QTest::newRow("nothing typed") << QString() << QString() << missing << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("   ") << missing << QString();
        QTest::newRow("second differs") << QStringLiteral("abc") << QStringLiteral("abd") << differ << QString();
        QTest::newRow("second empty") << QStringLiteral("abc") << QString() << differ << QString();
        QTest::newRow("letter case counts") << QStringLiteral("abc") << QStringLiteral("ABC") << differ << QString();
        // " 口令9 " and "口令9  " both trim to "口令9", so they agree, and the trimmed form is what gets
        // hashed.
        QTest::newRow("blanks around are dropped")
            << QStringLiteral(" 口令9 ") << QStringLiteral("口令9  ") << QString() << QStringLiteral("口令9");
    }

    void passwordRefusalsAndAcceptance()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // The counter starts at 5, and 77 is typed below. A successful save stores 76, while a
        // refusal must leave 5 in place.
        current().exec(QStringLiteral("UPDATE PH SET dh_ysk=5"));
        TFMzlsjk d;
        // The file has no password here, so the dialog opens with the switch off. One click turns
        // it on and enables the edits.
        d.xtdl->click();
        d.kl->setText(first);
        d.kl2->setText(second);
        d.dh_ysk->setText(QStringLiteral("77"));
        MessageRecorder messages;
        d.BSaveClick();
        // For every refused row the expected stored value is empty, which means no password was
        // written.
        QVERIFY(storedPasswordIs(stored));
        if (message.isEmpty()) {
            QCOMPARE(messages.texts(), QStringList());
            QCOMPARE(d.result(), int(mrOk));
            // The session now holds exactly what PH.pass holds, which is the new hash.
            QCOMPARE(session().loginPassword(), storedPassword());
            QCOMPARE(scalar(current(), QStringLiteral("SELECT dh_ysk FROM PH")), qint64(76));
        } else {
            QCOMPARE(messages.texts(), QStringList{message});
            // The refusal is raised as a warning, not as information or a question.
            QCOMPARE(messages.transcript().first().kind, MessageKind::Warning);
            // A result of 0 means the save did not accept the dialog.
            QCOMPARE(d.result(), 0);
            QCOMPARE(session().loginPassword(), QString());
            // A refusal saves nothing, the counters neither.
            QCOMPARE(scalar(current(), QStringLiteral("SELECT dh_ysk FROM PH")), qint64(5));
        }
    }

    // Saved without touching the edits, the password stays; typed anew, the new one
    // replaces it. Either way PH.pass holds a hash, and the login takes the password.
    void passwordKeptOrReplacedAsItsHash_data()
    {
        // A null QString, not an empty one, marks "left as shown". The test tells the two apart
        // with isNull.
        QTest::addColumn<QString>("typed"); // into both edits; null: left as shown
        QTest::addColumn<QString>("opens");
        QTest::newRow("left as shown") << QString() << QStringLiteral("mima");
        QTest::newRow("typed anew") << QStringLiteral("新密码") << QStringLiteral("新密码");
        QTest::newRow("the same typed again") << QStringLiteral("mima") << QStringLiteral("mima");
    }
    void passwordKeptOrReplacedAsItsHash()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opens);
        // Each row starts from the same password "mima". Its hash is kept in `before` to compare
        // afterwards.
        setPassword(QStringLiteral("mima"));
        const QString before = storedPassword();
        ModalHandlers h;
        // This answers the login dialog that building TFMzlsjk shows while a password is kept.
        h.enqueue(typePassword(QStringLiteral("mima")));
        TFMzlsjk d;
        // When the edits are left as shown, they keep the masked text that the dialog filled in.
        if (!typed.isNull()) {
            d.kl->setText(typed);
            d.kl2->setText(typed);
        }
        MessageRecorder messages;
        d.BSaveClick();
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(d.result(), int(mrOk));
        QVERIFY(storedPasswordIs(opens));
        QCOMPARE(session().loginPassword(), storedPassword());
        // Typed again, even the same password gets a new salt.
        QCOMPARE(storedPassword() == before, typed.isNull());
        // The second dialog asks for the password again, and the queued answer types the one that
        // should now open the file.
        h.enqueue(typePassword(opens));
        TFMzlsjk again;
        // Exactly two login dialogs were shown, one for each TFMzlsjk built, and no other modal
        // dialog appeared.
        QCOMPARE(h.shown(), (QStringList{QStringLiteral("FmLogin"), QStringLiteral("FmLogin")}));
        // The second login was accepted, so the dialog did not ask for the program to end.
        QVERIFY(!again.endRequested());
        QCOMPARE(messages.texts(), QStringList()); // taken at the first try
    }

    // The business's name: shown as stored, refused empty or too long (nothing saved then),
    // stored trimmed with the other parameters, and the status bar told.
    void companyNameShownRefusedAndStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: saved
        // The text of the refusal for names over 100 characters.
        const QString tooLong = QStringLiteral("公司名称最多只能录入100个字符，请缩短后再保存！");
        QTest::newRow("a name") << QStringLiteral("  江南五金商行 ") << QString();
        // The limit counts QChars: the same character 100 times is accepted, and 101 times is
        // refused by the last row.
        QTest::newRow("the longest") << QString(100, QChar(0x5546)) << QString();
        QTest::newRow("empty") << QString() << QStringLiteral("请录入公司名称！");
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("请录入公司名称！");
        QTest::newRow("one too long") << QString(101, QChar(0x5546)) << tooLong;
    }
    void companyNameShownRefusedAndStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // As in the password test, the counter shows whether the other parameters were saved (76)
        // or left alone (5).
        current().exec(QStringLiteral("UPDATE PH SET dh_ysk=5"));
        TFMzlsjk d;
        QCOMPARE(d.Lgsmc->text(), QStringLiteral("公司名称"));
        QCOMPARE(d.gsmc->text(), QStringLiteral("杭州测试商行"));
        QCOMPARE(d.gsmc->accessibleName(), QStringLiteral("公司名称"));
        d.gsmc->setText(typed);
        d.dh_ysk->setText(QStringLiteral("77"));
        // Watches for the application-wide notice. It must fire exactly once on a successful save,
        // and never on a refusal.
        QSignalSpy told(AppEvents::instance(), &AppEvents::companyNameChanged);
        MessageRecorder messages;
        d.BSaveClick();
        // Read after the save, whatever its outcome, to compare against the trimmed name or the
        // old one.
        const QString stored = textOf(current(), QStringLiteral("SELECT UserName FROM PH"));
        if (message.isEmpty()) {
            QCOMPARE(messages.texts(), QStringList());
            QCOMPARE(d.result(), int(mrOk));
            // The blanks around "  江南五金商行 " are dropped before storing.
            QCOMPARE(stored, typed.trimmed());
            QCOMPARE(session().companyName(), typed.trimmed());
            QCOMPARE(told.count(), 1);
            QCOMPARE(scalar(current(), QStringLiteral("SELECT dh_ysk FROM PH")), qint64(76));
        } else {
            QCOMPARE(messages.texts(), QStringList{message});
            QCOMPARE(d.result(), 0);
            QCOMPARE(d.gsmc->text(), typed); // what was typed stays to be mended
            QCOMPARE(stored, QStringLiteral("杭州测试商行"));
            QCOMPARE(told.count(), 0);
            QCOMPARE(scalar(current(), QStringLiteral("SELECT dh_ysk FROM PH")), qint64(5));
        }
    }

    // A file still carrying the stand-in name asks once, in a real blocking dialog: an
    // empty name is refused in a real box and the dialog stays; a name typed is stored;
    // Esc keeps the stand-in. Either way the next start does not ask again.
    void firstStartAsksOnceForTheName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("answer"); // "named", "Esc" or none
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("stored");
        // A file whose name is still 本公司 gets asked. The last row's file, named 杭州测试商行, is not.
        const QString standIn = QStringLiteral("本公司");
        // Typing a single blank is refused in a message box, which gets OK. Then the name is typed
        // and saved.
        QTest::newRow("named after a refusal")
            << standIn << QStringLiteral("named") << QStringList{QStringLiteral("请录入公司名称！")}
            << QStringLiteral("新开张商行");
        QTest::newRow("Esc keeps the stand-in") << standIn << QStringLiteral("Esc") << QStringList() << standIn;
        QTest::newRow("a named file is not asked")
            << QStringLiteral("杭州测试商行") << QString() << QStringList() << QStringLiteral("杭州测试商行");
    }
    void firstStartAsksOnceForTheName()
    {
        using Clerk = test::ClerkAtKeyboard;
        QFETCH(QString, fileName);
        QFETCH(QString, answer);
        QFETCH(QStringList, boxes);
        QFETCH(QString, stored);
        // Sets both the file and the session to the row's name, so askOnce sees the same name in
        // each.
        Statement st(current(), QStringLiteral("UPDATE PH SET UserName=?"));
        st.bind(1, Value(fileName));
        st.exec();
        session().setCompanyName(fileName);
        // Builds a step that checks the dialog's title, fills gsmc and clicks BSave, as a clerk
        // would.
        auto type = [](const QString &text) {
            return Clerk::Act{[text](QDialog &d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("公司名称"));
                d.findChild<QLineEdit *>(QStringLiteral("gsmc"))->setText(text);
                d.findChild<QPushButton *>(QStringLiteral("BSave"))->click();
            }};
        };
        QList<Clerk::Step> steps;
        // With no answer given, the list stays empty, because the named file is expected never to
        // show a dialog.
        if (answer == QLatin1String("named"))
            steps = {type(QStringLiteral(" ")), Clerk::Answer{QMessageBox::Ok}, type(QStringLiteral("新开张商行"))};
        else if (answer == QLatin1String("Esc"))
            steps = {Clerk::Key{Qt::Key_Escape}};
        // A visible main window serves as the parent of the blocking dialog.
        QWidget main;
        main.show();
        // The clerk is set up with its steps before askOnce, because askOnce blocks until the
        // dialog closes and the steps must act while it is open.
        Clerk clerk(steps);
        BusinessNameDialog::askOnce(&main);
        // Waits until every queued step has been used up.
        QTRY_VERIFY(clerk.done());
        QCOMPARE(clerk.texts(), boxes);
        // One at most is expected only in the row where the refusal box appeared. With no boxes
        // the count must be 0.
        QCOMPARE(clerk.mostAtOnce(), boxes.isEmpty() ? 0 : 1);
        QCOMPARE(textOf(current(), QStringLiteral("SELECT UserName FROM PH")), stored);
        QCOMPARE(session().companyName(), stored);
        // Asked once: the next start goes straight on, whatever the name.
        QElapsedTimer t;
        t.start();
        BusinessNameDialog::askOnce(&main);
        QVERIFY(t.elapsed() < 500);
    }

    void passwordAskedBeforeTheDialogOpens()
    {
        // With a password kept, opening the maintenance dialog shows the login dialog first.
        setPassword(QStringLiteral("mima"));
        ModalHandlers h;
        QString caption;
        QString shownPassword;
        // The password is typed with blanks around it and is still accepted. The login dialog's
        // caption is captured for the check below.
        h.enqueue(typePassword(QStringLiteral("  mima "), &caption));
        // The second handler reads the masked text in kl and then closes the dialog with its
        // cancel button.
        h.enqueue([&](QDialog &d) {
            shownPassword = d.findChild<QLineEdit *>(QStringLiteral("kl"))->text();
            d.findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
        });
        OpenMaintenanceDialog(nullptr);
        // The login dialog comes first, then the maintenance dialog, and nothing else.
        QCOMPARE(h.shown(), (QStringList{QStringLiteral("FmLogin"), QStringLiteral("FMzlsjk")}));
        QCOMPARE(caption, TFmLogin::maintenanceCaption());
        QVERIFY(!shownPassword.isEmpty() && shownPassword != QStringLiteral("mima"));
        // Every modal dialog that was shown has been closed again.
        QCOMPARE(h.leftOpen(), 0);
        QVERIFY(session().maintenanceDialog() == nullptr); // closed and forgotten, so the side bar can open it again
    }

    // Refusing the login means no dialog: CreateMaintenanceDialog returns null, and
    // OpenMaintenanceDialog shows only the login dialog.
    void cancellingThePasswordEndsTheProgram()
    {
        setPassword(QStringLiteral("mima"));
        ModalHandlers h;
        h.enqueue(cancelLogin());
        // No maintenance dialog is built when the login is cancelled, and the session holds none.
        QVERIFY(CreateMaintenanceDialog(nullptr) == nullptr);
        QCOMPARE(h.shown(), QStringList{QStringLiteral("FmLogin")});
        QVERIFY(session().maintenanceDialog() == nullptr);
        h.enqueue(cancelLogin());
        OpenMaintenanceDialog(nullptr);
        // The second cancelled login brings the count of shown dialogs to two, both of them the
        // login dialog.
        QCOMPARE(h.shown().size(), 2);
        QVERIFY(session().maintenanceDialog() == nullptr);
        // No password: no question, the dialog itself comes, and only once at a time.
        setPassword(QString());
        // While the first dialog is open, a second CreateMaintenanceDialog returns null instead of
        // making another one.
        h.enqueue([](QDialog &d) {
            QVERIFY(CreateMaintenanceDialog(nullptr) == nullptr);
            d.reject();
        });
        OpenMaintenanceDialog(nullptr);
        QCOMPARE(h.shown().last(), QStringLiteral("FMzlsjk"));
        // Three in all: two cancelled logins and then the dialog itself, which was shown once
        // only.
        QCOMPARE(h.shown().size(), 3);
    }

    void backupThenRestoreReproducesTheDataFile()
    {
        // Collects the progress texts shown during each operation, and whether progress is still
        // on screen.
        ProgressLog progress;
        const QString backup = m_app.path(QStringLiteral("20261211.kvl"));
        TFMzlsjk d;
        QByteArray atBackup;
        {
            // Answers the next file dialog by choosing the given path, and records what the dialog
            // was asked to show.
            FileDialogAnswers files;
            files.choose(backup);
            MessageRecorder messages;
            d.BbfClick();
            // The completion message is raised as a warning, which the next check confirms.
            QCOMPARE(messages.texts(), QStringList{MaintenanceTexts::backupDone()});
            QCOMPARE(messages.transcript().first().kind, MessageKind::Warning);
            const FileDialogRequest &asked = files.requests().first();
            QCOMPARE(asked.mode, FileDialogRequest::Mode::Save);
            // The suggested name is today's date, for example 20261211.kvl on the 11th of December
            // 2026.
            QCOMPARE(asked.fileName,
                     QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".kvl"));
            QCOMPARE(asked.initialDir, session().appDir());
            QCOMPARE(asked.title, MaintenanceTexts::backupDialogTitle());
        }
        QCOMPARE(progress.texts, QStringList{MaintenanceTexts::backupProgress()});
        // Progress is no longer shown once the backup ends.
        QVERIFY(!progress.isProgressShown());
        QVERIFY(session().connected() && session().data());
        const QByteArray backupBytes = fileBytes(backup);
        // After a four-byte prefix come 78 9c, the usual header of a zlib stream.
        QCOMPARE(QByteArray(backupBytes.mid(4, 2)).toHex(), QByteArray("789c"));
        // The data file's bytes at the moment of backup. The restore must give exactly these bytes
        // back.
        atBackup = m_app.closedBytes();

        const qint64 partners = scalar(current(), QStringLiteral("SELECT count(*) FROM 往来单位"));
        // Changes made after the backup that the restore has to undo: two tables emptied and the
        // name altered.
        current().exec(QStringLiteral("DELETE FROM jzmx; DELETE FROM kcmx; UPDATE PH SET UserName='改过的名称'"));
        progress.texts.clear();
        {
            FileDialogAnswers files;
            files.choose(backup);
            MessageRecorder messages;
            // The restore answers the same kind of file dialog, this time with the restore title
            // and the backup filter.
            d.BhfClick();
            QCOMPARE(messages.texts(), QStringList{MaintenanceTexts::restoreDone()});
            QCOMPARE(files.requests().first().title, MaintenanceTexts::restoreDialogTitle());
            QCOMPARE(files.requests().first().filter, MaintenanceTexts::backupFilter());
        }
        QCOMPARE(progress.texts, QStringList{MaintenanceTexts::restoreProgress()});
        // The session takes the name restored from the file, not the altered one.
        QCOMPARE(session().companyName(), QStringLiteral("杭州测试商行"));
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM 往来单位")), partners);
        QCOMPARE(m_app.closedBytes(), atBackup);
        // No leftovers beside the data file, neither a ~ temporary nor a journal.
        QVERIFY(QDir(session().appDir())
                    .entryList({QStringLiteral("~*"), QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    }

    void theRestoredFilesPasswordIsAskedAtOnce()
    {
        // The backup below is taken while this password is kept. Opening the dialog therefore asks
        // for it first.
        setPassword(QStringLiteral("旧口令"));
        const QString backup = m_app.path(QStringLiteral("with-password.kvl"));
        ModalHandlers h;
        h.enqueue(typePassword(QStringLiteral("旧口令")));
        TFMzlsjk d;
        {
            FileDialogAnswers files;
            files.choose(backup);
            MessageRecorder messages;
            h.enqueue(typePassword(QStringLiteral("旧口令"))); // asked again after the backup
            d.BbfClick();
            QCOMPARE(messages.texts(), QStringList{MaintenanceTexts::backupDone()});
        }
        // Turning the switch off and saving removes the password, so restoring the backup must
        // bring the old one back.
        d.xtdl->click();
        d.BSaveClick(); // no password from now on
        QCOMPARE(storedPassword(), QString());
        {
            FileDialogAnswers files;
            files.choose(backup);
            MessageRecorder messages;
            QString caption;
            // The restored file keeps 旧口令, so the login is asked right away with the maintenance
            // caption.
            h.enqueue(typePassword(QStringLiteral("旧口令"), &caption));
            d.BhfClick();
            QCOMPARE(messages.texts(), QStringList{MaintenanceTexts::restoreDone()});
            QCOMPARE(caption, TFmLogin::maintenanceCaption());
        }
        // Three logins: opening the dialog, after the backup, and after the restore.
        QCOMPARE(h.shown().count(QStringLiteral("FmLogin")), 3);
        // Every queued answer was used, so no login was expected that never came.
        QCOMPARE(h.pending(), 0);
        QVERIFY(storedPasswordIs(QStringLiteral("旧口令")));
        QCOMPARE(session().loginPassword(), storedPassword());
        // The dialog shows the restored password's state: the switch is on and the edit is masked.
        QVERIFY(d.xtdl->isChecked());
        QVERIFY(!d.kl->text().isEmpty());
    }

    // Each name is refused for backup and for restore alike: the data file in any letter case or
    // with blanks around it, and the files kept beside it.
    void theDataFileItselfIsRefusedInAnyLetterCase_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("name");
        for (bool backup : {true, false}) {
            const char *op = backup ? "backup" : "restore";
            QTest::addRow("%s KVL.DTA", op) << backup << QStringLiteral("KVL.DTA");
            QTest::addRow("%s kvl.dta", op) << backup << QStringLiteral("kvl.dta");
            QTest::addRow("%s Kvl.Dta with blanks", op) << backup << QStringLiteral("  Kvl.Dta ");
            // Names the program removes or replaces beside the data file.
            QTest::addRow("%s its journal", op) << backup << QStringLiteral("KVL.DTA-journal");
            QTest::addRow("%s its log", op) << backup << QStringLiteral("KVL.DTA-wal");
            QTest::addRow("%s its holder's name", op) << backup << QStringLiteral("kvl.dta.lock");
            QTest::addRow("%s its temporary", op) << backup << QStringLiteral("~KVL.DTA.k3v9x0q2.tmp");
        }
    }

    void theDataFileItselfIsRefusedInAnyLetterCase()
    {
        QFETCH(bool, backup);
        QFETCH(QString, name);
        const QByteArray before = m_app.closedBytes();
        ProgressLog progress;
        TFMzlsjk d;
        {
            FileDialogAnswers files;
            // The name is trimmed before it is joined to the application folder, so "  Kvl.Dta "
            // names the data file itself.
            files.choose(session().appDir() + name.trimmed());
            MessageRecorder messages;
            if (backup)
                d.BbfClick();
            else
                d.BhfClick();
            QCOMPARE(messages.texts(), QStringList{MaintenanceTexts::sameNameAsDataFile()});
        }
        // No progress was shown, the session stays connected, and the data file is unchanged byte
        // for byte.
        QVERIFY(progress.texts.isEmpty());
        QVERIFY(session().data() && session().connected());
        QCOMPARE(m_app.closedBytes(), before);
    }

    // Every file a restore must refuse, with what the user is told; KVL.DTA stays
    // byte for byte, is held again, and nothing is left beside it.
    void aBadBackupLeavesTheDataFileAsItWas_data()
    {
        // "bytes" writes the content to the file, "pipe" makes a named pipe, and "folder" makes a
        // directory under that name.
        QTest::addColumn<QString>("kind"); // how the chosen name is made: "bytes", "pipe" or "folder"
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QString failed = MaintenanceTexts::restoreFailed();
        QByteArray length(4, '\0');
        // A four-byte little-endian length of 100000 and nothing after it, so the stream the
        // length announces is missing.
        qToLittleEndian<qint32>(100000, length.data());
        QTest::newRow("garbage") << "bytes" << QByteArray("not a backup of anything at all, just words") << failed;
        QTest::newRow("empty file") << "bytes" << QByteArray() << failed;
        QTest::newRow("length only") << "bytes" << length << failed;
        // qCompress puts its own four-byte length first. Cutting it off leaves a sound zlib stream
        // of 100000 'x', which decodes but is not a data file.
        QByteArray notData = length + qCompress(QByteArray(100000, 'x')).mid(4);
        QTest::newRow("a zlib stream of something else") << "bytes" << notData << failed;
        QTest::newRow("a named pipe") << "pipe" << QByteArray() << failed;
        QTest::newRow("a folder") << "folder" << QByteArray() << failed;
        // Sound files the program still cannot open: version 1 on the label, but
        // 系统设置 already there, so the upgrade's first step fails.
        QTest::newRow("a version-1 file already holding 系统设置")
            << "bytes" << backupOf(QStringLiteral("PRAGMA user_version=1")) << failed;
        // A file from a later version gets its own text instead of the general restore failure.
        QTest::newRow("a file of a later version") << "bytes" << backupOf(QStringLiteral("PRAGMA user_version=99"))
                                                   << QStringLiteral("这个数据文件来自更新的版本，请先升级本程序。");
        QTest::newRow("a file without PH's row") << "bytes" << backupOf(QStringLiteral("DELETE FROM PH")) << failed;
    }

    void aBadBackupLeavesTheDataFileAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        // The file name includes the data tag, so every row gets a file of its own.
        const QString bad = m_app.path(QStringLiteral("bad-%1.kvl").arg(QTest::currentDataTag()));
        std::optional<test::NamedPipe> pipe;
        if (kind == QLatin1String("pipe"))
            QVERIFY(pipe.emplace(bad).made());
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(bad));
        else
            writeBytes(bad, content);
        const QByteArray before = m_app.closedBytes();
        TFMzlsjk d;
        FileDialogAnswers files;
        files.choose(bad);
        MessageRecorder messages;
        // The restore is timed so that a source that blocks, like a pipe with no writer, shows up
        // as a failure.
        QElapsedTimer took;
        took.start();
        d.BhfClick();
        // Nothing waits on a source: a pipe is refused at once, not when a writer comes.
        QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(messages.texts(), QStringList{message});
        // Still connected, and the data file is exactly as it was before the failed restore.
        QVERIFY(session().data() && session().connected());
        QCOMPARE(m_app.closedBytes(), before);
        QVERIFY(QDir(session().appDir())
                    .entryList({QStringLiteral("~*"), QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    }

    // A file from elsewhere comes back as the program's own: a trigger, view or
    // table somebody added goes, a rule of the program replaced by another word
    // is the program's again, and the zeros it was padded with are not kept.
    void aRestoredFileKeepsOnlyTheProgramsOwnLayoutAndNoPadding()
    {
        // The digest and the document count are taken before any tampering. The restored file must
        // match both.
        const QByteArray digest = businessDigest(current());
        const qint64 documents = scalar(current(), QStringLiteral("SELECT count(*) FROM sfk"));
        QVERIFY(documents > 0);
        // Adds a trigger, a view and a table of its own, and puts in a link1_ins that does nothing
        // in place of the program's one.
        current().exec(QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON 往来单位 BEGIN DELETE FROM sfk; END;"
                                      "CREATE VIEW 全部单据 AS SELECT * FROM sfk;"
                                      "CREATE TABLE 别人的表(x);"
                                      "DROP TRIGGER link1_ins;"
                                      "CREATE TRIGGER link1_ins BEFORE INSERT ON sfk BEGIN SELECT 1; END;"));
        // `sound` is the file's size without padding. Then 6 MiB of zeros are appended behind it.
        QByteArray padded = m_app.closedBytes();
        const qint64 sound = padded.size();
        padded.append(QByteArray(6 * 1024 * 1024, '\0'));
        const QString backup = m_app.path(QStringLiteral("from-elsewhere.kvl"));
        {
            QBuffer raw(&padded);
            raw.open(QIODevice::ReadOnly);
            QFile out(backup);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The padded bytes are encoded like a real backup, with their full length.
            BackupCodec::encode(raw, raw.size(), out);
        }
        // Emptied after the backup was made, so the digest check below proves the restore brought
        // the rows back.
        current().exec(QStringLiteral("DELETE FROM jzmx"));
        TFMzlsjk d;
        {
            FileDialogAnswers files;
            files.choose(backup);
            MessageRecorder messages;
            d.BhfClick();
            QCOMPARE(messages.texts(), QStringList{MaintenanceTexts::restoreDone()});
        }
        QVERIFY(session().data() && session().connected());
        QCOMPARE(businessDigest(current()), digest);
        // None of the three added names is left in sqlite_master.
        QCOMPARE(
            textOf(current(),
                   QStringLiteral(
                       "SELECT group_concat(name) FROM sqlite_master WHERE name IN ('wipe', '全部单据', '别人的表')")),
            QString());
        // The restored file is no larger than the unpadded file, so none of the 6 MiB of zeros was
        // kept.
        QVERIFY(QFileInfo(session().appDir() + QStringLiteral("KVL.DTA")).size() <= sound);
        // A new partner leaves the documents, and a document naming no partner is refused again.
        current().exec(QStringLiteral("INSERT INTO 往来单位(id, 单位名称) VALUES(900001, '新来的单位')"));
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM sfk")), documents);
        QVERIFY_THROWS_EXCEPTION(
            DbError, current().exec(QStringLiteral("INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id) VALUES(900001, "
                                                   "'2026-01-01 00:00:00', '出货', 'X1', 999999)")));
        QVERIFY(QDir(session().appDir())
                    .entryList({QStringLiteral("~*"), QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    }

    // Books the user made read-only, the file or its folder, by their mode bits alone, so the
    // same holds when the test runs as root (whose writes the modes would not stop): the
    // program opens them for reading and says so once; 数据备份 keeps a whole copy in a
    // writable place without compacting them; 数据恢复 is refused with the text naming them,
    // nothing replaced; a save is refused as the read-only file's.
    void readOnlyBooksAreBackedUpAndNeverReplaced_data()
    {
        // True makes the folder read-only (0555). False makes KVL.DTA itself read-only (0444).
        QTest::addColumn<bool>("folder"); // the folder made read-only, else the file
        QTest::newRow("a read-only KVL.DTA") << false;
        QTest::newRow("KVL.DTA in a read-only folder") << true;
    }

    void readOnlyBooksAreBackedUpAndNeverReplaced()
    {
        QFETCH(bool, folder);
        const QString other = m_app.path(QStringLiteral("别处的.kvl"));
        // A sound backup of another file, ready for the restore that must be refused.
        writeBytes(other, backupOf(QStringLiteral("UPDATE PH SET UserName='别处的商行'")));
        current().exec(QStringLiteral("DELETE FROM jzmx")); // slack a compaction would take away
        // Closes the data file before its mode changes, so that it is opened afresh below.
        delete session().data();
        const QString data = m_app.data();
        // Shown to the user with native separators, as the expected messages carry it.
        const QString dataFolder = QDir::toNativeSeparators(QFileInfo(data).absolutePath());
        const QByteArray before = fileBytes(data);
        // The mode is restored when the test ends, so cleanup can remove the folder afterwards.
        ModeFor mode(folder ? m_app.dir() : data, folder ? 0555 : 0444);
        const QString told =
            Messages::withLineBreaks(folder ? MaintenanceTexts::readOnlyBooksFolder(dataFolder)
                                            : MaintenanceTexts::readOnlyBooks(QDir::toNativeSeparators(data)));
        const QString refusal = Messages::withLineBreaks(
            folder ? MaintenanceTexts::restoreInReadOnlyFolder(dataFolder)
                   : MaintenanceTexts::restoreOverReadOnlyFile(QDir::toNativeSeparators(data)));
        {
            MessageRecorder messages;
            // Reopening finds the file read-only and says so in a single message.
            new TDataModKvl;
            QVERIFY(session().connected());
            QCOMPARE(messages.texts(), QStringList{told});
        }
        QCOMPARE(textOf(current(), QStringLiteral("SELECT UserName FROM PH")), QStringLiteral("杭州测试商行"));
        // Any write must throw. Reaching QFAIL means the read-only file accepted it.
        try {
            current().exec(QStringLiteral("UPDATE PH SET UserName='改过的名称'"));
            QFAIL("a read-only file took a write");
        } catch (const DbError &e) {
            // The error's condition is the read-only file's own condition text.
            QCOMPARE(ConditionText(e), NativeError::conditionText(NativeError::ReadOnlyFile));
        }

        ProgressLog progress;
        TFMzlsjk d;
        const QString backup = m_app.path(QStringLiteral("只读的备份.kvl"));
        {
            FileDialogAnswers files;
            files.choose(backup);
            MessageRecorder messages;
            d.BbfClick();
            QCOMPARE(messages.texts(), QStringList{MaintenanceTexts::backupDone()}); // told once only
        }
        QVERIFY(session().connected());
        // The decoded backup equals the file byte for byte. The slack left by deleting jzmx is
        // still in it, so nothing was compacted.
        QCOMPARE(decodedBackup(backup), before);
        QCOMPARE(fileBytes(data), before);
        {
            FileDialogAnswers files;
            files.choose(other);
            MessageRecorder messages;
            d.BhfClick();
            QCOMPARE(messages.texts(), QStringList{refusal});
        }
        // Only the backup showed progress. The refused restore never started.
        QCOMPARE(progress.texts, QStringList{MaintenanceTexts::backupProgress()});
        QVERIFY(session().connected());
        QCOMPARE(fileBytes(data), before);
        // In the folder case the file keeps its own 600. In the file case the 0444 set above is
        // still in force.
        QCOMPARE(modeOf(data), folder ? QStringLiteral("600") : QStringLiteral("444"));
        // KVL.DTA is the only file in the folder: no temporary, journal or lock file was left
        // beside it.
        QCOMPARE(QDir(m_app.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("KVL.DTA")});
    }

    // The same refusal in the real, blocking box, after the real box of the start.
    void readOnlyRestoreRefusedInARealBox()
    {
        using Clerk = test::ClerkAtKeyboard;
        const QString other = m_app.path(QStringLiteral("别处的.kvl"));
        writeBytes(other, backupOf(QString()));
        delete session().data();
        const QString data = m_app.data();
        const QByteArray before = fileBytes(data);
        ModeFor mode(data, 0444);
        // Two OK answers, one for the box shown at start and one for the refusal.
        Clerk clerk({Clerk::Answer{QMessageBox::Ok}, Clerk::Answer{QMessageBox::Ok}});
        new TDataModKvl;
        TFMzlsjk d;
        FileDialogAnswers files;
        files.choose(other);
        d.BhfClick();
        QTRY_VERIFY(clerk.done());
        // The two boxes came one after the other, never both open at once.
        QCOMPARE(clerk.mostAtOnce(), 1);
        const QString path = QDir::toNativeSeparators(data);
        // The start message comes first, then the refusal, each with the read-only file's native
        // path.
        QCOMPARE(clerk.texts(),
                 (QStringList{Messages::withLineBreaks(MaintenanceTexts::readOnlyBooks(path)),
                              Messages::withLineBreaks(MaintenanceTexts::restoreOverReadOnlyFile(path))}));
        QVERIFY(session().connected());
        QCOMPARE(fileBytes(data), before);
    }

    void cancellingTheFileDialogDoesNothing()
    {
        const QByteArray before = m_app.closedBytes();
        ProgressLog progress;
        TFMzlsjk d;
        FileDialogAnswers files;
        // One cancel for each of the two file dialogs that the clicks below open.
        files.cancel().cancel();
        MessageRecorder messages;
        d.BbfClick();
        d.BhfClick();
        // Nothing was said, no progress was shown, and the data file was not touched.
        QVERIFY(messages.texts().isEmpty());
        QVERIFY(progress.texts.isEmpty());
        QCOMPARE(m_app.closedBytes(), before);
    }
};

// QTEST_MAIN rather than the GUI-less form, since these tests build widgets and real dialogs.
QTEST_MAIN(TestMaintenanceDialog)
#include "test_maintenance_dialog.moc"
