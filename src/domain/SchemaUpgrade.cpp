// The steps from one layout version to the next, in order. A step only adds:
// tables, their rules and triggers, rows of settings with their defaults.
// Whoever adds a table (or stored report templates) appends a step here and
// nowhere else; new files go through the same steps after the twelve tables.
#include "SchemaUpgrade.h"

#include "AgingRanges.h"
#include "BooksRules.h"
#include "ChangeJournal.h"
#include "Connection.h"
#include "DbError.h"
#include "OpenAmountsSql.h"
#include "PasswordHash.h"
#include "ReportTemplates.h"
#include "Schema.h"
#include "Statement.h"
#include "Tables.h"

#include <QString>

#include <iterator>

namespace kvl::SchemaUpgrade {

namespace {

using StepWork = void (*)(Connection &);

struct Step
{
    int version; // the version the file has after this step
    StepWork work;
};

// Settings kept in the data file so they move with it, and each partner's credit
// limit. The limit goes with its partner: the trigger runs inside whatever
// statement deletes him, so no path can leave a limit without its partner.
void settingsAndCreditLimits(Connection &conn)
{
    conn.exec(QStringLiteral(
        "CREATE TABLE 系统设置 (\n"
        "  名称 TEXT PRIMARY KEY NOT NULL,\n"
        "  值 TEXT NOT NULL DEFAULT ''\n"
        ") STRICT;\n"
        "CREATE TABLE 信用额度 (\n"
        "  dw_id INTEGER PRIMARY KEY,\n"
        "  信用额度 INTEGER NOT NULL,\n"
        "  CONSTRAINT \"{B}［信用额度］必须大于零！{E}\" CHECK(信用额度 > 0)\n"
        ") STRICT;\n"
        "CREATE TRIGGER xyed_dw_ins BEFORE INSERT ON 信用额度 "
        "WHEN NOT EXISTS(SELECT 1 FROM 往来单位 WHERE id = NEW.dw_id) "
        "BEGIN SELECT RAISE(ABORT, 'KVL-MISSING:不能添加或修改记录。表［往来单位］中没有相关记录。'); END;\n"
        "CREATE TRIGGER xyed_dw_upd BEFORE UPDATE OF dw_id ON 信用额度 "
        "WHEN NOT EXISTS(SELECT 1 FROM 往来单位 WHERE id = NEW.dw_id) "
        "BEGIN SELECT RAISE(ABORT, 'KVL-MISSING:不能添加或修改记录。表［往来单位］中没有相关记录。'); END;\n"
        "CREATE TRIGGER xyed_dw_del AFTER DELETE ON 往来单位 "
        "BEGIN DELETE FROM 信用额度 WHERE dw_id = OLD.id; END;\n"
        "CREATE TRIGGER xyed_dw_key AFTER UPDATE OF id ON 往来单位 WHEN OLD.id IS NOT NEW.id "
        "BEGIN UPDATE 信用额度 SET dw_id = NEW.id WHERE dw_id = OLD.id; END;\n"));
}

// The templates of the statement of account and of the aging table travel with
// the program, so a file made before them gets them here; a name the file already
// holds (a template the user set up his own way) is left alone. A file without any
// template yet (a fresh one) gets them with all the others from kvl-mkdata, in
// the order of their files.
void storeMissingTemplates(Connection &conn)
{
    {
        Statement any(conn, QStringLiteral("SELECT count(*) FROM report"));
        if (!any.next() || any.int64(0) == 0)
            return;
    }
    ReportTemplates::storeMissing(conn, {QStringLiteral("往来单位对账单"), QStringLiteral("账龄分析表")});
}

// The age ranges of the aging analysis with their defaults, the two templates
// that print the statement of account and the aging table, and the index the
// aging sums run over: the columns they read in partner order, so a refresh over
// years of documents neither reads the table's long rows nor sorts them.
void agingRangesAndStatementTemplates(Connection &conn)
{
    conn.exec(AgingRanges::createTableSql());
    conn.exec(QStringLiteral(
        "CREATE INDEX sfk_zl ON sfk(dw_id, 类别, 制单日期, 应收款金额（出货）, 结帐、应付款金额（进货）, xszg_id)"));
    storeMissingTemplates(conn);
}

// Every report carries its heading on each page and the goods summary groups by goods
// item: stored templates take the built-in bands and keep their page setups.
void reportHeadingsOnEveryPage(Connection &conn)
{
    ReportTemplates::refreshStored(conn);
}

// The login password is kept as its hash. The engine changes no rule of a table in
// place, so PH is made anew with a password column wide enough for one and its row
// comes along as it was; a password kept as typed then becomes its hash.
void passwordHashes(Connection &conn)
{
    // Whatever else names PH (a view of the user's own) goes on naming the new table,
    // and the pages the password as typed leaves are wiped, not only let go.
    struct Pragmas
    {
        Connection &conn;
        qint64 secureDelete;
        ~Pragmas()
        {
            try {
                conn.exec(QStringLiteral("PRAGMA legacy_alter_table=OFF; PRAGMA secure_delete=%1").arg(secureDelete));
            } catch (const DbError &) {
                // A connection that fails here fails its next statement too, and says so there.
            }
        }
    };
    const Pragmas pragmas{conn, [&] {
                              Statement was(conn, QStringLiteral("PRAGMA secure_delete"));
                              was.next();
                              return was.int64(0);
                          }()};
    conn.exec(QStringLiteral("PRAGMA legacy_alter_table=ON; PRAGMA secure_delete=ON"));
    const QString columns = Schema::columnNames(QStringLiteral("PH")).join(QLatin1Char(','));
    conn.exec(QStringLiteral("ALTER TABLE PH RENAME TO PH_old;") + Schema::createTableSql(QStringLiteral("PH"))
              + QStringLiteral("INSERT INTO PH(%1) SELECT %1 FROM PH_old; DROP TABLE PH_old;").arg(columns));
    hashStoredPasswords(conn);
}

// What each link takes of its document. A file of the older layout settled whole
// documents, so each of its links takes the whole amount of the document it names and
// every stored settlement keeps its meaning. The open amounts are the file's own view;
// a link that would take more than is open is refused by the engine whoever writes it,
// and a link written without an amount (an older writer) takes all that is open.
void partialSettlements(Connection &conn)
{
    bool present = false;
    {
        Statement cols(conn, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        cols.bind(1, Value(Jzmx::table));
        while (cols.next())
            present = present || cols.text(0) == Jzmx::amount;
    }
    if (!present) {
        conn.exec(QStringLiteral("ALTER TABLE jzmx ADD COLUMN 结帐金额 INTEGER "
                                 "CONSTRAINT \"{B}［jzmx］的［结帐金额］不能小于０！{E}\" CHECK(结帐金额 >= 0)"));
        linksTakeWholeDocuments(conn);
    }
    conn.exec(OpenAmountsSql());
}

// The change journal the statistics follow: from here on every row written in the
// documents and the master tables is noted by the file's own triggers.
void changeJournal(Connection &conn)
{
    conn.exec(ChangeJournal::createSql());
}

// The books keep their own rules from here on, whoever writes them (BooksRules); what an
// older file holds is judged when its rows are written again.
void booksRules(Connection &conn)
{
    BooksRules::create(conn);
}

const Step kSteps[] = {
    {2, settingsAndCreditLimits},
    {3, agingRangesAndStatementTemplates},
    {4, reportHeadingsOnEveryPage},
    {5, passwordHashes},
    {6, partialSettlements},
    {7, changeJournal},
    {8, booksRules},
};

} // namespace

QString OpenAmountsSql()
{
    return OpenAmountsSql::fileView()
           + QStringLiteral(
                 ";\n"
                 "CREATE TRIGGER jzmx_open_ins BEFORE INSERT ON jzmx WHEN NEW.结帐金额 IS NOT NULL AND "
                 "NEW.结帐金额 > ifnull((SELECT 未结金额 FROM 单据未结 WHERE id = NEW.sfid_mx), 0) "
                 "BEGIN SELECT RAISE(ABORT, '{B}%1{E}'); END;\n"
                 "CREATE TRIGGER jzmx_open_upd BEFORE UPDATE OF sf_id, sfid_mx, 结帐金额 ON jzmx "
                 "WHEN NEW.结帐金额 IS NOT NULL AND NEW.结帐金额 > "
                 "ifnull((SELECT 未结金额 FROM 单据未结 WHERE id = NEW.sfid_mx), 0) "
                 "+ CASE WHEN OLD.sfid_mx IS NEW.sfid_mx THEN ifnull(OLD.结帐金额, 0) ELSE 0 END "
                 "BEGIN SELECT RAISE(ABORT, '{B}%1{E}'); END;\n"
                 "CREATE TRIGGER jzmx_open_all AFTER INSERT ON jzmx WHEN NEW.结帐金额 IS NULL "
                 "BEGIN UPDATE jzmx SET 结帐金额 = max(0, ifnull((SELECT 未结金额 FROM 单据未结 "
                 "WHERE id = NEW.sfid_mx), 0)) WHERE id = NEW.id; END;\n"
                 "CREATE TRIGGER sfk_open_amount BEFORE UPDATE OF 应收款金额（出货）, 结帐、应付款金额（进货） ON sfk "
                 "WHEN NEW.类别 <> '结帐' AND ifnull((SELECT 已结金额 FROM 单据未结 WHERE id = NEW.id), 0) > "
                 "abs(ifnull(NEW.应收款金额（出货）,0)-ifnull(NEW.结帐、应付款金额（进货）,0)) "
                 "BEGIN SELECT RAISE(ABORT, '{B}%2{E}'); END;\n")
                 .arg(overTakingText(), belowSettledText());
}

void hashStoredPasswords(Connection &conn)
{
    QList<std::pair<qint64, QString>> hashes;
    {
        Statement read(conn, QStringLiteral("SELECT rowid, pass FROM PH WHERE pass <> ''"));
        while (read.next())
            if (const QString kept = PasswordHash::fromOlderFile(read.text(1)); kept != read.text(1))
                hashes.append({read.int64(0), kept});
    }
    Statement write(conn, QStringLiteral("UPDATE PH SET pass=? WHERE rowid=?"));
    for (const auto &[row, hash] : hashes) {
        write.bind(1, Value(hash));
        write.bind(2, Value::integer(row));
        write.exec();
        write.reset();
    }
}

void linksTakeWholeDocuments(Connection &conn)
{
    conn.exec(QStringLiteral("UPDATE jzmx SET 结帐金额 = ifnull((SELECT abs(ifnull(sfk.应收款金额（出货）,0)"
                             "-ifnull(sfk.结帐、应付款金额（进货）,0)) FROM sfk WHERE sfk.id = jzmx.sfid_mx), 0) "
                             "WHERE 结帐金额 IS NULL"));
}

QString overTakingText()
{
    return QStringLiteral("本次结帐金额超过了单据的未结金额，不能保存！");
}

QString belowSettledText()
{
    return QStringLiteral("单据金额不能少于已经结帐的金额，不能保存！");
}

int currentVersion()
{
    return std::size(kSteps) ? kSteps[std::size(kSteps) - 1].version : 1;
}

int fileVersion(Connection &conn)
{
    Statement st(conn, QStringLiteral("PRAGMA user_version"));
    st.next();
    return int(st.int64(0));
}

QString newerVersionText()
{
    return QStringLiteral("这个数据文件来自更新的版本，请先升级本程序。");
}

void refuseNewer(Connection &conn)
{
    if (fileVersion(conn) > currentVersion())
        conn.failWith(NativeError::NewerLayout, newerVersionText());
}

void upgrade(Connection &conn)
{
    refuseNewer(conn);
    const int from = fileVersion(conn);
    if (from >= currentVersion())
        return;
    Transaction tr(conn);
    for (const Step &step : kSteps)
        if (step.version > from)
            step.work(conn);
    // The engine writes user_version into the header page inside the same
    // transaction, so the steps and the number land together or not at all.
    conn.exec(QStringLiteral("PRAGMA user_version=%1").arg(currentVersion()));
    tr.commit();
}

} // namespace kvl::SchemaUpgrade
