// Prepared statements with parameter binding and column access.
#include "Statement.h"

#include "Connection.h"
#include "DbError.h"

#include <sqlite3.h>

#include <vector>

namespace kvl {

// The statement on a server: its translation, the values bound, and the rows of its
// result, which the server sends whole.
struct Statement::OnServer
{
    // The server's form of the statement: `params` lists its parameter names by position (position
    // i at index i-1), and `spelling`, `namesRowid` and `insert` steer how the result is shown.
    ServerDialect::Translated tr;
    // One value per entry of `tr.params`, sized once in the constructor; a parameter never bound
    // keeps a default-constructed Value.
    std::vector<Value> binds;
    // Empty (get() is null) until runOnServer sends the statement; reset and every binding empty
    // it again, so the next read runs the statement anew with the values bound then.
    ServerResult result;
    // The row being read: -1 before the first, and nextOnServer increments it before comparing
    // with the result's row count.
    int row = -1;
    std::vector<int> columns; // the result's columns the statement shows (a hidden rowid left out)

    // Maps the statement's column number to the result's, so a hidden rowid column shifts no
    // caller's numbering.
    int at(int col) const { return columns[size_t(col)]; }
};

// On a server the statement is only translated here and nothing is sent; m_stmt stays null, so the
// destructor hands nothing back.
Statement::Statement(Connection &conn, const QString &sql) : m_conn(conn), m_sql(sql)
{
    if (conn.isServer()) {
        m_server = std::make_unique<OnServer>();
        m_server->tr = ServerDialect::translate(sql);
        m_server->binds.resize(size_t(m_server->tr.params.size()));
        return;
    }
    // Borrowed from the connection under its text; the destructor releases it under the same text.
    m_stmt = m_conn.acquire(sql);
}

Statement::~Statement()
{
    if (m_stmt)
        m_conn.release(m_sql, m_stmt);
}

static bool nameMatches(const char *paramName, const QString &wanted)
{
    if (!paramName)
        return false;
    // The file engine reports a named parameter with its prefix character, and a nameless `?`
    // parameter with no name at all, which the null check turns into no match.
    const QString n = QString::fromUtf8(paramName + 1); // skip ':', '@' or '$'
    return n.compare(wanted, Qt::CaseInsensitive) == 0;
}

static QString stripColon(const QString &name)
{
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

bool Statement::hasParameter(const QString &name) const
{
    const QString wanted = stripColon(name);
    if (m_server)
        return m_server->tr.params.contains(wanted, Qt::CaseInsensitive);
    const int n = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= n; ++i)
        if (nameMatches(sqlite3_bind_parameter_name(m_stmt, i), wanted))
            return true;
    return false;
}

void Statement::bind(const QString &name, const Value &v)
{
    const QString wanted = stripColon(name);
    const int n = parameterCount();
    bool found = false;
    // Every position whose name matches is bound, so a name used twice gets the value in both
    // places; the error comes only when no position matched.
    for (int i = 1; i <= n; ++i) {
        if (m_server ? m_server->tr.params[i - 1].compare(wanted, Qt::CaseInsensitive) == 0
                     : nameMatches(sqlite3_bind_parameter_name(m_stmt, i), wanted)) {
            bindAt(i, v);
            found = true;
        }
    }
    if (!found)
        throw DbError(QStringLiteral("参数 %1 不存在").arg(wanted));
}

void Statement::bind(int position, const Value &v)
{
    if (position < 1 || position > parameterCount())
        throw DbError(QStringLiteral("参数位置 %1 超出范围").arg(position));
    bindAt(position, v);
}

int Statement::parameterCount() const
{
    return m_server ? int(m_server->tr.params.size()) : sqlite3_bind_parameter_count(m_stmt);
}

QString Statement::parameterName(int position) const
{
    if (m_server)
        return m_server->tr.params.value(position - 1);
    const char *n = sqlite3_bind_parameter_name(m_stmt, position);
    return n ? QString::fromUtf8(n + 1) : QString();
}

void Statement::bindAt(int index, const Value &v)
{
    // A run already stepped is reset first, so the new value takes effect on the next run and not
    // halfway through this one.
    if (m_started)
        reset();
    if (m_server) {
        // The server runs a statement whole: a result read before this binding is stale.
        reset();
        m_server->binds[size_t(index - 1)] = v;
        return;
    }
    int rc = SQLITE_OK;
    switch (v.type()) {
    case ValueType::Null:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case ValueType::Integer:
    case ValueType::Boolean:
        rc = sqlite3_bind_int64(m_stmt, index, v.toInt());
        break;
    case ValueType::Money:
        rc = sqlite3_bind_int64(m_stmt, index, v.moneyUnits());
        break;
    case ValueType::Float:
        rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
        break;
    case ValueType::DateTime: {
        // A date and time is stored as its text; SQLITE_TRANSIENT makes the engine copy the bytes,
        // since `t` dies at the end of this case.
        const QByteArray t = Value::dateTimeText(v.dateTimeSecs()).toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case ValueType::Text: {
        const QByteArray t = v.toString().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case ValueType::Bytes: {
        const QByteArray b = v.toBytes();
        rc = sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        m_conn.fail(rc, m_sql);
}

bool Statement::next()
{
    // After the last row or a failure, next keeps returning false until reset clears m_done.
    if (m_done)
        return false;
    // Errors are cleared once per run, on its first step, not on every row.
    if (!m_started) {
        m_conn.clearErrors();
        m_started = true;
    }
    if (m_server)
        return nextOnServer();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset first so the statement does not keep a half-run transaction alive.
    sqlite3_reset(m_stmt);
    m_conn.fail(rc, m_sql);
}

void Statement::runOnServer() const
{
    OnServer &s = *m_server;
    // A result already held is kept, so columnCount or columnName may run the statement before
    // next and next does not send it a second time.
    if (s.result.get())
        return;
    s.result = m_conn.runOnServer(s.tr, s.binds);
    s.columns.clear();
    // A column named rowid is dropped unless the statement itself asked for rowid.
    for (int c = 0; c < s.result.columns(); ++c)
        if (s.tr.namesRowid || s.result.name(c) != QLatin1String("rowid"))
            s.columns.push_back(c);
    // The rowid an INSERT hands back is the connection's, not a row of the statement.
    s.row = s.tr.insert ? s.result.rows() : -1;
}

bool Statement::nextOnServer()
{
    OnServer &s = *m_server;
    // A failed run is marked done before the error goes on, so a later next returns false instead
    // of sending the statement again.
    try {
        runOnServer();
    } catch (...) {
        m_done = true;
        throw;
    }
    if (++s.row < s.result.rows())
        return true;
    m_done = true;
    return false;
}

void Statement::exec()
{
    while (next()) {}
}

void Statement::execOnRow()
{
    exec();
    // No row changed means the statement's condition matched nothing, taken here as the row having
    // been changed or deleted since it was read.
    if (m_conn.changes() == 0)
        m_conn.failWith(NativeError::RowChanged,
                        QStringLiteral("该记录已被其他用户删除或更改，不能按读出时的内容写入。"));
}

void Statement::reset()
{
    // Dropping the result is enough on a server: the next read sends the statement again with the
    // current binds.
    if (m_server) {
        m_server->result = ServerResult();
        m_server->row = -1;
        m_started = false;
        m_done = false;
        return;
    }
    sqlite3_reset(m_stmt);
    m_started = false;
    m_done = false;
}

int Statement::columnCount() const
{
    // The server tells a result's columns once it has run the statement.
    if (m_server) {
        // Asking for the columns sends the statement with whatever is bound so far.
        runOnServer();
        return int(m_server->columns.size());
    }
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int col) const
{
    if (m_server) {
        // The server folds the names it was not given in quotes; the statement's own
        // spelling, or the table's, is the name the program reads.
        runOnServer();
        const OnServer &s = *m_server;
        const QString name = s.result.name(s.at(col));
        // The statement's own spelling of a name comes first.
        if (const auto it = s.tr.spelling.find(name); it != s.tr.spelling.end())
            return it.value();
        const QString own = m_conn.server()->columnName(s.result.table(s.at(col)), s.result.tableColumn(s.at(col)));
        // The table's spelling is used only when it differs from the server's name in letter case
        // alone: a column `Amount` that the server reports as `amount` comes back as `Amount`,
        // while an alias keeps the server's name.
        return own.compare(name, Qt::CaseInsensitive) == 0 ? own : name;
    }
    return QString::fromUtf8(sqlite3_column_name(m_stmt, col));
}

QString Statement::columnTable(int col) const
{
    if (m_server) {
        runOnServer();
        return m_conn.server()->tableName(m_server->result.table(m_server->at(col)));
    }
    const char *t = sqlite3_column_table_name(m_stmt, col);
    return t ? QString::fromUtf8(t) : QString();
}

QString Statement::columnOrigin(int col) const
{
    if (m_server) {
        runOnServer();
        const OnServer &s = *m_server;
        return m_conn.server()->columnName(s.result.table(s.at(col)), s.result.tableColumn(s.at(col)));
    }
    const char *t = sqlite3_column_origin_name(m_stmt, col);
    return t ? QString::fromUtf8(t) : QString();
}

QString Statement::columnDeclType(int col) const
{
    if (m_server) {
        // As the file's engine: the declared type of a table's column, none for an expression.
        runOnServer();
        const OnServer &s = *m_server;
        if (s.result.table(s.at(col)) == 0)
            return QString();
        // The server's type numbers of three columns map to the file engine's type names; any
        // other type is reported as TEXT.
        switch (s.result.type(s.at(col))) {
        case 20:
            return QStringLiteral("INTEGER");
        case 17:
            return QStringLiteral("BLOB");
        case 701:
            return QStringLiteral("REAL");
        default:
            return QStringLiteral("TEXT");
        }
    }
    const char *t = sqlite3_column_decltype(m_stmt, col);
    return t ? QString::fromUtf8(t) : QString();
}

int Statement::columnEngineType(int col) const
{
    // This and the readers below read the current row, so they need a next that returned true.
    if (m_server)
        return m_server->result.engineType(m_server->row, m_server->at(col));
    return sqlite3_column_type(m_stmt, col);
}

bool Statement::isNull(int col) const
{
    if (m_server)
        return m_server->result.isNull(m_server->row, m_server->at(col));
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

qint64 Statement::int64(int col) const
{
    // A float is cut toward zero (2.9 gives 2) and a text is parsed as a number, giving 0 when it
    // is none, which is how QString::toLongLong fails.
    if (m_server) {
        const Value v = value(col);
        if (v.type() == ValueType::Float)
            return qint64(v.toDouble());
        return v.type() == ValueType::Text ? v.toString().toLongLong() : v.toInt();
    }
    return sqlite3_column_int64(m_stmt, col);
}

double Statement::real(int col) const
{
    if (m_server)
        return value(col).toDouble();
    return sqlite3_column_double(m_stmt, col);
}

QString Statement::text(int col) const
{
    if (m_server)
        return value(col).toString();
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

QByteArray Statement::blob(int col) const
{
    if (m_server) {
        const Value v = value(col);
        // Bytes come back as they are; any other value comes back as the UTF-8 of its text.
        return v.type() == ValueType::Bytes ? v.toBytes() : v.toString().toUtf8();
    }
    const void *p = sqlite3_column_blob(m_stmt, col);
    const int n = sqlite3_column_bytes(m_stmt, col);
    return p ? QByteArray(static_cast<const char *>(p), n) : QByteArray();
}

std::optional<QByteArrayView> Statement::serverText(int col) const
{
    // A file statement has no server text; the view points into the result, so it lasts only until
    // reset or the next binding.
    if (!m_server)
        return std::nullopt;
    return m_server->result.text(m_server->row, m_server->at(col));
}

Value Statement::value(int col) const
{
    if (m_server)
        return m_server->result.value(m_server->row, m_server->at(col));
    // The value is built from the file engine's storage class of the column, with NULL and
    // anything else becoming a default Value.
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
        return Value::integer(int64(col));
    case SQLITE_FLOAT:
        return Value::real(real(col));
    case SQLITE_TEXT:
        return Value(text(col));
    case SQLITE_BLOB:
        return Value::bytes(blob(col));
    default:
        return Value();
    }
}

} // namespace kvl
