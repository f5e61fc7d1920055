// The data file is copied compacted by the engine into a temporary beside the
// backup, checked, and encoded into the backup's own temporary, which then takes
// the backup's name in one rename: KVL.DTA itself is never replaced or written.
#include "AutoBackup.h"

#include "AutoBackupSettings.h"
#include "BackupCodec.h"
#include "Connection.h"
#include "DataFileCheck.h"
#include "DbErrorText.h"
#include "MaintenanceError.h"
#include "SafeFile.h"
#include "ServerBooks.h"
#include "Statement.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace kvl {

namespace {

const QString kFormat = QStringLiteral("yyyyMMdd-HHmmss");

} // namespace

QString AutoBackup::fileName(const QDateTime &made)
{
    return made.toString(kFormat) + QStringLiteral(".kvl");
}

QDateTime AutoBackup::madeAt(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{8}-\\d{6})\\.kvl$"));
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch())
        return QDateTime();
    return QDateTime::fromString(m.captured(1), kFormat);
}

QList<AutoBackup::Entry> AutoBackup::list(const QString &folder)
{
    QList<Entry> entries;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.kvl")}, QDir::Files);
    for (const QFileInfo &f : files) {
        const QDateTime made = madeAt(f.fileName());
        if (made.isValid())
            entries << Entry{f.absoluteFilePath(), made, f.size()};
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.made > b.made; });
    return entries;
}

void AutoBackup::rotate(const QString &folder, int copies)
{
    const QList<Entry> entries = list(folder);
    for (qsizetype i = std::max(copies, 1); i < entries.size(); ++i)
        QFile::remove(entries[i].path);
}

namespace {

// A backup into `folder` under the name of `made`: `fill` writes a sound data file at the
// temporary path it is given, which is checked and encoded into the backup's own
// temporary, renamed into place in one step; the oldest beyond `copies` then go.
QString makeWith(const QString &folder, int copies, const QDateTime &made, const QString &password,
                 const std::function<void(const QString &)> &fill)
{
    if (const QString problem = AutoBackupSettings::folderProblem(folder); !problem.isEmpty())
        throw MaintenanceError(problem, folder);
    QString target = QDir(folder).filePath(AutoBackup::fileName(made));
    try {
        SafeFile compacted(target);
        compacted.open();
        compacted.close();
        fill(compacted.temporaryPath());
        DataFileCheck::verify(compacted.temporaryPath(), password);
        QFile data(compacted.temporaryPath());
        if (!data.open(QIODevice::ReadOnly))
            throw MaintenanceError(data.errorString(), data.fileName());
        SafeFile out(target);
        out.open();
        BackupCodec::encode(data, data.size(), out.device());
        out.commit();
        // `compacted` is never committed: its temporary goes when it ends.
    } catch (const DbError &e) {
        const QString condition = FileConditionText(e);
        throw MaintenanceError(condition.isEmpty() ? e.message() : condition, target);
    } catch (const MaintenanceError &e) {
        throw MaintenanceError(e.message().isEmpty() ? e.detail() : e.message(), target);
    }
    AutoBackup::rotate(folder, copies);
    return target;
}

} // namespace

QString AutoBackup::make(const QString &dataPath, const QString &folder, int copies, const QDateTime &made,
                         const QString &password)
{
    return makeWith(folder, copies, made, password, [&](const QString &temporary) {
        Connection source;
        source.connect(dataPath, password);
        Statement vacuum(source, QStringLiteral("VACUUM INTO ?"));
        vacuum.bind(1, Value(temporary));
        vacuum.exec();
    });
}

QString AutoBackup::makeFromServer(Connection &server, const QString &folder, int copies, const QDateTime &made)
{
    return makeWith(folder, copies, made, Schema::databasePassword(), [&](const QString &temporary) {
        // The books are written as a new file: the empty temporary makes room for it.
        QFile::remove(temporary);
        const MaintenanceResult written = WriteServerBooksToFile(server, temporary);
        if (written.outcome != MaintenanceResult::Done)
            throw MaintenanceError(written.message, temporary);
    });
}

} // namespace kvl
