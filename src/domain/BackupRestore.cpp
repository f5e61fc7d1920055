// Backup and restore of the data file through the backup format and safe replacement.
#include "BackupRestore.h"

#include "BackupCodec.h"
#include "BooksCheck.h"
#include "CompactDataFile.h"
#include "Connection.h"
#include "DataFileCheck.h"
#include "DataFileSideFiles.h"
#include "DbErrorText.h"
#include "MaintenanceError.h"
#include "MaintenanceTexts.h"
#include "OwnLayout.h"
#include "RegularFile.h"
#include "SafeFile.h"
#include "SchemaUpgrade.h"
#include "Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace kvl {

namespace {

// Whether `path` may be written by its owner's write bit and this user's access(`how`).
// A write attempt, or access() alone, tells root nothing: root writes a file whatever its
// mode, so a file the user made read-only would be replaced under a root clerk. The
// owner's bit is the read-only mark a user sets; access() adds, for an ordinary user,
// the bits of his class, an ACL and a read-only mount. A path that is not there is no
// read-only file.
bool writable(const QString &path, int how)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return true;
    return (st.st_mode & S_IWUSR) != 0 && ::access(name.constData(), how) == 0;
}

QString normalised(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toUpper();
}

} // namespace

void BackupRestore::asOperation(const QString &message, const std::function<void()> &work)
{
    try {
        work();
    } catch (const MaintenanceError &e) {
        throw MaintenanceError(e.message().isEmpty() ? message : e.message(), e.detail());
    } catch (const DbError &e) {
        // A file of a later version is refused with its own words: trying again will not help.
        if (e.firstNative() == NativeError::NewerLayout)
            throw MaintenanceError(e.message(), e.message());
        // A full disk or a folder that takes no file: the user is told what to mend.
        const QString condition = ConditionText(e);
        throw MaintenanceError(condition.isEmpty() ? message : message + QStringLiteral("\r\r") + condition,
                               e.message());
    } catch (const std::exception &e) {
        throw MaintenanceError(message, QString::fromLocal8Bit(e.what()));
    }
}

namespace {

// Pages the file holds beyond its content: free pages, or bytes past its last page.
bool hasSlack(Connection &conn)
{
    Statement pages(conn, QStringLiteral("SELECT page_count * page_size, freelist_count "
                                         "FROM pragma_page_count, pragma_page_size, pragma_freelist_count"));
    pages.next();
    return pages.int64(1) > 0 || QFileInfo(conn.path()).size() > pages.int64(0);
}

// The decoded file opened as the program opens KVL.DTA at its next start, and
// made the program's own: a later layout refused, foreign objects dropped,
// upgraded, checked, and compacted when it carries slack (a file padded to gigabytes
// stays a file of its content). Returns the file to put in place; `candidate` stays
// connected to it, so nobody opens it before it is KVL.DTA and after.
SafeFile &prepareCandidate(Connection &candidate, SafeFile &decoded, SafeFile &compacted, const QString &password)
{
    candidate.connect(decoded.temporaryPath(), password);
    SchemaUpgrade::refuseNewer(candidate);
    OwnLayout::dropForeign(candidate);
    SchemaUpgrade::upgrade(candidate);
    QString layout;
    try {
        layout = OwnLayout::makeTablesOwn(candidate);
    } catch (const DbError &e) {
        layout = DbErrorText(e.message(), QString(), e.errors());
    }
    if (!layout.isEmpty())
        throw MaintenanceError(MaintenanceTexts::backupBreaksRules(layout), layout);
    OwnLayout::addMissingOwn(candidate);
    DataFileCheck::verify(candidate);
    // A password a file from elsewhere keeps as typed comes in as its hash, as an older
    // file's does in its upgrade: the login compares hashes only.
    SchemaUpgrade::hashStoredPasswords(candidate);
    // Books the program would refuse to store are not put in place either.
    if (const QString fault = BooksCheck::firstFault(candidate); !fault.isEmpty())
        throw MaintenanceError(MaintenanceTexts::backupBreaksRules(fault), fault);
    if (!hasSlack(candidate))
        return decoded;
    CompactInto(candidate, compacted);
    candidate.disconnect();
    decoded.discard();
    candidate.connect(compacted.temporaryPath(), password);
    DataFileCheck::verify(candidate);
    return compacted;
}

} // namespace

QString BackupRestore::defaultBackupFileName(const QDate &day)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('.') + MaintenanceTexts::backupSuffix();
}

bool BackupRestore::namesDataFile(const QString &chosen, const QString &dataPath)
{
    const QString name = chosen.trimmed();
    if (name.isEmpty())
        return false;
    if (normalised(name) == normalised(dataPath))
        return true;
    const QString canonical = QFileInfo(name).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == QFileInfo(dataPath).canonicalFilePath())
        return true;
    // The journal, the holder's name and the temporaries beside the data file are
    // removed or replaced by the program itself; a backup under such a name would go with them.
    const QFileInfo chosenInfo(name), data(dataPath);
    const bool sameFolder = normalised(chosenInfo.absolutePath()) == normalised(data.absolutePath())
                            || (!chosenInfo.absoluteDir().canonicalPath().isEmpty()
                                && chosenInfo.absoluteDir().canonicalPath() == data.absoluteDir().canonicalPath());
    return sameFolder && DataFileSideFiles::isSideFileName(chosenInfo.fileName(), data.fileName());
}

BackupRestore::ReadOnlyPlace BackupRestore::readOnlyPlace(const QString &dataPath)
{
    const QFileInfo data(dataPath);
    if (!writable(data.absoluteFilePath(), W_OK))
        return ReadOnlyPlace::File;
    // The engine's journal and every replacement are new files beside the data file.
    if (!writable(data.absolutePath(), W_OK | X_OK))
        return ReadOnlyPlace::Folder;
    return ReadOnlyPlace::None;
}

QString BackupRestore::restoreRefusal(const QString &dataPath)
{
    const QFileInfo data(dataPath);
    switch (readOnlyPlace(dataPath)) {
    case ReadOnlyPlace::File:
        return MaintenanceTexts::restoreOverReadOnlyFile(QDir::toNativeSeparators(data.absoluteFilePath()));
    case ReadOnlyPlace::Folder:
        return MaintenanceTexts::restoreInReadOnlyFolder(QDir::toNativeSeparators(data.absolutePath()));
    case ReadOnlyPlace::None:
        break;
    }
    return QString();
}

void BackupRestore::backup(const QString &dataPath, const QString &backupPath)
{
    if (namesDataFile(backupPath, dataPath))
        throw MaintenanceError(MaintenanceTexts::sameNameAsDataFile(), backupPath);
    asOperation(MaintenanceTexts::backupFailed(), [&] {
        QFile data(dataPath);
        if (!data.open(QIODevice::ReadOnly))
            throw MaintenanceError(QString(), data.errorString());
        SafeFile out(backupPath.trimmed());
        out.open();
        BackupCodec::encode(data, data.size(), out.device());
        out.commit();
    });
}

void BackupRestore::restore(const QString &backupPath, const QString &dataPath, const QString &password)
{
    if (namesDataFile(backupPath, dataPath))
        throw MaintenanceError(MaintenanceTexts::sameNameAsDataFile(), backupPath);
    // Replaced by a rename, a read-only file would be gone though its folder lets it go.
    if (const QString refusal = restoreRefusal(dataPath); !refusal.isEmpty())
        throw MaintenanceError(refusal, dataPath);
    asOperation(MaintenanceTexts::restoreFailed(), [&] {
        // Held from the first step to the rename: nobody else opens KVL.DTA while
        // its replacement is made, and one who holds it now keeps it.
        Connection old;
        FileHold unusable;
        holdOldFile(old, unusable, dataPath, password);
        // Decoded next to the data file, so the final step is one rename.
        SafeFile decoded(dataPath), compacted(dataPath);
        Connection candidate;
        SafeFile &replacement = openBackup(backupPath, decoded, compacted, candidate, password);
        const QString journal = dataPath + QStringLiteral("-journal");
        if (QFileInfo::exists(journal) && !QFile::remove(journal))
            throw MaintenanceError(QString(), QStringLiteral("不能删除“%1”").arg(journal));
        replacement.commit();
        // The old file's holder goes first: its side file bears the data file's name.
        old.disconnect();
    });
}

SafeFile &BackupRestore::openBackup(const QString &backupPath, SafeFile &decoded, SafeFile &compacted,
                                    Connection &candidate, const QString &password)
{
    QFile in;
    const QString refused = RegularFile::open(backupPath.trimmed(), in);
    if (!refused.isEmpty())
        throw MaintenanceError(QString(), refused);
    decoded.open();
    BackupCodec::decode(in, decoded.device());
    decoded.close();
    // The damage is the backup's, found by the engine or by its integrity check: KVL.DTA is
    // sound and stays as it is.
    try {
        return prepareCandidate(candidate, decoded, compacted, password);
    } catch (const DbError &e) {
        if (e.firstNative() == NativeError::Damaged)
            throw MaintenanceError(MaintenanceTexts::backupDamaged(), e.message());
        throw;
    } catch (const MaintenanceError &e) {
        if (e.message().isEmpty() && e.detail().startsWith(DataFileCheck::damagedPrefix()))
            throw MaintenanceError(MaintenanceTexts::backupDamaged(), e.detail());
        throw;
    }
}

void BackupRestore::holdOldFile(Connection &old, FileHold &unusable, const QString &dataPath, const QString &password)
{
    if (!QFileInfo::exists(dataPath))
        return;
    // Opening the old file lets the engine roll back a journal of an interrupted
    // write, so the old file is sound up to the rename, and tells whether someone
    // still holds it, in which case replacing it is not ours to do.
    try {
        old.connect(dataPath, password);
        return;
    } catch (const DbError &e) {
        if (e.firstNative() == NativeError::Locked)
            throw;
    }
    // Unusable and about to be replaced, but still nobody else's meanwhile.
    if (unusable.take(dataPath) == FileHold::Result::HeldElsewhere)
        old.failWith(NativeError::Locked, Connection::lockHolder(dataPath));
}

} // namespace kvl
