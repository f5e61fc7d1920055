// The classes of the file's and the disk's conditions and their texts.
#include "EngineConditions.h"

#include <cerrno>

namespace kvl {

qint32 NativeError::forSystemError(int err)
{
    // Full disk, quota and file-too-large errors all count as a full disk; refused access counts
    // as the folder's; anything else gives 0.
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return ReadOnlyFolder;
    case EIO:
        return DiskError;
    default:
        return 0;
    }
}

QString NativeError::conditionText(qint32 native)
{
    // Only the file and disk conditions have texts; every other number, including NewerLayout and
    // NotPermitted, gives an empty string.
    switch (native) {
    case ReadOnlyFile:
        return QStringLiteral("数据文件是只读的，不能保存任何修改。\r\r"
                              "请在文件属性中去掉数据文件的只读属性（或请管理员让您可以写入它），然后再试。");
    case ReadOnlyFolder:
        return QStringLiteral("文件所在的文件夹不能写入，这次的操作没有完成。\r\r"
                              "请让这个文件夹可以写入（或把本系统连同数据文件复制到可以写入的文件夹），然后再试。");
    case DiskFull:
        return QStringLiteral("磁盘空间已满，这次的操作没有完成。\r\r请删除不需要的文件，腾出磁盘空间后再试。");
    case Damaged:
        return QStringLiteral(
            "数据文件已损坏！\r\r"
            "请先把它原样备份（数据库维护→数据备份），再用最近的完好备份恢复（数据库维护→数据恢复）。");
    case DiskError:
        return QStringLiteral("读写磁盘时出错，这次的操作没有完成。\r\r"
                              "请检查磁盘是否已满、是否完好（或网络连接），然后再试。");
    default:
        return QString();
    }
}

qint32 NativeError::fromRaisedText(QString *text)
{
    // Tags are matched case-sensitively at the very start: "KVL-MISSING:x" leaves "x" in `text`
    // and returns MissingMaster.
    static const struct
    {
        QLatin1String tag;
        qint32 native;
    } tags[] = {{QLatin1String("KVL-MISSING:"), MissingMaster}, {QLatin1String("KVL-REFERENCED:"), Referenced}};
    for (const auto &t : tags) {
        if (text->startsWith(t.tag)) {
            *text = text->mid(t.tag.size());
            return t.native;
        }
    }
    return 0;
}

QString NativeError::collisionText(const QString &engineText)
{
    return QStringLiteral("不能新建记录：已有相同关键字的记录（%1）。").arg(engineText);
}

QString NativeError::busyText(const QString &engineText)
{
    return QStringLiteral("数据库引擎忙（%1）。").arg(engineText);
}

QString ConditionText(const DbError &e)
{
    // Entries are tried in list order; the first one with a condition text decides.
    for (const EngineError &err : e.errors()) {
        QString text = NativeError::conditionText(err.native);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QString UserText(const DbError &e)
{
    const QString text = ConditionText(e);
    // Falls back to the error's own message when no entry names a file or disk condition.
    return text.isEmpty() ? e.message() : text;
}

} // namespace kvl
