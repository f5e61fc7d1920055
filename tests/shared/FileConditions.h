// Real conditions of a data file that the program meets on a user's machine: a page of
// a table overwritten with garbage, and a file or folder this user may not write. As
// root permissions do not bite, so what needs them runs in a child as an ordinary user.
#pragma once

#include "Connection.h"
#include "Statement.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace kvl::test {

// Writes garbage over the root page of `table`'s b-tree in the closed file at `path`.
inline void breakTablePage(const QString &path, const QString &password, const QString &table)
{
    qint64 page = 0, pageSize = 0;
    {
        Connection c;
        c.connectReadOnly(path, password);
        Statement root(c, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type='table' AND name=?"));
        root.bind(1, Value(table));
        if (root.next())
            page = root.int64(0);
        Statement size(c, QStringLiteral("PRAGMA page_size"));
        if (size.next())
            pageSize = size.int64(0);
    }
    QFile f(path);
    if (page <= 1 || pageSize <= 0 || !f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * pageSize))
        qFatal("cannot break the page of %s", qPrintable(table));
    QByteArray garbage(int(pageSize), '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) & 0xff);
    f.write(garbage);
}

inline bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// The text `work` returns, run as this user when it is an ordinary one, or else in a
// child process as the user "nobody" (files it needs must be that user's to write).
inline QString asOrdinaryUser(const std::function<QString()> &work)
{
    if (!runningAsRoot())
        return work();
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        QByteArray out = "cannot become nobody";
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            out = work().toUtf8();
        const char *p = out.constData();
        qsizetype left = out.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, size_t(left));
            if (n <= 0)
                break;
            p += n;
            left -= n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray in;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        in.append(buf, int(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(in);
}

} // namespace kvl::test
