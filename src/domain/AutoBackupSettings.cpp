#include "AutoBackupSettings.h"

#include "Connection.h"
#include "OwnerOnly.h"
#include "Statement.h"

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
    Statement st(conn, QStringLiteral("SELECT 名称, 值 FROM 系统设置 WHERE 名称 IN (?, ?, ?)"));
    st.bind(1, Value(kOnExit));
    st.bind(2, Value(kCopies));
    st.bind(3, Value(kFolder));
    while (st.next()) {
        const QString name = st.text(0), value = st.text(1);
        if (name == kOnExit) {
            s.onExit = value == QLatin1String("1");
        } else if (name == kCopies) {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (ok && n >= kMinCopies && n <= kMaxCopies)
                s.copies = n;
        } else {
            s.folder = value;
        }
    }
    return s;
}

void AutoBackupSettings::write(Connection &conn) const
{
    Statement st(
        conn,
        QStringLiteral("INSERT INTO 系统设置(名称, 值) VALUES(?, ?) ON CONFLICT(名称) DO UPDATE SET 值=excluded.值"));
    const std::pair<QString, QString> rows[] = {{kOnExit, onExit ? QStringLiteral("1") : QStringLiteral("0")},
                                                {kCopies, QString::number(copies)},
                                                {kFolder, folder.trimmed()}};
    for (const auto &[name, value] : rows) {
        st.bind(1, Value(name));
        st.bind(2, Value(value));
        st.exec();
        st.reset();
    }
}

QString AutoBackupSettings::folderProblem(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("“%1”不是文件夹。").arg(folder);
    if (!info.exists() && !OwnerOnly::makePath(folder))
        return QStringLiteral("不能创建文件夹“%1”。").arg(folder);
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("kvl-probe-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("不能在文件夹“%1”中写入文件：%2").arg(folder, probe.errorString());
    return QString();
}

} // namespace kvl
