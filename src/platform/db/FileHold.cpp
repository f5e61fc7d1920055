// The hold through Linux open-file-description locks (F_OFD_SETLK).
#include "FileHold.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvl {

namespace {

// The engine's lock bytes: the pending byte at 1 GiB, the reserved byte after
// it, then the shared range. Every engine lock of another opener touches this
// range, so a write lock over all of it refuses readers and writers alike.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

struct flock lockRange(short type)
{
    struct flock range;
    std::memset(&range, 0, sizeof range);
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kPendingByte;
    range.l_len = kSharedFirst + kSharedSize - kPendingByte;
    range.l_pid = 0; // required for open-file-description locks
    return range;
}

} // namespace

FileHold::~FileHold()
{
    release();
}

FileHold::Result FileHold::take(const QString &path)
{
    release();
    m_error.clear();
    const QByteArray native = QFile::encodeName(path);
    // Never waits in open(): a named pipe put under the name would block it.
    const int fd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return Result::CannotOpen;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_error = QStringLiteral("不是一个普通文件");
        return Result::CannotOpen;
    }
    struct flock range = lockRange(F_WRLCK);
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &range);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EAGAIN || err == EACCES)
            return Result::HeldElsewhere;
        m_error = QString::fromLocal8Bit(std::strerror(err));
        return Result::CannotOpen;
    }
    m_fd = fd;
    return Result::Held;
}

bool FileHold::heldForWriting(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A read lock conflicts with write locks only: what GETLK reports is a writer.
    struct flock range = lockRange(F_RDLCK);
    const int rc = ::fcntl(fd, F_OFD_GETLK, &range);
    ::close(fd);
    return rc == 0 && range.l_type != F_UNLCK;
}

void FileHold::release()
{
    // Closing the only handle of the description ends its lock.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace kvl
