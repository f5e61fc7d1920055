// A named pipe where a user may name a file. Whoever opens it to read waits for a
// writer; so that a reader that wrongly waits is freed and the test fails on its
// time instead of hanging, a writer comes after `freeAfterMs` and leaves at once.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kvl::test {

class NamedPipe
{
public:
    explicit NamedPipe(const QString &path, int freeAfterMs = 4000) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        m_writer = std::thread([this, freeAfterMs] {
            QElapsedTimer since;
            since.start();
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (since.elapsed() < freeAfterMs)
                    continue;
                // Opens only while a reader waits (ENXIO otherwise); its close is the reader's end of file.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    since.start();
                }
            }
        });
    }
    ~NamedPipe()
    {
        m_stop = true;
        m_writer.join();
        ::unlink(m_path.constData());
    }
    NamedPipe(const NamedPipe &) = delete;
    NamedPipe &operator=(const NamedPipe &) = delete;

    bool made() const { return m_made; }

private:
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

} // namespace kvl::test
