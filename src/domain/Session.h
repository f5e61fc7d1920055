// One run of the program over one data file: where the program and its data live, the
// values PH holds about the company and its login, and whether the file is connected.
// The connection belongs to whoever opened it (the program's data module, or a headless
// caller's own); the session only points to it.
#pragma once

#include "ServerClerks.h"
#include "ServerLink.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

namespace kvl {

class Connection;

class Session
{
public:
    Session() = default;
    // A session over a connection its caller opened and keeps, e.g. a test's or a server's.
    explicit Session(Connection &connection) : m_connection(&connection) {}

    // The program's folder, ending with the separator.
    const QString &appDir() const { return m_appDir; }
    void setAppDir(const QString &dir) { m_appDir = dir; }
    // The folder of KVL.DTA and its backups, ending with the separator: the user's data
    // folder when the program is installed for the whole system, else the program's folder.
    QString dataDir() const { return m_dataDir.isEmpty() ? m_appDir : m_dataDir; }
    // Empty: the program's folder.
    void setDataDir(const QString &dir) { m_dataDir = dir; }

    const QString &companyName() const { return m_companyName; } // PH.UserName
    void setCompanyName(const QString &name) { m_companyName = name; }
    const QString &loginPassword() const { return m_loginPassword; } // PH.pass, the hash; empty: no login
    void setLoginPassword(const QString &hash) { m_loginPassword = hash; }
    const QString &bbh36() const { return m_bbh36; } // PH.BBH36, kept as read
    // PH.JPEG as read, until the main window takes it to show it.
    const QByteArray &backgroundPicture() const { return m_backgroundPicture; }
    QByteArray takeBackgroundPicture() { return std::exchange(m_backgroundPicture, {}); }

    // The server the books are on, with the signed-in clerk's account; none: the data file.
    const std::optional<ServerSettings> &server() const { return m_server; }
    void setServer(std::optional<ServerSettings> server) { m_server = std::move(server); }
    bool onServer() const { return m_server.has_value(); }
    // The signed-in clerk's role: 管理员 on a data file; on a server as its grants say.
    ClerkRole role() const { return m_role; }
    void setRole(ClerkRole role) { m_role = role; }
    bool isManager() const { return m_role == ClerkRole::Manager; }

    bool connected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }

    // The connection to the data file; null while there is none.
    Connection *connection() const { return m_connection; }
    void setConnection(Connection *connection) { m_connection = connection; }

    // Reads the company name, the password, BBH36 and the background picture from PH.
    // Throws DbError; the values stand as they were then.
    void readProgramValues(Connection &conn);

private:
    QString m_appDir;
    QString m_dataDir;
    QString m_companyName;
    QString m_loginPassword;
    QString m_bbh36;
    QByteArray m_backgroundPicture;
    std::optional<ServerSettings> m_server;
    ClerkRole m_role = ClerkRole::Manager;
    bool m_connected = false;
    Connection *m_connection = nullptr;
};

} // namespace kvl
