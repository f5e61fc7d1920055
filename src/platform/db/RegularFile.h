// Reading a file someone named: only a regular file is read, and opening it never
// waits. A named pipe blocks open() until a writer comes, a device may block every
// read, and a name checked first and opened later can be swapped between the two;
// so the file is opened without waiting and judged by what the handle is.
#pragma once

#include <QFile>
#include <QString>

namespace kvl {

class RegularFile
{
public:
    // Opens `path` for reading into `file`. Returns an empty text when `file` is
    // open on a regular file, else why not (then `file` stays closed).
    static QString open(const QString &path, QFile &file);

    // Copies the regular file at `path` into `to` (open for writing), in chunks.
    // Returns an empty text, or why the copy was refused or failed.
    static QString copy(const QString &path, QIODevice &to);
};

} // namespace kvl
