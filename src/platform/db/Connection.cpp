// The data-file connection: gate, exclusive lock, side file, transactions,
// statement cache and the mapping of engine conditions onto native numbers.
#include "Connection.h"

#include "EngineConditions.h"
#include "OwnerOnly.h"
#include "SafeFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <QSysInfo>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <limits>
#include <unistd.h>
#include <utility>

namespace kvl {

namespace {

QByteArray verifier(const QByteArray &salt, const QString &password)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(salt);
    h.addData(password.toUtf8());
    return h.result();
}

// Runs one statement on a raw handle; returns the engine's result code.
int rawExec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Every write needs the file and, for its journal, a new file in its folder: refused at
// connect, the user hears why before typing anything that could not be saved. The
// system's own test, so a read-only mount counts and an administrator is let through.
std::pair<qint32, QString> readOnlyCondition(const QString &path)
{
    const QFileInfo file(path);
    if (::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0 && errno != ENOENT)
        return {NativeError::ReadOnlyFile, QStringLiteral("数据文件“%1”是只读的。").arg(path)};
    if (::access(QFile::encodeName(file.absolutePath()).constData(), W_OK | X_OK) != 0)
        return {NativeError::ReadOnlyFolder,
                QStringLiteral("数据文件所在的文件夹“%1”不能写入。").arg(file.absolutePath())};
    return {0, QString()};
}

// kvl_share(x, r, t): floor(x * r / t) exactly, the product held in 128 bits (the engine
// would carry an integer product past 64 bits on as an inexact real). NULL when t is 0,
// an argument is NULL or not an integer, or the quotient leaves the 64-bit range. The
// program's apportioning rests on it: the parts floor(C_i*r/t) - floor(C_(i-1)*r/t) of the
// running sums C_i of values summing to t add up to r exactly.
void shareOf(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_INTEGER) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const __int128 n = __int128(sqlite3_value_int64(argv[0])) * sqlite3_value_int64(argv[1]);
    const __int128 t = sqlite3_value_int64(argv[2]);
    if (t == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    __int128 q = n / t;
    if (n % t != 0 && ((n < 0) != (t < 0)))
        --q;
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, sqlite3_int64(q));
}

// The next Connection::openSerial().
quint64 nextSerial()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

Connection::~Connection()
{
    disconnect();
}

QString Connection::lockFilePath(const QString &path)
{
    return path + QStringLiteral(".lock");
}

QString Connection::lockHolder(const QString &path)
{
    QFile f(lockFilePath(path));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll()).trimmed();
}

void Connection::createDataFile(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件已存在：%1").arg(path));
    // The engine would make the file readable by everyone; it takes an empty one as new.
    OwnerOnly::createFile(path);
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto bail = [&](const QString &what) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        QFile::remove(path);
        throw DbError(what + QStringLiteral("：") + msg);
    };
    if (rc != SQLITE_OK)
        bail(QStringLiteral("不能建立数据文件"));
    const QByteArray setup = QStringLiteral(
        "PRAGMA application_id=%1; PRAGMA user_version=%2; "
        "CREATE TABLE kvl_gate(salt BLOB NOT NULL, verifier BLOB NOT NULL) STRICT;")
        .arg(kApplicationId).arg(kFormatVersion).toUtf8();
    if (rawExec(db, setup.constData()) != SQLITE_OK)
        bail(QStringLiteral("不能建立数据文件"));
    QByteArray salt(16, '\0');
    for (char &c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    const QByteArray ver = verifier(salt, password);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO kvl_gate(salt, verifier) VALUES(?, ?)", -1, &st, nullptr);
    sqlite3_bind_blob(st, 1, salt.constData(), int(salt.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, ver.constData(), int(ver.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        bail(QStringLiteral("不能建立数据文件"));
    sqlite3_close_v2(db);
}

void Connection::applyKey(const QString &password)
{
    // The engine here does not encrypt; the gate table carries the password check.
    // An encrypting build of the engine would take the key at this point.
    Q_UNUSED(password);
}

void Connection::connect(const QString &path, const QString &password)
{
    disconnect();
    m_errors.clear();
    if (!QFileInfo(path).isFile())
        failWith(NativeError::NotDataFile, QStringLiteral("找不到文件“%1”。").arg(path));
    if (const auto [native, text] = readOnlyCondition(path); native != 0)
        failWith(native, text);

    // The hold comes first and lasts until disconnect(); it alone keeps every
    // other opener out, so the engine itself runs without locks of its own.
    switch (m_hold.take(path)) {
    case FileHold::Result::Held:
        break;
    case FileHold::Result::HeldElsewhere:
        failLocked(path);
    case FileHold::Result::CannotOpen:
        failWith(SQLITE_CANTOPEN, QStringLiteral("不能打开数据文件“%1”：%2").arg(path, m_hold.error()));
    }

    openHandle(path, path.toUtf8(), SQLITE_OPEN_READWRITE, "unix-none", password);

    // Without the engine's shared memory a file left in write-ahead mode opens
    // only in exclusive mode; it is turned back to a rollback journal below.
    rawExec(m_db, "PRAGMA locking_mode=EXCLUSIVE");
    // The first read also plays back the journal of an interrupted write.
    checkGateOrLetGo(password);
    rawExec(m_db, "PRAGMA journal_mode=DELETE");
    // Normal mode deletes the journal at each commit, so between transactions
    // nothing but the data file lies in its folder.
    rawExec(m_db, "PRAGMA locking_mode=NORMAL");
    removeStaleEngineFiles();
    rawExec(m_db, "PRAGMA synchronous=FULL");
    rawExec(m_db, "PRAGMA foreign_keys=OFF");
    // Held exclusively, the file's pages stay valid in the engine's cache between
    // statements; a cache that holds years of documents and lines lets a repeated
    // statistics query read them from memory instead of the file each time.
    rawExec(m_db, "PRAGMA cache_size=-131072");
    writeLockFile();
}

void Connection::connectServer(const ServerSettings &settings)
{
    disconnect();
    m_errors.clear();
    EngineError why;
    m_server = ServerLink::open(settings, &why);
    if (!m_server)
        failWith(why.native, why.description);
    m_path = settings.describe();
    m_serial = nextSerial();
}

ServerResult Connection::runOnServer(const ServerDialect::Translated &t, const std::vector<Value> &params)
{
    if (!m_server)
        failWith(NativeError::NotDataFile, QStringLiteral("没有连接数据库。"));
    m_errors.clear();
    if (t.refused)
        failWith(1, t.refusal);
    EngineError why;
    ServerResult r = m_server->run(t.sql, params, &why);
    if (!r.get())
        failWith(why.native, why.description);
    m_serverChanges = r.affectedRows();
    // An INSERT hands back the rowid of its row, the file's last insert id.
    if (t.insert && r.rows() > 0 && r.columns() > 0)
        m_serverInsertId = r.value(r.rows() - 1, 0).toInt();
    return r;
}

void Connection::checkSteady(const QString &path)
{
    m_errors.clear();
    if (!QFileInfo(path).isFile())
        failWith(NativeError::NotDataFile, QStringLiteral("找不到文件“%1”。").arg(path));
    // Read as unchanging, a file someone is writing could be read half written.
    if (FileHold::heldForWriting(path))
        failLocked(path);
    // A journal or log beside it: a write was cut off, and only a writable open
    // would play it back; read as it lies, the file could be half of two states.
    for (const char *suffix : {"-journal", "-wal"}) {
        if (QFileInfo(path + QLatin1String(suffix)).size() > 0)
            failWith(SQLITE_CANTOPEN, QStringLiteral("“%1”的一次写入没有完成。").arg(path));
    }
}

void Connection::connectReadOnly(const QString &path, const QString &password)
{
    disconnect();
    checkSteady(path);
    // Immutable: the engine neither locks, nor looks for a journal or a log, nor
    // writes anything beside the file; it only reads the file's own pages.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
    openHandle(path, uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr, password);
    checkGateOrLetGo(password);
}

void Connection::openHandle(const QString &path, const QByteArray &name, int flags, const char *vfs,
                            const QString &password)
{
    // One thread uses a connection: the engine need not lock around every call,
    // which fetching a large result makes a great many of.
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, vfs);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        closeHandle();
        m_hold.release();
        failWith(rc, msg);
    }
    m_path = path;
    m_serial = nextSerial();
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 0);
    sqlite3_create_function_v2(m_db, "kvl_share", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               shareOf, nullptr, nullptr, nullptr);
    applyKey(password);
}

void Connection::checkGateOrLetGo(const QString &password)
{
    try {
        checkGate(password);
    } catch (...) {
        closeHandle();
        m_hold.release();
        throw;
    }
}

void Connection::failLocked(const QString &path)
{
    QString host = lockHolder(path);
    if (host.isEmpty())
        host = QStringLiteral("未知");
    failWith(NativeError::Locked,
             QStringLiteral("文件已在使用中。数据库已被机器 '%1' 上的用户 'Admin' 以独占方式打开。").arg(host));
}

void Connection::checkGate(const QString &password)
{
    auto notOurs = [&] {
        failWith(NativeError::NotDataFile, QStringLiteral("不可识别的数据库格式“%1”。").arg(m_path));
    };
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "PRAGMA application_id", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        notOurs();
    }
    rc = sqlite3_step(st);
    const qint64 appId = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW || appId != kApplicationId)
        notOurs();

    rc = sqlite3_prepare_v2(m_db, "SELECT salt, verifier FROM kvl_gate", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        // The program's mark is there: a broken list of tables is damage, and a journal
        // that cannot be played back (a full disk, a read-only folder) is that condition,
        // not a foreign file.
        if ((rc & 0xff) != SQLITE_ERROR && (rc & 0xff) != SQLITE_NOTADB)
            fail(rc);
        notOurs();
    }
    bool ok = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray salt(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        const QByteArray stored(static_cast<const char *>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
        ok = stored == verifier(salt, password);
    }
    sqlite3_finalize(st);
    if (!ok)
        failWith(NativeError::BadPassword, QStringLiteral("密码无效。"));
}

void Connection::removeStaleEngineFiles()
{
    // The next statement ends the exclusive mode of the opening steps, in which
    // the engine keeps a played-back journal open and only blanks its header.
    rawExec(m_db, "SELECT 1 FROM sqlite_schema LIMIT 1");
    // Outside a transaction, in rollback mode and with everyone else held off,
    // any journal or log beside the file is a leftover nobody will read.
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString side = m_path + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::remove(side);
    }
}

void Connection::writeLockFile()
{
    try {
        // Readable by all: whoever is refused the file is told whose computer holds it.
        SafeFile::writeAll(lockFilePath(m_path), QSysInfo::machineHostName().toUtf8(),
                           OwnerOnly::kFile | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        m_ownsLockFile = true;
    } catch (const DbError &) {
        // A folder that takes no new file: a refused opener names no holder.
        m_ownsLockFile = false;
    }
}

void Connection::removeLockFile()
{
    if (m_ownsLockFile)
        QFile::remove(lockFilePath(m_path));
    m_ownsLockFile = false;
}

void Connection::closeHandle()
{
    for (sqlite3_stmt *st : std::as_const(m_idle))
        sqlite3_finalize(st);
    m_idle.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void Connection::disconnect()
{
    if (m_server) {
        m_server.reset();
        m_path.clear();
        return;
    }
    if (!m_db)
        return;
    if (!sqlite3_get_autocommit(m_db))
        rawExec(m_db, "ROLLBACK");
    closeHandle();
    // The side file goes while the hold still excludes a next holder writing its own.
    removeLockFile();
    m_hold.release();
    m_path.clear();
}

bool Connection::inTransaction() const
{
    if (m_server)
        return m_server->inTransaction();
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Connection::beginTransaction()
{
    if (!isConnected())
        failWith(NativeError::NotDataFile, QStringLiteral("没有连接数据库。"));
    if (inTransaction())
        failWith(1, QStringLiteral("已有一个事务正在进行。"));
    exec(QStringLiteral("BEGIN"));
}

void Connection::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    // Keeps the error list: callers roll back first and read the errors afterwards.
    if (m_server)
        m_server->rollback();
    else if (inTransaction())
        rawExec(m_db, "ROLLBACK");
}

void Connection::exec(const QString &sql)
{
    if (m_server) {
        for (const QString &one : ServerDialect::splitScript(sql))
            runOnServer(ServerDialect::translate(one), {});
        return;
    }
    if (!m_db)
        failWith(NativeError::NotDataFile, QStringLiteral("没有连接数据库。"));
    m_errors.clear();
    const int rc = rawExec(m_db, sql.toUtf8().constData());
    if (rc != SQLITE_OK)
        fail(rc, sql);
}

void Connection::execNative(const QString &sql)
{
    if (!m_server) {
        exec(sql);
        return;
    }
    for (const QString &one : ServerDialect::splitScript(sql)) {
        ServerDialect::Translated as;
        as.sql = one.toUtf8();
        runOnServer(as, {});
    }
}

qint64 Connection::lastInsertId() const
{
    if (m_server)
        return m_serverInsertId;
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Connection::changes() const
{
    if (m_server)
        return m_serverChanges;
    return m_db ? sqlite3_changes(m_db) : 0;
}

void Connection::fail(int rc, const QString &sqlForDebug)
{
    Q_UNUSED(sqlForDebug);
    const int ext = m_db ? sqlite3_extended_errcode(m_db) : rc;
    QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int primary = ext & 0xff;
    qint32 native = ext;
    if (const qint32 tagged = NativeError::fromRaisedText(&msg)) {
        native = tagged;
    } else if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE
               || ext == SQLITE_CONSTRAINT_ROWID) {
        native = NativeError::Collision;
        msg = NativeError::collisionText(msg);
    } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        native = NativeError::Busy;
        msg = NativeError::busyText(msg);
    } else if (ext == SQLITE_READONLY_DIRECTORY) {
        native = NativeError::ReadOnlyFolder;
    } else if (primary == SQLITE_READONLY && ext != SQLITE_READONLY_DBMOVED) {
        native = NativeError::ReadOnlyFile;
    } else if (primary == SQLITE_FULL) {
        native = NativeError::DiskFull;
    } else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        native = NativeError::Damaged;
    } else if (primary == SQLITE_IOERR || ext == SQLITE_READONLY_DBMOVED) {
        // A write past a quota or a size limit comes here too, not as a full disk.
        native = ext == SQLITE_IOERR_NOMEM ? SQLITE_NOMEM : NativeError::DiskError;
    }
    failWith(native, msg);
}

void Connection::failWith(qint32 native, const QString &description)
{
    m_errors = {EngineError{native, description}};
    throw DbError(description, m_errors);
}

sqlite3_stmt *Connection::acquire(const QString &sql)
{
    if (!m_db)
        failWith(NativeError::NotDataFile, QStringLiteral("没有连接数据库。"));
    auto it = m_idle.find(sql);
    if (it != m_idle.end()) {
        sqlite3_stmt *st = it.value();
        m_idle.erase(it);
        return st;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    m_errors.clear();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(rc, sql);
    }
    if (!st)
        failWith(SQLITE_MISUSE, QStringLiteral("空的SQL语句。"));
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(st);
        failWith(SQLITE_MISUSE, QStringLiteral("一次只能执行一条SQL语句。"));
    }
    return st;
}

void Connection::release(const QString &sql, sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (m_db && m_idle.count(sql) < 2)
        m_idle.insert(sql, stmt);
    else
        sqlite3_finalize(stmt);
}

} // namespace kvl
