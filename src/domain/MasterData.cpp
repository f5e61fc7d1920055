// The master-data writes: statements built from a record's columns, the counters
// of PH for new ids, and the refusals in the order the clerk has always met them.
#include "MasterData.h"

#include "Column.h"
#include "Connection.h"
#include "DbErrorText.h"
#include "PhCounters.h"
#include "RecordStamp.h"
#include "Statement.h"
#include "Tables.h"
#include "TextBlanks.h"

namespace kvl {

namespace {

// The context that DbErrorText receives for every failure these writes report.
const QString kContext = QStringLiteral("基础资料");

// Wraps a name in double quotes for SQL and doubles any quote inside it, so a"b becomes "a""b" and
// a column name with spaces or quotes stays one identifier.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Only the three master tables carry an id column. The code tables are located by their values
// instead, as whereClause shows.
bool hasId(MasterTable table)
{
    return table == MasterTable::Partners || table == MasterTable::Staff || table == MasterTable::Goods;
}

// The PH counter that hands out new ids. A code table has none, so AddMasterRecord reports id 0
// for its entries.
std::optional<NumberedRow> counter(MasterTable table)
{
    switch (table) {
    case MasterTable::Partners:
        return NumberedRow::Partner;
    case MasterTable::Staff:
        return NumberedRow::Staff;
    case MasterTable::Goods:
        return NumberedRow::Goods;
    default:
        return std::nullopt;
    }
}

// The document column that names a record of the table: such a record stays.
struct Use
{
    const QString *table;
    const QString *column;
};

// The document column that must not name a record before DeleteMasterRecord removes it: sfk for
// partners and staff, kcmx for goods. Code tables have no such check.
std::optional<Use> usedBy(MasterTable table)
{
    switch (table) {
    case MasterTable::Partners:
        return Use{&Sfk::table, &Sfk::partnerId};
    case MasterTable::Staff:
        return Use{&Sfk::table, &Sfk::staffId};
    case MasterTable::Goods:
        return Use{&Kcmx::table, &Kcmx::goodsId};
    default:
        return std::nullopt;
    }
}

// The file keeps an empty text as '' rather than NULL, as every writer of the program stores it.
Value stored(const Value &v)
{
    // Only a NULL text becomes ''. A NULL of any other type passes through unchanged, and
    // AddMasterRecord then leaves that column out.
    return v.type() == ValueType::Text && v.isNull() ? Value(QStringLiteral("")) : v;
}

// An empty text counts as the NULL an older file may hold in its place.
bool same(const Value &a, const Value &b)
{
    // Any NULL, whatever its type, and any empty text all count as empty. ChangeMasterRecord
    // therefore writes no column whose value only moved between them.
    const auto empty = [](const Value &v) {
        return v.isNull() || (v.type() == ValueType::Text && v.toString().isEmpty());
    };
    return a == b || (empty(a) && empty(b));
}

void trim(MasterTable table, MasterValues &values)
{
    const QStringList fields = MasterTrimmedFields(table);
    // Only non-null text in the table's trimmed fields is touched. Other columns and NULLs keep
    // their values exactly.
    for (auto &[column, value] : values)
        if (fields.contains(column) && value.type() == ValueType::Text && !value.isNull())
            value = Value(trimBlanks(value.toString()));
}

// `saving`: a record stored (a delete otherwise), as the text of a broken link to the server tells.
MasterResult failed(const DbError &e, bool saving = true)
{
    MasterResult r;
    r.outcome = MasterResult::Failed;
    // Only a lost connection during a delete gets ConnectionLostText. Saves and every other error
    // are worded by DbErrorText, using the error list.
    r.message = !saving && e.firstNative() == NativeError::ConnectionLost
                    ? ConnectionLostText(false)
                    : DbErrorText(e.message(), kContext, e.errors());
    return r;
}

// Finds a stored row: by its id, or, for a code-table entry (no key), the first row
// holding all of its values.
QString whereClause(MasterTable table, const MasterValues &row, QList<Value> *binds)
{
    // For the three master tables the id alone locates the row. IS rather than = lets a NULL bind
    // compare equal.
    if (hasId(table)) {
        binds->append(MasterValue(row, Partner::id));
        return QStringLiteral(" WHERE id IS ?");
    }
    // Example for a code-table entry a='x', b NULL: WHERE rowid IN (SELECT rowid FROM "t" WHERE
    // "a" IS ? AND "b" IS ? LIMIT 1), binding 'x' and NULL. IS matches the NULL, and LIMIT 1
    // touches a single row even when duplicates exist.
    QStringList conds;
    for (const auto &[column, value] : row) {
        conds << quoted(column) + QStringLiteral(" IS ?");
        binds->append(value);
    }
    return QStringLiteral(" WHERE rowid IN (SELECT rowid FROM %1 WHERE %2 LIMIT 1)")
        .arg(quoted(MasterTableName(table)), conds.join(QStringLiteral(" AND ")));
}

// Inside the caller's transaction, the record held from here on: the refusal's text when
// another clerk changed it since it was read as `before`. One deleted meanwhile fails at
// its write, as it always has.
std::optional<QString> changedSinceRead(Connection &conn, MasterTable table, qint64 id, const MasterValues &before)
{
    const QString name = quoted(MasterTableName(table));
    RecordStamp::holdRow(conn, name, id);
    QStringList columns;
    for (const auto &[column, value] : before)
        columns << quoted(column);
    // Reads back exactly the columns of `before`, in its order, so result column c pairs with
    // before[c].
    Statement st(conn, QStringLiteral("SELECT %1 FROM %2 WHERE id=?").arg(columns.join(u','), name));
    st.bind(1, Value::integer(id));
    if (!st.next())
        return std::nullopt;
    for (int c = 0; c < before.size(); ++c) {
        const Value &read = before[c].second;
        // Read back as the list read it, so a date or a sum compares as such.
        const Value now = Column::engineValue(st, c, read.isNull() ? ValueType::Text : read.type());
        // The first differing column refuses the whole change. A value read as NULL is fetched
        // back as text, so a '' stored since still counts as unchanged.
        if (!same(now, read))
            return RecordStamp::recordChangedText();
    }
    return std::nullopt;
}

// Binds are 1-based, in list order. oneRow selects execOnRow for the UPDATE and DELETE of one
// stored record; the INSERT uses plain exec.
void run(Connection &conn, const QString &sql, const QList<Value> &binds, bool oneRow)
{
    Statement st(conn, sql);
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    if (oneRow)
        st.execOnRow();
    else
        st.exec();
}

} // namespace

QString MasterTableName(MasterTable table)
{
    switch (table) {
    case MasterTable::Partners:
        return Partner::table;
    case MasterTable::Staff:
        return Staff::table;
    case MasterTable::Goods:
        return Goods::table;
    case MasterTable::Categories:
        return CodeTable::categories;
    case MasterTable::Origins:
        return CodeTable::origins;
    case MasterTable::Units:
        return CodeTable::units;
    }
    return QString();
}

std::optional<MasterTable> MasterTableNamed(const QString &name)
{
    for (MasterTable t : {MasterTable::Partners, MasterTable::Staff, MasterTable::Goods, MasterTable::Categories,
                          MasterTable::Origins, MasterTable::Units})
        if (MasterTableName(t) == name)
            return t;
    return std::nullopt;
}

// A code table keeps an entry's name in a column named like the table itself, and the delete
// question reads that column.
QString MasterNameColumn(MasterTable table)
{
    switch (table) {
    case MasterTable::Partners:
        return Partner::name;
    case MasterTable::Staff:
        return Staff::name;
    case MasterTable::Goods:
        return Goods::name;
    default:
        return MasterTableName(table);
    }
}

QStringList MasterTrimmedFields(MasterTable table)
{
    switch (table) {
    case MasterTable::Partners:
        return {Partner::code, Partner::name, Partner::contact, Partner::phone, Partner::postcode, Partner::address};
    case MasterTable::Staff:
        return {Staff::code, Staff::name, Staff::phone, Staff::address};
    case MasterTable::Goods:
        return {Goods::code, Goods::name};
    default:
        return {MasterTableName(table), CodeTable::pinyin};
    }
}

// Partners and goods list every row, paused ones included. Code tables have nothing to pause and
// reuse the picker's pinyin-ordered query.
QString MasterListSql(MasterTable table)
{
    if (table == MasterTable::Staff) // as the staff list has always been read
        return QStringLiteral("select * from  %1").arg(Staff::table);
    if (!hasId(table))
        return MasterPickSql(table);
    return QStringLiteral("select * from %1").arg(MasterTableName(table));
}

// The picker keeps only rows whose paused flag is 0.
QString MasterPickSql(MasterTable table)
{
    switch (table) {
    case MasterTable::Partners:
        return QStringLiteral("select * from %1 WHERE %2=0 order by %3")
            .arg(Partner::table, Partner::paused, Partner::code);
    case MasterTable::Staff:
        return QStringLiteral("select * from %1 WHERE %2=0 order by %3").arg(Staff::table, Staff::paused, Staff::code);
    case MasterTable::Goods:
        return QStringLiteral("select * from %1 WHERE %2=0 order by %3").arg(Goods::table, Goods::paused, Goods::code);
    default:
        return QStringLiteral("select * from %1 order by %2").arg(MasterTableName(table), CodeTable::pinyin);
    }
}

// Meant for tables with an id. The name column of the first matching row comes back as text.
std::optional<QString> MasterName(Connection &conn, MasterTable table, qint64 id)
{
    Statement st(conn,
                 QStringLiteral("SELECT %1 FROM %2 WHERE id=?").arg(MasterNameColumn(table), MasterTableName(table)));
    st.bind(1, Value::integer(id));
    if (!st.next())
        return std::nullopt;
    return st.text(0);
}

Value MasterValue(const MasterValues &values, const QString &column)
{
    for (const auto &[c, v] : values)
        if (c == column)
            return v;
    return Value();
}

MasterResult AddMasterRecord(Connection &conn, MasterTable table, MasterValues values, const MasterSideWrite &side)
{
    // Trimmed before the transaction, so the values returned are the trimmed ones.
    trim(table, values);
    try {
        Transaction tr(conn);
        qint64 id = 0;
        if (const std::optional<NumberedRow> c = counter(table)) {
            // Drawn inside the transaction, so a failed insert rolls the counter back together
            // with the row.
            id = AllocateId(conn, *c);
            bool set = false;
            // An id already among the values is overwritten with the counter's. Otherwise the id
            // is put first, so r.values carries it for every id table.
            for (auto &[column, value] : values)
                if (column == Partner::id) {
                    value = Value::integer(id);
                    set = true;
                }
            if (!set)
                values.prepend({Partner::id, Value::integer(id)});
        }
        QStringList cols, marks;
        QList<Value> binds;
        for (const auto &[column, value] : values) {
            // Example: a NULL name text binds as ''. A NULL date is left out of the column list,
            // so the table fills in its default.
            const Value v = stored(value);
            if (v.isNull())
                continue; // the table's default
            cols << quoted(column);
            marks << QStringLiteral("?");
            binds << v;
        }
        run(conn,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(MasterTableName(table)), cols.join(u','), marks.join(u',')),
            binds, false);
        // `side` runs after the insert and before the commit, and receives the new id (0 for a
        // code table). A DbError thrown from it lands in the same catch.
        if (side)
            side(conn, id);
        tr.commit();
        MasterResult r;
        r.id = id;
        r.values = values;
        return r;
    } catch (const DbError &e) {
        // Rolled back: PH keeps its counter.
        return failed(e);
    }
}

MasterResult ChangeMasterRecord(Connection &conn, MasterTable table, const MasterValues &before, MasterValues values,
                                const MasterSideWrite &side)
{
    trim(table, values);
    QStringList sets;
    QList<Value> binds;
    // Example: before has name 'A' and phone NULL, values has name 'B' and phone ''. The result is
    // SET "name"=? binding 'B'; phone counts as the same.
    for (const auto &[column, value] : values) {
        if (same(value, MasterValue(before, column)))
            continue;
        sets << quoted(column) + QStringLiteral("=?");
        binds << stored(value);
    }
    // Code tables have no id. A 0 here skips the concurrency check and is the id the result
    // reports.
    const qint64 id = hasId(table) ? MasterValue(before, Partner::id).toInt() : 0;
    try {
        Transaction tr(conn);
        if (id != 0) {
            if (const std::optional<QString> why = changedSinceRead(conn, table, id, before)) {
                MasterResult r;
                r.outcome = MasterResult::Refused;
                r.message = *why;
                return r;
            }
        }
        // The WHERE binds are appended after the SET binds, matching the order of the ? marks.
        // With nothing changed no UPDATE runs, but `side` still does.
        if (!sets.isEmpty()) {
            const QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoted(MasterTableName(table)), sets.join(u','))
                                + whereClause(table, before, &binds);
            run(conn, sql, binds, true);
        }
        if (side)
            side(conn, id);
        tr.commit();
    } catch (const DbError &e) {
        return failed(e);
    }
    MasterResult r;
    r.id = id;
    r.values = values;
    return r;
}

MasterResult DeleteMasterRecord(Connection &conn, MasterTable table, const MasterValues &before, Questions &questions)
{
    // The question names the record through the name column of `before`. A No returns Declined
    // before any transaction starts.
    if (!questions.ask(QStringLiteral("删除：") + MasterValue(before, MasterNameColumn(table)).toString()
                       + QStringLiteral("\r\r记录删除后不能恢复，删除吗？"))) {
        MasterResult r;
        r.outcome = MasterResult::Declined;
        return r;
    }
    // 0 for a code table, which also skips the usage check because usedBy gives none for it.
    const qint64 id = hasId(table) ? MasterValue(before, Partner::id).toInt() : 0;
    try {
        // Checked inside the transaction that deletes, so a document written meanwhile counts.
        Transaction tr(conn);
        if (const std::optional<Use> use = usedBy(table)) {
            Statement st(conn,
                         QStringLiteral("SELECT EXISTS(SELECT 1 FROM %1 WHERE %2=?)").arg(*use->table, *use->column));
            st.bind(1, Value::integer(id));
            // A document naming the id refuses the delete. The method returns before the DELETE,
            // without a commit.
            if (st.next() && st.int64(0) != 0) {
                MasterResult r;
                r.outcome = MasterResult::Refused;
                r.message = QStringLiteral("已被业务单据引用过了，不能删除！");
                return r;
            }
        }
        QList<Value> binds;
        // Located the same way a change is: by id, or by all of `before`'s values for a code-table
        // entry.
        run(conn,
            QStringLiteral("DELETE FROM %1").arg(quoted(MasterTableName(table))) + whereClause(table, before, &binds),
            binds, true);
        tr.commit();
    } catch (const DbError &e) {
        // false marks a delete, so a lost connection gets ConnectionLostText's wording.
        return failed(e, false);
    }
    MasterResult r;
    r.id = id;
    return r;
}

} // namespace kvl
