// The data file's tables. Every width, type and link rule is enforced by the
// engine itself, and each refusal reads as a message a clerk understands:
// width and type rules carry their text between {B} and {E}; the link triggers
// carry the class tag the connection maps onto the program's error numbers.
#include "Schema.h"

#include "Connection.h"
#include "DataFilePassword.h"
#include "PasswordHash.h"
#include "SchemaUpgrade.h"
#include "Statement.h"
#include "Tables.h"

#include <QStringList>

namespace kvl::Schema {

// Describes the program's tables as one fixed layout (kTables, kLinks, kIndexes) and turns it into
// the statements that build a data file. tableSql joins each column's declaration from columnSql
// with its named CHECK from rule, and linkTriggers adds four RAISE triggers per link; create runs
// all of them in one exec. The same layout answers column() lookups of type, width and display
// format, and layoutProblem measures an open file against it. createDataFile creates the tables
// and inserts the single PH row in one transaction, and only then hands the file to
// SchemaUpgrade::upgrade for the later versions' objects.
QString databasePassword()
{
    // Both calls in createDataFile use this value, once to create the file and once to open it, so
    // the two always agree.
    return DataFilePassword();
}

namespace {

// Decides both the declared storage and the check rule: Money and Boolean are INTEGER with default
// 0, DateTime is TEXT checked against a pattern, and Key and AutoKey become the integer primary
// key.
enum class Kind { Integer, Key, AutoKey, Text, Money, Boolean, DateTime, Blob };

// The names are those of Tables.h, which outlive every use of the layout.
struct Column
{
    const QString &name;
    Kind kind;
    int width = 0; // characters, for Text; 0 = unlimited
};

struct Table
{
    const QString &name;
    std::initializer_list<Column> columns;
};

// The rule on one column, named so the refusal shows a readable text.
QString rule(const QString &table, const Column &c)
{
    const QString &col = c.name;
    auto named = [&](const QString &text, const QString &check) {
        // Each rule begins with a comma and a line break, so tableSql can append the rules
        // directly after the last column declaration.
        return QStringLiteral(",\n  CONSTRAINT \"{B}%1{E}\" CHECK(%2)").arg(text, check);
    };
    // This prefix puts the table and column names in brackets, so every refusal says where it came
    // from.
    const QString where = QStringLiteral("［%1］的［%2］").arg(table, col);
    switch (c.kind) {
    case Kind::Text:
        // A Text of width 0 gets no rule; Partner::code, of width 30, gets length(code) <= 30,
        // counted in characters rather than bytes.
        if (c.width > 0)
            return named(QStringLiteral("%1最多只能录入%2个字符，请缩短后再保存！").arg(where).arg(c.width),
                         QStringLiteral("length(%1) <= %2").arg(col).arg(c.width));
        return QString();
    // Integer and Key share the 32-bit range; AutoKey gets no range rule, and a STRICT INTEGER
    // column would otherwise accept any 64-bit value.
    case Kind::Integer:
    case Kind::Key:
        return named(QStringLiteral("%1超出了整数的范围！").arg(where),
                     QStringLiteral("%1 BETWEEN -2147483648 AND 2147483647").arg(col));
    case Kind::Boolean:
        return named(QStringLiteral("%1只能是“是”或“否”！").arg(where), QStringLiteral("%1 IN (0, 1)").arg(col));
    // NULL passes this rule and every other one here, because a CHECK whose result is NULL does
    // not refuse the row.
    case Kind::DateTime:
        return named(
            QStringLiteral("%1不是有效的日期！").arg(where),
            QStringLiteral("%1 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'")
                .arg(col));
    // Money, AutoKey and Blob columns carry no rule of their own.
    default:
        return QString();
    }
}

QString columnSql(const Column &c)
{
    const QString &col = c.name;
    switch (c.kind) {
    case Kind::Key:
        return col + QStringLiteral(" INTEGER PRIMARY KEY");
    // AUTOINCREMENT makes the engine record the largest key it has handed out in sqlite_sequence,
    // so the key of a deleted last row is not handed out again.
    case Kind::AutoKey:
        return col + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case Kind::Integer:
        return col + QStringLiteral(" INTEGER");
    case Kind::Text:
        // Texts the program writes are never NULL; the default covers inserts that omit them.
        return col + QStringLiteral(" TEXT DEFAULT ''");
    case Kind::Money:
    case Kind::Boolean:
        return col + QStringLiteral(" INTEGER DEFAULT 0");
    case Kind::DateTime:
        // No default here, so an insert that omits the date leaves it NULL.
        return col + QStringLiteral(" TEXT");
    case Kind::Blob:
        return col + QStringLiteral(" BLOB");
    }
    // Reached only for a value outside the enum; it yields the bare column name with no type.
    return col;
}

// The order here is the order of creation, of layoutProblem's checks and of column lookups. Each
// of the three code tables has a column named like the table itself.
const Table kTables[] = {
    {Partner::table,
     {{Partner::id, Kind::Key},
      {Partner::code, Kind::Text, 30},
      {Partner::name, Kind::Text, 60},
      {Partner::contact, Kind::Text, 60},
      {Partner::phone, Kind::Text, 60},
      {Partner::postcode, Kind::Text, 10},
      {Partner::address, Kind::Text, 60},
      {Partner::note, Kind::Text, 255},
      {Partner::paused, Kind::Boolean}}},
    {Staff::table,
     {{Staff::id, Kind::Key},
      {Staff::code, Kind::Text, 10},
      {Staff::name, Kind::Text, 20},
      {Staff::phone, Kind::Text, 60},
      {Staff::address, Kind::Text, 60},
      {Staff::note, Kind::Text, 255},
      {Staff::paused, Kind::Boolean}}},
    {Goods::table,
     {{Goods::id, Kind::Key},
      {Goods::code, Kind::Text, 30},
      {Goods::name, Kind::Text, 60},
      {Goods::category, Kind::Text, 20},
      {Goods::origin, Kind::Text, 20},
      {Goods::unit, Kind::Text, 20},
      {Goods::note, Kind::Text, 255},
      {Goods::paused, Kind::Boolean},
      {Goods::buyPrice, Kind::Money},
      {Goods::sellPrice, Kind::Money}}},
    {CodeTable::categories, {{CodeTable::pinyin, Kind::Text, 10}, {CodeTable::categories, Kind::Text, 20}}},
    {CodeTable::origins, {{CodeTable::pinyin, Kind::Text, 10}, {CodeTable::origins, Kind::Text, 20}}},
    {CodeTable::units, {{CodeTable::pinyin, Kind::Text, 10}, {CodeTable::units, Kind::Text, 20}}},
    {Sfk::table,
     {{Sfk::id, Kind::Key},
      {Sfk::date, Kind::DateTime},
      {Sfk::kind, Kind::Text, 4},
      {Sfk::number, Kind::Text, 10},
      {Sfk::partnerId, Kind::Integer},
      {Sfk::staffId, Kind::Integer},
      {Sfk::receivable, Kind::Money},
      {Sfk::payable, Kind::Money},
      {Sfk::note, Kind::Text, 60},
      {Sfk::settled, Kind::Boolean}}},
    {Kcmx::table,
     {{Kcmx::id, Kind::AutoKey},
      {Kcmx::documentId, Kind::Integer},
      {Kcmx::goodsId, Kind::Integer},
      {Kcmx::quantity, Kind::Money},
      {Kcmx::price, Kind::Money},
      {Kcmx::amount, Kind::Money},
      {Kcmx::note, Kind::Text, 20}}},
    {Jzmx::table, {{Jzmx::id, Kind::AutoKey}, {Jzmx::settlementId, Kind::Integer}, {Jzmx::documentId, Kind::Integer}}},
    {Ph::table,
     {{Ph::partners, Kind::Integer},
      {Ph::staff, Kind::Integer},
      {Ph::goods, Kind::Integer},
      {Ph::documents, Kind::Integer},
      {Ph::shipmentNumbers, Kind::Integer},
      {Ph::purchaseNumbers, Kind::Integer},
      {Ph::settlementNumbers, Kind::Integer},
      {Ph::companyName, Kind::Text, 100},
      {Ph::password, Kind::Text, PasswordHash::kMaxLength},
      {Ph::picture, Kind::Blob},
      {Ph::version, Kind::Text, 50}}},
    {GridLayout::table,
     {{GridLayout::grid, Kind::Text, 100},
      {GridLayout::user, Kind::Integer},
      {GridLayout::caption, Kind::Text, 100},
      {GridLayout::width, Kind::Integer},
      {GridLayout::index, Kind::Integer}}},
    {ReportTable::table,
     {{ReportTable::id, Kind::AutoKey}, {ReportTable::name, Kind::Text, 60}, {ReportTable::templ, Kind::Blob}}},
};

// A link the engine enforces: child.column names master.id (NULL is no link).
struct Link
{
    const QString &child;
    const QString &column;
    const QString &master;
};

// The position in this array numbers the triggers (link1 to link3), so reordering the entries
// changes the trigger names written into new files.
const Link kLinks[] = {
    {Sfk::table, Sfk::partnerId, Partner::table},
    {Sfk::table, Sfk::staffId, Staff::table},
    {Kcmx::table, Kcmx::goodsId, Goods::table},
};

// Builds four triggers. Insert, and update of the column, on the child refuse a non-NULL value
// that has no master row. Delete of the master row, or a change of its id, is refused while a
// child row still names it.
QString linkTriggers(const Link &l, int n)
{
    const QString &child = l.child, &col = l.column, &master = l.master;
    const QString missing = QStringLiteral("KVL-MISSING:不能添加或修改记录。表［%1］中没有相关记录。").arg(master);
    const QString referenced = QStringLiteral("KVL-REFERENCED:不能删除或修改记录。表［%1］中包含相关记录。").arg(child);
    const QString missingCheck =
        QStringLiteral("NEW.%1 IS NOT NULL AND NOT EXISTS(SELECT 1 FROM %2 WHERE id = NEW.%1)").arg(col, master);
    const QString referencedCheck = QStringLiteral("EXISTS(SELECT 1 FROM %1 WHERE %2 = OLD.id)").arg(child, col);
    // arg(n) fills every %1 first; the multi-argument arg then fills %2 to %8 in a single pass, so
    // text substituted in is never scanned again for placeholders.
    return QStringLiteral(
               "CREATE TRIGGER link%1_ins BEFORE INSERT ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, '%4'); END;\n"
               "CREATE TRIGGER link%1_upd BEFORE UPDATE OF %5 ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, '%4'); END;\n"
               "CREATE TRIGGER link%1_del BEFORE DELETE ON %6 WHEN %7 BEGIN SELECT RAISE(ABORT, '%8'); END;\n"
               "CREATE TRIGGER link%1_key BEFORE UPDATE OF id ON %6 WHEN OLD.id IS NOT NEW.id AND %7 "
               "BEGIN SELECT RAISE(ABORT, '%8'); END;\n")
        .arg(n)
        .arg(child, missingCheck, missing, col, master, referencedCheck, referenced);
}

// Written with the stored table and column names rather than the Tables.h constants; a rename
// there must be repeated here.
const char *const kIndexes[] = {
    "CREATE INDEX sfk_dw_id ON sfk(dw_id)",
    "CREATE INDEX sfk_xszg_id ON sfk(xszg_id)",
    "CREATE INDEX sfk_zdrq ON sfk(制单日期)",
    "CREATE INDEX kcmx_sf_id ON kcmx(sf_id)",
    "CREATE INDEX kcmx_kcsp_id ON kcmx(kcsp_id)",
    "CREATE INDEX jzmx_sf_id ON jzmx(sf_id)",
    "CREATE INDEX jzmx_sfid_mx ON jzmx(sfid_mx)",
    "CREATE INDEX wldw_dwbh ON 往来单位(单位编号)",
    "CREATE INDEX spzl_spbh ON 商品资料(商品编号)",
    "CREATE INDEX gsyg_ygbh ON 公司员工(员工编号)",
    "CREATE INDEX gridcol_fname ON GridColSelect(Fname)",
    "CREATE INDEX report_name ON report(Name)",
};

} // namespace

// Matches table and column exactly and case-sensitively against kTables; any name outside the
// layout gives nullopt.
std::optional<ColumnInfo> column(const QString &table, const QString &name)
{
    // Added by a layout step after the twelve tables (SchemaUpgrade), so absent from the
    // layout an older file is checked against.
    if (table == Jzmx::table && name == Jzmx::amount) {
        // Gets the default width 0 and no caption.
        ColumnInfo info;
        info.type = ValueType::Money;
        info.displayFormat = QStringLiteral(",0.00;;#");
        return info;
    }
    for (const Table &t : kTables) {
        if (table != t.name)
            continue;
        for (const Column &c : t.columns) {
            if (name != c.name)
                continue;
            ColumnInfo info;
            // Stays 0 for every kind but a Text with a width.
            info.width = c.width;
            switch (c.kind) {
            case Kind::Integer:
            case Kind::Key:
            case Kind::AutoKey:
                info.type = ValueType::Integer;
                break;
            case Kind::Text:
                info.type = ValueType::Text;
                break;
            case Kind::Money:
                info.type = ValueType::Money;
                info.displayFormat = QStringLiteral(",0.00;;#");
                break;
            case Kind::Boolean:
                info.type = ValueType::Boolean;
                break;
            case Kind::DateTime:
                info.type = ValueType::DateTime;
                info.displayFormat = QStringLiteral("yyyy/mm/dd");
                break;
            case Kind::Blob:
                info.type = ValueType::Bytes;
                break;
            }
            // Only these columns of sfk and kcmx get a caption; every other column leaves it
            // empty.
            if (table == QLatin1String("sfk")) {
                if (name == QStringLiteral("应收款金额（出货）"))
                    info.caption = QStringLiteral("出货（应收款）金额");
                else if (name == QStringLiteral("结帐、应付款金额（进货）"))
                    info.caption = QStringLiteral("结帐、进货（应付款）金额");
            } else if (table == QLatin1String("kcmx")) {
                if (name == QLatin1String("sl")) {
                    info.caption = QStringLiteral("数量");
                    info.displayFormat = QStringLiteral("#.####");
                } else if (name == QLatin1String("dj")) {
                    info.caption = QStringLiteral("单价");
                    info.displayFormat = QStringLiteral(",0.00##");
                } else if (name == QLatin1String("je")) {
                    info.caption = QStringLiteral("金额");
                    // The amount shows as currency instead of a format pattern, so its format is
                    // cleared.
                    info.displayFormat.clear();
                    info.currency = true;
                }
            }
            return info;
        }
    }
    return std::nullopt;
}

bool isComputedMoney(const QString &name)
{
    static const QStringList names = {QStringLiteral("应收款余额"),
                                      QStringLiteral("本次结帐金额"),
                                      QStringLiteral("出货（应收款）金额"),
                                      QStringLiteral("进货（应付款）金额"),
                                      OpenAmount::whole,
                                      OpenAmount::settled,
                                      OpenAmount::open};
    // The comparison is exact; a caption spelled differently is not treated as money.
    return names.contains(name);
}

QString layoutProblem(Connection &conn)
{
    // Stops at the first problem in kTables order, so only one is reported even when several
    // exist.
    for (const Table &t : kTables) {
        const QString &table = t.name;
        QStringList present;
        {
            Statement info(conn, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
            info.bind(1, Value(table));
            while (info.next())
                present << info.text(0);
        }
        if (present.isEmpty())
            return QStringLiteral("没有表［%1］。").arg(table);
        for (const Column &c : t.columns) {
            const QString &column = c.name;
            // Case-insensitive, as the engine treats column names; extra columns in the file are
            // ignored.
            if (!present.contains(column, Qt::CaseInsensitive))
                return QStringLiteral("表［%1］中没有［%2］。").arg(table, column);
        }
    }
    Statement rows(conn, QStringLiteral("SELECT count(*) FROM PH"));
    rows.next();
    // Zero rows and two rows are both refused; the message reports the count found.
    if (rows.int64(0) != 1)
        return QStringLiteral("表［PH］中应有一行，现有%1行。").arg(rows.int64(0));
    return QString();
}

void checkLinks(Connection &conn)
{
    for (const Link &l : kLinks) {
        const QString &child = l.child, &col = l.column;
        // -1 marks that no broken row was found for this link.
        qint64 row = -1;
        {
            // Only the first broken row of each link is looked for, since its write fails and ends
            // the check.
            Statement broken(conn, QStringLiteral("SELECT rowid FROM %1 WHERE %2 IS NOT NULL AND NOT EXISTS"
                                                  "(SELECT 1 FROM %3 WHERE id = %1.%2) LIMIT 1")
                                       .arg(child, col, l.master));
            if (broken.next())
                row = broken.int64(0);
        }
        // Written again, the row meets its link's own rule and its own message.
        if (row >= 0)
            conn.exec(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE rowid = %3").arg(child, col).arg(row));
    }
}

namespace {

// Puts all column declarations first, joined by a comma and line break, then appends every rule
// after the last one. A table with a Key a and a Text b of width 10 yields two declarations
// followed by a range rule on a and a length rule on b.
QString tableSql(const Table &t)
{
    const QString &name = t.name;
    QStringList cols;
    QString rules;
    for (const Column &c : t.columns) {
        cols << columnSql(c);
        rules += rule(name, c);
    }
    // STRICT makes the engine refuse a value whose storage type does not match the declared one.
    return QStringLiteral("CREATE TABLE %1 (\n  %2%3\n) STRICT;\n")
        .arg(name, cols.join(QStringLiteral(",\n  ")), rules);
}

} // namespace

QString createTableSql(const QString &table)
{
    for (const Table &t : kTables)
        if (table == t.name)
            return tableSql(t);
    // Callers get an empty string for a table outside the layout and must not run it as a
    // statement.
    return QString();
}

QStringList columnNames(const QString &table)
{
    QStringList names;
    for (const Table &t : kTables)
        if (table == t.name)
            for (const Column &c : t.columns)
                names << c.name;
    // Returns the columns in declaration order, or an empty list for an unknown table.
    return names;
}

void create(Connection &conn)
{
    QString sql;
    // Tables come first, because the triggers and indexes added after them name those tables.
    for (const Table &t : kTables)
        sql += tableSql(t);
    int n = 0;
    for (const Link &l : kLinks)
        sql += linkTriggers(l, ++n);
    for (const char *ix : kIndexes)
        sql += QString::fromUtf8(ix) + QStringLiteral(";\n");
    // All statements go to the engine in one exec, so they run in sequence.
    conn.exec(sql);
}

void createDataFile(const QString &path, const QString &companyName)
{
    // A fresh file has user_version 0, so the upgrade at the end runs every step whose version is
    // above 0, from 2 through 8.
    Connection::createDataFile(path, databasePassword());
    Connection conn;
    conn.connect(path, databasePassword());
    Transaction tr(conn);
    create(conn);
    // Writes the seven counters as 0, the login password as empty text, the picture as an empty
    // blob and the layout text '3.6'.
    Statement ph(conn,
                 QStringLiteral("INSERT INTO PH(dw, zg, sp, sfk, dh_ysk, dh_yfk, dh_sk, UserName, pass, JPEG, BBH36) "
                                "VALUES(0, 0, 0, 0, 0, 0, 0, :name, '', X'', '3.6')"));
    ph.bind(QStringLiteral("name"), Value(companyName));
    ph.exec();
    tr.commit();
    // Runs after the commit, in its own transaction, so the tables and PH row stay committed even
    // if a later step fails.
    SchemaUpgrade::upgrade(conn);
}

} // namespace kvl::Schema
