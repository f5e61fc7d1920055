// Programs of the desktop (a help viewer, xdg-open, xdg-mime, a browser) replaced by
// stand-ins: while alive, PATH is one folder of shell scripts the test writes, so what the
// program finds and starts is what the test put there, and nothing of the machine's.
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace kvl::test {

class StandInPrograms
{
public:
    StandInPrograms() : m_path(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(m_dir.path())); }
    ~StandInPrograms() { qputenv("PATH", m_path); }
    StandInPrograms(const StandInPrograms &) = delete;
    StandInPrograms &operator=(const StandInPrograms &) = delete;

    // A program `name` that notes each start with its arguments in a log of its own and
    // runs `body` (sh) after that; by default it ends at once.
    bool add(const QString &name, const QString &body = QString())
    {
        QFile script(m_dir.filePath(name));
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n%2\n").arg(log(name), body).toUtf8());
        script.close();
        return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // A program that runs until `closeAll` (or until the folder is gone, so a failed test
    // leaves nothing running), as a viewer does until its window is closed.
    bool addRunning(const QString &name)
    {
        return add(name, QStringLiteral("while [ ! -e '%1' ] && [ -d '%2' ]; do /bin/sleep 0.05; done")
                             .arg(m_dir.filePath(QStringLiteral("closed")), m_dir.path()));
    }
    void closeAll()
    {
        QFile closed(m_dir.filePath(QStringLiteral("closed")));
        closed.open(QIODevice::WriteOnly);
    }
    // The argument lines of each start of `name`, oldest first.
    QStringList starts(const QString &name) const
    {
        QFile f(log(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }
    QString folder() const { return m_dir.path(); }

private:
    QString log(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".started")); }

    QTemporaryDir m_dir;
    QByteArray m_path;
};

} // namespace kvl::test
