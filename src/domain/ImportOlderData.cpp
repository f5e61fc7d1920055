// Import: each older table is read row by row on its own connection and each row
// written by one prepared INSERT, its k-th parameter taking the k-th listed column
// as the engine holds it. The documents, lines and links go in without their
// indexes and link rules, which are put back and checked for all rows at the end.
#include "ImportOlderData.h"

#include "BooksCheck.h"
#include "BulkLoad.h"
#include "Connection.h"
#include "MaintenanceError.h"
#include "MaintenanceTexts.h"
#include "PasswordHash.h"
#include "RegularFile.h"
#include "SafeFile.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "Statement.h"

#include <QStringList>

#include <sqlite3.h>

#include <vector>

namespace kvl {

namespace {

struct TableCopy
{
    const char *select;
    const char *insert;
    const char *columns;       // the INSERT's column list, read by these names from the older row
    const char *key = nullptr; // the column a refusal names a row by; the first one when null
};

// In the order of the older program: masters before the rows that name them.
const TableCopy kMasters[] = {
    {"SELECT * from 公司员工",
     "INSERT INTO 公司员工 (id,员工编号,员工姓名,联系电话,家庭住址,备注,暂停) VALUES "
     "(:PPP0,:ppp1,:ppp2,:ppp3,:ppp4,:ppp5,:ppp6)",
     "id,员工编号,员工姓名,联系电话,家庭住址,备注,暂停"},
    {"SELECT * from 计量单位", "INSERT INTO 计量单位 (拼音简码,计量单位) VALUES (:PPP0,:ppp1)", "拼音简码,计量单位",
     "计量单位"},
    {"SELECT * from 商品产地", "INSERT INTO 商品产地 ( 拼音简码,商品产地) VALUES (:PPP0,:ppp1)", "拼音简码,商品产地",
     "商品产地"},
    {"SELECT * from 商品类别", "INSERT INTO 商品类别 ( 拼音简码,商品类别) VALUES (:PPP0,:ppp1)", "拼音简码,商品类别",
     "商品类别"},
    {"SELECT * from 商品资料",
     "INSERT INTO 商品资料 (id,商品编号,商品名称,商品类别,商品产地,计量单位,备注,暂停,参考进价,参考销价) "
     "VALUES (:PPP0,:ppp1,:ppp2,:ppp3,:ppp4,:ppp5,:ppp6,:ppp7,:ppp8,:ppp9)",
     "id,商品编号,商品名称,商品类别,商品产地,计量单位,备注,暂停,参考进价,参考销价"},
    {"SELECT * from 往来单位",
     "INSERT INTO 往来单位 (id,单位编号,单位名称,联系人,联系电话,邮政编码,通信地址,备注,暂停) "
     "VALUES (:PPP0,:ppp1,:ppp2,:ppp3,:ppp4,:ppp5,:ppp6,:ppp7,:ppp8)",
     "id,单位编号,单位名称,联系人,联系电话,邮政编码,通信地址,备注,暂停"},
};

const TableCopy kDocuments = {
    "SELECT * from sfk",
    "INSERT INTO sfk (id,制单日期,类别,单号,dw_id,xszg_id,应收款金额（出货）,结帐、应付款金额（进货）,备注,结帐) "
    "VALUES (:PPP0,:ppp1,:ppp2,:ppp3,:ppp4,:ppp5,:ppp6,:ppp7,:ppp8,:ppp9)",
    "id,制单日期,类别,单号,dw_id,xszg_id,应收款金额（出货）,结帐、应付款金额（进货）,备注,结帐"};
const TableCopy kLines = {
    "SELECT * from kcmx",
    "INSERT INTO kcmx (id,sf_id,kcsp_id,sl,dj,je,备注) VALUES (:PPP0,:ppp1,:ppp2,:ppp3,:ppp4,:ppp5,:ppp6)",
    "id,sf_id,kcsp_id,sl,dj,je,备注"};
const TableCopy kLinks = {"SELECT * from jzmx", "INSERT INTO jzmx (id,sf_id,sfid_mx) VALUES (:PPP0,:ppp1,:ppp2)",
                          "id,sf_id,sfid_mx"};
// A file of a layout with the amounts each link takes (a later version of this program).
const TableCopy kLinkAmounts = {"SELECT * from jzmx",
                                "INSERT INTO jzmx (id,sf_id,sfid_mx,结帐金额) VALUES (:PPP0,:ppp1,:ppp2,:ppp3)",
                                "id,sf_id,sfid_mx,结帐金额"};

bool hasLinkAmounts(Connection &older)
{
    Statement cols(older, QStringLiteral("SELECT count(*) FROM pragma_table_info('jzmx') WHERE name='结帐金额'"));
    return cols.next() && cols.int64(0) > 0;
}

const char *const kCounters[] = {"dw", "zg", "sp", "sfk", "dh_ysk", "dh_yfk", "dh_sk"};

// A fault of the older file's rows: the same file is refused each time, so the user is told
// what to mend there, never to try again.
[[noreturn]] void refuse(const QString &fault)
{
    throw MaintenanceError(MaintenanceTexts::importRefused(fault), fault);
}

// Whether the engine refused the row itself (a rule of the table, a type, a missing value, a
// key twice) rather than the machine failing under the write (a full disk, a disk error).
bool refusedRow(const DbError &e)
{
    const qint32 native = e.firstNative();
    return native == NativeError::Collision || native == NativeError::MissingMaster
           || (native & 0xff) == SQLITE_CONSTRAINT || (native & 0xff) == SQLITE_MISMATCH
           || (native & 0xff) == SQLITE_TOOBIG;
}

// The column the engine names in "... column 表.列" or "...: 表.列", when it names one.
QString columnNamed(const QString &engineText)
{
    const qsizetype dot = engineText.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : engineText.mid(dot + 1).trimmed();
}

// The refusal of the row `where` names (e.g. "表［kcmx］中 id 为 5 的记录") for the engine's
// `e`: the rule's own text where the rule carries one, else what the engine found, in the
// user's words.
QString rowFault(const QString &where, const DbError &e)
{
    const QString &message = e.message();
    const qsizetype from = message.indexOf(QLatin1String("{B}")), to = message.indexOf(QLatin1String("{E}"));
    if (from >= 0 && to > from) {
        // The rule's own text, with the table's name as written (DbErrorText would give its
        // letters in capitals). It speaks to a clerk typing ("，请缩短后再保存！"); here the
        // row is named instead.
        QString rule = message.mid(from + 3, to - from - 3);
        if (const qsizetype advice = rule.indexOf(QStringLiteral("，请")); advice > 0)
            rule.truncate(advice);
        while (rule.endsWith(QStringLiteral("！")) || rule.endsWith(QStringLiteral("。")))
            rule.chop(1);
        return QStringLiteral("%1不符合本系统的规则（%2）。").arg(where, rule);
    }
    const qint32 native = e.firstNative();
    if (native == NativeError::Collision)
        return QStringLiteral("%1不止一条。").arg(where);
    if (native == SQLITE_CONSTRAINT_NOTNULL)
        return QStringLiteral("%1的［%2］是空的。").arg(where, columnNamed(message));
    if (native == SQLITE_CONSTRAINT_DATATYPE || (native & 0xff) == SQLITE_MISMATCH)
        return QStringLiteral("%1的［%2］不是本系统能保存的一种值。").arg(where, columnNamed(message));
    if (native == NativeError::MissingMaster)
        return QStringLiteral("%1引用了不存在的记录。").arg(where);
    return QStringLiteral("%1不符合本系统的规则。").arg(where);
}

// Where each named column stands in the older statement's result; a missing one
// refuses the file, as a missing field of the older program's dataset failed it.
std::vector<int> columnPositions(const Statement &read, const QStringList &names)
{
    std::vector<int> at;
    at.reserve(names.size());
    for (const QString &name : names) {
        int found = -1;
        for (int c = 0; c < read.columnCount() && found < 0; ++c)
            if (read.columnName(c).compare(name, Qt::CaseInsensitive) == 0)
                found = c;
        if (found < 0)
            refuse(QStringLiteral("表［%1］中没有［%2］。").arg(read.sql().section(QLatin1Char(' '), -1), name));
        at.push_back(found);
    }
    return at;
}

void copyTable(Connection &older, Connection &current, const TableCopy &t)
{
    Statement read(older, QString::fromUtf8(t.select));
    Statement write(current, QString::fromUtf8(t.insert));
    const QString table = read.sql().section(QLatin1Char(' '), -1);
    const QStringList columns = QString::fromUtf8(t.columns).split(QLatin1Char(','));
    const std::vector<int> at = columnPositions(read, columns);
    const QString keyColumn = t.key ? QString::fromUtf8(t.key) : columns.constFirst();
    const int key = at[size_t(columns.indexOf(keyColumn))];
    // A row without its id would be numbered anew here, and what names it would
    // then name another row or none; such a file is refused like any other bad row.
    const bool keyed = columns.constFirst() == QLatin1String("id");
    sqlite3_stmt *const from = read.handle(), *const to = write.handle();
    qint64 ordinal = 0;
    while (read.next()) {
        ++ordinal;
        if (keyed && read.isNull(at[0]))
            refuse(QStringLiteral("表［%1］的第 %2 行没有 id。").arg(table).arg(ordinal));
        // The value passes as the older file holds it; the table's rules judge it.
        for (size_t k = 0; k < at.size(); ++k)
            sqlite3_bind_value(to, int(k) + 1, sqlite3_column_value(from, at[k]));
        try {
            write.exec();
        } catch (const DbError &e) {
            if (!refusedRow(e))
                throw;
            const QString where =
                read.isNull(key) ? QStringLiteral("表［%1］的第 %2 行").arg(table).arg(ordinal)
                : keyColumn == "id"
                    ? QStringLiteral("表［%1］中 id 为 %2 的记录").arg(table, read.value(key).toString())
                    : QStringLiteral("表［%1］中［%2］为“%3”的记录").arg(table, keyColumn, read.value(key).toString());
            refuse(rowFault(where, e));
        }
        write.reset();
    }
}

void copyParameters(Connection &older, Connection &current)
{
    Statement read(older, QStringLiteral("SELECT * from PH"));
    QStringList names;
    for (const char *c : kCounters)
        names << QString::fromUtf8(c);
    names << QStringLiteral("UserName") << QStringLiteral("pass");
    const std::vector<int> at = columnPositions(read, names);
    if (!read.next())
        refuse(QStringLiteral("表［PH］中没有记录。"));
    Statement write(
        current,
        QStringLiteral(
            "UPDATE PH SET "
            "dw=:PPP0,zg=:ppp1,sp=:ppp2,sfk=:ppp3,dh_ysk=:ppp4,dh_yfk=:ppp5,dh_sk=:ppp6,UserName=:ppp7,pass=:ppp8"));
    for (size_t k = 0; k < at.size(); ++k)
        write.bind(int(k) + 1, read.value(at[k]));
    // A password the older file kept as typed is kept here only as its hash.
    if (!read.isNull(at.back()))
        write.bind(int(at.size()), Value(PasswordHash::fromOlderFile(read.text(at.back()))));
    write.exec();
}

// An older file whose id counters fell behind its rows would make every new
// row collide with an imported one; the counters start after the largest id.
void counterAtLeastLargestIds(Connection &current)
{
    current.exec(QStringLiteral("UPDATE PH SET "
                                "dw=max(ifnull(dw,0),(SELECT ifnull(MAX(id),0) FROM 往来单位)),"
                                "zg=max(ifnull(zg,0),(SELECT ifnull(MAX(id),0) FROM 公司员工)),"
                                "sp=max(ifnull(sp,0),(SELECT ifnull(MAX(id),0) FROM 商品资料)),"
                                "sfk=max(ifnull(sfk,0),(SELECT ifnull(MAX(id),0) FROM sfk))"));
}

// Credit limits come along when the older file has them (files of this program's
// later layouts); files older than the limits simply have none.
void copyCreditLimits(Connection &older, Connection &current)
{
    {
        Statement has(older,
                      QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='信用额度'"));
        if (!has.next() || has.int64(0) == 0)
            return;
    }
    copyTable(
        older, current,
        {"SELECT * from 信用额度", "INSERT INTO 信用额度 (dw_id,信用额度) VALUES (:PPP0,:ppp1)", "dw_id,信用额度"});
}

// Every link between the imported rows; NULL links nothing.
struct OlderLink
{
    const char *child;
    const char *column;
    const char *master;
};

const OlderLink kOlderLinks[] = {
    {"sfk", "dw_id", "往来单位"},    {"sfk", "xszg_id", "公司员工"}, {"kcmx", "sf_id", "sfk"},
    {"kcmx", "kcsp_id", "商品资料"}, {"jzmx", "sf_id", "sfk"},       {"jzmx", "sfid_mx", "sfk"},
};

// The codes a clerk picks by: each names one row.
struct OlderCode
{
    const char *table;
    const char *column;
};

const OlderCode kOlderCodes[] = {
    {"往来单位", "单位编号"}, {"公司员工", "员工编号"}, {"商品资料", "商品编号"},
    {"商品类别", "商品类别"}, {"商品产地", "商品产地"}, {"计量单位", "计量单位"},
};

QString danglingLink(Connection &older)
{
    for (const OlderLink &l : kOlderLinks) {
        const QString child = QString::fromUtf8(l.child), column = QString::fromUtf8(l.column),
                      master = QString::fromUtf8(l.master);
        Statement broken(older, QStringLiteral("SELECT id, %2 FROM %1 WHERE %2 IS NOT NULL AND NOT EXISTS"
                                               "(SELECT 1 FROM %3 WHERE id = %1.%2) LIMIT 1")
                                    .arg(child, column, master));
        if (broken.next())
            return QStringLiteral("表［%1］中 id 为 %2 的记录的［%3］是 %4，表［%5］中没有这条记录。")
                .arg(child, broken.value(0).toString(), column, broken.value(1).toString(), master);
    }
    return QString();
}

QString duplicateCode(Connection &older)
{
    for (const OlderCode &c : kOlderCodes) {
        const QString table = QString::fromUtf8(c.table), column = QString::fromUtf8(c.column);
        Statement twice(older, QStringLiteral("SELECT %2, count(*) FROM %1 WHERE ifnull(%2, '') <> '' "
                                              "GROUP BY %2 HAVING count(*) > 1 LIMIT 1")
                                   .arg(table, column));
        if (twice.next())
            return QStringLiteral("表［%1］中的［%2］“%3”出现了 %4 次。")
                .arg(table, column, twice.value(0).toString(), twice.value(1).toString());
    }
    return QString();
}

// Without amounts a link took its whole document, so a document belongs to one
// settlement at most: linked twice, its amount would be settled twice. With them, the
// links of a document may not take more than it holds.
QString settledTwice(Connection &older)
{
    if (hasLinkAmounts(older)) {
        Statement over(
            older, QStringLiteral(
                       "SELECT s.单号 FROM jzmx j JOIN sfk s ON s.id = j.sfid_mx WHERE s.类别 <> '结帐' "
                       "GROUP BY j.sfid_mx HAVING sum(j.结帐金额) > "
                       "abs(ifnull(max(s.应收款金额（出货）),0)-ifnull(max(s.结帐、应付款金额（进货）),0)) LIMIT 1"));
        if (over.next())
            return QStringLiteral("单据“%1”的结帐金额超过了单据金额。").arg(over.value(0).toString());
        return QString();
    }
    Statement twice(older, QStringLiteral("SELECT s.单号, count(*) FROM jzmx j JOIN sfk s ON s.id = j.sfid_mx "
                                          "GROUP BY j.sfid_mx HAVING count(*) > 1 LIMIT 1"));
    if (twice.next())
        return QStringLiteral("单据“%1”结帐了 %2 次。").arg(twice.value(0).toString(), twice.value(1).toString());
    return QString();
}

} // namespace

void ImportOlderData::open(Connection &older, const QString &path, const QString &password, SafeFile &copy)
{
    older.disconnect();
    older.checkSteady(path);
    copy.open();
    const QString refused = RegularFile::copy(path, copy.device());
    if (!refused.isEmpty())
        older.failWith(NativeError::NotDataFile, refused);
    copy.close();
    // Only read: the older file and its folder stay as they were, byte for byte.
    older.connectReadOnly(copy.temporaryPath(), password);
}

void ImportOlderData::check(Connection &older)
{
    if (SchemaUpgrade::fileVersion(older) > SchemaUpgrade::currentVersion())
        throw MaintenanceError(SchemaUpgrade::newerVersionText(), QString());
    QString problem = Schema::layoutProblem(older);
    for (auto find : {danglingLink, duplicateCode, settledTwice})
        if (problem.isEmpty())
            problem = find(older);
    if (!problem.isEmpty())
        throw MaintenanceError(MaintenanceTexts::importRefused(problem), problem);
}

bool ImportOlderData::countersAllZero(Connection &current)
{
    Statement ph(current, QStringLiteral("SELECT * from PH"));
    if (!ph.next())
        return false;
    for (const char *name : kCounters) {
        int at = -1;
        for (int c = 0; c < ph.columnCount() && at < 0; ++c)
            if (ph.columnName(c).compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
                at = c;
        if (at < 0 || ph.isNull(at) || ph.int64(at) != 0)
            return false;
    }
    return true;
}

void ImportOlderData::copy(Connection &older, Connection &current, const Stage &stage)
{
    auto tell = [&](const QString &text) {
        if (stage)
            stage(text);
    };
    Transaction tr(current);
    copyParameters(older, current);
    for (const TableCopy &t : kMasters)
        copyTable(older, current, t);
    copyCreditLimits(older, current);
    BulkLoad bulk(current, {QStringLiteral("sfk"), QStringLiteral("kcmx"), QStringLiteral("jzmx")});
    tell(MaintenanceTexts::importDocumentsProgress());
    copyTable(older, current, kDocuments);
    tell(MaintenanceTexts::importLinesProgress());
    copyTable(older, current, kLines);
    tell(MaintenanceTexts::importSettlementsProgress());
    const bool amounts = hasLinkAmounts(older);
    copyTable(older, current, amounts ? kLinkAmounts : kLinks);
    if (!amounts)
        SchemaUpgrade::linksTakeWholeDocuments(current);
    bulk.finish();
    counterAtLeastLargestIds(current);
    // The books as they now stand keep the program's rules, or nothing is imported.
    if (const QString fault = BooksCheck::firstFault(current); !fault.isEmpty())
        throw MaintenanceError(MaintenanceTexts::importRefused(fault), fault);
    tr.commit();
}

} // namespace kvl
