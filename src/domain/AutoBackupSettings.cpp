/*
 * The backup-on-exit settings are stored as text under three keys through Settings. read() starts
 * from the struct's defaults and overrides only the values that are present and valid. folderFor()
 * uses a folder beside the data file when the stored one is blank. folderProblem() tests a folder
 * by creating it if needed and opening a probe file inside it.
 */
#include "AutoBackupSettings.h"

#include "Connection.h"
#include "OwnerOnly.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace kvl {

namespace {

const QString kOnExit = QStringLiteral("退出时自动备份");
const QString kCopies = QStringLiteral("自动备份份数");
const QString kFolder = QStringLiteral("自动备份文件夹");

} // namespace

QString AutoBackupSettings::defaultFolder(const QString &dataPath)
{
    return QFileInfo(dataPath).absoluteDir().filePath(QStringLiteral("自动备份"));
}

QString AutoBackupSettings::folderFor(const QString &dataPath) const
{
    return folder.trimmed().isEmpty() ? defaultFolder(dataPath) : folder.trimmed();
}

AutoBackupSettings AutoBackupSettings::read(Connection &conn)
{
    AutoBackupSettings s;
    if (const std::optional<QString> onExit = Settings::read(conn, kOnExit))
        s.onExit = *onExit == QLatin1String("1");
    if (const std::optional<QString> copies = Settings::read(conn, kCopies)) {
        bool ok = false;
        const int n = copies->toInt(&ok);
        // Text that is not a number, or a number outside 1..99 such as "0" or "100", keeps the
        // default of 10.
        if (ok && n >= kMinCopies && n <= kMaxCopies)
            s.copies = n;
    }
    if (const std::optional<QString> folder = Settings::read(conn, kFolder))
        s.folder = *folder;
    return s;
}

void AutoBackupSettings::write(Connection &conn) const
{
    Settings::write(conn, kOnExit, onExit ? QStringLiteral("1") : QStringLiteral("0"));
    Settings::write(conn, kCopies, QString::number(copies));
    Settings::write(conn, kFolder, folder.trimmed());
}

QString AutoBackupSettings::folderProblem(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("“%1”不是文件夹。").arg(folder);
    if (!info.exists() && !OwnerOnly::makePath(folder))
        return QStringLiteral("不能创建文件夹“%1”。").arg(folder);
    // The probe only has to open. QTemporaryFile removes it again when `probe` goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("kvl-probe-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("不能在文件夹“%1”中写入文件：%2").arg(folder, probe.errorString());
    return QString();
}

} // namespace kvl
