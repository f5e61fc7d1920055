/*
 * Makes folders and files with owner-only modes: makePath recurses up to the nearest existing
 * folder and creates each missing one on the way back down with kFolder; createFile creates
 * exclusively with kFile and throws DbError on failure.
 */
#include "OwnerOnly.h"

#include "DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvl::OwnerOnly {

bool makePath(const QString &folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).path();
    // At the root the parent is the path itself, which ends the recursion.
    if (parent != path && !makePath(parent))
        return false;
    // A folder made meanwhile by someone else is taken as found.
    return QDir().mkdir(path, kFolder) || QFileInfo(path).isDir();
}

void createFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kFile))
        throw DbError(QStringLiteral("不能建立文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace kvl::OwnerOnly
