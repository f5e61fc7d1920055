// Safe file replacement through a flushed temporary and one rename (POSIX).
#include "SafeFile.h"

#include "DbError.h"
#include "EngineConditions.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvl {

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// `err` is the system's error number when one is known: a full disk or a folder
// that takes no file then carries its class, so the user is told what to mend.
[[noreturn]] void fail(const QString &what, const QString &path, const QString &why, int err = 0)
{
    const QString text = QStringLiteral("%1“%2”：%3").arg(what, QDir::toNativeSeparators(path), why);
    const qint32 native = NativeError::forSystemError(err);
    throw DbError(text, native ? QList<EngineError>{EngineError{native, text}} : QList<EngineError>{});
}

// fsync by path: the data (or, for a folder, the names in it) reach the disk.
void syncPath(const QString &path, bool folder)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) {
        const int err = errno;
        fail(QStringLiteral("不能打开"), path, systemError(err), err);
    }
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        fail(QStringLiteral("不能写入磁盘"), path, systemError(err), err);
}

SafeFile::StepObserver &stepObserver()
{
    static SafeFile::StepObserver observer;
    return observer;
}

void tell(const QString &target, SafeFile::Step step)
{
    if (stepObserver())
        stepObserver()(target, step);
}

// The file taking the place of `target` gets its mode, and its owner and group as
// far as the system lets us give them: a data file or backup its owner keeps for
// himself stays his alone, and one he shares stays shared. A new target keeps the
// source's own mode (the temporaries are made for the owner alone).
void keepModeOf(const QByteArray &target, const QByteArray &source)
{
    struct stat was;
    if (::stat(target.constData(), &was) != 0)
        return;
    struct stat now;
    if (::stat(source.constData(), &now) == 0 && (now.st_uid != was.st_uid || now.st_gid != was.st_gid)) {
        // Only the superuser may give a file away, and a group only to its members: the mode still follows.
        [[maybe_unused]] const int ignored = ::chown(source.constData(), was.st_uid, was.st_gid);
    }
    if (::chmod(source.constData(), was.st_mode & 07777) != 0)
        fail(QStringLiteral("不能设置权限于"), QFile::decodeName(source), systemError(errno));
}

constexpr int kTagLength = 8;
const char kTagAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";

QString temporaryName(const QString &targetName, const QString &tag)
{
    return QStringLiteral("~%1.%2.tmp").arg(targetName, tag);
}

QString randomTag()
{
    static const char *const kAlphabet = kTagAlphabet;
    QString tag;
    for (int i = 0; i < kTagLength; ++i)
        tag += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kTagAlphabet) - 1)]);
    return tag;
}

} // namespace

SafeFile::SafeFile(const QString &targetPath, QFileDevice::Permissions newFileMode)
    : m_target(QFileInfo(targetPath).absoluteFilePath()), m_newFileMode(newFileMode)
{
}

SafeFile::~SafeFile()
{
    discard();
}

void SafeFile::open()
{
    discard();
    const QFileInfo target(m_target);
    if (!target.dir().exists())
        fail(QStringLiteral("找不到文件夹"), target.absolutePath(), systemError(ENOENT));
    // A name of our own making that no other file has: NewOnly creates it exclusively.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = temporaryName(target.fileName(), randomTag());
        m_file.setFileName(target.dir().filePath(name));
        errno = 0;
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, m_newFileMode)) {
            m_temp = m_file.fileName();
            tell(m_target, Step::Opened);
            return;
        }
        if (m_file.error() != QFileDevice::OpenError || !QFileInfo::exists(m_file.fileName()))
            break;
    }
    const int err = errno;
    const QString why = m_file.errorString();
    m_file.setFileName(QString());
    fail(QStringLiteral("不能建立临时文件于"), target.absolutePath(), why, err);
}

QIODevice &SafeFile::device()
{
    return m_file;
}

void SafeFile::write(const char *data, qint64 size)
{
    if (!m_file.isOpen())
        fail(QStringLiteral("临时文件没有打开"), m_target, QString());
    while (size > 0) {
        errno = 0;
        const qint64 n = m_file.write(data, size);
        if (n <= 0) {
            const int err = errno;
            fail(QStringLiteral("不能写入"), m_temp, m_file.errorString(), err);
        }
        data += n;
        size -= n;
    }
}

void SafeFile::close()
{
    if (!m_file.isOpen())
        return;
    errno = 0;
    const bool flushed = m_file.flush();
    const int flushErr = errno;
    const QString why = m_file.errorString();
    int rc = flushed ? ::fsync(m_file.handle()) : -1;
    const int err = errno;
    m_file.close();
    if (!flushed)
        fail(QStringLiteral("不能写入"), m_temp, why, flushErr);
    if (rc != 0)
        fail(QStringLiteral("不能写入磁盘"), m_temp, systemError(err), err);
}

void SafeFile::commit()
{
    if (m_temp.isEmpty())
        fail(QStringLiteral("临时文件没有打开"), m_target, QString());
    try {
        close();
        replace(m_temp, m_target);
    } catch (...) {
        discard();
        throw;
    }
    m_temp.clear();
    m_file.setFileName(QString());
}

void SafeFile::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_temp.isEmpty())
        QFile::remove(m_temp);
    m_temp.clear();
    m_file.setFileName(QString());
}

void SafeFile::setStepObserver(StepObserver observer)
{
    stepObserver() = std::move(observer);
}

bool SafeFile::isTemporaryName(const QString &fileName, const QString &targetName, Qt::CaseSensitivity cs)
{
    static const QString suffix = QStringLiteral(".tmp");
    const qsizetype tail = 1 + kTagLength + suffix.size();
    if (!fileName.startsWith(QLatin1Char('~')) || !fileName.endsWith(suffix, cs) || fileName.size() < 1 + 1 + tail)
        return false;
    const QString target = fileName.mid(1, fileName.size() - 1 - tail);
    QString tag = fileName.mid(fileName.size() - tail + 1, kTagLength);
    if (cs == Qt::CaseInsensitive)
        tag = tag.toLower();
    if (fileName.at(fileName.size() - tail) != QLatin1Char('.'))
        return false;
    for (QChar c : tag)
        if (c.unicode() > 127 || !std::strchr(kTagAlphabet, char(c.unicode())))
            return false;
    return targetName.isEmpty() || target.compare(targetName, cs) == 0;
}

void SafeFile::writeAll(const QString &targetPath, const QByteArray &bytes, QFileDevice::Permissions newFileMode)
{
    SafeFile f(targetPath, newFileMode);
    f.open();
    f.write(bytes);
    f.commit();
}

void SafeFile::replace(const QString &sourcePath, const QString &targetPath)
{
    const QFileInfo source(sourcePath);
    const QFileInfo target(targetPath);
    // Only a rename inside one folder (one file system) is a single atomic step.
    if (source.absolutePath() != target.absolutePath())
        fail(QStringLiteral("不在同一文件夹"), targetPath, source.absoluteFilePath());
    const QByteArray from = QFile::encodeName(source.absoluteFilePath());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    keepModeOf(to, from);
    syncPath(source.absoluteFilePath(), false);
    tell(target.absoluteFilePath(), Step::Flushed);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const int err = errno;
        fail(QStringLiteral("不能替换"), targetPath, systemError(err), err);
    }
    syncPath(target.absolutePath(), true);
    tell(target.absoluteFilePath(), Step::Replaced);
}

} // namespace kvl
