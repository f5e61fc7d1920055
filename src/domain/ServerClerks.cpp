// The clerks' accounts and the grants of their roles, in the server's own statements: names
// go as quoted identifiers, a password only as the server's scram-sha-256 verifier made on
// this side, so neither the statement nor the server's log ever holds its plain text.
#include "ServerClerks.h"

#include "Connection.h"
#include "DbErrorText.h"
#include "ServerDialect.h"
#include "ServerLink.h"
#include "ServerRules.h"

#include <QCryptographicHash>

#include <optional>

namespace kvl {

namespace {

// Wraps a name as a quoted identifier of the server, doubling each double quote inside it, so a"b
// becomes "a""b" and any name, spaces or Chinese included, stands as one name in the statement.
QString identifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Same for a text literal: each single quote is doubled and the whole is wrapped in single quotes,
// so O'Neil becomes 'O''Neil'.
QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// One statement in the server's own words, run as written.
ServerResult native(Connection &server, const QString &sql, const std::vector<Value> &params = {})
{
    // Only the statement text is filled in, as UTF-8 bytes; the other fields of Translated keep
    // their defaults, and any $1, $2 placeholders are bound from `params` by runOnServer.
    ServerDialect::Translated t;
    t.sql = sql.toUtf8();
    return server.runOnServer(t, params);
}

// The group name is kvl, the role's text, an underscore and the database. For 管理员 (9 bytes in
// UTF-8) and database shop that is kvl管理员_shop, 17 bytes.
QString groupOf(const QString &database, const QString &role)
{
    // The server keeps 63 bytes of a name; a longer database is named by its digest.
    QString name = QStringLiteral("kvl%1_%2").arg(role, database);
    // The limit is counted in UTF-8 bytes, as the server counts them, not in characters.
    if (name.toUtf8().size() <= 63)
        return name;
    // Past the limit, the first 24 hex digits of the database name's MD5 stand in for it. That
    // gives 3 + 9 + 1 + 24 = 37 bytes for either role, so the same database always yields the same
    // short name.
    return QStringLiteral("kvl%1_%2")
        .arg(role, QString::fromLatin1(
                       QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Md5).toHex().left(24)));
}

// The tables a 业务员 writes in his work; every other he reads only (the guarded ones of
// ServerRules he reaches to be refused).
const char *const kClerkWrites[] = {"sfk",      "kcmx",     "jzmx",     "往来单位", "公司员工",     "商品资料",
                                    "商品类别", "商品产地", "计量单位", "信用额度", "gridcolselect"};

// The server's guards of a 业务员's work, beside the grants (which cannot tell a counter
// moved forwards from one set back, nor one document deleted from a purge).
const char *const kGuards = R"SQL(
CREATE OR REPLACE FUNCTION kvl_is_manager() RETURNS boolean LANGUAGE sql STABLE AS
$f$ SELECT coalesce((SELECT pg_has_role(current_user, manager, 'USAGE') FROM kvl_roles LIMIT 1), true) $f$;
-- Ends a 业务员's statement with `message`; a 管理员's goes on.
CREATE OR REPLACE FUNCTION kvl_refuse_clerk(message text) RETURNS void LANGUAGE plpgsql AS $f$
BEGIN
  IF NOT kvl_is_manager() THEN
    RAISE EXCEPTION USING ERRCODE = 'insufficient_privilege', MESSAGE = message;
  END IF;
END $f$;
CREATE OR REPLACE FUNCTION kvl_guard_counters() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
  IF (NEW.dw < OLD.dw OR NEW.zg < OLD.zg OR NEW.sp < OLD.sp OR NEW.sfk < OLD.sfk OR NEW.dh_ysk < OLD.dh_ysk
      OR NEW.dh_yfk < OLD.dh_yfk OR NEW.dh_sk < OLD.dh_sk) THEN
    PERFORM kvl_refuse_clerk('{B}%1{E}');
  END IF;
  RETURN NEW;
END $f$;
DROP TRIGGER IF EXISTS kvl_guard_counters ON ph;
CREATE TRIGGER kvl_guard_counters BEFORE UPDATE ON ph FOR EACH ROW EXECUTE FUNCTION kvl_guard_counters();
CREATE OR REPLACE FUNCTION kvl_guard_settled() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
  IF EXISTS (SELECT 1 FROM jzmx j JOIN sfk s ON s.id = j.sf_id WHERE j.sfid_mx = OLD.id
             AND (trim(coalesce(s."单号", '')) <> '' OR j."结帐金额" > 0)) THEN
    PERFORM kvl_refuse_clerk('{B}%2{E}');
  END IF;
  RETURN OLD;
END $f$;
DROP TRIGGER IF EXISTS kvl_guard_settled ON sfk;
CREATE TRIGGER kvl_guard_settled BEFORE DELETE ON sfk FOR EACH ROW EXECUTE FUNCTION kvl_guard_settled();
CREATE OR REPLACE FUNCTION kvl_guard_one_document() RETURNS trigger LANGUAGE plpgsql AS $f$
DECLARE documents bigint;
BEGIN
  -- The documents the statement deleted (TG_ARGV[0]: the column naming each one's document).
  EXECUTE format('SELECT count(DISTINCT %I) FROM gone', TG_ARGV[0]) INTO documents;
  IF documents > 1 THEN
    PERFORM kvl_refuse_clerk('{B}%3{E}');
  END IF;
  RETURN NULL;
END $f$;
DROP FUNCTION IF EXISTS kvl_guard_one_document_parts();
DROP TRIGGER IF EXISTS kvl_guard_one_document ON sfk;
CREATE TRIGGER kvl_guard_one_document AFTER DELETE ON sfk REFERENCING OLD TABLE AS gone
  FOR EACH STATEMENT EXECUTE FUNCTION kvl_guard_one_document('id');
DROP TRIGGER IF EXISTS kvl_guard_one_document ON kcmx;
CREATE TRIGGER kvl_guard_one_document AFTER DELETE ON kcmx REFERENCING OLD TABLE AS gone
  FOR EACH STATEMENT EXECUTE FUNCTION kvl_guard_one_document('sf_id');
DROP TRIGGER IF EXISTS kvl_guard_one_document ON jzmx;
CREATE TRIGGER kvl_guard_one_document AFTER DELETE ON jzmx REFERENCING OLD TABLE AS gone
  FOR EACH STATEMENT EXECUTE FUNCTION kvl_guard_one_document('sf_id');
)SQL";

// The objects of the books made over to the manager group, so that every 管理员 (not only
// the one who moved them) can do all an owner can; then each group's grants.
const char *const kGrants = R"SQL(
DO $f$
DECLARE
  m name := (SELECT manager FROM kvl_roles);
  c name := (SELECT clerk FROM kvl_roles);
  s name := current_schema();
  r record;
BEGIN
  EXECUTE format('GRANT USAGE, CREATE ON SCHEMA %I TO %I', s, m);
  EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', s, c);
  FOR r IN SELECT cl.oid::regclass AS obj, cl.relkind FROM pg_class cl
           WHERE cl.relnamespace = s::regnamespace AND cl.relkind IN ('r', 'v')
             AND cl.relowner = (SELECT oid FROM pg_roles WHERE rolname = current_user) LOOP
    EXECUTE format('ALTER %s %s OWNER TO %I', CASE r.relkind WHEN 'v' THEN 'VIEW' ELSE 'TABLE' END, r.obj, m);
  END LOOP;
  FOR r IN SELECT p.oid::regprocedure AS obj, p.prokind FROM pg_proc p
           WHERE p.pronamespace = s::regnamespace
             AND p.proowner = (SELECT oid FROM pg_roles WHERE rolname = current_user) LOOP
    EXECUTE format('ALTER %s %s OWNER TO %I', CASE r.prokind WHEN 'a' THEN 'AGGREGATE' ELSE 'FUNCTION' END,
                   r.obj, m);
  END LOOP;
  EXECUTE format('GRANT ALL ON ALL TABLES IN SCHEMA %I TO %I', s, m);
  EXECUTE format('GRANT ALL ON ALL SEQUENCES IN SCHEMA %I TO %I', s, m);
  EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM %I', s, c);
  EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO %I', s, c);
  EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO %I', s, c);
END $f$;
)SQL";

// A refusal carries the text to show and, in `field`, which input it concerns (name, password or
// password2), or nothing when no single input is at fault.
ClerkResult refused(const QString &text, const QString &field = QString())
{
    return {false, text, field};
}

// Server errors become refusals with no field, their text made by DbErrorText from the error's
// message and list.
ClerkResult failed(const DbError &e)
{
    return refused(DbErrorText(e.message(), QString(), e.errors()));
}

// The database this connection is signed in to; setUp names both groups after it.
QString databaseOf(Connection &server)
{
    ServerResult r = native(server, QStringLiteral("SELECT current_database()"));
    return r.value(0, 0).toString();
}

// The two group names read back from kvl_roles; an empty manager means these books have no roles,
// and callers test only that.
struct Groups
{
    QString manager, clerk;
};

// The groups of these books; empty names when they were moved before there were roles.
Groups groupsOf(Connection &server)
{
    // Checks first whether kvl_roles exists, so books without it give empty names instead of an
    // error. The boolean is read as an int.
    ServerResult has = native(server, QStringLiteral("SELECT to_regclass('kvl_roles') IS NOT NULL"));
    if (has.value(0, 0).toInt() == 0)
        return {};
    // setUp empties the table before its one insert, so LIMIT 1 reads the only row.
    ServerResult r = native(server, QStringLiteral("SELECT manager::text, clerk::text FROM kvl_roles LIMIT 1"));
    if (r.rows() == 0)
        return {};
    return {r.value(0, 0).toString(), r.value(0, 1).toString()};
}

// Looks the name up among list's accounts, so only members of the two groups count. A server
// account outside them gives nullopt, as an unknown name does.
std::optional<ClerkAccount> accountOf(Connection &server, const QString &name)
{
    for (const ClerkAccount &a : ServerClerks::list(server))
        if (a.name == name)
            return a;
    return std::nullopt;
}

// The empty password is checked before the mismatch, so an empty pair reports password. `field` is
// written only when a text is returned.
QString passwordProblem(const QString &password, const QString &repeated, QString *field)
{
    if (password.isEmpty()) {
        *field = QStringLiteral("password");
        return QStringLiteral("请录入口令！");
    }
    if (password != repeated) {
        *field = QStringLiteral("password2");
        return QStringLiteral("两次录入的口令不一样，请重新录入！");
    }
    return QString();
}

// The verifier of `password` for `name`, as a literal of the server's statements.
QString verifierOf(Connection &server, const QString &name, const QString &password)
{
    // The verifier is made on this side from the name and password, so only it, never the plain
    // password, goes into the statement.
    const QByteArray verifier = server.server()->encryptPassword(name, password);
    // An empty verifier is reported through failWith with the account's name rather than sent as a
    // password.
    if (verifier.isEmpty())
        server.failWith(1, QStringLiteral("不能为帐户“%1”生成口令。").arg(name));
    return literal(QString::fromLatin1(verifier));
}

} // namespace

// These texts are also part of the group names (through groupOf), so changing them changes the
// names looked up on books already moved.
QString ClerkRoleName(ClerkRole role)
{
    return role == ClerkRole::Manager ? QStringLiteral("管理员") : QStringLiteral("业务员");
}

namespace ServerClerks {

// Both books and clerks find their groups by recomputing the name from the database name alone.
QString managerGroup(const QString &database)
{
    return groupOf(database, ClerkRoleName(ClerkRole::Manager));
}

QString clerkGroup(const QString &database)
{
    return groupOf(database, ClerkRoleName(ClerkRole::Clerk));
}

// An empty text means the signed-in account may make roles, as a superuser or with CREATEROLE.
// Otherwise the text names the account and says what to ask for.
QString cannotSetUp(Connection &server)
{
    ServerResult r = native(server, QStringLiteral("SELECT rolsuper OR rolcreaterole, current_user::text FROM pg_roles "
                                                   "WHERE rolname = current_user"));
    // When pg_roles gives no row for the current user, the name in the message falls back to the
    // user of the connection's settings.
    if (r.rows() > 0 && r.value(0, 0).toInt() != 0)
        return QString();
    return QStringLiteral("服务器上的帐户“%1”没有建立用户的权限，不能为各操作员分配管理员、业务员的角色。\r\r"
                          "请服务器的管理员先授予这个帐户建立用户的权限，再迁移。")
        .arg(r.rows() > 0 ? r.value(0, 1).toString() : server.server()->settings().user);
}

// The order matters. The groups come first. The mover joins the manager group, so kvl_is_manager
// holds for him. kvl_roles then records the groups; the guards read it, and kvl_is_manager counts
// everyone a manager while it is empty. Next comes the database's connect grant. Last come the
// guards, with their three messages put in by arg: counters in PH may not go back, a settled sfk
// may not be deleted, and one statement may not delete rows of more than one document. ServerRules
// follows them.
void setUp(Connection &server)
{
    const QString database = databaseOf(server);
    const QString manager = managerGroup(database), clerk = clerkGroup(database);
    // A group already on the server is kept, so setting up again, or books with the same database
    // name, does not fail on CREATE ROLE.
    for (const QString &group : {manager, clerk}) {
        ServerResult there =
            native(server, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {Value(group)});
        if (there.rows() == 0)
            native(server, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(identifier(group)));
    }
    // The mover becomes the first 管理员 by joining the manager group.
    native(server, QStringLiteral("GRANT %1 TO CURRENT_USER").arg(identifier(manager)));
    // The table is emptied before the insert, so it always holds exactly the one pair of groups.
    server.execNative(
        QStringLiteral("CREATE TABLE IF NOT EXISTS kvl_roles (manager name NOT NULL, clerk name NOT NULL);"
                       "DELETE FROM kvl_roles;"));
    native(server, QStringLiteral("INSERT INTO kvl_roles (manager, clerk) VALUES ($1, $2)"),
           {Value(manager), Value(clerk)});
    // The books are for their clerks alone: no other account of the server connects.
    server.execNative(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC;"
                                     "GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2, %3;")
                          .arg(identifier(database), identifier(manager), identifier(clerk)));
    // The guards first, so that they too become the manager group's with everything else.
    server.execNative(QString::fromUtf8(kGuards).arg(QStringLiteral("只有管理员才能修改系统参数（编号只能向前）。"),
                                                     QStringLiteral("此单已经结帐，不能删除！"),
                                                     QStringLiteral("只有管理员才能成批删除单据（整理数据库）。")));
    // The rules of the roles, which grant both groups theirs.
    ServerRules::create(server);
    server.server()->forgetNames();
}

// The clerk group is read before kGrants runs. kGrants makes every table, view, function and
// aggregate the current user owns in the schema the manager group's. It grants the manager group
// everything and leaves the clerk group SELECT only.
void grant(Connection &server)
{
    const QString clerk = groupsOf(server).clerk;
    // kGrants revokes all of the clerk group's table rights. The write grants below must come
    // after it, or they would be taken away again.
    server.execNative(QString::fromUtf8(kGrants));
    QStringList writes;
    for (const char *t : kClerkWrites)
        writes << identifier(QString::fromUtf8(t));
    // One statement grants INSERT, UPDATE and DELETE on every table of kClerkWrites, their names
    // quoted and joined by commas.
    native(server,
           QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(writes.join(u','), identifier(clerk)));
    // Of PH only the counters, which advance inside his saves.
    native(server,
           QStringLiteral("GRANT UPDATE (dw, zg, sp, sfk, dh_ysk, dh_yfk, dh_sk) ON ph TO %1").arg(identifier(clerk)));
}

// A connection to a data file, and books moved before there were roles, count as a 管理员.
ClerkRole roleOf(Connection &conn)
{
    if (!conn.isServer() || groupsOf(conn).manager.isEmpty())
        return ClerkRole::Manager;
    // The server decides through kvl_is_manager, whether the current user holds USAGE of the
    // manager group. The boolean is read as an int.
    ServerResult r = native(conn, QStringLiteral("SELECT kvl_is_manager()"));
    return r.value(0, 0).toInt() != 0 ? ClerkRole::Manager : ClerkRole::Clerk;
}

// Books without roles have no accounts, so the list is empty.
QList<ClerkAccount> list(Connection &server)
{
    const Groups g = groupsOf(server);
    QList<ClerkAccount> out;
    if (g.manager.isEmpty())
        return out;
    // One row per member of either group. bool_or marks an account in both groups as a 管理员, and
    // NOT rolcanlogin marks a suspended one. Rows come sorted by name, and only direct members are
    // found.
    ServerResult r = native(server,
                            QStringLiteral("SELECT r.rolname::text, bool_or(g.rolname = $1), NOT r.rolcanlogin "
                                           "FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                                           "JOIN pg_roles r ON r.oid = m.member "
                                           "WHERE g.rolname IN ($1, $2) GROUP BY r.rolname, r.rolcanlogin "
                                           "ORDER BY r.rolname"),
                            {Value(g.manager), Value(g.clerk)});
    for (int i = 0; i < r.rows(); ++i)
        out << ClerkAccount{r.value(i, 0).toString(),
                            r.value(i, 1).toInt() != 0 ? ClerkRole::Manager : ClerkRole::Clerk,
                            r.value(i, 2).toInt() != 0};
    return out;
}

// Every check of the typed input is made before the server is asked anything. Server errors come
// back as refusals through failed.
ClerkResult add(Connection &server, const QString &typedName, ClerkRole role, const QString &password,
                const QString &repeated)
{
    // Surrounding spaces are dropped before every check and before the account is made under that
    // name.
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return refused(QStringLiteral("请录入用户名！"), QStringLiteral("name"));
    // Counted in UTF-8 bytes: 21 Chinese characters at 3 bytes each make exactly 63.
    if (name.toUtf8().size() > 63)
        return refused(QStringLiteral("用户名太长，最多63个字节（21个汉字），请缩短后再保存！"),
                       QStringLiteral("name"));
    // Names starting with pg_, in any case, and names holding a NUL character are refused with the
    // same text.
    if (name.startsWith(QLatin1String("pg_"), Qt::CaseInsensitive) || name.contains(QChar(0)))
        return refused(QStringLiteral("用户名不能以“pg_”开头，请换一个用户名！"), QStringLiteral("name"));
    QString field;
    if (const QString problem = passwordProblem(password, repeated, &field); !problem.isEmpty())
        return refused(problem, field);
    try {
        const Groups g = groupsOf(server);
        if (g.manager.isEmpty())
            return refused(QStringLiteral("服务器上的数据库没有分配角色，不能增加操作员。"));
        // Looks across every role of the server, not only these books' clerks, since role names
        // are shared by all databases.
        ServerResult there = native(server, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {Value(name)});
        if (there.rows() > 0)
            return refused(QStringLiteral("服务器上已经有用户“%1”，请换一个用户名！").arg(name),
                           QStringLiteral("name"));
        // A 管理员 makes and manages clerks himself.
        native(server,
               QStringLiteral("CREATE ROLE %1 LOGIN %2 PASSWORD %3 IN ROLE %4")
                   .arg(identifier(name),
                        role == ClerkRole::Manager ? QStringLiteral("CREATEROLE") : QStringLiteral("NOCREATEROLE"),
                        verifierOf(server, name, password),
                        identifier(role == ClerkRole::Manager ? g.manager : g.clerk)));
    } catch (const DbError &e) {
        return failed(e);
    }
    return {};
}

// The new password is given as a verifier, as add gives it. Accounts outside the two groups are
// refused by name.
ClerkResult resetPassword(Connection &server, const QString &name, const QString &password, const QString &repeated)
{
    QString field;
    if (const QString problem = passwordProblem(password, repeated, &field); !problem.isEmpty())
        return refused(problem, field);
    try {
        if (!accountOf(server, name))
            return refused(QStringLiteral("没有操作员“%1”。").arg(name));
        native(server,
               QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(identifier(name), verifierOf(server, name, password)));
    } catch (const DbError &e) {
        return failed(e);
    }
    return {};
}

// Suspending takes away the right to sign in (NOLOGIN); lifting it gives it back. The account and
// its group stay as they were.
ClerkResult setSuspended(Connection &server, const QString &name, bool suspended)
{
    try {
        if (!accountOf(server, name))
            return refused(QStringLiteral("没有操作员“%1”。").arg(name));
        ServerResult me = native(server, QStringLiteral("SELECT current_user::text"));
        // Only suspending is refused for one's own account, so signing in is never lost that way.
        // Lifting one's own suspension is let through.
        if (suspended && me.value(0, 0).toString() == name)
            return refused(QStringLiteral("不能停用自己的帐户！"));
        native(server, QStringLiteral("ALTER ROLE %1 %2")
                           .arg(identifier(name), suspended ? QStringLiteral("NOLOGIN") : QStringLiteral("LOGIN")));
    } catch (const DbError &e) {
        return failed(e);
    }
    return {};
}

// Only the text of the refusal; this function checks nothing itself.
QString maintenanceRefused()
{
    return QStringLiteral("您没有权限进行数据库维护，只有管理员才能进行数据库维护。");
}

} // namespace ServerClerks

} // namespace kvl
