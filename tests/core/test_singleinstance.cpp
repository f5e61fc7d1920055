// A second start finds the running instance and asks it to come to the front.
#include "SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kvl;

namespace {

constexpr uid_t kNobody = 65534;

// The environment the runtime folder is chosen from, put back as it was afterwards.
class RuntimeEnvironment
{
public:
    RuntimeEnvironment() : m_runtime(qgetenv("XDG_RUNTIME_DIR")), m_tmp(qgetenv("TMPDIR")) {}
    ~RuntimeEnvironment()
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime);
        m_tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", m_tmp);
    }
    void set(const QString &runtime, const QString &tmp)
    {
        runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("TMPDIR", QFile::encodeName(tmp));
    }

private:
    QByteArray m_runtime, m_tmp;
};

QString modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8) : QString();
}

// Another user answering on `path`: a child process binds it, becomes that user and
// listens, so whoever connects sees that user at the other end. It ends with the test.
class ForeignListener
{
public:
    explicit ForeignListener(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, name.constData(), sizeof addr.sun_path - 1);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
            || ::chmod(name.constData(), 0777) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0
            || ::listen(fd, 4) != 0)
            ::_exit(2);
        for (int i = 0; i < 600; ++i) {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c >= 0)
                ::close(c);
        }
        ::_exit(0);
    }
    ~ForeignListener()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartActivatesTheFirst()
    {
        const QString key = QStringLiteral("KavTest%1").arg(QCoreApplication::applicationPid());
        SingleInstance first(key);
        QVERIFY(!first.activateRunning()); // nobody runs yet
        QVERIFY(first.listen());
        QSignalSpy spy(&first, &SingleInstance::activationRequested);

        // The second start comes from another process, as it does for a user.
        QProcess second;
        second.start(QCoreApplication::applicationFilePath(), {"--second", key});
        QVERIFY(spy.wait(10000));
        // waitForFinished() is false for a process that has already ended.
        if (second.state() != QProcess::NotRunning)
            QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 1); // it found the running instance and ended
    }

    void staleNameIsTakenOver()
    {
        const QString key = QStringLiteral("KavStale%1").arg(QCoreApplication::applicationPid());
        {
            SingleInstance gone(key);
            QVERIFY(gone.listen());
        }
        SingleInstance next(key);
        QVERIFY(!next.activateRunning());
        QVERIFY(next.listen());
    }

    // Where the socket goes for each state of the runtime folder: into XDG_RUNTIME_DIR,
    // into the fallback (the user's own folder in the temporary folder), or nowhere.
    void socketPlace_data()
    {
        QTest::addColumn<QString>("runtimeState");  // own, open, foreign, unset
        QTest::addColumn<QString>("fallbackState"); // absent, foreign, link
        QTest::addColumn<QString>("expected");      // runtime, fallback, none
        QTest::newRow("runtime folder of the user's own")
            << QStringLiteral("own") << QStringLiteral("absent") << QStringLiteral("runtime");
        QTest::newRow("no runtime folder")
            << QStringLiteral("unset") << QStringLiteral("absent") << QStringLiteral("fallback");
        QTest::newRow("runtime folder others may enter")
            << QStringLiteral("open") << QStringLiteral("absent") << QStringLiteral("fallback");
        QTest::newRow("runtime folder of another user")
            << QStringLiteral("foreign") << QStringLiteral("absent") << QStringLiteral("fallback");
        QTest::newRow("fallback made first by another user")
            << QStringLiteral("unset") << QStringLiteral("foreign") << QStringLiteral("none");
        QTest::newRow("fallback is a link to a folder")
            << QStringLiteral("unset") << QStringLiteral("link") << QStringLiteral("none");
    }
    void socketPlace()
    {
        QFETCH(QString, runtimeState);
        QFETCH(QString, fallbackState);
        QFETCH(QString, expected);
        if ((runtimeState == "foreign" || fallbackState == "foreign") && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs the superuser");
        QTemporaryDir runtime, tmp, elsewhere;
        const QString fallback = tmp.filePath(QStringLiteral("kavelo-%1").arg(::geteuid()));
        if (runtimeState == "open" || runtimeState == "foreign")
            QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0755) == 0);
        if (runtimeState == "foreign")
            QVERIFY(::chown(QFile::encodeName(runtime.path()).constData(), kNobody, kNobody) == 0);
        if (fallbackState == "foreign") {
            QVERIFY(QDir().mkdir(fallback));
            QVERIFY(::chmod(QFile::encodeName(fallback).constData(), 0777) == 0);
            QVERIFY(::chown(QFile::encodeName(fallback).constData(), kNobody, kNobody) == 0);
        } else if (fallbackState == "link") {
            QVERIFY(QFile::link(elsewhere.path(), fallback));
        }
        RuntimeEnvironment env;
        env.set(runtimeState == "unset" ? QString() : runtime.path(), tmp.path());

        SingleInstance first(QStringLiteral("KavPlace"));
        const QString folder = QFileInfo(first.serverPath()).path();
        if (expected == "none") {
            QCOMPARE(first.serverPath(), QString());
            QVERIFY(!first.activateRunning());
            QVERIFY(!first.listen());
            QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                     QStringList());
            return;
        }
        QCOMPARE(folder, expected == "runtime" ? runtime.path() : fallback);
        QVERIFY(first.listen());
        QVERIFY(QFileInfo::exists(first.serverPath()));
        QCOMPARE(modeOf(folder), QStringLiteral("700"));
        // A second start of the same user finds the first there.
        SingleInstance second(QStringLiteral("KavPlace"));
        QCOMPARE(second.serverPath(), first.serverPath());
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        QVERIFY(second.activateRunning());
        QVERIFY(spy.wait(5000));
    }

    // Another user answering under the name is nobody to ask: the start goes on and
    // takes the name for itself.
    void foreignListenerDoesNotStopTheStart()
    {
        if (::geteuid() != 0)
            QSKIP("acting as another user needs the superuser");
        SingleInstance mine(QStringLiteral("KavForeign%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(!mine.serverPath().isEmpty());
        QFile::remove(mine.serverPath());
        ForeignListener other(mine.serverPath());
        QVERIFY(other.started());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mine.serverPath()), 5000);
        {
            // It does answer: a start that took whoever answers for itself would end here.
            QLocalSocket probe;
            probe.connectToServer(mine.serverPath());
            QVERIFY(probe.waitForConnected(2000));
        }
        QVERIFY(!mine.activateRunning());
        QVERIFY(mine.listen());
        SingleInstance second(QStringLiteral("KavForeign%1").arg(QCoreApplication::applicationPid()));
        QSignalSpy spy(&mine, &SingleInstance::activationRequested);
        QVERIFY(second.activateRunning());
        QVERIFY(spy.wait(5000));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--second") {
        SingleInstance si(QString::fromLocal8Bit(argv[2]));
        return si.activateRunning() ? 1 : 0;
    }
    TestSingleInstance t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_singleinstance.moc"
