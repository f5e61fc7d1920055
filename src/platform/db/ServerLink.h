// The link to a database on a server (libpq): the second engine behind Connection
// and Statement. It runs statements already in the server's dialect and says what
// failed as the program's native error numbers, as the data file's engine does.
#pragma once

#include "DbError.h"
#include "Value.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kvl {

// Where the books are on a server. The password is only ever held in memory.
struct ServerSettings
{
    QString host; // a name, an address, or the folder of a unix socket
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // The computer the clerk works at, as others are told it ("数据库被［…］上的用户锁定");
    // empty: this computer's own name.
    QString computer;

    // How the books are named in messages: user@host:port/database.
    QString describe() const;
};

// One result of the server; freed with the object.
class ServerResult
{
public:
    ServerResult() = default;
    explicit ServerResult(pg_result *r) : m_res(r) {}
    ~ServerResult();
    ServerResult(ServerResult &&o) noexcept : m_res(o.m_res) { o.m_res = nullptr; }
    ServerResult &operator=(ServerResult &&o) noexcept;
    ServerResult(const ServerResult &) = delete;
    ServerResult &operator=(const ServerResult &) = delete;

    pg_result *get() const { return m_res; }
    int rows() const;
    int columns() const;
    int affectedRows() const; // of an INSERT, UPDATE or DELETE
    bool isNull(int row, int col) const;
    QString name(int col) const;
    quint32 type(int col) const;
    quint32 table(int col) const;
    int tableColumn(int col) const;
    // The value as the data file would hand it: integers, floats, texts and bytes.
    Value value(int row, int col) const;
    // The file engine's storage class of that value (1 integer, 2 float, 3 text, 4 bytes, 5 null).
    int engineType(int row, int col) const;
    // A text's UTF-8 bytes as they came, valid while the result lives; none for a value of
    // another class.
    std::optional<QByteArrayView> text(int row, int col) const;

private:
    pg_result *m_res = nullptr;
};

class ServerLink
{
public:
    // Opens the link; on failure returns null and says why in `error`.
    static std::unique_ptr<ServerLink> open(const ServerSettings &settings, EngineError *error);
    ~ServerLink();
    ServerLink(const ServerLink &) = delete;
    ServerLink &operator=(const ServerLink &) = delete;

    // In a transaction the caller began (also when the link broke under it and the caller
    // has not yet rolled it back).
    bool inTransaction() const;
    // Runs one statement of the server's dialect with its parameters; on failure the
    // result is empty and `error` says what failed.
    //
    // A broken link (the server stopped or restarted, the network gone, the backend ended)
    // is opened again on the next statement outside a transaction, and a BEGIN or a SELECT
    // that found it broken runs once more on the new link. Inside a transaction nothing is
    // run again: the server rolled the transaction back, every statement fails as
    // ConnectionLost until the caller rolls back, and only then is the link opened again, so
    // no part of a transaction is ever written alone. A COMMIT whose answer is lost is asked
    // after on a new link: done, ConnectionLost (not committed) or CommitUnknown.
    ServerResult run(const QByteArray &sql, const std::vector<Value> &params, EngineError *error);
    // A statement without parameters whose failure the caller does not need.
    bool runQuietly(const char *sql);
    // Ends the caller's transaction: rolled back on the server, or over already when the
    // link broke under it.
    void rollback();
    // The link is known to be broken (found so by the last statement), or a new link could
    // not take again what the session held (holdOnEveryLink).
    bool broken() const;
    // A statement that takes what a session holds for as long as its link lasts (the books'
    // shared lock of a signed-in program), run again on every new link; its answer (one
    // boolean) must be true for the new link to be used. While it is false, the link counts
    // as broken and the next statement tries again.
    void holdOnEveryLink(const QByteArray &sql);

    // The names as the program spells them of a table and of its column, from the
    // notes the layout left on them; the server's own names when there are none.
    QString tableName(quint32 table);
    QString columnName(quint32 table, int column);
    // Names change with the layout: read again when next asked.
    void forgetNames() { m_namesRead = false; }

    const ServerSettings &settings() const { return m_settings; }

    // The password as the server keeps it (scram-sha-256), encrypted here so that its plain
    // text never travels in a statement; empty when the library could not.
    QByteArray encryptPassword(const QString &user, const QString &password) const;

    // What a link tells the server about itself (its application_name): the program, one
    // mark per link, and the computer, so that another clerk can be told who holds the books.
    static QByteArray clientName(const ServerSettings &settings);
    // The computer named in such a name; another client's name as it is.
    static QString computerOf(const QString &clientName);

private:
    explicit ServerLink(pg_conn *pg, ServerSettings settings) : m_pg(pg), m_settings(std::move(settings)) {}
    void readNames();
    EngineError errorOf(pg_result *res) const;
    // What every link of the program sets on its session, on the first and on a new one.
    void prepareSession();
    // The link opened again with the same settings; false when the server cannot be reached.
    bool reopen();
    pg_result *execute(const QByteArray &sql, const std::vector<Value> &params);
    ServerResult commitKnowingOutcome(const QByteArray &sql, EngineError *error);
    static EngineError lost();

    pg_conn *m_pg = nullptr;
    ServerSettings m_settings;
    bool m_namesRead = false;
    bool m_clientTransaction = false;
    bool m_unheld = false;
    QList<QByteArray> m_holds;
    QHash<quint32, QString> m_tables;
    QHash<quint64, QString> m_columns;
};

} // namespace kvl
