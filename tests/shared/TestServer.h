// A database server of the test's own: initdb and pg_ctl into a temporary folder, on
// a unix socket folder and a free TCP port of its own, stopped and removed when the
// object goes (and, should the test die, by a watcher that outlives it). Run as root,
// the server runs as the unprivileged user "nobody", as the server insists.
// Accounts: the superuser "kvl" signs in through the socket without a password and
// over TCP with password() (scram-sha-256).
#pragma once

#include "Connection.h"
#include "ServerLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvl::test {

class TestServer
{
public:
    // `options`: further settings of the server's own ("-c name=value ..."), after the test's.
    explicit TestServer(const QString &options = QString())
    {
        m_dir.setAutoRemove(true);
        const QString root = m_dir.path();
        m_data = root + QStringLiteral("/data");
        m_socket = root + QStringLiteral("/socket");
        QDir().mkpath(m_socket);
        m_port = freePort();
        writeFile(root + QStringLiteral("/pw"), password().toUtf8());
        if (::geteuid() == 0)
            giveToNobody(root);
        m_ok = run(tool(QStringLiteral("initdb")),
                   {QStringLiteral("-D"), m_data, QStringLiteral("-U"), QStringLiteral("kvl"),
                    QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
                    QStringLiteral("--pwfile=") + root + QStringLiteral("/pw"), QStringLiteral("-E"),
                    QStringLiteral("UTF8"), QStringLiteral("--no-locale"), QStringLiteral("--no-sync")});
        m_options = QStringLiteral("-k %1 -p %2 -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off "
                                   "-c full_page_writes=off -c max_connections=30 %3")
                        .arg(m_socket)
                        .arg(m_port)
                        .arg(options);
        if (m_ok)
            m_ok = start();
        if (m_ok)
            watchOver();
        else
            qWarning("the test server did not start: %s", qPrintable(m_output));
    }

    ~TestServer()
    {
        if (m_ok)
            run(tool(QStringLiteral("pg_ctl")), {QStringLiteral("-D"), m_data, QStringLiteral("-m"),
                                                 QStringLiteral("immediate"), QStringLiteral("stop")});
    }

    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    bool started() const { return m_ok; }
    QString output() const { return m_output; }
    static QString password() { return QStringLiteral("kvl-test-口令"); }

    // The server stopped as a shop's server stops (every link cut, the transactions under way
    // rolled back), and started again on the same folder, socket and port.
    bool stop()
    {
        return run(tool(QStringLiteral("pg_ctl")),
                   {QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                    QStringLiteral("stop")});
    }
    bool start()
    {
        // The server's own durability is not what these tests look at (unless `options` asks).
        return run(tool(QStringLiteral("pg_ctl")),
                   {QStringLiteral("-D"), m_data, QStringLiteral("-l"), m_dir.path() + QStringLiteral("/log"),
                    QStringLiteral("-w"), QStringLiteral("-o"), m_options, QStringLiteral("start")});
    }
    bool restart() { return stop() && start(); }
    bool running()
    {
        return run(tool(QStringLiteral("pg_ctl")), {QStringLiteral("-D"), m_data, QStringLiteral("status")});
    }

    // Through the socket folder, without a password.
    ServerSettings local(const QString &database) const
    {
        return ServerSettings{m_socket, m_port, database, QStringLiteral("kvl"), QString(), QString()};
    }
    // Over TCP, with the password.
    ServerSettings overTcp(const QString &database) const
    {
        return ServerSettings{QStringLiteral("127.0.0.1"), m_port,     database,
                              QStringLiteral("kvl"),       password(), QString()};
    }

    // Stops the server at once, as a power cut would (every connection dropped, transactions
    // not committed rolled back when it starts), and starts it again; true when it runs.
    bool restartAtOnce()
    {
        m_ok = m_ok
               && run(tool(QStringLiteral("pg_ctl")),
                      {QStringLiteral("-D"), m_data, QStringLiteral("-l"), m_dir.path() + QStringLiteral("/log"),
                       QStringLiteral("-w"), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-o"),
                       m_options, QStringLiteral("restart")});
        return m_ok;
    }

    // A new empty database; its settings for the socket.
    ServerSettings newDatabase()
    {
        const QString name = QStringLiteral("books%1").arg(++m_databases);
        Connection admin;
        admin.connectServer(local(QStringLiteral("postgres")));
        // A locale that knows the case of every letter, as a shop's server has one: the
        // books must still sort and match as the file does.
        admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                  "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                       .arg(name));
        return local(name);
    }

private:
    static QString tool(const QString &name)
    {
        const QString found = QStandardPaths::findExecutable(name);
        return found.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin/") + name : found;
    }

    static quint16 freePort()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        quint16 port = 0;
        if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
            && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes + '\n');
    }

    void giveToNobody(const QString &root)
    {
        m_asNobody = true;
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody:nogroup"), root});
    }

    // Runs a server tool, as "nobody" when this test runs as root.
    bool run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(m_dir.path());
        if (m_asNobody)
            p.start(QStringLiteral("runuser"),
                    QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), program} + args);
        else
            p.start(program, args);
        const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        m_output += QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    // Should the test be killed, a watcher stops the server and removes its folder.
    void watchOver()
    {
        const QString stop = QStringLiteral("%1%2 -D '%3' -m immediate stop")
                                 .arg(m_asNobody ? QStringLiteral("runuser -u nobody -- ") : QString(),
                                      tool(QStringLiteral("pg_ctl")), m_data);
        const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                              "if [ -d '%2' ]; then %3 >/dev/null 2>&1; rm -rf '%4'; fi")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(m_data, stop, m_dir.path());
        QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    }

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/kvl-server-XXXXXX")};
    QString m_data, m_socket, m_output, m_options;
    quint16 m_port = 0;
    bool m_ok = false;
    bool m_asNobody = false;
    int m_databases = 0;
};

// The server's planner has figures of `table` as it stands: its rows counted and its
// columns described (an ANALYZE since the rows came).
inline bool plannerKnows(Connection &books, const char *table)
{
    EngineError error;
    const ServerResult r = books.server()->run(
        QByteArray("SELECT c.reltuples::bigint = (SELECT count(*) FROM ") + table
            + ") AND EXISTS (SELECT 1 FROM pg_stats s WHERE s.tablename = c.relname) FROM pg_class c WHERE c.oid = '"
            + table + "'::regclass",
        {}, &error);
    return r.get() && r.rows() == 1 && r.value(0, 0).toInt() == 1;
}

} // namespace kvl::test
