// Turns an engine failure into the program's message: a rule's own text
// between {B} and {E}, or the text for the class of each engine error.
#include "DbErrorText.h"

#include "MaintenanceTexts.h"
#include "TextBlanks.h"

namespace kvl {

namespace {

// Raises only ASCII a to z and leaves every other character as it is: "{b}x中" becomes "{B}X中", so
// the markers below match in either case while the Chinese markers and texts pass through
// untouched.
QString upperAscii(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return r;
}

// Reads as 错误号： and the engine's code, then the engine's own description after a carriage return,
// the line break every message here uses.
QString numbered(const EngineError &e)
{
    return QStringLiteral("错误号：") + QString::number(e.native) + QLatin1Char('\r') + e.description;
}

QString lockedText(const QString &r)
{
    // The name lies between "器 '" and "' 上", and from + 3 skips the first marker's three
    // characters. In "...器 'PC1' 上..." with 器 at 10 and the closing quote at 16, mid(13, 3) gives
    // PC1. If either marker is missing, the name is empty. The message came in upper-cased, so the
    // name reads in capitals.
    const qsizetype from = r.indexOf(QStringLiteral("器 '"));
    const qsizetype to = r.indexOf(QStringLiteral("' 上"));
    return MaintenanceTexts::lockedBy(from >= 0 && to >= from + 3 ? r.mid(from + 3, to - from - 3) : QString());
}

// The condition's own text, or empty for an error of another class.
QString conditionText(const EngineError &e, const QString &r)
{
    return e.native == NativeError::Locked ? lockedText(r) : NativeError::conditionText(e.native);
}

} // namespace

QString ConnectionLostText(bool saving)
{
    if (saving)
        return QStringLiteral("与服务器的连接已断开，本次保存没有完成，服务器上的数据没有改变。\r\r"
                              "您录入的内容仍在窗口中。请检查网络和服务器，恢复后再按“保存”，"
                              "本系统会自动重新连接。");
    return QStringLiteral("与服务器的连接已断开，本次操作没有完成，服务器上的数据没有改变。\r\r"
                          "请检查网络和服务器，恢复后再试一次，本系统会自动重新连接。");
}

QString CommitUnknownText()
{
    return QStringLiteral("保存的最后一步，与服务器的连接断开了，不能确定本次保存是否已经完成。\r\r"
                          "请先不要再按“保存”。服务器恢复后，请关闭此窗口，重新查询，"
                          "看看是否已经保存；您录入的内容仍在窗口中，可以先记下来。");
}

QString FileConditionText(const QString &message, const QList<EngineError> &errors)
{
    const QString r = trimBlanks(upperAscii(message));
    // The first error in the list that names a file or disk condition decides the text; the later
    // ones are not looked at.
    for (const EngineError &err : errors) {
        QString text = conditionText(err, r);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QString DbErrorText(const QString &message, const QString &context, const QList<EngineError> &errors)
{
    QString r = trimBlanks(upperAscii(message));
    // A rule's text between {B} and {E} wins over every engine error. The message was upper-cased
    // first, so "x{B}Too late{E}" yields "TOO LATE".
    const qsizetype b = r.indexOf(QLatin1String("{B}")), e = r.indexOf(QLatin1String("{E}"));
    if (b >= 0 && e >= 0 && b < e)
        return r.mid(b + 3, e - b - 3);

    // Errors are taken in order. Most cases return at once, but MissingMaster and unlisted codes
    // only rewrite r and go on, so a later error may still replace it and the last rewrite stands.
    for (const EngineError &err : errors) {
        switch (err.native) {
        case NativeError::RowChanged:
            return r + QStringLiteral("\r\r请取消修改，并重新查询相关数据。");
        case NativeError::MissingMaster:
            // The first of these tables that the message names picks the text; when none is named,
            // r stays the upper-cased message.
            for (const char *table : {"商品资料", "往来单位", "公司员工"}) {
                const QString t = QString::fromUtf8(table);
                if (r.contains(t)) {
                    r = QStringLiteral("［%1］中没有对应的记录！\r\r记录引用失败，请重新选择！").arg(t);
                    break;
                }
            }
            break;
        case NativeError::Referenced:
            if (context.contains(QStringLiteral("基础资料")))
                return QStringLiteral("已被业务单据引用过了，不能删除！");
            return numbered(err);
        case NativeError::Locked:
        case NativeError::ReadOnlyFile:
        case NativeError::ReadOnlyFolder:
        case NativeError::DiskFull:
        case NativeError::Damaged:
        case NativeError::DiskError:
            return conditionText(err, r);
        case NativeError::ConnectionLost:
            // Only the two contexts whose windows keep the clerk's entries get the text for a
            // save.
            return ConnectionLostText(context == QStringLiteral("业务") || context == QStringLiteral("基础资料"));
        case NativeError::CommitUnknown:
            return CommitUnknownText();
        case NativeError::Busy:
        case NativeError::BusyAlt:
            return QStringLiteral("系统忙，请稍候再试......");
        case NativeError::Collision:
            return QStringLiteral("其它用户正在新建记录，请稍候再试......");
        case NativeError::NotPermitted:
            return MaintenanceTexts::notPermitted();
        default:
            r = numbered(err);
            break;
        }
    }
    return r;
}

} // namespace kvl
