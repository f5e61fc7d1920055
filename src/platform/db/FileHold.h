// The exclusive hold on a data file. The engine's own locks are POSIX record
// locks, which belong to the process: any close() of any handle to the file in
// the process (a file dialog sniffing its type, a file-information call, a copy
// reading its bytes) drops them all. The hold locks the same byte range the
// engine locks, but as an open-file-description lock on a handle of its own, so
// only its own release or the end of the process lets go, while other openers'
// engine locks, in this process or any other, still collide with it.
#pragma once

#include <QString>

namespace kvl {

class FileHold
{
public:
    enum class Result { Held, HeldElsewhere, CannotOpen };

    FileHold() = default;
    ~FileHold();
    FileHold(const FileHold &) = delete;
    FileHold &operator=(const FileHold &) = delete;

    // Opens `path` for reading and writing and write-locks the engine's lock
    // bytes. HeldElsewhere: another opener holds or reads the file.
    Result take(const QString &path);
    void release();
    // Whether someone holds `path` or is writing it (a hold or an engine's write
    // lock on the lock bytes); readers do not count. Opens the file for reading only.
    static bool heldForWriting(const QString &path);
    bool isHeld() const { return m_fd >= 0; }
    // The system's text of the last failure to open.
    const QString &error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

} // namespace kvl
