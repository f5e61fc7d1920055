// Replacement of a file that never leaves it half written: the new content goes
// to a temporary beside the target, is flushed to disk, renamed over the target
// in one step, and the folder is flushed so the rename itself survives a power cut.
#pragma once

#include "OwnerOnly.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace kvl {

class SafeFile
{
public:
    // Nothing happens on disk until open(). A new target gets `newFileMode`
    // (less the umask); one that exists keeps its own.
    explicit SafeFile(const QString &targetPath, QFileDevice::Permissions newFileMode = OwnerOnly::kFile);
    // An uncommitted temporary is removed; the target is then as it was.
    ~SafeFile();
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    // Creates the temporary, a new file of a unique name in the target's folder,
    // with the new file's mode.
    // Throws DbError when the folder is missing or cannot be written.
    void open();
    // The open temporary, for writers that take a device.
    QIODevice &device();
    // Writes all bytes or throws DbError (a full disk, a size limit).
    void write(const char *data, qint64 size);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }

    // Flushes the temporary to disk and closes it. The content is then complete
    // under temporaryPath(), so a caller can check it before commit().
    void close();
    // Flushes the temporary (also when someone else wrote it by its path), renames
    // it over the target and flushes the folder. Throws DbError; on failure the
    // temporary is removed and the target is whole with its old content.
    void commit();
    // Removes the temporary; the target stays as it was.
    void discard();

    const QString &targetPath() const { return m_target; }
    const QString &temporaryPath() const { return m_temp; }

    // Writes `bytes` as the new content of `targetPath` in the same safe way.
    static void writeAll(const QString &targetPath, const QByteArray &bytes,
                         QFileDevice::Permissions newFileMode = OwnerOnly::kFile);
    // Puts `sourcePath` in the place of `targetPath`, both in the same folder:
    // flushes the source, renames it over the target, flushes the folder. The
    // source takes the mode (and, where allowed, the owner) of the file it replaces.
    // Throws DbError; the source is kept on failure, the target stays whole.
    static void replace(const QString &sourcePath, const QString &targetPath);

    // The steps of a replacement: the temporary made, its content on disk with
    // the rename next, the rename done and on disk.
    enum class Step { Opened, Flushed, Replaced };
    using StepObserver = std::function<void(const QString &targetPath, Step step)>;
    // Told of every step of every replacement in this process (the kill test of
    // the maintenance operations reports by it where each kill landed). Null: none.
    static void setStepObserver(StepObserver observer);

    // Whether `fileName` (without folder) is a temporary this class makes for a
    // target named `targetName`; with an empty `targetName`, for any target.
    static bool isTemporaryName(const QString &fileName, const QString &targetName = QString(),
                                Qt::CaseSensitivity cs = Qt::CaseSensitive);

private:
    QString m_target;
    QFileDevice::Permissions m_newFileMode;
    QString m_temp;
    QFile m_file;
};

} // namespace kvl
