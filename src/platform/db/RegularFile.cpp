// Regular files opened with O_NONBLOCK and judged by fstat on the handle itself.
#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kvl {

QString RegularFile::open(const QString &path, QFile &file)
{
    file.close();
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: a named pipe without a writer opens at once instead of waiting for one.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("“%1”不是一个普通文件。").arg(path);
    }
    // A regular file never blocks; reads go on as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return QString();
}

QString RegularFile::copy(const QString &path, QIODevice &to)
{
    QFile from;
    const QString refused = open(path, from);
    if (!refused.isEmpty())
        return refused;
    std::vector<char> buf(256 * 1024);
    for (;;) {
        const qint64 n = from.read(buf.data(), qint64(buf.size()));
        if (n < 0)
            return from.errorString();
        if (n == 0)
            return QString();
        if (to.write(buf.data(), n) != n)
            return to.errorString();
    }
}

} // namespace kvl
