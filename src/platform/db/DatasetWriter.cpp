// SQL of the dataset write path.
#include "DatasetWriter.h"

#include "Column.h"
#include "Connection.h"
#include "Statement.h"

#include <algorithm>

namespace kvl {

namespace {

QString quoted(const QString &name)
{
    // Quotes an identifier for SQL, doubling any embedded quote: ab"c becomes "ab""c".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

// Chooses which dataset fields are written and which identify a row. The key comes from keyFields
// if given, else from the table's declared primary key, else from all written columns.
DatasetWriter::DatasetWriter(Connection &conn, const QString &table, const QList<FieldDef> &fields,
                             const QStringList &keyFields)
    : m_conn(conn), m_table(table), m_fields(fields)
{
    QStringList seen;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        // Lookups, fields without a result column, computed fields without an origin column and
        // fields of other tables (compared case-insensitively) are never written.
        if (f.isLookup() || f.column < 0 || f.originColumn.isEmpty()
            || f.originTable.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // A joined copy of a column of the same table (an alias of it) is not written again.
        if (seen.contains(f.originColumn, Qt::CaseInsensitive))
            continue;
        seen << f.originColumn;
        // Each target pairs the dataset field number with the table column it writes; the first
        // field seen for a column wins.
        m_targets.push_back({i, f.originColumn});
    }
    if (m_targets.empty())
        throw DbError(QStringLiteral("数据集中没有表“%1”的字段，不能写入。").arg(table));

    auto targetOf = [&](const QString &column) {
        for (const Target &t : m_targets)
            if (t.column.compare(column, Qt::CaseInsensitive) == 0)
                return t.field;
        return -1;
    };
    for (const QString &k : keyFields) {
        int idx = -1;
        // The loop does not stop at a match, so when two fields share a name case-insensitively,
        // the last one is the key.
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(k, Qt::CaseInsensitive) == 0)
                idx = i;
        if (idx < 0 || !writes(idx))
            throw DbError(QStringLiteral("关键字段“%1”不是表“%2”的字段。").arg(k, table));
        m_keys.push_back(idx);
    }
    if (m_keys.empty()) {
        // Column 5 of table_info is the column's position in the primary key (0 when it is not in
        // it), and column 1 is its name.
        Statement info(conn, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
        QList<std::pair<int, QString>> pk;
        while (info.next())
            if (info.int64(5) > 0)
                pk.append({int(info.int64(5)), info.text(1)});
        // Sorting by position keeps a composite key in declared order: (2, "b"), (1, "a") becomes
        // a, b.
        std::sort(pk.begin(), pk.end());
        for (const auto &p : pk) {
            const int f = targetOf(p.second);
            // A key column the dataset does not write cannot be matched, and part of a key would
            // not identify one row, so the declared key is dropped for the all-columns fallback.
            if (f < 0) {
                m_keys.clear();
                break;
            }
            m_keys.push_back(f);
        }
    }
    if (m_keys.empty()) {
        m_allColumnsKey = true;
        for (const Target &t : m_targets)
            m_keys.push_back(t.field);
    }
}

bool DatasetWriter::writes(int field) const
{
    for (const Target &t : m_targets)
        if (t.field == field)
            return true;
    return false;
}

Value DatasetWriter::storedValue(const FieldDef &field, const Value &v)
{
    // Text fields never store null: a null or empty text is written as the empty string.
    if (field.type == ValueType::Text && (v.isNull() || v.toString().isEmpty()))
        return Value(QStringLiteral(""));
    return v;
}

QString DatasetWriter::whereClause(const std::vector<Value> &original, QList<Value> *binds) const
{
    QStringList conds;
    // Each key becomes "column IS ?", so a null key value matches a stored null; binds are
    // appended after any the caller already holds, keeping placeholders in order.
    for (const int k : m_keys) {
        QString column;
        for (const Target &t : m_targets)
            if (t.field == k)
                column = t.column;
        conds << quoted(column) + QStringLiteral(" IS ?");
        binds->append(original[size_t(k)]);
    }
    // With every column as key, duplicates may match; the rowid subquery with LIMIT 1 makes a
    // statement touch only one of them.
    if (m_allColumnsKey) // a table without a key: one row among equals, found by its rowid
        return QStringLiteral(" WHERE rowid IN (SELECT rowid FROM %1 WHERE %2 LIMIT 1)")
            .arg(quoted(m_table), conds.join(QStringLiteral(" AND ")));
    return QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
}

void DatasetWriter::insertRow(std::vector<Value> &row)
{
    QStringList cols, marks;
    QList<Value> binds;
    for (const Target &t : m_targets) {
        const FieldDef &f = m_fields[t.field];
        // storedValue turns null text into the empty string, so text columns are always listed and
        // only null non-text values are left out.
        const Value v = storedValue(f, row[size_t(t.field)]);
        if (v.isNull())
            continue; // the table's default, or the engine's key
        cols << quoted(t.column);
        marks << QStringLiteral("?");
        binds << v;
    }
    // When every value is left out, DEFAULT VALUES inserts a row of defaults.
    const QString sql = cols.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(m_table), cols.join(u','), marks.join(u','));
    Statement st(m_conn, sql);
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    st.exec();
    // A single integer key the row left null was filled by the engine; its new id is written back
    // into `row` so later updates and deletes find the row.
    if (!m_allColumnsKey && m_keys.size() == 1 && row[size_t(m_keys[0])].isNull()
        && m_fields[m_keys[0]].type == ValueType::Integer)
        row[size_t(m_keys[0])] = Value::integer(m_conn.lastInsertId());
}

bool DatasetWriter::updateRow(const std::vector<Value> &original, const std::vector<Value> &row)
{
    QStringList sets;
    QList<Value> binds;
    for (const Target &t : m_targets) {
        const Value &now = row[size_t(t.field)];
        // Only fields whose value differs from the one read are set.
        if (now == original[size_t(t.field)])
            continue;
        sets << quoted(t.column) + QStringLiteral("=?");
        binds << storedValue(m_fields[t.field], now);
    }
    // Nothing changed: no statement runs and false tells the caller so.
    if (sets.isEmpty())
        return false;
    // SET binds come first and whereClause appends the original key values after them, matching
    // the placeholder order of the text.
    const QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoted(m_table), sets.join(u',')) + whereClause(original, &binds);
    Statement st(m_conn, sql);
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    st.execOnRow();
    return true;
}

void DatasetWriter::deleteRow(const std::vector<Value> &original)
{
    QList<Value> binds;
    // The row is found by its original key values, not by any values edited since.
    const QString sql = QStringLiteral("DELETE FROM %1").arg(quoted(m_table)) + whereClause(original, &binds);
    Statement st(m_conn, sql);
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    st.execOnRow();
}

std::vector<std::pair<int, Value>> DatasetWriter::readBack(const std::vector<Value> &row)
{
    std::vector<std::pair<int, Value>> out;
    // Returns no values: without a real key, no lookup would be more precise than the values
    // already in `row`.
    if (m_allColumnsKey)
        return out; // nothing identifies the row better than the values just written
    QStringList cols;
    for (const Target &t : m_targets)
        cols << quoted(t.column);
    QList<Value> binds;
    // Looks the row up by the key values in `row` as now written, e.g. after insertRow filled in
    // the engine's id.
    const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(u','), quoted(m_table)) + whereClause(row, &binds);
    Statement st(m_conn, sql);
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    // No matching row gives an empty result; otherwise each target is read back in target order
    // and converted to its field's type.
    if (st.next()) {
        for (size_t c = 0; c < m_targets.size(); ++c) {
            const int f = m_targets[c].field;
            out.emplace_back(f, Column::engineValue(st, int(c), m_fields[f].type));
        }
    }
    return out;
}

} // namespace kvl
