// Recognition and removal of the names made beside a data file.
#include "DataFileSideFiles.h"

#include "Connection.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvl {

namespace {

const char *const kEngineSuffixes[] = {"-journal", "-wal", "-shm"};

// The name itself or the engine's files beside it.
QString withoutEngineSuffix(const QString &fileName)
{
    for (const char *suffix : kEngineSuffixes)
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return fileName.left(fileName.size() - qsizetype(qstrlen(suffix)));
    return fileName;
}

// A temporary of the data file, of its holder's name, of a backup or of such a
// leftover; also what the engine or an earlier check may have put beside one.
bool isLeftover(const QString &fileName, const QString &dataFileName, Qt::CaseSensitivity cs)
{
    QString name = withoutEngineSuffix(fileName);
    if (name.startsWith(QLatin1Char('~')) && name.endsWith(QStringLiteral(".lock"), cs))
        name.chop(5);
    const QString lockName = QFileInfo(Connection::lockFilePath(dataFileName)).fileName();
    if (SafeFile::isTemporaryName(name, dataFileName, cs) || SafeFile::isTemporaryName(name, lockName, cs))
        return true;
    if (!SafeFile::isTemporaryName(name, QString(), cs))
        return false;
    const QString target = name.mid(1).section(QLatin1Char('.'), 0, -3); // "~<target>.<tag>.tmp"
    // A backup's, or one of a leftover itself: the holder's name of a new data file
    // (a restore's or compaction's), cut off while it was written.
    return target.endsWith(QStringLiteral(".kvl"), Qt::CaseInsensitive) || isLeftover(target, dataFileName, cs);
}

} // namespace

bool DataFileSideFiles::isSideFileName(const QString &fileName, const QString &dataFileName)
{
    const QString name = fileName.trimmed();
    if (name.compare(QFileInfo(Connection::lockFilePath(dataFileName)).fileName(), Qt::CaseInsensitive) == 0)
        return true;
    for (const char *suffix : kEngineSuffixes)
        if (name.compare(dataFileName + QLatin1String(suffix), Qt::CaseInsensitive) == 0)
            return true;
    return isLeftover(name, dataFileName, Qt::CaseInsensitive);
}

QStringList DataFileSideFiles::leftovers(const QString &dataPath)
{
    const QFileInfo data(dataPath);
    QStringList found;
    const QStringList names = data.dir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names)
        if (isLeftover(name, data.fileName(), Qt::CaseSensitive))
            found << name;
    return found;
}

QStringList DataFileSideFiles::removeLeftovers(const QString &dataPath)
{
    const QDir folder = QFileInfo(dataPath).dir();
    QStringList kept;
    for (const QString &name : leftovers(dataPath))
        if (!QFile::remove(folder.filePath(name)))
            kept << name;
    return kept;
}

} // namespace kvl
