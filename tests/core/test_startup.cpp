// The start order: its early ends, the login branch, a second start, the program folder.
#include "Accessibility.h"
#include "CoreTestData.h"
#include "LoggedWindow.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "OwnerOnly.h"
#include "PasswordHash.h"
#include "SideBar.h"
#include "SingleInstance.h"
#include "Startup.h"
#include "Statement.h"
#include "ZProgress.h"
#include "ZSplash.h"
#include "Zlogin.h"
#include "datakvl.h"
#include "main.h"

#include <QAccessible>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QSysInfo>
#include <QTest>
#include <QToolButton>

#include <sodium.h>

using namespace kvl;

namespace {

// Builds a single-instance key from a label, the process id and a counter, so no two starts in one
// run share a name. For example, the first call with "early" in process 4242 gives
// "KavStart-early-4242-1", and the next call with "early" gives "KavStart-early-4242-2".
QString uniqueKey(const char *what)
{
    // The counter is shared by all calls and never reset, so repeating a data row with the same
    // label still yields a fresh key.
    static int n = 0;
    return QStringLiteral("KavStart-%1-%2-%3")
        .arg(QString::fromLatin1(what))
        .arg(QCoreApplication::applicationPid())
        .arg(++n);
}

// What the pause saw: how long it was asked to wait and whether the splash was up meanwhile.
struct PauseProbe
{
    // Each delay the start handed to its wait hook, in call order. The tests expect {1000} after
    // an early end and an empty list for a second start.
    QList<int> waits;
    // Set on the first call that finds a visible splash, and never cleared afterwards.
    bool splashShowing = false;

    // Gives a start its own key and folder, with a wait hook that records the call instead of
    // sleeping, so no test really pauses.
    StartupOptions options(const QString &appDir, const char *what)
    {
        StartupOptions o;
        o.instanceKey = uniqueKey(what);
        o.appDir = appDir;
        // The hook captures this, so the probe must outlive every Startup that may call it.
        o.wait = [this](int ms) {
            waits << ms;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (qobject_cast<TSplash *>(w) && w->isVisible())
                    splashShowing = true;
            }
        };
        return o;
    }
};

// Counts only the top-level widgets that are shown. A hidden main window or a destroyed splash
// adds nothing.
int visibleTopLevels()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += w->isVisible() ? 1 : 0;
    return n;
}

// Says how the dialog handler ends. Type clicks RzBitBtn1 after the last attempt, CloseBox closes
// the window in place of that click, and Escape presses Esc after every attempt has been clicked.
enum class Login { None, Type, CloseBox, Escape };

} // namespace

// Without these declarations, QTest::addColumn and QFETCH could not carry Login or StartupOutcome
// values in data rows.
Q_DECLARE_METATYPE(Login)
Q_DECLARE_METATYPE(StartupOutcome)

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // Each *_data slot supplies the rows for the slot of the same name that follows it; QtTest
    // runs the pair once per row.
    void earlyEnds_data();
    void earlyEnds();
    void runningWithoutPassword();
    void leftoversBesideTheDataFileGo();
    void login_data();
    void login();
    void weakHashMadeAgainAtSignIn_data();
    void weakHashMadeAgainAtSignIn();
    void nothingActsBehindThePasswordQuestion_data();
    void nothingActsBehindThePasswordQuestion();
    void secondStartEndsWithoutWindow();
    void secondStartRestoresMinimisedMainWindow();
    void programDirectory_data();
    void programDirectory();
    void dataFolder_data();
    void dataFolder();
};

// With damaged false, the folder is left without any data file, which makes NoDataFile the
// expected outcome.
void TestStartup::earlyEnds_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<StartupOutcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("no data file") << false << StartupOutcome::NoDataFile << QStringLiteral("找不到本系统的数据库！");
    // The data module says why; start-up adds no second message.
    QTest::newRow("file that cannot be opened")
        << true << StartupOutcome::NotConnected << QStringLiteral("不能连接数据库！请稍后再试 或 咨询我们。");
}

// No row creates a password, so any dialog shown here would count as a failure at the end.
void TestStartup::earlyEnds()
{
    QFETCH(bool, damaged);
    QFETCH(StartupOutcome, outcome);
    QFETCH(QString, message);
    CoreTestData data;
    // Only the damaged row puts a file in the folder; otherwise CoreTestData leaves it empty.
    if (damaged)
        data.createDamaged();
    MessageRecorder messages;
    ModalHandlers dialogs;
    PauseProbe pause;
    {
        Startup start(pause.options(data.folder(), "early"));
        QCOMPARE(start.run(), outcome);
        QCOMPARE(messages.texts(), QStringList{message});
        // The transcript keeps the kind of each message, not just its text; the only message must
        // be a warning.
        QCOMPARE(messages.transcript().constFirst().kind, MessageKind::Warning);
        // The pause comes after the message, the splash still up; then no window is left.
        QCOMPARE(pause.waits, QList<int>{1000});
        QVERIFY(pause.splashShowing);
        QVERIFY(!start.mainWindow());
        // The session must not keep a main window pointer either, not just the Startup.
        QVERIFY(!session().mainWindow());
        QCOMPARE(visibleTopLevels(), 0);
        QVERIFY(!session().connected());
    }
    // Checked after the block so that the Startup's destruction is what has to leave the session
    // without a data module.
    QVERIFY(!session().data());
    QVERIFY(dialogs.shown().isEmpty());
}

// create with only a company name leaves PH.pass empty, so the start goes straight to the main
// window.
void TestStartup::runningWithoutPassword()
{
    CoreTestData data;
    data.create(QStringLiteral("远航贸易"));
    MessageRecorder messages;
    ModalHandlers dialogs;
    PauseProbe pause;
    Startup start(pause.options(data.folder(), "running"));
    QCOMPARE(start.run(), StartupOutcome::Running);
    QCOMPARE(session().appDir(), data.folder());
    QVERIFY(session().data() && session().data()->ConKVL.isConnected());
    QVERIFY(pause.splashShowing);
    // The splash was up during the pause but has been removed by the time run returns Running.
    QVERIFY(!start.splash());
    TFMmain *main = start.mainWindow();
    QVERIFY(main && main->isVisible());
    QVERIFY(main->windowState() & Qt::WindowMaximized);
    QCOMPARE(main->windowTitle(), QStringLiteral("《Kavelo》应收应付款管理系统 3.6"));
    auto *progress = main->findChild<TProgress_Frm *>();
    QVERIFY(progress);
    QVERIFY(!progress->isVisible());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kavelo"));
    QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    QCOMPARE(QApplication::font().family(), QStringLiteral("Noto Sans CJK SC"));
    // Empty PH.pass: no login.
    QVERIFY(dialogs.shown().isEmpty());
    QVERIFY(messages.texts().isEmpty());
}

// What killed operations left beside the data file goes at the next start; every
// name the program does not make stays, whatever it resembles.
void TestStartup::leftoversBesideTheDataFileGo()
{
    CoreTestData data;
    data.create(QStringLiteral("远航贸易"));
    const QDir folder(data.folder());
    // A failing QVERIFY inside this lambda returns from the lambda, not from the test; the failure
    // is still recorded.
    auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QStringList leftovers = {
        QStringLiteral("~KVL.DTA.ab12cd34.tmp"), // a restore's or compaction's new file
        QStringLiteral("~KVL.DTA.ab12cd34.tmp-journal"),
        QStringLiteral("~KVL.DTA.ab12cd34.tmp.lock"),
        QStringLiteral("~KVL.DTA.lock.zz99yy88.tmp"), // the holder's name half written
        // and a new file's holder's name half written
        QStringLiteral("~~KVL.DTA.ab12cd34.tmp.lock.zz99yy88.tmp"),
        QStringLiteral("~20261213.kvl.qw12er34.tmp"), // a backup into this folder
        QStringLiteral("KVL.DTA-journal"),            // emptied, not hot
        QStringLiteral("KVL.DTA-wal"),
    };
    // Journal and WAL names get 512 zero bytes, matching the note that they are emptied rather
    // than hot; the other leftovers get 4096 filler bytes.
    for (const QString &name : leftovers)
        put(name, name.endsWith("-journal") || name.endsWith("-wal") ? QByteArray(512, '\0') : QByteArray(4096, 'x'));
    // A lock naming another host. After the start the same file must name this machine, so the
    // start takes the lock over rather than removing or refusing it.
    put(QStringLiteral("KVL.DTA.lock"), "another-host");
    // Each name differs from a leftover pattern in some point, such as upper case, a non-hex
    // middle part, another base file or a foreign prefix. All of these must survive the start.
    const QStringList users = {
        QStringLiteral("20261213.kvl"),
        QStringLiteral("KVL.DTA.bak"),
        QStringLiteral("~KVL.DTA.notes.tmp"),
        QStringLiteral("~KVL.DTA.AB12CD34.TMP"),
        QStringLiteral("notes.txt"),
        QStringLiteral("old.dta-journal"),
        QStringLiteral("~~KVL.DTA.notes.tmp.lock.zz99yy88.tmp"),
        QStringLiteral("~notes.txt.zz99yy88.tmp"),
    };
    for (const QString &name : users)
        put(name, "the user's own");

    MessageRecorder messages;
    ModalHandlers dialogs;
    PauseProbe pause;
    Startup start(pause.options(data.folder(), "leftovers"));
    QCOMPARE(start.run(), StartupOutcome::Running);
    // The survivors are the user's files plus the data file and its lock. The list is sorted to
    // line up with the folder listed by name.
    QStringList expected = users;
    expected << QStringLiteral("KVL.DTA") << QStringLiteral("KVL.DTA.lock");
    expected.sort();
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(Connection::lockHolder(data.dataFile()), QSysInfo::machineHostName());
    // Kept means unchanged byte for byte, not merely present.
    for (const QString &name : users) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the user's own"));
    }
    QVERIFY(messages.texts().isEmpty());
}

// Example: the row "wrong, then right" types mi31 and Mi3, both refused, then Mi31, which is
// accepted. That gives two refusals and a running program.
void TestStartup::login_data()
{
    QTest::addColumn<QStringList>("typed"); // attempts before the last action
    QTest::addColumn<Login>("last");
    QTest::addColumn<StartupOutcome>("outcome");
    QTest::addColumn<int>("refusals");
    // Blanks around the right password are trimmed before the comparison, while the next rows show
    // that case is not ignored.
    QTest::newRow("right password with blanks")
        << QStringList{"  Mi31 "} << Login::Type << StartupOutcome::Running << 0;
    QTest::newRow("wrong, then right") << QStringList{"mi31", "Mi3", "Mi31"} << Login::Type << StartupOutcome::Running
                                       << 2;
    // Closing the window after typing the right password counts as signing in, not as cancelling.
    QTest::newRow("close box with the right password")
        << QStringList{"Mi31"} << Login::CloseBox << StartupOutcome::Running << 0;
    QTest::newRow("other case refused, then Esc")
        << QStringList{"MI31"} << Login::Escape << StartupOutcome::LoginCancelled << 1;
    QTest::newRow("Esc at once") << QStringList{} << Login::Escape << StartupOutcome::LoginCancelled << 0;
}

void TestStartup::login()
{
    QFETCH(QStringList, typed);
    QFETCH(Login, last);
    QFETCH(StartupOutcome, outcome);
    QFETCH(int, refusals);
    CoreTestData data;
    data.create(QStringLiteral("远航贸易"), QStringLiteral("Mi31"));
    MessageRecorder messages;
    ModalHandlers dialogs;
    // Recorded inside the handler, so it reflects the moment the dialog is up. The main window
    // must already be shown and must be the dialog's parent.
    bool overMainWindow = false;
    dialogs.enqueue([&](QDialog &d) {
        auto &login = static_cast<TFmLogin &>(d);
        overMainWindow = session().mainWindow() && session().mainWindow()->isVisible()
                         && login.parentWidget() == session().mainWindow();
        // Each attempt replaces the field's contents. Only the final attempt may end with a close
        // instead of a click.
        for (int i = 0; i < typed.size(); ++i) {
            login.kllr->clear();
            login.kllr->insert(typed[i]);
            if (i + 1 == typed.size() && last == Login::CloseBox)
                login.close();
            else
                QTest::mouseClick(login.RzBitBtn1, Qt::LeftButton);
        }
        if (last == Login::Escape) {
            QTest::keyClick(login.kllr, Qt::Key_Escape);
            QCoreApplication::processEvents(); // 取消 is clicked after the key
        }
    });
    PauseProbe pause;
    Startup start(pause.options(data.folder(), "login"));
    QCOMPARE(start.run(), outcome);
    QCOMPARE(dialogs.shown(), QStringList{QStringLiteral("FmLogin")});
    QCOMPARE(dialogs.leftOpen(), 0);
    QVERIFY(overMainWindow);
    // QStringList(n, text) holds n copies, so zero refusals means no message at all.
    QCOMPARE(messages.texts(), QStringList(refusals, QStringLiteral("密码不正确,请重新录入！")));
    if (outcome == StartupOutcome::Running) {
        QVERIFY(start.mainWindow()->isVisible());
    } else {
        // Cancelling ends the program without the exit question.
        QVERIFY(!start.mainWindow() || !start.mainWindow()->isVisible());
        // The data module outlives a cancelled login, but its connection is closed.
        QVERIFY(!session().data()->ConKVL.isConnected());
    }
}

namespace {

// A hash of `password` at the least costs the library takes (one pass, 8 KiB), as a file
// made elsewhere may carry it.
QString weakHash(const QString &password)
{
    // The password is hashed as UTF-8 bytes, so Chinese characters cost several bytes each.
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_STRBYTES is the library's size for an encoded hash string, including its
    // terminating zero.
    char out[crypto_pwhash_STRBYTES];
    // sodium_init returns 0 on first use and 1 when already initialised; only a negative value is
    // failure. Any failure yields an empty string.
    if (sodium_init() < 0
        || crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_MIN,
                                 crypto_pwhash_MEMLIMIT_MIN, crypto_pwhash_ALG_ARGON2ID13)
               != 0)
        return QString();
    // The encoded hash is plain ASCII ending in a zero byte, so Latin-1 reads it exactly.
    return QString::fromLatin1(out);
}

// Reads PH.pass through a connection of its own, separate from the session's. It gives an empty
// string when PH has no row.
QString storedPassword(const QString &dataFile)
{
    Connection c;
    c.connect(dataFile, Schema::databasePassword());
    Statement st(c, QStringLiteral("SELECT pass FROM PH"));
    return st.next() ? st.text(0) : QString();
}

} // namespace

void TestStartup::weakHashMadeAgainAtSignIn_data()
{
    // Example: weak true rewrites PH.pass with weakHash("远航31") before the start.
    QTest::addColumn<bool>("weak");     // PH.pass a hash at the least costs, else at the program's
    QTest::addColumn<QString>("typed"); // the last attempt; Esc follows a wrong one
    QTest::addColumn<bool>("madeAgain");
    // The blanks are trimmed both here and by the start, so this attempt counts as right.
    QTest::newRow("weak hash, right password") << true << QStringLiteral(" 远航31 ") << true;
    QTest::newRow("weak hash, wrong password, then Esc") << true << QStringLiteral("远航3") << false;
    QTest::newRow("the program's hash, right password") << false << QStringLiteral("远航31") << false;
}

// A password kept as a weak hash is hashed again at the program's costs by the sign-in
// that gives it; a failed sign-in leaves PH.pass as it was, and so does a sound hash.
void TestStartup::weakHashMadeAgainAtSignIn()
{
    QFETCH(bool, weak);
    QFETCH(QString, typed);
    QFETCH(bool, madeAgain);
    const QString password = QStringLiteral("远航31");
    CoreTestData data;
    data.create(QStringLiteral("远航贸易"), password);
    // Done in a block so that this connection object is gone before the start opens the file.
    if (weak) {
        Connection c;
        c.connect(data.dataFile(), Schema::databasePassword());
        Statement st(c, QStringLiteral("UPDATE PH SET pass=?"));
        st.bind(1, Value(weakHash(password)));
        st.exec();
    }
    // Taken before the start, for an exact comparison later when nothing should change.
    const QString before = storedPassword(data.dataFile());
    QCOMPARE(PasswordHash::isWeak(before), weak);
    QVERIFY(PasswordHash::matches(before, password));

    // Judges the attempt the way the login rows show the start does: trimmed and case-sensitive.
    const bool right = typed.trimmed() == password;
    MessageRecorder messages;
    ModalHandlers dialogs;
    dialogs.enqueue([&](QDialog &d) {
        auto &login = static_cast<TFmLogin &>(d);
        login.kllr->insert(typed);
        QTest::mouseClick(login.RzBitBtn1, Qt::LeftButton);
        // A wrong attempt leaves the dialog open, and Esc then cancels the start.
        if (!right) {
            QTest::keyClick(login.kllr, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
    });
    {
        // The Startup is destroyed at the end of this block, before PH.pass is read again from the
        // file.
        PauseProbe pause;
        Startup start(pause.options(data.folder(), "rehash"));
        QCOMPARE(start.run(), right ? StartupOutcome::Running : StartupOutcome::LoginCancelled);
        QCOMPARE(messages.texts(), right ? QStringList() : QStringList{TFmLogin::wrongPasswordText()});
        if (right) {
            Statement st(session().data()->ConKVL, QStringLiteral("SELECT pass FROM PH"));
            QVERIFY(st.next());
            // The session keeps whatever PH.pass now holds, so after a rehash it carries the new
            // hash, not the weak one.
            QCOMPARE(session().loginPassword(), st.text(0));
        }
    }
    const QString after = storedPassword(data.dataFile());
    if (!madeAgain) {
        QCOMPARE(after, before);
        return;
    }
    QVERIFY(after != before);
    QVERIFY(!PasswordHash::isWeak(after));
    // In an Argon2 encoded hash, m is memory in KiB (65536 is 64 MiB), t the passes and p the
    // lanes, the program's own costs.
    QVERIFY2(after.contains(QStringLiteral("$m=65536,t=2,p=1$")), qPrintable(after));
    QVERIFY(PasswordHash::matches(after, password));
    // The new hash still refuses a near miss, so the rehash did not weaken the check.
    QVERIFY(!PasswordHash::matches(after, QStringLiteral("远航3")));
}

// Assistive technology reaches past a modal dialog to the windows behind it: while the
// password is asked, at start and before maintenance, no side-bar item of the main window acts
// and no working window opens to show the books; once it is given, the items act again.
void TestStartup::nothingActsBehindThePasswordQuestion_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("at start") << TFmLogin::startCaption();
    QTest::newRow("before maintenance") << TFmLogin::maintenanceCaption();
}

void TestStartup::nothingActsBehindThePasswordQuestion()
{
    QFETCH(QString, caption);
    // Installed before any interface is requested, so queries on the side-bar widgets go through
    // the program's accessibility support.
    InstallAccessibility();
    CoreTestData data;
    data.create(QStringLiteral("远航贸易"), QStringLiteral("Mi31"));
    QStringList log;
    // The log collects an entry such as "open 10" whenever a logged working window opens, so it
    // must stay empty while the password is asked.
    registerLoggedKinds(log);
    MessageRecorder messages;
    ModalHandlers dialogs;
    auto giveThePassword = [](QDialog &d) {
        auto &login = static_cast<TFmLogin &>(d);
        login.kllr->insert(QStringLiteral("Mi31"));
        QTest::mouseClick(login.RzBitBtn1, Qt::LeftButton);
    };
    QStringList offered; // the actions side-bar items offered while the password was asked
    // Every group header and every item of the side bar is gathered, asked for its actions and
    // pressed through accessibility. Only afterwards is the password given so that the dialog
    // closes.
    auto pressEverything = [&](QDialog &d) {
        QCOMPARE(d.windowTitle(), caption);
        SideBar *bar = session().mainWindow()->dxSideBar1;
        QList<QWidget *> controls;
        for (int g = 0; g < bar->groupCount(); ++g) {
            controls << bar->groupHeader(g);
            for (int tag : bar->tags(g))
                controls << bar->item(tag);
        }
        for (QWidget *c : controls) {
            QAccessibleActionInterface *a = QAccessible::queryAccessibleInterface(c)->actionInterface();
            offered << a->actionNames();
            a->doAction(QAccessibleActionInterface::pressAction());
        }
        // Lets any queued open run before the log and the working window are checked.
        QCoreApplication::processEvents();
        QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char(','))));
        QVERIFY(!WorkingWindows::current());
        QVERIFY(session().mainWindow()->isVisible());
        giveThePassword(d);
    };
    // For the start row, the start's own dialog gets the presses. For the maintenance row, that
    // dialog only takes the password, and the presses wait for the second question.
    dialogs.enqueue(caption == TFmLogin::startCaption() ? std::function<void(QDialog &)>(pressEverything)
                                                        : std::function<void(QDialog &)>(giveThePassword));
    PauseProbe pause;
    Startup start(pause.options(data.folder(), "behind"));
    QCOMPARE(start.run(), StartupOutcome::Running);
    if (caption == TFmLogin::maintenanceCaption()) {
        dialogs.enqueue(pressEverything);
        // Asks again with the hash the session holds, over the main window. It is true once the
        // right password is given.
        QVERIFY(TFmLogin::ask(session().loginPassword(), session().mainWindow(), caption));
    }
    QCOMPARE(dialogs.leftOpen(), 0);
    // No control offered even a press action while the question was up.
    QCOMPARE(offered, QStringList());
    QVERIFY(messages.texts().isEmpty());

    // The password given, the side bar opens its windows again.
    QAccessible::queryAccessibleInterface(session().mainWindow()->dxSideBar1->item(10))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // The open can arrive through the event loop, so the check retries until the log matches.
    QTRY_COMPARE(log, QStringList{QStringLiteral("open 10")});
    // Closing the windows and removing the kinds leaves nothing registered for the tests that
    // follow.
    WorkingWindows::closeAll();
    removeAllKinds();
}

// A listener under the same key stands for a program that is already running. The second start
// must end before opening data, without showing anything and without pausing.
void TestStartup::secondStartEndsWithoutWindow()
{
    CoreTestData data;
    data.create();
    PauseProbe pause;
    StartupOptions options = pause.options(data.folder(), "second");
    SingleInstance running(options.instanceKey);
    // It must listen before the Startup runs, or the start would find nobody and go on.
    QVERIFY(running.listen());
    QSignalSpy asked(&running, &SingleInstance::activationRequested);
    MessageRecorder messages;
    {
        Startup second(options);
        QCOMPARE(second.run(), StartupOutcome::AlreadyRunning);
        QCOMPARE(visibleTopLevels(), 0);
        QVERIFY(!session().data());
        QVERIFY(pause.waits.isEmpty());
    }
    // Waited for after the block: the request has to reach the listener even once the second
    // Startup is gone.
    QVERIFY(asked.wait(5000));
    QVERIFY(messages.texts().isEmpty());
}

void TestStartup::secondStartRestoresMinimisedMainWindow()
{
    CoreTestData data;
    data.create();
    PauseProbe pause;
    StartupOptions options = pause.options(data.folder(), "restore");
    Startup first(options);
    QCOMPARE(first.run(), StartupOutcome::Running);
    TFMmain *main = first.mainWindow();
    main->showMinimized();
    QVERIFY(main->isMinimized());

    // A bare SingleInstance with the first start's key plays the part of a second start;
    // activateRunning is true once the first answers.
    SingleInstance second(options.instanceKey);
    QVERIFY(second.activateRunning());
    // The request arrives through events, so the check retries for up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!main->isMinimized(), 5000);
    QVERIFY(main->isVisible());
    // It comes back as it was before, maximised.
    QVERIFY(main->windowState() & Qt::WindowMaximized);
}

void TestStartup::programDirectory_data()
{
    // Example: "  /opt/kavelo/ " is trimmed, already ends in a separator, and gives
    // "/opt/kavelo/".
    QTest::addColumn<QString>("executableDir");
    QTest::addColumn<QString>("appDir");
    QTest::newRow("separator added") << "/opt/kavelo"
                                     << "/opt/kavelo/";
    QTest::newRow("blanks trimmed") << "  /opt/kavelo/ "
                                    << "/opt/kavelo/";
#ifdef Q_OS_WIN
    QTest::newRow("upper case") << "C:/Program Files/Kavelo"
                                << "C:/PROGRAM FILES/KAVELO/";
#else
    // Linux file names are case-sensitive: the folder stays as it is written.
    QTest::newRow("case kept") << "/home/li/Kavelo 3.6"
                               << "/home/li/Kavelo 3.6/";
#endif
}

void TestStartup::programDirectory()
{
    QFETCH(QString, executableDir);
    QFETCH(QString, appDir);
    // A static call, with no start run and no folder touched.
    QCOMPARE(Startup::programDirectory(executableDir), appDir);
}

namespace {

// Every file under `folder` with its content's hash: what a start wrote there shows.
QMap<QString, QByteArray> contentOf(const QString &folder)
{
    // Keys are full paths, so two snapshots are equal only when the same files exist with the same
    // bytes.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        files.insert(it.filePath(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

} // namespace

// An installation for the whole system cannot write beside the program: its data file
// is the user's own, made at the first start and kept after. Without the marker the
// program's folder holds the data file as before.
void TestStartup::dataFolder_data()
{
    // Example: with systemWide true, nothing beside the program and "宏达商贸" in the user folder, the
    // start opens the user's file.
    QTest::addColumn<bool>("systemWide");
    QTest::addColumn<QString>("besideProgram"); // the company of a file beside the program, if any
    QTest::addColumn<QString>("inUserFolder");  // the company of a file in the user's data folder, if any
    QTest::addColumn<QString>("opened");        // the company of the file the start opened
    QTest::newRow("per user: beside the program") << false << "远航贸易"
                                                  << ""
                                                  << "远航贸易";
    QTest::newRow("per user: the user's folder is not looked at") << false << "远航贸易"
                                                                  << "宏达商贸"
                                                                  << "远航贸易";
    QTest::newRow("system-wide: first start makes a fresh file") << true << ""
                                                                 << ""
                                                                 << "本公司";
    QTest::newRow("system-wide: a file beside the program is not the user's") << true << "远航贸易"
                                                                              << ""
                                                                              << "本公司";
    QTest::newRow("system-wide: later start keeps the user's file") << true << ""
                                                                    << "宏达商贸"
                                                                    << "宏达商贸";
}

void TestStartup::dataFolder()
{
    QFETCH(bool, systemWide);
    QFETCH(QString, besideProgram);
    QFETCH(QString, inUserFolder);
    QFETCH(QString, opened);
    // The program folder holds a data file only when the row names a company for it.
    CoreTestData program;
    if (!besideProgram.isEmpty())
        program.create(besideProgram);
    if (systemWide) {
        // Opening for writing creates the marker empty; only its presence matters.
        QFile marker(program.folder() + Startup::systemWideMarker());
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    QTemporaryDir xdg;
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    // Points the user's data folder at a temporary directory, so it becomes xdg/Kavelo/ and not
    // the real home.
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path()));
    // Runs on every exit, including a failed check, so later tests see the old variable and no
    // leftover data folder in the session.
    auto restoreXdg = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", savedXdg);
        session().setDataDir(QString());
    });
    const QString userFolder = xdg.path() + QStringLiteral("/Kavelo/");
    if (!inUserFolder.isEmpty()) {
        QVERIFY(QDir().mkpath(userFolder));
        // Makes a whole data file for the given company in the user's folder, as an earlier start
        // would have left it.
        Schema::createDataFile(userFolder + QStringLiteral("KVL.DTA"), inUserFolder);
    }
    // Snapshots are taken before the start, to show afterwards which side it wrote to.
    const QMap<QString, QByteArray> programBefore = contentOf(program.folder());
    const QMap<QString, QByteArray> userBefore = contentOf(xdg.path());

    MessageRecorder messages;
    ModalHandlers dialogs;
    PauseProbe pause;
    {
        Startup start(pause.options(program.folder(), "data folder"));
        QCOMPARE(start.run(), StartupOutcome::Running);
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(session().appDir(), program.folder());
        // The program folder stays the session's app folder in both cases; only the data folder
        // moves.
        QCOMPARE(session().dataDir(), systemWide ? userFolder : program.folder());
        QCOMPARE(session().companyName(), opened);
        QCOMPARE(session().data()->ConKVL.path(), session().dataDir() + QStringLiteral("KVL.DTA"));
        if (systemWide && inUserFolder.isEmpty()) {
            // A fresh file is a whole one: the reports find their templates in it.
            Statement templates(session().data()->ConKVL, QStringLiteral("SELECT count(*) FROM report"));
            QVERIFY(templates.next() && templates.int64(0) > 0);
            // The books are the user's alone, in a folder the program made.
            QCOMPARE(QFile(userFolder).permissions()
                         & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                     OwnerOnly::kFolder);
        }
    }
    // Example: in a system-wide row the program folder must be byte-identical before and after,
    // even when it holds another company's file.
    if (systemWide) {
        QCOMPARE(contentOf(program.folder()), programBefore);
    } else {
        QCOMPARE(contentOf(xdg.path()), userBefore);
    }
}

// Creates the application object and runs the private slots in their declared order, each
// data-driven slot once per row.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
