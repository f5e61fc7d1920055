// The settings file: a few lines of "key=value" (QSettings' ini form, UTF-8).
#include "ServerPlace.h"

#include "DbError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace kvl::ServerPlace {

namespace {

// Every key sits under this group, so the file holds a "[server]" section followed by its
// key=value lines.
const QString kGroup = QStringLiteral("server");

} // namespace

QString fileName()
{
    return QStringLiteral("KVL.SRV");
}

std::optional<ServerSettings> read(const QString &folder)
{
    const QString path = QDir(folder).filePath(fileName());
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kGroup);
    ServerSettings s;
    s.host = file.value(QStringLiteral("host")).toString().trimmed();
    bool ok = false;
    const int port = file.value(QStringLiteral("port"), 5432).toInt(&ok);
    // A missing, non-numeric or out-of-range port falls back to 5432; "port=70000" and "port=abc"
    // both give 5432.
    s.port = ok && port > 0 && port < 65536 ? port : 5432;
    s.database = file.value(QStringLiteral("database")).toString().trimmed();
    s.user = file.value(QStringLiteral("user")).toString().trimmed();
    // The name others are told this computer by; none: the system's own name for it.
    s.computer = file.value(QStringLiteral("computer")).toString().trimmed();
    // Both the host and the database are required; a file naming only a port or a user counts as
    // no server.
    if (s.host.isEmpty() || s.database.isEmpty())
        return std::nullopt;
    return s;
}

bool write(const QString &folder, const ServerSettings &settings)
{
    // Only the host, port, database and user are written here; the computer name is left out.
    QSettings file(QDir(folder).filePath(fileName()), QSettings::IniFormat);
    file.beginGroup(kGroup);
    file.setValue(QStringLiteral("host"), settings.host);
    file.setValue(QStringLiteral("port"), settings.port);
    file.setValue(QStringLiteral("database"), settings.database);
    file.setValue(QStringLiteral("user"), settings.user);
    file.endGroup();
    // The sync forces the write now, so status() reports a file that cannot be written.
    file.sync();
    return file.status() == QSettings::NoError;
}

QString signInRefusal(const DbError &e, const ServerSettings &account)
{
    // Only the first native error chooses the text; any other kind falls through to the general
    // message.
    if (e.firstNative() == NativeError::BadPassword)
        return QStringLiteral("用户名或密码不正确,请重新录入！");
    if (e.firstNative() == NativeError::NotPermitted)
        return QStringLiteral("帐户“%1”不能登录服务器上的数据库“%2”（已经停用，或不是这个数据库的操作员），"
                              "请与管理员联系。")
            .arg(account.user, account.database);
    if (e.firstNative() == NativeError::NotDataFile)
        return QStringLiteral("服务器上没有数据库“%1”，请管理员检查本机的服务器设置。").arg(account.database);
    // The port is an int, so it takes its own arg() call, giving text such as "host:5432".
    return QStringLiteral("不能连接服务器“%1:%2”上的数据库，请检查网络，或请管理员检查服务器。")
        .arg(account.host)
        .arg(account.port);
}

} // namespace kvl::ServerPlace
