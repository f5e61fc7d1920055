// A file's bytes as a test reads and writes them whole: to compare a file before and
// after, or to put a file back as it was.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kvl::test {

// Empty when the file cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

} // namespace kvl::test
