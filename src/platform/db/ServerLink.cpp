// The server's link, results and the classes of its failures.
#include "ServerLink.h"

#include "EngineConditions.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSysInfo>

#include <libpq-fe.h>

#include <cctype>

namespace kvl {

namespace {

// The server's type numbers the program reads (its catalogue's fixed ones).
enum : Oid {
    // Only these types are parsed into numbers or bytes by value() and classed by engineType().
    // Every other type, dates and times included, falls to the default branch and is read as text.
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    NumericOid = 1700,
};

// The data file engine's numbers for the failures both engines know.
constexpr qint32 kGenericError = 1;
// errorOf maps the server's SQLSTATE codes onto these: 23514 to kCheckFailed, 23502 to
// kNotNullFailed, any other class 23 code to kConstraint, and codes it does not know to
// kGenericError.
constexpr qint32 kConstraint = 19;
constexpr qint32 kCheckFailed = 275;
constexpr qint32 kNotNullFailed = 1299;

// Installed as the notice processor in prepareSession, so the server's notices are dropped instead
// of being printed by the library.
void ignoreNotice(void *, const char *) {}

// Trims whitespace, takes the leading run of ASCII letters and upper-cases it. For "  begin;" it
// gives "BEGIN", and for "START TRANSACTION" it gives "START". A statement that opens with a
// parenthesis or a comment gives an empty word, so run() treats it as none of the verbs it checks.
QByteArray firstWord(const QByteArray &sql)
{
    const QByteArray t = sql.trimmed();
    qsizetype end = 0;
    while (end < t.size() && std::isalpha(static_cast<unsigned char>(t[end])))
        ++end;
    return t.left(end).toUpper();
}

// A null result, which run() has after a failed reopen, gets PGRES_FATAL_ERROR from PQresultStatus
// and so counts as a failure.
bool succeeded(pg_result *r)
{
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

} // namespace

// Gives user@host:port/database, e.g. clerk@db1:5432/books. It is shown in open()'s failure text
// and carries no password.
QString ServerSettings::describe() const
{
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

ServerResult::~ServerResult()
{
    if (m_res)
        PQclear(m_res);
}

// Frees the result this one held before taking the other's, and nulls the other so its destructor
// does not clear the same result a second time.
ServerResult &ServerResult::operator=(ServerResult &&o) noexcept
{
    if (this != &o) {
        if (m_res)
            PQclear(m_res);
        m_res = o.m_res;
        o.m_res = nullptr;
    }
    return *this;
}

// A default ServerResult, which run() returns on every failure, reports zero rows and zero
// columns.
int ServerResult::rows() const
{
    return m_res ? PQntuples(m_res) : 0;
}

int ServerResult::columns() const
{
    return m_res ? PQnfields(m_res) : 0;
}

int ServerResult::affectedRows() const
{
    // PQcmdTuples gives the count as text, and an empty text for commands that report none; toInt
    // turns that into 0.
    return m_res ? QByteArray(PQcmdTuples(m_res)).toInt() : 0;
}

bool ServerResult::isNull(int row, int col) const
{
    return PQgetisnull(m_res, row, col) != 0;
}

QString ServerResult::name(int col) const
{
    return QString::fromUtf8(PQfname(m_res, col));
}

quint32 ServerResult::type(int col) const
{
    return PQftype(m_res, col);
}

// PQftable gives 0 for a column that is not read straight from a table, and ServerLink::tableName
// and columnName answer 0 with an empty name.
quint32 ServerResult::table(int col) const
{
    return PQftable(m_res, col);
}

int ServerResult::tableColumn(int col) const
{
    return PQftablecol(m_res, col);
}

// The codes follow the kinds value() produces: 5 for null, 1 for the integer types and booleans, 2
// for floats, 4 for bytea, and 3 for everything else, which value() returns as text.
int ServerResult::engineType(int row, int col) const
{
    if (isNull(row, col))
        return 5;
    switch (PQftype(m_res, col)) {
    case BoolOid:
    case Int8Oid:
    case Int2Oid:
    case Int4Oid:
    case OidOid:
        return 1;
    case Float4Oid:
    case Float8Oid:
        return 2;
    // An exact number counts as integer only when its whole text parses as a qint64. For example
    // "42" gives 1, while "42.5", or a value past the qint64 range, gives 2.
    case NumericOid:
        return value(row, col).type() == ValueType::Integer ? 1 : 2;
    case ByteaOid:
        return 4;
    default:
        return 3;
    }
}

// Only columns classed 3 give a view. The view points into the result's own memory, so it is valid
// only while this ServerResult still holds that result.
std::optional<QByteArrayView> ServerResult::text(int row, int col) const
{
    if (engineType(row, col) != 3)
        return std::nullopt;
    return QByteArrayView(PQgetvalue(m_res, row, col), PQgetlength(m_res, row, col));
}

Value ServerResult::value(int row, int col) const
{
    if (isNull(row, col))
        return Value();
    const char *p = PQgetvalue(m_res, row, col);
    const int n = PQgetlength(m_res, row, col);
    switch (PQftype(m_res, col)) {
    case BoolOid:
        // In text format the server writes booleans as t or f; t becomes 1 and anything else 0.
        return Value::integer(p[0] == 't' ? 1 : 0);
    case Int8Oid:
    case Int2Oid:
    case Int4Oid:
    case OidOid:
        return Value::integer(QByteArray::fromRawData(p, n).toLongLong());
    case Float4Oid:
    case Float8Oid:
        return Value::real(QByteArray::fromRawData(p, n).toDouble());
    case NumericOid: {
        // A sum of integers comes back as an exact number without a fraction: the
        // file's engine gives an integer there.
        const QByteArray text = QByteArray::fromRawData(p, n);
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        return ok ? Value::integer(whole) : Value::real(text.toDouble());
    }
    case ByteaOid:
        // The server's hex form is \x followed by two hex digits per byte, so \x4142 gives the two
        // bytes 0x41 and 0x42. Text without that prefix is kept as it stands.
        return Value::bytes(n >= 2 && p[0] == '\\' && p[1] == 'x' ? QByteArray::fromHex(QByteArray(p + 2, n - 2))
                                                                  : QByteArray(p, n));
    default:
        return Value(QString::fromUtf8(p, n));
    }
}

// Builds kvl/<pid>.<n>/<computer>. Here n counts the links opened in this process, so two links of
// one process get different names, and computerOf reads the computer part back.
QByteArray ServerLink::clientName(const ServerSettings &settings)
{
    static QAtomicInt links;
    // The server keeps 63 bytes of printable ASCII: the computer's name goes percent-encoded,
    // cut at a whole character.
    const QByteArray head =
        "kvl/" + QByteArray::number(QCoreApplication::applicationPid()) + '.' + QByteArray::number(++links) + '/';
    // An empty computer in the settings falls back to this machine's host name.
    const QString computer = settings.computer.isEmpty() ? QSysInfo::machineHostName() : settings.computer;
    QByteArray name = head;
    // Each character is encoded on its own, so the cut never splits a UTF-8 sequence or a %XX
    // triple. A Chinese character takes 9 bytes (three %XX), and the loop stops at the first
    // character that would pass 63.
    for (const QChar c : computer) {
        const QByteArray one = QString(c).toUtf8().toPercentEncoding("-_.");
        if (name.size() + one.size() > 63)
            break;
        name += one;
    }
    return name;
}

// A name that does not start with kvl/ comes back whole. For one that does, the text after the
// slash following the pid and counter is percent-decoded, so kvl/123.4/front-desk gives
// front-desk. Without that slash the result is empty.
QString ServerLink::computerOf(const QString &clientName)
{
    if (!clientName.startsWith(QLatin1String("kvl/")))
        return clientName;
    const qsizetype slash = clientName.indexOf(u'/', 4);
    return slash < 0 ? QString()
                     : QString::fromUtf8(QByteArray::fromPercentEncoding(clientName.mid(slash + 1).toLatin1()));
}

// The library hashes the password in SCRAM form, so the plain password is not what is sent. If the
// library returns null, the result is an empty array.
QByteArray ServerLink::encryptPassword(const QString &user, const QString &password) const
{
    char *encrypted =
        PQencryptPasswordConn(m_pg, password.toUtf8().constData(), user.toUtf8().constData(), "scram-sha-256");
    if (!encrypted)
        return {};
    QByteArray out(encrypted);
    PQfreemem(encrypted);
    return out;
}

// Both arrays end in a null entry and line up key for key. A null password value leaves libpq to
// its usual sources. sslmode prefer tries TLS and falls back to plain, and connect_timeout caps
// the wait at 10 seconds.
std::unique_ptr<ServerLink> ServerLink::open(const ServerSettings &settings, EngineError *error)
{
    const QByteArray host = settings.host.toUtf8(), port = QByteArray::number(settings.port),
                     db = settings.database.toUtf8(), user = settings.user.toUtf8(),
                     password = settings.password.toUtf8(), client = clientName(settings);
    const char *keys[] = {"host",
                          "port",
                          "dbname",
                          "user",
                          "password",
                          "sslmode",
                          "client_encoding",
                          "application_name",
                          "connect_timeout",
                          nullptr};
    const char *values[] = {host.constData(),
                            port.constData(),
                            db.constData(),
                            user.constData(),
                            password.isEmpty() ? nullptr : password.constData(),
                            "prefer",
                            "UTF8",
                            client.constData(),
                            "10",
                            nullptr};
    PGconn *pg = PQconnectdbParams(keys, values, 0);
    if (!pg || PQstatus(pg) != CONNECTION_OK) {
        const QString why = pg ? QString::fromUtf8(PQerrorMessage(pg)).trimmed() : QString();
        if (pg)
            PQfinish(pg);
        // The failure is classed from the library's message text. Password or authentication words
        // give BadPassword, login or CONNECT refusals give NotPermitted, and "does not exist"
        // gives NotDataFile; anything else stays DiskError.
        qint32 native = NativeError::DiskError;
        if (why.contains(QLatin1String("password")) || why.contains(QLatin1String("authentication")))
            native = NativeError::BadPassword;
        else if (why.contains(QLatin1String("not permitted to log in")) || why.contains(QLatin1String("CONNECT")))
            native = NativeError::NotPermitted;
        else if (why.contains(QLatin1String("does not exist")))
            native = NativeError::NotDataFile;
        *error = EngineError{native, QStringLiteral("不能连接服务器上的数据库“%1”：%2").arg(settings.describe(), why)};
        return nullptr;
    }
    std::unique_ptr<ServerLink> link(new ServerLink(pg, settings));
    // Runs before the link is handed out, so every statement on it sees the session settings.
    link->prepareSession();
    return link;
}

void ServerLink::prepareSession()
{
    // Called from open and after every reopen, because SET values belong to the server session,
    // and a reset starts a new one.
    PQsetNoticeProcessor(m_pg, ignoreNotice, nullptr);
    // The program's statements are short and run again and again: compiling a plan to
    // machine code, which the server does for a plan it deems costly (the correlated
    // sums of the statistics), took seconds before the first row and gave nothing back.
    // The statistics sort the whole books' rows: in memory, not in files on the server's
    // disk as its default allowance of 4 MB would have them (the aging rows of a tenth of
    // the large sample already took 3 MB of disk). One round trip for all three.
    runQuietly("SET client_min_messages = warning; SET jit = off; SET work_mem = '64MB'");
}

ServerLink::~ServerLink()
{
    if (m_pg)
        PQfinish(m_pg);
}

// Counts both the flag set by the caller's BEGIN and the library's own status. A transaction in a
// failed state, or one the flag missed, still counts.
bool ServerLink::inTransaction() const
{
    const PGTransactionStatusType s = PQtransactionStatus(m_pg);
    return m_clientTransaction || s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

bool ServerLink::broken() const
{
    // m_unheld marks a link that reconnected but could not take back one of its holds. It stays
    // broken until the next reopen clears the flag.
    return m_unheld || PQstatus(m_pg) != CONNECTION_OK;
}

// Records a statement for reopen to run again after each reconnect, in the order first recorded; a
// statement already held is not added twice.
void ServerLink::holdOnEveryLink(const QByteArray &sql)
{
    if (!m_holds.contains(sql))
        m_holds << sql;
}

// Sends ROLLBACK only on a live link inside a transaction block. The flag is cleared in every
// case, so a transaction lost with the link no longer keeps run() from reopening.
void ServerLink::rollback()
{
    const PGTransactionStatusType s = PQtransactionStatus(m_pg);
    if (!broken() && (s == PQTRANS_INTRANS || s == PQTRANS_INERROR))
        runQuietly("ROLLBACK");
    m_clientTransaction = false;
}

// PQreset reconnects with the same parameters. The settings and the name caches are rebuilt, since
// they came from the old session.
bool ServerLink::reopen()
{
    m_unheld = false;
    PQreset(m_pg);
    if (broken())
        return false;
    prepareSession();
    forgetNames();
    // Each hold must return exactly one row whose first value is t. The first that does not leaves
    // the link unheld, and so broken, and the holds after it are not run.
    for (const QByteArray &hold : std::as_const(m_holds)) {
        PGresult *r = PQexec(m_pg, hold.constData());
        const bool taken =
            PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && qstrcmp(PQgetvalue(r, 0, 0), "t") == 0;
        PQclear(r);
        if (!taken) {
            m_unheld = true;
            return false;
        }
    }
    return true;
}

EngineError ServerLink::lost()
{
    // The server's own words stay out of what the clerk reads.
    return {NativeError::ConnectionLost, QStringLiteral("与服务器的连接已断开，这次的操作没有完成。")};
}

bool ServerLink::runQuietly(const char *sql)
{
    // The caller's transaction ends with a ROLLBACK (not one to a savepoint) or a COMMIT
    // whatever the answer, and begins with a BEGIN that went through.
    const QByteArray text(sql);
    const QByteArray head = firstWord(text);
    // ROLLBACK TO undoes only to a savepoint, and the transaction goes on. So "ROLLBACK TO s1"
    // keeps the flag, while "ROLLBACK" clears it before it is sent.
    if ((head == "ROLLBACK" && !text.toUpper().contains(" TO ")) || head == "COMMIT")
        m_clientTransaction = false;
    PGresult *r = PQexec(m_pg, sql);
    const ExecStatusType s = PQresultStatus(r);
    PQclear(r);
    const bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    if (ok && (head == "BEGIN" || head == "START"))
        m_clientTransaction = true;
    return ok;
}

pg_result *ServerLink::execute(const QByteArray &sql, const std::vector<Value> &params)
{
    // Builds libpq's parallel arrays, one slot per parameter. A null Value keeps a null value
    // pointer and type 0, which the server reads as SQL NULL.
    std::vector<QByteArray> texts(params.size());
    std::vector<const char *> values(params.size(), nullptr);
    std::vector<int> lengths(params.size(), 0), formats(params.size(), 0);
    std::vector<Oid> types(params.size(), 0);
    for (size_t i = 0; i < params.size(); ++i) {
        const Value &v = params[i];
        switch (v.type()) {
        case ValueType::Null:
            continue;
        // Numbers go typed, as the file's engine takes them whatever the statement around
        // them; a text is left for the server to read as the column it meets wants.
        case ValueType::Integer:
        case ValueType::Boolean:
            texts[i] = QByteArray::number(v.toInt());
            types[i] = Int8Oid;
            break;
        case ValueType::Money:
            texts[i] = QByteArray::number(v.moneyUnits());
            types[i] = Int8Oid;
            break;
        case ValueType::Float:
            // 17 significant digits bring any double back exactly; 0.1, for instance, is sent as
            // 0.10000000000000001.
            texts[i] = QByteArray::number(v.toDouble(), 'g', 17);
            types[i] = Float8Oid;
            break;
        case ValueType::DateTime:
            texts[i] = Value::dateTimeText(v.dateTimeSecs()).toUtf8();
            break;
        case ValueType::Text:
            texts[i] = v.toString().toUtf8();
            break;
        case ValueType::Bytes:
            // Bytes go in binary format with their exact length, so no escaping is needed and zero
            // bytes survive.
            texts[i] = v.toBytes();
            formats[i] = 1;
            types[i] = ByteaOid;
            break;
        }
        // texts owns every buffer until PQexecParams returns, so the pointers kept in values stay
        // valid.
        values[i] = texts[i].constData();
        lengths[i] = int(texts[i].size());
    }
    // The last argument asks for text results, which ServerResult::value parses.
    return PQexecParams(m_pg, sql.constData(), int(params.size()), types.data(), values.data(), lengths.data(),
                        formats.data(), 0);
}

ServerResult ServerLink::run(const QByteArray &sql, const std::vector<Value> &params, EngineError *error)
{
    // Statements are classed by their first word, which keeps m_clientTransaction in step with the
    // server.
    const QByteArray head = firstWord(sql);
    const bool opens = head == "BEGIN" || head == "START";
    const bool ends = head == "COMMIT" || head == "END" || head == "ROLLBACK" || head == "ABORT";
    if (broken()) {
        // The server ended the caller's transaction with the link: it fails whole.
        if (m_clientTransaction) {
            if (ends)
                m_clientTransaction = false;
            *error = lost();
            return ServerResult();
        }
        // With no caller transaction open, a broken link is reopened first. If that fails, the
        // statement is not sent at all.
        if (!reopen()) {
            *error = lost();
            return ServerResult();
        }
    }
    // A COMMIT of the caller's transaction takes the path that can learn whether a commit whose
    // answer was lost went through.
    if ((head == "COMMIT" || head == "END") && m_clientTransaction)
        return commitKnowingOutcome(sql, error);
    PGresult *r = execute(sql, params);
    if (!succeeded(r) && broken() && !m_clientTransaction && (opens || head == "SELECT")) {
        // Found broken by a statement that wrote nothing: once more on a new link.
        PQclear(r);
        r = reopen() ? execute(sql, params) : nullptr;
    }
    if (succeeded(r)) {
        if (opens)
            m_clientTransaction = true;
        else if (ends)
            m_clientTransaction = false;
        // A schema change can add or rename tables and columns, so the cached names are dropped
        // and read again on the next lookup.
        if (head == "CREATE" || head == "ALTER" || head == "DROP" || head == "COMMENT")
            forgetNames();
        return ServerResult(r);
    }
    if (ends)
        m_clientTransaction = false;
    *error = broken() ? lost() : errorOf(r);
    PQclear(r);
    return ServerResult();
}

ServerResult ServerLink::commitKnowingOutcome(const QByteArray &sql, EngineError *error)
{
    // The transaction's number, when it wrote anything, to ask after it should the
    // answer to the COMMIT be lost.
    QByteArray xid;
    // Asked only while the transaction is valid. In a failed one the SELECT would be refused, and
    // the COMMIT ends as a rollback anyway.
    if (PQtransactionStatus(m_pg) == PQTRANS_INTRANS) {
        PGresult *x = PQexec(m_pg, "SELECT txid_current_if_assigned()");
        if (PQresultStatus(x) == PGRES_TUPLES_OK && PQntuples(x) == 1 && !PQgetisnull(x, 0, 0))
            xid = PQgetvalue(x, 0, 0);
        PQclear(x);
    }
    PGresult *r = broken() ? nullptr : execute(sql, {});
    // The flag clears whatever happens next, because on the server the transaction is over either
    // way.
    m_clientTransaction = false;
    if (succeeded(r))
        return ServerResult(r);
    // On a live link an error answer means the COMMIT did not take effect, and it is reported like
    // any other failure.
    if (!broken()) {
        *error = errorOf(r);
        PQclear(r);
        return ServerResult();
    }
    PQclear(r);
    // Nothing written, or the link broke before the COMMIT went: the server rolled back.
    if (xid.isEmpty()) {
        *error = lost();
        return ServerResult();
    }
    // The COMMIT went and its answer did not come: what became of it, asked on a new link.
    if (reopen()) {
        const QByteArray ask = "SELECT txid_status(" + xid + ")";
        QByteArray status;
        // Up to 25 tries 0.2 s apart, about 5 s in all, while the old link's backend may still be
        // finishing.
        for (int attempt = 0; attempt < 25 && !broken(); ++attempt) {
            PGresult *st = PQexec(m_pg, ask.constData());
            status = PQresultStatus(st) == PGRES_TUPLES_OK && PQntuples(st) == 1 ? QByteArray(PQgetvalue(st, 0, 0))
                                                                                 : QByteArray();
            // When the status is committed, the status query's result is returned as the success.
            if (status == "committed")
                return ServerResult(st);
            PQclear(st);
            // Any status other than in progress ends the wait. A failed or empty answer leaves
            // status empty and ends in CommitUnknown.
            if (status != "in progress")
                break;
            // The old link's backend is still finishing it.
            PQclear(PQexec(m_pg, "SELECT pg_sleep(0.2)"));
        }
        // An aborted status is known, so it is reported as lost, the same as a link that broke
        // before the COMMIT.
        if (status == "aborted") {
            *error = lost();
            return ServerResult();
        }
    }
    *error = {NativeError::CommitUnknown,
              QStringLiteral("与服务器的连接在提交时断开，不能确定这次的操作是否已经完成。")};
    return ServerResult();
}

EngineError ServerLink::errorOf(pg_result *res) const
{
    // Maps the SQLSTATE to the data file engine's numbers, so callers handle both engines alike.
    // P0001 is an error raised in a server function, whose text fromRaisedText may read a tag from
    // and rewrite.
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    QString msg = primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(m_pg)).trimmed();
    if (code == "P0001") {
        const qint32 tagged = NativeError::fromRaisedText(&msg);
        return {tagged ? tagged : kGenericError, msg};
    }
    if (code == "23514")
        return {kCheckFailed, msg};
    if (code == "23505")
        return {NativeError::Collision, NativeError::collisionText(msg)};
    if (code == "23502")
        return {kNotNullFailed, msg};
    if (code.startsWith("23"))
        return {kConstraint, msg};
    // Serialization failure, deadlock, lock not available and object in use are all reported as
    // Busy.
    if (code == "40001" || code == "40P01" || code == "55P03" || code == "55006")
        return {NativeError::Busy, NativeError::busyText(msg)};
    if (code == "53100")
        return {NativeError::DiskFull, msg};
    if (code == "28P01" || code == "28000")
        return {NativeError::BadPassword, QStringLiteral("密码无效。")};
    if (code == "42501")
        return {NativeError::NotPermitted, msg};
    // A link that broke (the server stopped, the network went, the backend was ended).
    if (code.startsWith("08") || code.startsWith("57P") || PQstatus(m_pg) != CONNECTION_OK)
        return lost();
    // No SQLSTATE at all means the failure came from the library rather than as a server answer,
    // as with a null result.
    if (code.isEmpty())
        return {NativeError::DiskError, msg};
    return {kGenericError, msg};
}

// Reads the columns of each table and view in the current schema in one query. A note on a table
// or column, where layoutStatements keeps the spelling, wins over the server's folded name.
void ServerLink::readNames()
{
    m_tables.clear();
    m_columns.clear();
    PGresult *r = PQexec(m_pg, "SELECT c.oid, a.attnum, coalesce(obj_description(c.oid, 'pg_class'), c.relname), "
                               "coalesce(col_description(c.oid, a.attnum), a.attname) FROM pg_class c "
                               "JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname = current_schema() "
                               "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 "
                               "WHERE c.relkind IN ('r', 'v')");
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQntuples(r); ++i) {
            const quint32 oid = QByteArray(PQgetvalue(r, i, 0)).toUInt();
            const quint64 att = QByteArray(PQgetvalue(r, i, 1)).toULongLong();
            m_tables.insert(oid, QString::fromUtf8(PQgetvalue(r, i, 2)));
            // Keys pack the table oid above the column number: table 16384, column 3 gives 16384
            // << 16 | 3 = 1073741827.
            m_columns.insert((quint64(oid) << 16) | att, QString::fromUtf8(PQgetvalue(r, i, 3)));
        }
        // Only a successful read marks the cache filled, so after a failed one the next lookup
        // queries again.
        m_namesRead = true;
    }
    PQclear(r);
}

QString ServerLink::tableName(quint32 table)
{
    // A table of 0 has no stored name, so it returns empty without any query.
    if (table == 0)
        return QString();
    if (!m_namesRead)
        readNames();
    return m_tables.value(table);
}

QString ServerLink::columnName(quint32 table, int column)
{
    if (table == 0 || column <= 0)
        return QString();
    if (!m_namesRead)
        readNames();
    return m_columns.value((quint64(table) << 16) | quint64(column));
}

} // namespace kvl
