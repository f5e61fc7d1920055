// The server's own rules over the clerks' roles, in the server's statements. A guard refuses
// a 业务员's write through kvl_refuse_clerk (ServerClerks), as the counters' guard does; the
// journal's guard refuses every writer but the books' own functions. The grants let a
// 业务员's statement reach the guards, so that he reads the refusal itself rather than the
// server's bare "permission denied"; the guards, which only the books' owner can drop or
// disable, hold the line.
#include "ServerRules.h"

#include "ChangeJournal.h"
#include "Connection.h"
#include "ServerClerks.h"
#include "ServerDialect.h"
#include "ServerLink.h"
#include "Tables.h"

namespace kvl::ServerRules {

namespace {

ServerResult native(Connection &server, const QString &sql)
{
    ServerDialect::Translated t;
    t.sql = sql.toUtf8();
    return server.runOnServer(t, {});
}

// %1 journal, %2 its serial, %3 entries kept, %4..%7 the refusals (journal, aging ranges,
// templates, settings), %8 the settled mark's. (No apostrophe in the statements' comments:
// the script is cut into statements by its quotes.)
const char *const kRules = R"SQL(
CREATE OR REPLACE FUNCTION kvl_journal_trim(caught_up bigint) RETURNS bigint LANGUAGE plpgsql
  SECURITY DEFINER AS $f$
DECLARE
  newest bigint;
  oldest bigint;
  gone bigint;
BEGIN
  -- A reader falls behind by at most the newest %3 entries before it reads everything
  -- again: whoever calls, those stay, and the newest entry always (the serial goes on from it).
  SELECT max(%2), min(%2) INTO newest, oldest FROM %1 WHERE %2 > 0;
  caught_up := least(caught_up, newest);
  IF newest IS NULL OR oldest > caught_up - 2 * %3 THEN
    RETURN 0;
  END IF;
  DELETE FROM %1 WHERE %2 > 0 AND %2 < caught_up - %3 AND %2 < newest;
  GET DIAGNOSTICS gone = ROW_COUNT;
  RETURN gone;
END $f$;
-- The writers of the journal run as the owner of the books, the one its guard lets write it.
DO $f$
DECLARE r record;
BEGIN
  FOR r IN SELECT p.oid::regprocedure AS fn FROM pg_proc p
           WHERE p.pronamespace = current_schema()::regnamespace
             AND p.proname LIKE 'kvl\_trigger\_%\_journal\_%' LOOP
    EXECUTE format('ALTER FUNCTION %s SECURITY DEFINER', r.fn);
  END LOOP;
  FOR r IN SELECT p.oid::regprocedure AS fn FROM pg_proc p
           WHERE p.pronamespace = current_schema()::regnamespace AND p.prosecdef LOOP
    EXECUTE format('ALTER FUNCTION %s SET search_path = %I, pg_temp', r.fn, current_schema());
  END LOOP;
END $f$;
CREATE OR REPLACE FUNCTION kvl_guard_journal() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
  IF current_user IS DISTINCT FROM (SELECT manager FROM kvl_roles LIMIT 1) THEN
    RAISE EXCEPTION USING ERRCODE = 'insufficient_privilege', MESSAGE = '{B}%4{E}';
  END IF;
  RETURN NULL;
END $f$;
DROP TRIGGER IF EXISTS kvl_guard_journal ON %1;
CREATE TRIGGER kvl_guard_journal BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON %1
  FOR EACH STATEMENT EXECUTE FUNCTION kvl_guard_journal();
-- A shared setting: TG_ARGV[0] is the refusal.
CREATE OR REPLACE FUNCTION kvl_guard_shared() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
  PERFORM kvl_refuse_clerk(TG_ARGV[0]);
  RETURN NULL;
END $f$;
DROP TRIGGER IF EXISTS kvl_guard_shared ON "账龄区间";
CREATE TRIGGER kvl_guard_shared BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON "账龄区间"
  FOR EACH STATEMENT EXECUTE FUNCTION kvl_guard_shared('{B}%5{E}');
DROP TRIGGER IF EXISTS kvl_guard_shared ON report;
CREATE TRIGGER kvl_guard_shared BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON report
  FOR EACH STATEMENT EXECUTE FUNCTION kvl_guard_shared('{B}%6{E}');
DROP TRIGGER IF EXISTS kvl_guard_shared ON "系统设置";
CREATE TRIGGER kvl_guard_shared BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON "系统设置"
  FOR EACH STATEMENT EXECUTE FUNCTION kvl_guard_shared('{B}%7{E}');
-- The mark follows the links: the program writes it off (or leaves it), the tidy of a
-- 管理员 sets it on what it purges.
CREATE OR REPLACE FUNCTION kvl_guard_settled_mark() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
  IF coalesce(NEW."结帐", 0) <> 0 THEN
    IF TG_OP = 'INSERT' THEN
      PERFORM kvl_refuse_clerk('{B}%8{E}');
    ELSIF coalesce(OLD."结帐", 0) = 0 THEN
      PERFORM kvl_refuse_clerk('{B}%8{E}');
    END IF;
  END IF;
  RETURN NEW;
END $f$;
DROP TRIGGER IF EXISTS kvl_guard_settled_mark ON sfk;
CREATE TRIGGER kvl_guard_settled_mark BEFORE INSERT OR UPDATE OF "结帐" ON sfk
  FOR EACH ROW EXECUTE FUNCTION kvl_guard_settled_mark();
-- Two writers giving documents one number at the same moment: the second waits for the
-- first to end, and the number rule (a trigger named after this one, so run after it) then
-- sees the document of the first. Two keys keep this lock apart from the hold on the
-- books (ServerExclusive), which takes one.
CREATE OR REPLACE FUNCTION kvl_number_lock() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
  IF coalesce(NEW."单号", '') <> '' THEN
    PERFORM pg_advisory_xact_lock(31, hashtext(coalesce(NEW."类别", '') || '/' || NEW."单号"));
  END IF;
  RETURN NEW;
END $f$;
DROP TRIGGER IF EXISTS kvl_number_lock ON sfk;
CREATE TRIGGER kvl_number_lock BEFORE INSERT OR UPDATE OF "单号", "类别" ON sfk
  FOR EACH ROW EXECUTE FUNCTION kvl_number_lock();
)SQL";

// After the groups' own grants (ServerClerks::grant): a 业务员 reaches the guards of the
// shared settings and the journal; the owner's functions run for the triggers alone, the
// trim for every clerk.
const char *const kGrants = R"SQL(
DO $f$
DECLARE
  c name := (SELECT clerk FROM kvl_roles);
  r record;
BEGIN
  EXECUTE format('GRANT INSERT, UPDATE, DELETE, TRUNCATE ON "账龄区间", report, "系统设置", %1 TO %I', c);
  FOR r IN SELECT p.oid::regprocedure AS fn FROM pg_proc p
           WHERE p.pronamespace = current_schema()::regnamespace AND p.prosecdef LOOP
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', r.fn);
  END LOOP;
  EXECUTE format('GRANT EXECUTE ON FUNCTION kvl_journal_trim(bigint) TO %I', c);
END $f$;
)SQL";

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

} // namespace

void create(Connection &server)
{
    if (native(server, QStringLiteral("SELECT to_regclass('kvl_roles') IS NOT NULL")).value(0, 0).toInt() == 0)
        return;
    server.execNative(QString::fromUtf8(kRules).arg(
        quoted(Journal::table), quoted(Journal::serial), QString::number(ChangeJournal::kKept), journalText(),
        agingRangesText(), templatesText(), settingsText(), settledMarkText()));
    ServerClerks::grant(server);
    server.execNative(QString::fromUtf8(kGrants).arg(quoted(Journal::table)));
}

bool trimsJournal(Connection &server)
{
    return native(server, QStringLiteral("SELECT to_regprocedure('kvl_journal_trim(bigint)') IS NOT NULL"))
               .value(0, 0)
               .toInt()
           != 0;
}

QString trimJournalSql()
{
    return QStringLiteral("SELECT kvl_journal_trim($1)");
}

QString journalText()
{
    return QStringLiteral("变更记录只能由本系统自动记录，不能直接修改或删除！");
}
QString agingRangesText()
{
    return QStringLiteral("只有管理员才能修改账龄区间。");
}
QString templatesText()
{
    return QStringLiteral("只有管理员才能修改报表格式。");
}
QString settingsText()
{
    return QStringLiteral("只有管理员才能修改系统设置。");
}
QString settledMarkText()
{
    return QStringLiteral("只有管理员才能设置单据的结帐标记（整理数据库）。");
}

} // namespace kvl::ServerRules
