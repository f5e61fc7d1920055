// The client dataset: fetching, fields, states, editing, writing, batch
// changes, sort, filter, locate, lookups, master/detail and notifications.
#include "Dataset.h"

#include "Connection.h"
#include "DatasetWriter.h"
#include "Formatter.h"
#include "GbkText.h"
#include "Statement.h"

#include <sqlite3.h>

#include <QHash>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

namespace kvl {

namespace {

// A function-local static, so one resolver is shared by every dataset in the process.
// setDefaultFieldResolver() replaces it, and fieldsOf() calls it only for datasets that have no
// resolver of their own, and only when it holds a callable.
FieldResolver &defaultResolver()
{
    static FieldResolver r;
    return r;
}

// Matches substrings of the declared type in a fixed order, so "BIGINT" and "INTEGER" give
// Integer, "VARCHAR(20)" gives Text and "DOUBLE PRECISION" gives Float. A declaration that is
// empty or matches none of these, such as "NUMERIC", gives Null, and a resolver or setColumnType()
// may then fill the type in.
ValueType typeFromDecl(const QString &decl)
{
    const QString d = decl.toUpper();
    if (d.isEmpty())
        return ValueType::Null;
    if (d.contains(u"INT"))
        return ValueType::Integer;
    if (d.contains(u"CHAR") || d.contains(u"TEXT") || d.contains(u"CLOB"))
        return ValueType::Text;
    if (d.contains(u"BLOB"))
        return ValueType::Bytes;
    if (d.contains(u"REAL") || d.contains(u"FLOA") || d.contains(u"DOUB"))
        return ValueType::Float;
    return ValueType::Null;
}

// One write on the connection: a savepoint inside the caller's transaction, or a
// transaction of its own when none is open. Left without release(), it undoes the write.
class WriteScope
{
public:
    // On a file a savepoint serves in both cases: inside a transaction it nests, and outside one
    // it opens one that its RELEASE ends. When the savepoint cannot be taken, fail() throws from
    // the constructor, so the destructor never runs for a scope that never began.
    explicit WriteScope(Connection &c) : m_conn(c)
    {
        if (c.isServer()) {
            // The server takes a savepoint only inside a transaction.
            m_own = !c.inTransaction();
            c.exec(QString::fromLatin1(m_own ? "BEGIN" : "SAVEPOINT kvl_dataset_write"));
            return;
        }
        const int rc = sqlite3_exec(c.handle(), "SAVEPOINT kvl_dataset_write", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            c.fail(rc);
    }
    // Runs when the write threw before release(). A server transaction of its own is rolled back
    // whole. Otherwise ROLLBACK TO undoes the write but leaves the savepoint open, so RELEASE
    // follows to remove it; on a file that RELEASE also ends the transaction the savepoint began.
    // Nothing here throws during unwinding.
    ~WriteScope()
    {
        if (m_done)
            return;
        // Raw calls keep the connection's error list of the failure for the caller.
        if (ServerLink *server = m_conn.server()) {
            if (m_own) {
                server->runQuietly("ROLLBACK");
            } else {
                server->runQuietly("ROLLBACK TO kvl_dataset_write");
                server->runQuietly("RELEASE kvl_dataset_write");
            }
            return;
        }
        sqlite3_exec(m_conn.handle(), "ROLLBACK TO kvl_dataset_write", nullptr, nullptr, nullptr);
        sqlite3_exec(m_conn.handle(), "RELEASE kvl_dataset_write", nullptr, nullptr, nullptr);
    }
    // m_done is set only after the COMMIT or RELEASE succeeds. When either throws, the scope is
    // still live, and its destructor rolls the write back.
    void release()
    {
        if (m_conn.isServer()) {
            m_conn.exec(QString::fromLatin1(m_own ? "COMMIT" : "RELEASE kvl_dataset_write"));
            m_done = true;
            return;
        }
        const int rc = sqlite3_exec(m_conn.handle(), "RELEASE kvl_dataset_write", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            m_conn.fail(rc);
        m_done = true;
    }
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

private:
    Connection &m_conn;
    bool m_done = false;
    // Chosen in the constructor, so the destructor and release() end what the constructor began:
    // BEGIN pairs with COMMIT or ROLLBACK, and SAVEPOINT pairs with RELEASE or ROLLBACK TO.
    bool m_own = false; // a transaction of its own on a server
};

// Result column names; a name that repeats is qualified by its table everywhere but
// in its last column (so "sfk.*" beside "kcmx.备注 AS 备注" gives "sfk.备注" and "备注").
QStringList resultNames(const Statement &st)
{
    const int n = st.columnCount();
    QStringList names;
    for (int c = 0; c < n; ++c)
        names << st.columnName(c);
    QStringList out = names;
    // First pass: a name met again in a later column (letter case ignored) is prefixed with its
    // origin table, or with "expr" when the column has no table. The last column carrying that
    // name keeps it bare.
    for (int c = 0; c < n; ++c) {
        bool later = false;
        for (int d = c + 1; d < n && !later; ++d)
            later = names[d].compare(names[c], Qt::CaseInsensitive) == 0;
        if (later) {
            const QString t = st.columnTable(c);
            out[c] = (t.isEmpty() ? QStringLiteral("expr") : t) + u'.' + names[c];
        }
    }
    // Second pass: qualified names can still collide, for two expressions or two columns of one
    // table. Each repeat gets "_1", "_2" and so on, and d = -1 restarts the scan because the new
    // name may match an earlier one. For three bare "金额" expressions this gives "expr.金额",
    // "expr.金额_1", "金额".
    for (int c = 0; c < n; ++c) {
        int k = 1;
        const QString base = out[c];
        for (int d = 0; d < c; ++d)
            if (out[d].compare(out[c], Qt::CaseInsensitive) == 0) {
                out[c] = base + u'_' + QString::number(k++);
                d = -1;
            }
    }
    return out;
}

// Turns a double's bits into an integer that orders as the double does. Positive bit patterns
// already order correctly. A negative one has all bits but the sign flipped, so a larger magnitude
// gives a smaller key. For example, -2.0 gets a key below -1.0's, and -0.0 lands at -1, just under
// +0.0's 0.
qint64 floatKey(double d)
{
    qint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits < 0 ? bits ^ std::numeric_limits<qint64>::max() : bits;
}

} // namespace

// The dataset keeps a reference to the connection, so the connection must outlive every dataset
// built on it.
Dataset::Dataset(Connection &conn, QObject *parent) : QObject(parent), m_conn(conn) {}

Dataset::~Dataset() = default;

// ---- query -----------------------------------------------------------------------

void Dataset::setSql(const QString &sql)
{
    // The query can change only while the dataset is closed; an open one throws and keeps its
    // query.
    if (isActive())
        throw DbError(QStringLiteral("数据集打开时不能更改查询语句。"));
    m_sql = sql;
}

void Dataset::setParam(const QString &name, const Value &v)
{
    // Names are stored lower-case and without a leading colon, so ":Id" and "id" set one
    // parameter. bindMaster() and reread() look them up the same way, and an unset name reads as
    // an empty Value.
    const QString n = name.startsWith(u':') ? name.mid(1) : name;
    m_params.insert(n.toLower(), v);
}

Value Dataset::param(const QString &name) const
{
    const QString n = name.startsWith(u':') ? name.mid(1) : name;
    return m_params.value(n.toLower());
}

void Dataset::clearParams() { m_params.clear(); }

void Dataset::bindMaster(Statement &st) const
{
    // Parameters are numbered from 1, as the engine counts them. Unnamed (positional) ones are
    // skipped and stay unbound.
    for (int i = 1; i <= st.parameterCount(); ++i) {
        const QString name = st.parameterName(i);
        if (name.isEmpty())
            continue;
        if (m_master && name.compare(m_masterParam, Qt::CaseInsensitive) == 0) {
            // The master's key is bound only when the master is open, has a current row and has
            // the field; otherwise an empty Value is bound. The bound value is kept so
            // followMaster() can tell whether a later edit of the master row changed it.
            const bool has = m_master->isActive() && !m_master->isEmpty() && m_master->fieldIndex(m_masterField) >= 0;
            m_boundMasterValue = has ? m_master->value(m_masterField) : Value();
            st.bind(i, m_boundMasterValue);
        } else {
            st.bind(i, m_params.value(name.toLower()));
        }
    }
}

// Does nothing when already open. When fetch() throws, the dataset stays inactive and none of the
// notifications below is sent.
void Dataset::open()
{
    if (isActive())
        return;
    fetch(false);
    notifyReset();
    notifyState();
    notifyCurrent();
    emit opened();
}

// Only the shared pointer to the stored values is taken, so the snapshot and the dataset share
// columns. ownColumns() copies them before the dataset changes any value. Throws when the dataset
// is closed.
Dataset::Snapshot Dataset::snapshot() const
{
    checkActive();
    Snapshot s;
    s.m_fields = m_fields;
    s.m_fieldIndex = m_fieldIndex;
    s.m_columns = m_columns;
    s.m_rows = m_base;
    return s;
}

// Merges `fresh` into this snapshot's order. The rows must be in ascending integer key order, as
// must `keys` and fresh's rows, since lower_bound relies on it. Stored rows with a key in `keys`
// leave the order, though their values stay in the columns, and fresh rows are appended and placed
// in order. For stored keys 1,3,5, keys {3,4} and fresh rows 3' and 4, the order becomes 1,3',4,5
// and 1 is returned. -1 means nothing was changed.
qsizetype Dataset::Snapshot::replaceByKey(const QString &key, const std::vector<qint64> &keys, const Snapshot &fresh)
{
    if (!isValid() || !fresh.isValid())
        return -1;
    std::vector<Column> &columns = *m_columns;
    const Column *keyColumn = column(key), *freshKey = fresh.column(key);
    if (!keyColumn || !freshKey || keyColumn->type() != ValueType::Integer)
        return -1;
    // Each stored column with the fresh column of the same field (none: nulls).
    std::vector<const Column *> from(columns.size(), nullptr);
    for (const FieldDef &f : std::as_const(m_fields)) {
        if (f.column < 0)
            continue;
        const Column *source = fresh.column(f.name);
        if (!source)
            return -1;
        // A fresh column of another type is allowed only when all its values are null, since a
        // null can be appended to a column of any type.
        if (source->type() != columns[size_t(f.column)].type())
            for (const quint32 r : fresh.m_rows)
                if (!source->isNull(r))
                    return -1;
        from[size_t(f.column)] = source;
    }
    if (!fresh.m_rows.empty() && freshKey->type() != ValueType::Integer)
        return -1;

    // keyOf reads the key column's integers by stored row index; the binary searches below rely on
    // it.
    const auto keyOf = [&](quint32 row) { return keyColumn->intAt(row); };
    std::vector<quint32> order;
    order.reserve(m_rows.size() + fresh.m_rows.size());
    auto at = m_rows.cbegin();
    size_t next = 0; // fresh's next row
    qsizetype left = 0;
    // Fresh rows up to key `upTo` (included), appended to the stored values and to the order.
    // Fresh holds rows of `keys` alone, in key order, so each key takes its own.
    const auto takeFresh = [&](qint64 upTo) {
        for (; next < fresh.m_rows.size() && freshKey->intAt(fresh.m_rows[next]) <= upTo; ++next) {
            const quint32 r = fresh.m_rows[next];
            // The new row's index is the column length before the append, read before the loop
            // below lengthens the columns.
            const quint32 stored = columns.empty() ? 0 : quint32(columns[0].size());
            for (size_t c = 0; c < columns.size(); ++c) {
                const Column *source = from[c];
                if (!source || source->isNull(r))
                    columns[c].appendNull();
                else
                    columns[c].append(source->value(r));
            }
            order.push_back(stored);
        }
    };
    for (const qint64 k : keys) {
        // Stored rows before key k are kept as they are; [lo, hi) are the stored rows with key k,
        // counted into the result and then skipped.
        const auto lo = std::lower_bound(at, m_rows.cend(), k, [&](quint32 row, qint64 v) { return keyOf(row) < v; });
        order.insert(order.end(), at, lo);
        const auto hi = std::upper_bound(lo, m_rows.cend(), k, [&](qint64 v, quint32 row) { return v < keyOf(row); });
        left += hi - lo;
        at = hi;
        takeFresh(k);
    }
    order.insert(order.end(), at, m_rows.cend());
    m_rows = std::move(order);
    return left;
}

// Grows each shared column's capacity by `extra` rows so that appends, such as those
// replaceByKey() makes, do not reallocate one at a time. An invalid snapshot is left alone.
void Dataset::Snapshot::reserveRows(qsizetype extra)
{
    if (!isValid())
        return;
    for (Column &c : *m_columns)
        c.reserve(c.size() + extra);
}

// Opens on a snapshot's fields and shared columns, with no query run. `rows` are stored row
// indexes into those columns, in the order they are to be shown. Does nothing when already open.
void Dataset::openRows(const Snapshot &source, std::vector<quint32> rows)
{
    if (isActive())
        return;
    clearRows();
    m_fields = source.m_fields;
    m_fieldIndex = source.m_fieldIndex;
    m_columns = source.m_columns;
    m_base = std::move(rows);
    openedInMemory();
}

// Opens on values built by the caller. The field definitions are walked in order: each non-lookup
// definition takes the next column, and a lookup takes none. With definitions id, name and a
// lookup of a city, and two columns of 10 rows, id reads column 0, name column 1, and the city is
// a Text field with no column. Throws when a column is missing, has another length or another
// type, or is left over.
void Dataset::openColumns(std::vector<Column> columns)
{
    if (isActive())
        return;
    clearRows();
    QList<FieldDef> fields;
    size_t c = 0;
    qsizetype rows = columns.empty() ? 0 : columns[0].size();
    for (const FieldDef &def : std::as_const(m_defs)) {
        FieldDef f = def;
        if (def.isLookup()) {
            f.column = -1;
            if (f.type == ValueType::Null)
                f.type = ValueType::Text;
        } else {
            if (c >= columns.size() || columns[c].size() != rows)
                throw DbError(QStringLiteral("字段“%1”没有数据。").arg(def.name));
            // A definition without a type lets the column settle with Text as the fallback. A
            // typed one must match the column's settled type, or the open is refused.
            columns[c].settle(f.type == ValueType::Null ? ValueType::Text : f.type);
            if (f.type != ValueType::Null && columns[c].type() != f.type)
                throw DbError(QStringLiteral("字段“%1”的类型不符。").arg(def.name));
            f.type = columns[c].type();
            f.column = int(c++);
        }
        fields << f;
    }
    if (c != columns.size())
        throw DbError(QStringLiteral("数据列多于字段。"));
    m_fields = fields;
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields[i].name.toLower(), i);
    m_columns = std::make_shared<std::vector<Column>>(std::move(columns));
    m_base.resize(size_t(rows));
    std::iota(m_base.begin(), m_base.end(), 0u);
    openedInMemory();
}

// The common end of both in-memory opens, in the same order as fetch(). The generations move on,
// which invalidates earlier bookmarks and the lookup key index. The filter is bound to the new
// fields before the view is built. 0xFFFFFFFF keeps no row, so the first row becomes current.
void Dataset::openedInMemory()
{
    ++m_generation;
    ++m_dataGeneration;
    m_state = State::Browse;
    if (m_filtered && !m_filter.isEmpty())
        m_filter.bind(*this);
    rebuildView(0xFFFFFFFFu);
    connectLookups();
    notifyReset();
    notifyState();
    notifyCurrent();
    emit opened();
}

// Reruns the query with the present parameters and master key. A pending edit is posted or
// cancelled first. When the fetch throws, fetch() leaves the dataset closed.
void Dataset::requery()
{
    checkActive();
    checkBrowseMode();
    fetch(true);
    notifyReset();
    notifyCurrent();
}

void Dataset::fetch(bool keepView)
{
    // An empty or blank query is refused before anything is cleared.
    if (m_sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("数据集没有查询语句。"));
    try {
        clearRows();
        Statement st(m_conn, m_sql);
        bindMaster(st);
        buildFields(st);
        sqlite3_stmt *h = st.handle();
        // n and cols are read after buildFields(), which gives m_columns one column per result
        // column, so column c of the statement feeds cols[c].
        const int n = int(m_columns->size());
        Column *cols = m_columns->data();
        while (st.next()) {
            // The file's rows read straight from its engine: the common case, kept short.
            if (h)
                for (int c = 0; c < n; ++c)
                    cols[c].appendFromEngine(h, c);
            else
                for (int c = 0; c < n; ++c)
                    cols[c].appendFromEngine(st, c);
        }
        // Gives back the spare capacity the columns built up while growing row by row.
        for (int c = 0; c < n; ++c)
            cols[c].shrinkToFit();
        // Each stored column settles its type from what was fetched, with Text as the fallback,
        // and its field takes the final type.
        for (FieldDef &f : m_fields) {
            if (f.column < 0)
                continue;
            (*m_columns)[size_t(f.column)].settle(ValueType::Text);
            f.type = (*m_columns)[size_t(f.column)].type();
        }
        // The stored order starts as 0..rows-1, the order the query returned.
        const quint32 rows = m_columns->empty() ? 0 : quint32((*m_columns)[0].size());
        m_base.resize(rows);
        std::iota(m_base.begin(), m_base.end(), 0u);
        ++m_generation;
        ++m_dataGeneration;
        m_state = State::Browse;
        Q_UNUSED(keepView);
        if (m_filtered && !m_filter.isEmpty())
            m_filter.bind(*this);
        rebuildView(0xFFFFFFFFu);
        connectLookups();
    } catch (...) {
        clearRows();
        m_fields.clear();
        m_fieldIndex.clear();
        m_state = State::Inactive;
        throw;
    }
}

// Builds two lists. `cols` holds each result column in order, after the resolver and
// setColumnType(). The result holds the field definitions in their order, then every result column
// no definition used. For definitions [名称] and a result [id, 名称], the fields are 名称 (column 1),
// then id (column 0). Throws when a definition names a column the result lacks.
QList<FieldDef> Dataset::fieldsOf(const Statement &st, QList<FieldDef> *columns) const
{
    const QStringList names = resultNames(st);
    QList<FieldDef> cols;
    for (int c = 0; c < names.size(); ++c) {
        FieldDef d;
        d.name = names[c];
        d.column = c;
        d.originTable = st.columnTable(c);
        d.originColumn = st.columnOrigin(c);
        d.declType = st.columnDeclType(c);
        d.type = typeFromDecl(d.declType);
        // A dataset's own resolver replaces the shared default; only one of the two runs.
        if (m_resolver)
            m_resolver(d);
        else if (defaultResolver())
            defaultResolver()(d);
        // A type set by setColumnType() wins over the declared type and the resolver's choice.
        const auto t = m_columnTypes.constFind(d.name.toLower());
        if (t != m_columnTypes.constEnd())
            d.type = *t;
        cols << d;
    }
    QList<FieldDef> fields;
    std::vector<bool> used(size_t(cols.size()), false);
    for (const FieldDef &def : std::as_const(m_defs)) {
        if (def.isLookup()) {
            FieldDef f = def;
            f.column = -1;
            if (f.type == ValueType::Null)
                f.type = ValueType::Text;
            fields << f;
            continue;
        }
        int c = -1;
        // A definition takes the first result column of its name, letter case ignored; the result
        // column's spelling of the name is kept.
        for (int i = 0; i < cols.size() && c < 0; ++i)
            if (cols[i].name.compare(def.name, Qt::CaseInsensitive) == 0)
                c = i;
        if (c < 0)
            throw DbError(QStringLiteral("字段“%1”不在查询结果中。").arg(def.name));
        used[size_t(c)] = true;
        FieldDef f = def;
        const FieldDef &col = cols[c];
        f.name = col.name;
        f.column = col.column;
        f.originTable = col.originTable;
        f.originColumn = col.originColumn;
        f.declType = col.declType;
        // The definition's own settings win; the column's only fill those left unset (type Null,
        // size below zero, empty label).
        if (f.type == ValueType::Null)
            f.type = col.type;
        if (f.size < 0)
            f.size = col.size;
        if (f.label.isEmpty())
            f.label = col.label;
        // The currency flag comes with the column's display format, and only when the definition
        // has no format of its own.
        if (f.displayFormat.isEmpty()) {
            f.displayFormat = col.displayFormat;
            f.currency = f.currency || col.currency;
        }
        fields << f;
    }
    for (int i = 0; i < cols.size(); ++i)
        if (!used[size_t(i)])
            fields << cols[i];
    if (columns)
        *columns = cols;
    return fields;
}

// An open dataset answers with its fields. A closed one prepares its query without running it.
// When the query is empty, or preparing it or matching the definitions throws a DbError, the
// definitions themselves are returned.
QList<FieldDef> Dataset::describeFields() const
{
    if (isActive())
        return m_fields;
    // The query prepared, never run: its columns say what the fields will be.
    try {
        if (!m_sql.trimmed().isEmpty()) {
            Statement st(m_conn, m_sql);
            return fieldsOf(st, nullptr);
        }
    } catch (const DbError &) {
    }
    return m_defs;
}

void Dataset::buildFields(const Statement &st)
{
    QList<FieldDef> cols;
    const QList<FieldDef> fields = fieldsOf(st, &cols);
    m_fields = fields;
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields[i].name.toLower(), i);
    // One column per result column, so fetch() can store column c of the statement at index c.
    // Each is then given the type of the field that reads it.
    m_columns = std::make_shared<std::vector<Column>>();
    m_columns->reserve(size_t(cols.size()));
    for (int c = 0; c < cols.size(); ++c)
        m_columns->emplace_back(ValueType::Null);
    for (const FieldDef &f : std::as_const(m_fields))
        if (f.column >= 0)
            (*m_columns)[size_t(f.column)] = Column(f.type);
}

// A new empty vector replaces the columns rather than clearing them, so a snapshot sharing the old
// ones keeps its values. The cursor, batch changes, edit buffer, writer and key index go too, but
// the fields and state are left alone.
void Dataset::clearRows()
{
    m_columns = std::make_shared<std::vector<Column>>();
    m_base.clear();
    m_view.clear();
    m_changes.clear();
    m_buffer.clear();
    m_writer.reset();
    m_cur = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_insertedFrom = -1;
    m_keyIndex = KeyIndex();
}

// Besides rows and fields, the sort is dropped. The query, parameters, definitions and filter stay
// for the next open.
void Dataset::close()
{
    if (!isActive())
        return;
    clearRows();
    m_fields.clear();
    m_fieldIndex.clear();
    m_sortParts.clear();
    m_sortText.clear();
    m_state = State::Inactive;
    ++m_dataGeneration;
    for (const auto &c : std::as_const(m_lookupLinks))
        disconnect(c);
    m_lookupLinks.clear();
    notifyReset();
    notifyState();
    notifyCurrent();
}

// Runs the query as a command with the same parameter binding as open(). It returns the
// connection's count of changed rows and needs neither an open dataset nor changes to its rows.
int Dataset::execSql()
{
    Statement st(m_conn, m_sql);
    bindMaster(st);
    st.exec();
    return m_conn.changes();
}

// ---- fields -----------------------------------------------------------------------

void Dataset::setFieldDefs(const QList<FieldDef> &defs)
{
    // Definitions are read at the next fetch or openColumns(), so they may change only while the
    // dataset is closed.
    if (isActive())
        throw DbError(QStringLiteral("数据集打开时不能更改字段定义。"));
    m_defs = defs;
}

// Keyed by the lower-case name; takes effect at the next fetch.
void Dataset::setColumnType(const QString &name, ValueType type) { m_columnTypes.insert(name.toLower(), type); }

void Dataset::setFieldResolver(FieldResolver resolver) { m_resolver = std::move(resolver); }

void Dataset::setDefaultFieldResolver(FieldResolver resolver) { defaultResolver() = std::move(resolver); }

// Letter case is ignored, since m_fieldIndex is keyed by lower-case names; -1 means no such field.
int Dataset::fieldIndex(const QString &name) const { return m_fieldIndex.value(name.toLower(), -1); }

const FieldDef &Dataset::field(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("字段“%1”不存在。").arg(name));
    return m_fields[i];
}

ValueType Dataset::fieldType(int field) const { return m_fields[field].type; }

// Null for a lookup field, which has no stored column. The index is not range-checked.
const Column *Dataset::fieldColumn(int field) const
{
    const int c = m_fields[field].column;
    return c < 0 ? nullptr : &(*m_columns)[size_t(c)];
}

Value Dataset::fieldValue(quint32 row, int field) const { return storedValue(row, field); }

// Each distinct source dataset of a lookup is linked once. Its resets, row changes, removals and
// value changes make this dataset announce valuesChanged, since the texts it shows may have
// changed. A lookup on this dataset itself is not linked, as its own valuesChanged would call
// notifyValues() again without end.
void Dataset::connectLookups()
{
    for (const auto &c : std::as_const(m_lookupLinks))
        disconnect(c);
    m_lookupLinks.clear();
    QList<Dataset *> sources;
    for (const FieldDef &f : std::as_const(m_fields))
        if (f.isLookup() && f.lookup.dataset != this && !sources.contains(f.lookup.dataset))
            sources << f.lookup.dataset;
    for (Dataset *src : sources) {
        auto follow = [this] { notifyValues(); };
        m_lookupLinks << connect(src, &Dataset::reset, this, follow)
                      << connect(src, &Dataset::rowChanged, this, follow)
                      << connect(src, &Dataset::rowRemoved, this, follow)
                      << connect(src, &Dataset::valuesChanged, this, follow);
    }
}

// ---- stored rows ---------------------------------------------------------------------

Value Dataset::storedValue(quint32 row, int field) const
{
    // Reads a stored row, never the edit buffer (valueAt() handles that). A lookup field is
    // computed from its key field's stored value, and the recursion lets that key be a lookup
    // itself.
    const FieldDef &f = m_fields[field];
    if (f.isLookup()) {
        const int k = fieldIndex(f.lookup.keyField);
        return k < 0 ? Value() : lookupValue(f, storedValue(row, k));
    }
    return (*m_columns)[size_t(f.column)].value(row);
}

// Indexed by field, not by column; lookup slots are left empty.
std::vector<Value> Dataset::storedRow(quint32 row) const
{
    std::vector<Value> v(size_t(m_fields.size()));
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fields[i].isLookup())
            v[size_t(i)] = (*m_columns)[size_t(m_fields[i].column)].value(row);
    return v;
}

// Copies columns still shared with a snapshot first. Bumping the data generation makes
// findStoredRow() rebuild its index.
void Dataset::storeRow(quint32 row, const std::vector<Value> &values)
{
    ownColumns();
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fields[i].isLookup())
            (*m_columns)[size_t(m_fields[i].column)].set(row, values[size_t(i)]);
    ++m_dataGeneration;
}

// Appends a null to every column and returns the new row's index. The row is in neither m_base nor
// m_view; the caller places it. Rows are never taken out of the columns: a removed row only leaves
// the orders.
quint32 Dataset::newRow()
{
    ownColumns();
    for (Column &c : *m_columns)
        c.appendNull();
    return m_columns->empty() ? 0 : quint32((*m_columns)[0].size() - 1);
}

void Dataset::ownColumns()
{
    // Stored values shared with a snapshot are copied before the first change.
    if (m_columns.use_count() > 1)
        m_columns = std::make_shared<std::vector<Column>>(*m_columns);
}

// Empty when the source is missing or closed, the key is null, either source field is missing, or
// no source row has the key. A text longer than the field's size is cut by GbkText::cut to that
// size, so a lookup of size 10 never shows more than that measure allows.
Value Dataset::lookupValue(const FieldDef &f, const Value &key) const
{
    const Dataset *src = f.lookup.dataset;
    if (!src || !src->isActive() || key.isNull())
        return Value();
    const int kf = src->fieldIndex(f.lookup.lookupKeyField);
    const int rf = src->fieldIndex(f.lookup.resultField);
    if (kf < 0 || rf < 0)
        return Value();
    const qint64 row = src->findStoredRow(kf, key);
    if (row < 0)
        return Value();
    Value v = src->storedValue(quint32(row), rf);
    if (f.size > 0 && v.type() == ValueType::Text)
        v = Value(GbkText::cut(v.toString(), f.size));
    return v;
}

// Keeps one index, for one field at one data generation, and rebuilds it when either differs. Only
// rows in m_base are indexed, and the first row of a repeated key wins. Every value is also
// indexed by its text, so an integer key 5 also finds a stored text "5".
qint64 Dataset::findStoredRow(int field, const Value &key) const
{
    if (m_keyIndex.field != field || m_keyIndex.generation != m_dataGeneration) {
        m_keyIndex = KeyIndex();
        m_keyIndex.field = field;
        m_keyIndex.generation = m_dataGeneration;
        m_keyIndex.rows.reserve(qsizetype(m_base.size()));
        for (const quint32 r : m_base) {
            const Value v = storedValue(r, field);
            if (v.isNull())
                continue;
            if (v.type() == ValueType::Integer) {
                if (!m_keyIndex.ints.contains(v.toInt()))
                    m_keyIndex.ints.insert(v.toInt(), r); // keeps the first row of a key, as below
            } else
                m_keyIndex.allIntegers = false;
            if (!m_keyIndex.rows.contains(v.toString()))
                m_keyIndex.rows.insert(v.toString(), r);
        }
    }
    // Integer keys (the ids lookups follow) are found without building a text per row.
    if (m_keyIndex.allIntegers && key.type() == ValueType::Integer) {
        const auto it = m_keyIndex.ints.constFind(key.toInt());
        return it == m_keyIndex.ints.constEnd() ? -1 : qint64(*it);
    }
    const auto it = m_keyIndex.rows.constFind(key.toString());
    return it == m_keyIndex.rows.constEnd() ? -1 : qint64(*it);
}

// Keys of stored integers (the ids a lookup follows) spanning no more than a few times the
// source's rows: each key's rank is read from a table over the span, not hashed per row.
bool Dataset::denseLookupSortKeys(const FieldDef &f, int k, int kf, const std::vector<quint32> &rows,
                                  const std::vector<quint32> &ranks, const Column &shown,
                                  std::vector<qint64> &out) const
{
    const Dataset &src = *f.lookup.dataset;
    if (m_fields[k].isLookup() || src.m_fields[kf].isLookup())
        return false;
    const Column &keys = (*m_columns)[size_t(m_fields[k].column)];
    const Column &srcKeys = (*src.m_columns)[size_t(src.m_fields[kf].column)];
    if (keys.type() != ValueType::Integer || srcKeys.type() != ValueType::Integer || src.m_base.empty())
        return false;
    // lo and hi span the source's non-null keys; lo > hi afterwards means they are all null.
    qint64 lo = std::numeric_limits<qint64>::max(), hi = std::numeric_limits<qint64>::min();
    for (const quint32 sr : src.m_base)
        if (!srcKeys.isNull(sr)) {
            lo = std::min(lo, srcKeys.intAt(sr));
            hi = std::max(hi, srcKeys.intAt(sr));
        }
    // The unsigned difference cannot overflow. The table may span up to four times the source's
    // rows plus 1024: a source of 1000 rows allows keys spread over 5024 values.
    if (lo > hi || quint64(hi) - quint64(lo) > quint64(src.m_base.size()) * 4 + 1024)
        return false;
    // The rank a null text gets, which also serves rows whose key matches no source row, so those
    // sort with the blanks.
    const qint64 none = ranks[StringPool::kNull];
    constexpr qint64 kUnset = -1;
    std::vector<qint64> byKey(size_t(hi - lo) + 1, kUnset);
    for (const quint32 sr : src.m_base) // the first row of a key, as findStoredRow()
        if (!srcKeys.isNull(sr) && byKey[size_t(srcKeys.intAt(sr) - lo)] == kUnset)
            byKey[size_t(srcKeys.intAt(sr) - lo)] = qint64(ranks[shown.textIndex(sr)]);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Null keys and keys outside [lo, hi] take the null rank without touching the table.
        const qint64 key = keys.isNull(rows[i]) ? 0 : keys.intAt(rows[i]);
        const qint64 rank = keys.isNull(rows[i]) || key < lo || key > hi ? kUnset : byKey[size_t(key - lo)];
        out[i] = rank == kUnset ? none : rank;
    }
    return true;
}

// The source's stored Text column behind a lookup, whose ranks can stand for the shown texts. Null
// when the lookup is cut to a size, the source is closed, the result field is missing or a lookup,
// or its column is not Text.
const Column *Dataset::lookupRankedColumn(const FieldDef &f) const
{
    // A cut lookup shows a shortened text, which may sort differently: not ranked this way.
    const Dataset *src = f.lookup.dataset;
    if (f.size > 0 || !src || !src->isActive())
        return nullptr;
    const int rf = src->fieldIndex(f.lookup.resultField);
    if (rf < 0 || src->m_fields[rf].isLookup())
        return nullptr;
    const Column &rc = (*src->m_columns)[size_t(src->m_fields[rf].column)];
    return rc.type() == ValueType::Text ? &rc : nullptr;
}

// Fills `out` with the source's collation rank for each row's looked-up text. The dense table is
// tried first, then findStoredRow() per row. Returns false when the lookup cannot be ranked this
// way, and sortKeys() then builds the looked-up values itself.
bool Dataset::lookupSortKeys(const FieldDef &f, const std::vector<quint32> &rows, std::vector<qint64> &out) const
{
    // The collation ranks of the source's own text column serve every row: no text
    // is built or compared per row; other lookups take the general way.
    const Column *rc = lookupRankedColumn(f);
    if (!rc)
        return false;
    const Dataset *src = f.lookup.dataset;
    const int k = fieldIndex(f.lookup.keyField), kf = src->fieldIndex(f.lookup.lookupKeyField);
    if (k < 0 || kf < 0)
        return false;
    const std::vector<quint32> &ranks = rc->pool().ranks();
    const qint64 none = ranks[StringPool::kNull];
    out.resize(rows.size());
    if (denseLookupSortKeys(f, k, kf, rows, ranks, *rc, out))
        return true;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Value key = storedValue(rows[i], k);
        const qint64 sr = key.isNull() ? -1 : src->findStoredRow(kf, key);
        out[i] = sr < 0 ? none : qint64(ranks[rc->textIndex(sr)]);
    }
    return true;
}

// ---- navigation -------------------------------------------------------------------------

void Dataset::checkActive() const
{
    if (!isActive())
        throw DbError(QStringLiteral("数据集没有打开。"));
}

// Leaving an edit implicitly: a modified buffer is posted, an untouched one is cancelled, which
// drops a blank inserted row. When post() throws, the edit stays open and the caller's move does
// not happen.
void Dataset::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

// Clamps into the view, or -1 when it is empty: index 9 in a view of 5 gives 4. currentChanged is
// sent only when the index differs, so callers set m_cur to -2 to force it.
void Dataset::setCurrent(int index)
{
    const int old = m_cur;
    m_cur = m_view.empty() ? -1 : std::clamp(index, 0, int(m_view.size()) - 1);
    if (m_cur != old)
        notifyCurrent();
}

void Dataset::first()
{
    checkActive();
    checkBrowseMode();
    setCurrent(0);
    // bof and eof are set after the move, because setCurrent() leaves them as they were.
    m_bof = true;
    m_eof = m_view.empty();
}

void Dataset::last()
{
    checkActive();
    checkBrowseMode();
    setCurrent(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void Dataset::next()
{
    checkActive();
    checkBrowseMode();
    // At the last row nothing moves and only eof is set, so a loop calling next() until eof ends
    // on the last row.
    if (m_cur + 1 < int(m_view.size())) {
        setCurrent(m_cur + 1);
        m_bof = m_eof = false;
    } else {
        m_eof = true;
        m_bof = m_view.empty();
    }
}

void Dataset::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_cur > 0) {
        setCurrent(m_cur - 1);
        m_bof = m_eof = false;
    } else {
        m_bof = true;
        m_eof = m_view.empty();
    }
}

void Dataset::moveTo(int index)
{
    checkActive();
    // Returns before checkBrowseMode(), so asking for the current row keeps an open edit open.
    if (index == m_cur)
        return;
    checkBrowseMode();
    setCurrent(index);
    m_bof = m_eof = m_view.empty();
}

// ---- current row ----------------------------------------------------------------------------

std::optional<Money> Dataset::moneySum(int field) const
{
    // An index out of range gives a default Money. A value the general path cannot read as money
    // gives nullopt.
    if (field < 0 || field >= m_fields.size())
        return Money();
    const FieldDef &f = m_fields[field];
    const Column *c = f.isLookup() ? nullptr : &(*m_columns)[size_t(f.column)];
    const bool editing = m_state == State::Edit || m_state == State::Insert;
    MoneySum sum;
    // The fast path reads stored values, so it runs only outside editing, when no buffer can
    // differ from them.
    if (c && c->type() == ValueType::Money && !editing) {
        // Straight down the stored units: a footer over a million rows builds no value per row.
        // The view is always some of the stored rows; as many as they are, it is all of them in
        // another order, and the stored order reads memory in sequence (a sorted view does not).
        for (const quint32 r : m_view.size() == m_base.size() ? m_base : m_view)
            if (!c->isNull(r))
                sum += Money::fromUnits(c->intAt(r));
        return sum.total();
    }
    // The general path reads through valueAt(), so it sees the edit buffer and lookup values.
    for (int i = 0; i < int(m_view.size()); ++i) {
        const std::optional<Money> m = valueAt(i, field).toMoney();
        if (!m)
            return std::nullopt;
        sum += *m;
    }
    return sum.total();
}

Value Dataset::valueAt(int index, int field) const
{
    // Out-of-range indexes, including -1 when there is no current row, give an empty Value.
    if (index < 0 || index >= int(m_view.size()) || field < 0 || field >= m_fields.size())
        return Value();
    const quint32 row = m_view[size_t(index)];
    // The row being edited or inserted reads the buffer. Its lookups follow the buffered key, so
    // changing a key shows the new lookup text at once.
    if ((m_state == State::Edit || m_state == State::Insert) && row == m_editRow) {
        const FieldDef &f = m_fields[field];
        if (!f.isLookup())
            return m_buffer[size_t(field)];
        const int k = fieldIndex(f.lookup.keyField);
        return k < 0 ? Value() : lookupValue(f, m_buffer[size_t(k)]);
    }
    return storedValue(row, field);
}

QString Dataset::displayTextAt(int index, int field) const
{
    if (field < 0 || field >= m_fields.size())
        return QString();
    const FieldDef &f = m_fields[field];
    // The index is checked by valueAt(); only the field is checked here.
    return Formatter::displayText(valueAt(index, field), f.type, f.displayFormat, f.currency);
}

// View positions of the first row holding each distinct value, in view order. For values
// 7,3,7,null,3,null it returns 0,1,3. When a row's value cannot be told this way (while editing,
// for bytes, or for a lookup without a stored key), every position is returned.
std::vector<int> Dataset::rowsOfDistinctValues(int field) const
{
    std::vector<int> rows;
    if (field < 0 || field >= m_fields.size())
        return rows;
    // A lookup shows what its key finds: rows with one key show one text.
    const FieldDef &f = m_fields[field];
    const int stored = f.isLookup() ? fieldIndex(f.lookup.keyField) : field;
    const bool editing = m_state == State::Edit || m_state == State::Insert;
    if (stored < 0 || m_fields[stored].isLookup() || editing
        || (*m_columns)[size_t(m_fields[stored].column)].type() == ValueType::Bytes) {
        rows.resize(m_view.size());
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    const Column &c = (*m_columns)[size_t(m_fields[stored].column)];
    const bool real = c.type() == ValueType::Float;
    // A text's pool index, a number's or a date's value, a float's bits.
    const auto key = [&](quint32 r) { return real ? std::bit_cast<qint64>(c.realAt(r)) : c.intAt(r); };
    qint64 lo = std::numeric_limits<qint64>::max(), hi = std::numeric_limits<qint64>::min();
    for (const quint32 r : m_view)
        if (!c.isNull(r)) {
            lo = std::min(lo, key(r));
            hi = std::max(hi, key(r));
        }
    // Keys close together (pool indexes, dates, ids) are marked in a bitmap, others hashed.
    const bool dense = !real && lo <= hi && quint64(hi) - quint64(lo) < (quint64(1) << 24);
    std::vector<bool> marked(dense ? size_t(hi - lo) + 1 : 0);
    QHash<qint64, bool> hashed;
    bool nullSeen = false;
    for (size_t i = 0; i < m_view.size(); ++i) {
        const quint32 r = m_view[i];
        bool fresh;
        if (c.isNull(r)) {
            fresh = !std::exchange(nullSeen, true);
        } else if (dense) {
            const auto at = marked.begin() + qsizetype(key(r) - lo);
            fresh = !*at;
            *at = true;
        } else {
            // exchange() marks the key and tells in one step whether it was already marked.
            fresh = !std::exchange(hashed[key(r)], true);
        }
        if (fresh)
            rows.push_back(int(i));
    }
    return rows;
}

Value Dataset::value(int field) const
{
    // Only the field is checked; with no current row the value is empty.
    if (field < 0 || field >= m_fields.size())
        throw DbError(QStringLiteral("字段序号 %1 超出范围。").arg(field));
    return valueAt(m_cur, field);
}

Value Dataset::value(const QString &name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(QStringLiteral("字段“%1”不存在。").arg(name));
    return valueAt(m_cur, f);
}

QString Dataset::displayText(const QString &name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(QStringLiteral("字段“%1”不存在。").arg(name));
    return displayTextAt(m_cur, f);
}

void Dataset::setValue(const QString &name, const Value &v)
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(QStringLiteral("字段“%1”不存在。").arg(name));
    setValue(f, v);
}

void Dataset::setValue(int field, const Value &v)
{
    // The field index is not range-checked. The dataset must be editing, and lookups and read-only
    // fields are refused.
    const FieldDef &f = m_fields[field];
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("数据集不在编辑状态，不能修改字段“%1”。").arg(f.caption()));
    if (f.isLookup() || f.readOnly)
        throw DbError(QStringLiteral("字段“%1”是只读的，不能修改。").arg(f.caption()));
    Value converted;
    // Kept converted when it fits; kept as typed otherwise, for post to refuse.
    m_buffer[size_t(field)] = Formatter::convert(v, f.type, &converted, nullptr) ? converted : v;
    m_modified = true;
    notifyRow(m_cur);
}

// ---- editing -------------------------------------------------------------------------------------

void Dataset::edit()
{
    checkActive();
    // Already editing: nothing to do. An empty view cannot edit a row, so the call becomes an
    // append().
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_view.empty()) {
        append();
        return;
    }
    m_editRow = m_view[size_t(m_cur)];
    // The buffer starts as the stored row; lookup slots stay empty since lookups are computed.
    m_buffer = storedRow(m_editRow);
    m_modified = false;
    m_state = State::Edit;
    notifyState();
}

void Dataset::append()
{
    checkActive();
    checkBrowseMode();
    // The row current before the insert; cancel() returns to it.
    m_insertedFrom = m_cur;
    const quint32 row = newRow();
    notifyAboutToInsert(int(m_view.size()));
    // The new row goes last in both orders, whatever the sort or filter; rebuildView() places it
    // only at the next rebuild.
    m_base.push_back(row);
    m_view.push_back(row);
    m_editRow = row;
    m_buffer.assign(size_t(m_fields.size()), Value());
    m_modified = false;
    m_state = State::Insert;
    m_cur = int(m_view.size()) - 1;
    m_bof = m_eof = false;
    notifyInserted(m_cur);
    notifyCurrent();
    notifyState();
}

void Dataset::insert()
{
    checkActive();
    checkBrowseMode();
    // Inserts at the current row, or at 0 with none. In the stored order it goes before the row
    // shown there, so an unsorted view keeps it in place.
    const int at = std::max(m_cur, 0);
    m_insertedFrom = m_cur;
    const quint32 row = newRow();
    notifyAboutToInsert(at);
    if (at < int(m_view.size())) {
        const auto b = std::find(m_base.begin(), m_base.end(), m_view[size_t(at)]);
        m_base.insert(b, row);
    } else {
        m_base.push_back(row);
    }
    m_view.insert(m_view.begin() + at, row);
    m_editRow = row;
    m_buffer.assign(size_t(m_fields.size()), Value());
    m_modified = false;
    m_state = State::Insert;
    m_cur = at;
    m_bof = m_eof = false;
    notifyInserted(m_cur);
    notifyCurrent();
    notifyState();
}

// Validates a copy of the buffer and leaves the buffer as typed, so a refused post keeps the
// user's input. Each value is converted to its field's type. Text longer than the size, counted in
// QString characters, is refused: 12 characters in a field of 10 throws. A required field that is
// null, or empty text, is refused too.
std::vector<Value> Dataset::checkedBuffer() const
{
    std::vector<Value> out = m_buffer;
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef &f = m_fields[i];
        if (f.isLookup())
            continue;
        Value &v = out[size_t(i)];
        QString why;
        Value converted;
        if (!Formatter::convert(v, f.type, &converted, &why))
            throw DbError(QStringLiteral("字段“%1”的值不正确：%2").arg(f.caption(), why));
        v = converted;
        if (f.type == ValueType::Text && f.size > 0 && !v.isNull() && v.toString().size() > f.size)
            throw DbError(QStringLiteral("字段“%1”最多 %2 个字符，现在是 %3 个字符，请缩短后再保存。")
                              .arg(f.caption())
                              .arg(f.size)
                              .arg(v.toString().size()));
        if (f.required && (v.isNull() || (f.type == ValueType::Text && v.toString().isEmpty())))
            throw DbError(QStringLiteral("字段“%1”必须输入。").arg(f.caption()));
    }
    return out;
}

DatasetWriter &Dataset::writer()
{
    // Built on first use and kept until setUpdateTable(), setKeyFields() or clearRows() resets it.
    if (!m_writer) {
        QString table = m_updateTable;
        // Without an update table, the table is the one origin every stored field shares: fields
        // from two tables throw, and fields from none throw.
        if (table.isEmpty()) {
            for (const FieldDef &f : std::as_const(m_fields)) {
                if (f.isLookup() || f.originTable.isEmpty())
                    continue;
                if (table.isEmpty())
                    table = f.originTable;
                else if (table.compare(f.originTable, Qt::CaseInsensitive) != 0)
                    throw DbError(QStringLiteral("查询来自多个表，没有指定要写入的表，不能保存。"));
            }
            if (table.isEmpty())
                throw DbError(QStringLiteral("查询结果不来自任何表，不能保存。"));
        }
        m_writer = std::make_unique<DatasetWriter>(m_conn, table, m_fields, m_keyFields);
    }
    return *m_writer;
}

// The values to take back after a write, as field and value pairs. Without a reread query the
// writer reads back. With one, unnamed parameters get the first key field's value and named ones
// get the dataset's parameters. Only the first result row is read, columns are matched to fields
// by name, and no row means nothing changes.
std::vector<std::pair<int, Value>> Dataset::reread(DatasetWriter &w, const std::vector<Value> &row)
{
    if (m_rereadSql.isEmpty())
        return w.readBack(row);
    std::vector<std::pair<int, Value>> out;
    Statement st(m_conn, m_rereadSql);
    for (int i = 1; i <= st.parameterCount(); ++i) {
        const QString name = st.parameterName(i);
        st.bind(i, name.isEmpty() ? row[size_t(w.keyFields().front())] : m_params.value(name.toLower()));
    }
    if (!st.next())
        return out;
    const QStringList names = resultNames(st);
    for (int c = 0; c < names.size(); ++c) {
        const int f = fieldIndex(names[c]);
        if (f >= 0 && !m_fields[f].isLookup())
            out.emplace_back(f, Column::engineValue(st, c, m_fields[f].type));
    }
    return out;
}

void Dataset::post()
{
    checkActive();
    // Outside editing there is nothing to post.
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    std::vector<Value> row = checkedBuffer();
    const bool inserting = m_state == State::Insert;
    if (m_batch) {
        // Batch mode only records the change. A row keeps its first entry, so an inserted row
        // edited again stays Inserted, and a modified row keeps the values it had before its first
        // edit, which cancelUpdates() restores. Posting an unchanged row records nothing.
        if (inserting) {
            m_changes.insert(m_editRow, Change{Change::Inserted, {}, ++m_changeSeq});
        } else if (!m_changes.contains(m_editRow) && row != storedRow(m_editRow)) {
            m_changes.insert(m_editRow, Change{Change::Modified, storedRow(m_editRow), ++m_changeSeq});
        }
    } else {
        DatasetWriter &w = writer();
        const std::vector<Value> original = storedRow(m_editRow);
        WriteScope scope(m_conn);
        bool wrote = true;
        // When updateRow() reports nothing written, the reread is skipped. When anything here
        // throws, the scope rolls back, and the dataset stays in its edit with the buffer as
        // typed.
        if (inserting)
            w.insertRow(row);
        else
            wrote = w.updateRow(original, row);
        if (wrote)
            for (const auto &[f, v] : reread(w, row))
                row[size_t(f)] = v;
        scope.release();
    }
    keepPosted(row);
}

// For a row already written by other code: no checks and no write. The reread only takes the
// stored form of the values into the dataset.
void Dataset::postWritten()
{
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // What was typed may differ from what the writer stored (trimmed, say): the file's row counts.
    std::vector<Value> row = m_buffer;
    for (const auto &[f, v] : reread(writer(), row))
        row[size_t(f)] = v;
    keepPosted(row);
}

// Stores the row, returns to Browse and tells views the row changed. When the filter now rejects
// the row, it leaves the view (not the stored order), and the row after it becomes current.
void Dataset::keepPosted(std::vector<Value> &row)
{
    storeRow(m_editRow, row);
    m_buffer = row;
    m_state = State::Browse;
    m_modified = false;
    m_insertedFrom = -1;
    notifyRow(m_cur);
    notifyState();
    if (m_filtered && !m_filter.isEmpty() && !passesFilter(m_editRow)) {
        const int at = m_cur;
        notifyAboutToRemove(at);
        m_view.erase(m_view.begin() + at);
        notifyRemoved(at);
        setCurrent(at);
        m_eof = m_view.empty();
    }
}

void Dataset::cancel()
{
    // Removes the unsaved row from both orders; its values stay in the columns, unreachable. The
    // row current before the insert becomes current again, or the same position when there was
    // none.
    if (m_state == State::Insert) {
        const int at = m_cur;
        // Browse before the views hear of the removal: a view that moves its current row
        // away from the leaving one must not cancel the insert a second time.
        m_state = State::Browse;
        m_modified = false;
        notifyAboutToRemove(at);
        m_view.erase(m_view.begin() + at);
        m_base.erase(std::find(m_base.begin(), m_base.end(), m_editRow));
        notifyRemoved(at);
        // The position may equal the old one while the row differs, so -2 makes setCurrent()
        // notify.
        m_cur = -2; // force the notification of the row that becomes current
        setCurrent(m_insertedFrom >= 0 ? m_insertedFrom : at);
        m_eof = m_bof = m_view.empty();
        notifyState();
    } else if (m_state == State::Edit) {
        m_buffer.clear();
        m_state = State::Browse;
        m_modified = false;
        notifyRow(m_cur);
        notifyState();
    }
    // Also reached in Browse, where only this reset happens.
    m_insertedFrom = -1;
}

// Ends any edit by cancelling it, and returns false when the edit was an insert, which the cancel
// has already dropped.
bool Dataset::endEditForDelete()
{
    checkActive();
    // A row being inserted is only dropped; an edited one is deleted as it was stored.
    const bool inserting = m_state == State::Insert;
    if (m_state != State::Browse)
        cancel();
    return !inserting;
}

void Dataset::deleteRecord()
{
    if (!endEditForDelete())
        return;
    // Throws only after the edit was ended, so a cancelled edit stays cancelled.
    if (m_view.empty())
        throw DbError(QStringLiteral("数据集是空的，不能删除记录。"));
    const quint32 row = m_view[size_t(m_cur)];
    // Deleting a row inserted in this batch forgets it. A modified row turns Deleted and keeps its
    // original values. Any other row is recorded as Deleted with its stored values.
    if (m_batch) {
        auto it = m_changes.find(row);
        if (it != m_changes.end() && it->kind == Change::Inserted)
            m_changes.erase(it);
        else if (it != m_changes.end())
            it->kind = Change::Deleted;
        else
            m_changes.insert(row, Change{Change::Deleted, storedRow(row), ++m_changeSeq});
    } else {
        DatasetWriter &w = writer();
        WriteScope scope(m_conn);
        // The delete matches the stored values; a throw rolls it back and leaves the row in the
        // view.
        w.deleteRow(storedRow(row));
        scope.release();
    }
    dropCurrent();
}

// Drops the current row without writing, for a row deleted by other code.
void Dataset::deleteWritten()
{
    if (endEditForDelete() && !m_view.empty())
        dropCurrent();
}

std::vector<Value> Dataset::storedCurrentRow() const
{
    // With no current row, one empty value per field.
    if (m_cur < 0 || m_cur >= int(m_view.size()))
        return std::vector<Value>(size_t(m_fields.size()));
    return storedRow(m_view[size_t(m_cur)]);
}

// The view must hold a current row. The row leaves both orders, and the data generation moves on
// so the key index drops it. The next row takes its position; from position 4 of 5, the current
// row becomes 3.
void Dataset::dropCurrent()
{
    const quint32 row = m_view[size_t(m_cur)];
    const int at = m_cur;
    notifyAboutToRemove(at);
    m_view.erase(m_view.begin() + at);
    m_base.erase(std::find(m_base.begin(), m_base.end(), row));
    ++m_dataGeneration;
    notifyRemoved(at);
    m_cur = -2;
    setCurrent(at);
    m_bof = m_eof = m_view.empty();
}

// ---- write settings -----------------------------------------------------------------------------------------

void Dataset::setUpdateTable(const QString &table)
{
    // The writer is dropped so the next write builds one for the new table.
    m_updateTable = table;
    m_writer.reset();
}

void Dataset::setKeyFields(const QStringList &fields)
{
    m_keyFields = fields;
    m_writer.reset();
}

void Dataset::setRereadSql(const QString &sql) { m_rereadSql = sql; }

// ---- batch ------------------------------------------------------------------------------------------

void Dataset::setBatchMode(bool on)
{
    // Refused while batch changes wait, since they would otherwise be written, or lost, under the
    // other mode.
    if (!m_changes.empty())
        throw DbError(QStringLiteral("还有没有写入的修改，不能更改数据集的写入方式。"));
    m_batch = on;
}

void Dataset::applyUpdates()
{
    checkActive();
    checkBrowseMode();
    if (m_changes.empty())
        return;
    DatasetWriter &w = writer();
    // Written in order: deletes first, then modifications, then inserts, each group in the order
    // recorded. For r5 Inserted (seq 1), r2 Modified (seq 2) and r9 Deleted (seq 3), the order is
    // r9, r2, r5, so a deleted row is gone from the table before any insert runs.
    QList<quint32> rows = m_changes.keys();
    auto rank = [this](quint32 r) {
        const Change &c = m_changes[r];
        return std::pair(c.kind == Change::Deleted ? 0 : c.kind == Change::Modified ? 1 : 2, c.seq);
    };
    std::sort(rows.begin(), rows.end(), [&](quint32 a, quint32 b) { return rank(a) < rank(b); });
    std::vector<std::pair<quint32, std::vector<Value>>> written;
    {
        // One scope for the whole batch: a failure rolls back every write, and the changes and
        // stored values stay as they were, so the batch can be applied again.
        WriteScope scope(m_conn);
        for (const quint32 r : std::as_const(rows)) {
            const Change &c = m_changes[r];
            if (c.kind == Change::Deleted) {
                w.deleteRow(c.original);
                continue;
            }
            std::vector<Value> now = storedRow(r);
            // Inserts and changes write the row's present stored values; an update that wrote
            // nothing is not reread.
            const bool wrote = c.kind == Change::Inserted ? (w.insertRow(now), true) : w.updateRow(c.original, now);
            if (wrote)
                for (const auto &[f, v] : reread(w, now))
                    now[size_t(f)] = v;
            written.emplace_back(r, std::move(now));
        }
        scope.release();
    }
    // Only now, with every write done, does the dataset take the written state.
    for (const auto &[r, values] : written)
        storeRow(r, values);
    m_changes.clear();
    notifyValues();
}

// Ends an open edit by cancelling it. The stored order then loses batch-inserted rows, deleted
// rows come back, and modified and deleted rows take back their original values. Sorting by stored
// index puts rows back in the order they were stored. The current row stays current when it is
// still shown.
void Dataset::cancelUpdates()
{
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    if (m_changes.empty())
        return;
    const quint32 keep = m_cur >= 0 ? m_view[size_t(m_cur)] : 0xFFFFFFFFu;
    std::vector<quint32> base;
    base.reserve(m_base.size());
    for (const quint32 r : m_base) {
        const auto it = m_changes.constFind(r);
        if (it == m_changes.constEnd() || it->kind != Change::Inserted)
            base.push_back(r);
    }
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        if (it->kind == Change::Deleted)
            base.push_back(it.key());
        if (it->kind != Change::Inserted)
            storeRow(it.key(), it->original);
    }
    std::sort(base.begin(), base.end());
    m_base.swap(base);
    m_changes.clear();
    ++m_dataGeneration;
    rebuildView(keep);
    notifyReset();
    notifyCurrent();
}

// ---- sort and filter ------------------------------------------------------------------------------------

namespace {

// NULLs sort first: they were keyed as the smallest number there is, which stretches the
// keys' range to the full 64 bits and the radix sort to four passes. Keyed instead just
// below the smallest value, a column of amounts with a few blanks sorts in as few passes
// as one without.
void nullsJustBelow(std::vector<qint64> &keys)
{
    // kNull is the key sortKeys() gives a null value.
    constexpr qint64 kNull = std::numeric_limits<qint64>::min();
    qint64 lo = std::numeric_limits<qint64>::max();
    bool nulls = false;
    for (const qint64 k : keys) {
        if (k == kNull)
            nulls = true;
        else
            lo = std::min(lo, k);
    }
    // Nothing to do without nulls, when the smallest value is already next to kNull, or when every
    // key is null (lo stayed max). Keys 500, null, 300 become 500, 299, 300.
    if (!nulls || lo == kNull + 1 || lo == std::numeric_limits<qint64>::max())
        return;
    std::replace(keys.begin(), keys.end(), kNull, lo - 1);
}

} // namespace

// One 64-bit key per row for one sort part. Text gets its pool's collation rank, numbers and dates
// their integer, floats floatKey(), and nulls the smallest key; bytes all share 0 and do not
// order. A lookup the ranked path cannot take is built into a temporary column, which is indexed
// by position rather than by stored row.
void Dataset::sortKeys(const SortOrder::Part &part, const std::vector<quint32> &rows, SortOrder::Keys &out) const
{
    const int fi = fieldIndex(part.field);
    if (fi < 0)
        throw DbError(QStringLiteral("排序字段“%1”不存在。").arg(part.field));
    const FieldDef &f = m_fields[fi];
    out.descending = part.descending;
    // The fast path fills the values and returns; otherwise the general build below runs.
    if (f.isLookup() && lookupSortKeys(f, rows, out.values))
        return;
    out.values.resize(rows.size());
    Column temp(f.type);
    const Column *col = nullptr;
    if (f.isLookup()) {
        for (const quint32 r : rows)
            temp.append(storedValue(r, fi));
    } else {
        col = &(*m_columns)[size_t(f.column)];
    }
    const Column &c = col ? *col : temp;
    // A stored column is read at the stored row; the temporary column holds one value per position
    // of `rows`.
    auto at = [&](size_t i) { return col ? qsizetype(rows[i]) : qsizetype(i); };
    switch (c.type()) {
    case ValueType::Text: {
        const std::vector<quint32> &ranks = c.pool().ranks();
        for (size_t i = 0; i < rows.size(); ++i)
            out.values[i] = ranks[c.textIndex(at(i))];
        break;
    }
    case ValueType::Float:
        for (size_t i = 0; i < rows.size(); ++i)
            out.values[i] = c.isNull(at(i)) ? std::numeric_limits<qint64>::min() : floatKey(c.realAt(at(i)));
        nullsJustBelow(out.values);
        break;
    case ValueType::Bytes:
        std::fill(out.values.begin(), out.values.end(), 0);
        break;
    default:
        for (size_t i = 0; i < rows.size(); ++i)
            out.values[i] = c.isNull(at(i)) ? std::numeric_limits<qint64>::min() : c.intAt(at(i));
        nullsJustBelow(out.values);
        break;
    }
}

// Computes a text column's collation ranks now; the result is discarded, so only the ranks() call
// itself matters. Fields that are out of range, not Text, or lookups that cannot be ranked are
// ignored.
void Dataset::prepareSortKeys(int field) const
{
    if (!isActive() || field < 0 || field >= m_fields.size())
        return;
    const FieldDef &f = m_fields[field];
    const Column *c = f.isLookup() ? lookupRankedColumn(f) : f.column >= 0 ? &(*m_columns)[size_t(f.column)] : nullptr;
    if (c && c->type() == ValueType::Text)
        c->pool().ranks();
}

bool Dataset::passesFilter(quint32 row) const
{
    // Unfiltered, every row passes.
    return !m_filtered || m_filter.matches(row);
}

// Filters the stored order, then sorts it by each sort part. `keepRow` stays current when the view
// still shows it; otherwise the first row does, or none when the view is empty. bof is always set.
void Dataset::rebuildView(quint32 keepRow)
{
    std::vector<quint32> view;
    if (m_filtered && !m_filter.isEmpty()) {
        view.reserve(m_base.size());
        for (const quint32 r : m_base)
            if (m_filter.matches(r))
                view.push_back(r);
    } else {
        view = m_base;
    }
    if (!m_sortParts.isEmpty()) {
        std::vector<SortOrder::Keys> keys(size_t(m_sortParts.size()));
        for (int i = 0; i < m_sortParts.size(); ++i)
            sortKeys(m_sortParts[i], view, keys[size_t(i)]);
        SortOrder::sort(view, keys);
    }
    m_view.swap(view);
    int cur = m_view.empty() ? -1 : 0;
    if (keepRow != 0xFFFFFFFFu) {
        const auto it = std::find(m_view.begin(), m_view.end(), keepRow);
        if (it != m_view.end())
            cur = int(it - m_view.begin());
    }
    m_cur = cur;
    m_bof = true;
    m_eof = m_view.empty();
}

void Dataset::setSortText(const QString &text)
{
    // Parsing throws before anything changes. A closed dataset only keeps the parts for its next
    // open.
    const QList<SortOrder::Part> parts = SortOrder::parse(text);
    if (!isActive()) {
        m_sortParts = parts;
        m_sortText = text;
        return;
    }
    // Every field is checked before the edit is ended or the sort replaced.
    for (const SortOrder::Part &p : parts)
        if (fieldIndex(p.field) < 0)
            throw DbError(QStringLiteral("排序字段“%1”不存在。").arg(p.field));
    checkBrowseMode();
    const quint32 keep = m_cur >= 0 ? m_view[size_t(m_cur)] : 0xFFFFFFFFu;
    m_sortParts = parts;
    m_sortText = text;
    rebuildView(keep);
    notifyReset();
    notifyCurrent();
}

void Dataset::setFilterText(const QString &text)
{
    // Parsed, and bound when it will be used at once, before any state changes, so a bad filter
    // leaves the old one in place. A filter stored while off or closed is bound by setFiltered()
    // or at open.
    FilterExpression parsed(text); // throws before anything changes
    if (isActive() && m_filtered)
        parsed.bind(*this);
    if (isActive())
        checkBrowseMode();
    m_filter = std::move(parsed);
    // The generation moves on even when the view stays as it is.
    ++m_filterGeneration;
    if (isActive() && m_filtered) {
        rebuildView(0xFFFFFFFFu);
        notifyReset();
        notifyCurrent();
    }
}

void Dataset::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    ++m_filterGeneration;
    if (!isActive()) {
        m_filtered = on;
        return;
    }
    // Binding comes before the edit ends and the flag changes, so a filter that cannot bind
    // changes nothing.
    if (on)
        m_filter.bind(*this);
    checkBrowseMode();
    const quint32 keep = m_cur >= 0 ? m_view[size_t(m_cur)] : 0xFFFFFFFFu;
    m_filtered = on;
    // Switching the filter on makes the first passing row current; off keeps the row.
    rebuildView(on ? 0xFFFFFFFFu : keep);
    notifyReset();
    notifyCurrent();
}

// ---- locate, bookmarks ------------------------------------------------------------------------------------

bool Dataset::locate(const QString &fieldName, const Value &v, LocateOptions options)
{
    // Searches the view from the top and makes the first match current. A match is on text when
    // the field is Text or any option is set; options never compare non-text values by type.
    // Otherwise the searched value is converted to the field's type, and a value that cannot be
    // converted finds nothing. A null searches for the first null. With PartialKey and
    // CaseInsensitive, "ab" finds "ABC".
    checkActive();
    const int fi = fieldIndex(fieldName);
    if (fi < 0)
        throw DbError(QStringLiteral("字段“%1”不存在。").arg(fieldName));
    const FieldDef &f = m_fields[fi];
    const Column *col = f.isLookup() ? nullptr : &(*m_columns)[size_t(f.column)];
    const bool textMatch = f.type == ValueType::Text || options != LocateOptions();
    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString wanted = v.toString();
    auto textMatches = [&](const QString &s) {
        return options.testFlag(PartialKey) ? s.startsWith(wanted, cs) : s.compare(wanted, cs) == 0;
    };
    Value typed;
    if (!textMatch && !v.isNull() && !Formatter::convert(v, f.type, &typed, nullptr))
        return false;
    // Per pool index: -1 not yet tested, 0 no match, 1 match. Each distinct text is compared once,
    // however many rows share it.
    std::vector<qint8> memo;
    int found = -1;
    for (size_t i = 0; i < m_view.size() && found < 0; ++i) {
        const quint32 r = m_view[i];
        if (v.isNull()) {
            if (col ? col->isNull(r) : storedValue(r, fi).isNull())
                found = int(i);
            continue;
        }
        if (textMatch && col && col->type() == ValueType::Text) {
            const quint32 idx = col->textIndex(r);
            if (idx == StringPool::kNull)
                continue;
            if (memo.size() <= idx)
                memo.resize(col->pool().size(), -1);
            if (memo[idx] < 0)
                memo[idx] = textMatches(col->pool().text(idx)) ? 1 : 0;
            if (memo[idx] == 1)
                found = int(i);
            continue;
        }
        // Lookups and other types compare stored values; the edit buffer is not searched.
        const Value x = storedValue(r, fi);
        if (x.isNull())
            continue;
        if (textMatch ? textMatches(x.toString()) : x == typed)
            found = int(i);
    }
    if (found < 0)
        return false;
    // Ends an open edit only on a match, so a failed locate leaves it open.
    checkBrowseMode();
    setCurrent(found);
    m_bof = m_eof = false;
    return true;
}

// A stored row and the fetch it came from. It survives sorting and filtering, but not a refetch or
// a new in-memory open. With no current row, the bookmark is left as default-built.
Dataset::Bookmark Dataset::bookmark() const
{
    Bookmark b;
    if (m_cur >= 0) {
        b.row = m_view[size_t(m_cur)];
        b.generation = m_generation;
    }
    return b;
}

bool Dataset::gotoBookmark(const Bookmark &b)
{
    // False when the bookmark is from another fetch, or the row is filtered out or deleted.
    if (!isActive() || !b.isValid() || b.generation != m_generation)
        return false;
    const auto it = std::find(m_view.begin(), m_view.end(), b.row);
    if (it == m_view.end())
        return false;
    checkBrowseMode();
    setCurrent(int(it - m_view.begin()));
    m_bof = m_eof = false;
    return true;
}

// ---- master and detail -------------------------------------------------------------------------------------

void Dataset::setMaster(Dataset *master, const QString &masterField, const QString &param)
{
    // Earlier master links are cut first, so a dataset follows one master at a time. Nothing is
    // fetched now. With a null master, bindMaster() falls back to the parameters.
    for (const auto &c : std::as_const(m_masterLinks))
        disconnect(c);
    m_masterLinks.clear();
    m_master = master;
    m_masterField = masterField;
    m_masterParam = param.startsWith(u':') ? param.mid(1) : param;
    if (!master)
        return;
    auto moved = [this] { followMaster(true); };
    auto edited = [this] { followMaster(false); };
    // A master that moves or resets always refetches; an edited master row refetches only when the
    // key changed.
    m_masterLinks << connect(master, &Dataset::currentChanged, this, moved)
                  << connect(master, &Dataset::reset, this, moved)
                  << connect(master, &Dataset::rowChanged, this, edited);
}

void Dataset::followMaster(bool moved)
{
    // Signals from a frozen master never arrive; its resume sends a reset, which lands here.
    if (!isActive() || !m_master)
        return;
    if (!moved) {
        // A change of the master row matters only when it changes the key the detail follows.
        const bool has = m_master->isActive() && !m_master->isEmpty() && m_master->fieldIndex(m_masterField) >= 0;
        if ((has ? m_master->value(m_masterField) : Value()) == m_boundMasterValue)
            return;
    }
    // A pending edit in the detail is cancelled, not posted, before its rows are replaced.
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    fetch(true);
    notifyReset();
    notifyCurrent();
}

// ---- freezing and notifications ---------------------------------------------------------------------------------

void Dataset::disableControls() { ++m_freeze; }

void Dataset::enableControls()
{
    // Extra enables are ignored. On the last one, whatever was suppressed is replaced by a single
    // reset and currentChanged, which views must treat as covering every signal withheld;
    // stateChanged is not sent again.
    if (m_freeze == 0)
        return;
    if (--m_freeze == 0 && m_suppressed) {
        m_suppressed = false;
        emit reset();
        emit currentChanged(m_cur);
    }
}

// The notifiers all share one pattern: while frozen, the signal is dropped and only remembered in
// m_suppressed, for enableControls() to answer.
void Dataset::notifyReset()
{
    if (m_freeze > 0)
        m_suppressed = true;
    else
        emit reset();
}

void Dataset::notifyValues()
{
    if (m_freeze > 0)
        m_suppressed = true;
    else
        emit valuesChanged();
}

void Dataset::notifyRow(int index)
{
    // A negative index (no current row) sends nothing, though it still marks a suppression while
    // frozen.
    if (m_freeze > 0)
        m_suppressed = true;
    else if (index >= 0)
        emit rowChanged(index);
}

void Dataset::notifyAboutToInsert(int index)
{
    if (m_freeze > 0)
        m_suppressed = true;
    else
        emit rowAboutToBeInserted(index);
}

void Dataset::notifyAboutToRemove(int index)
{
    if (m_freeze > 0)
        m_suppressed = true;
    else
        emit rowAboutToBeRemoved(index);
}

void Dataset::notifyInserted(int index)
{
    if (m_freeze > 0)
        m_suppressed = true;
    else
        emit rowInserted(index);
}

void Dataset::notifyRemoved(int index)
{
    if (m_freeze > 0)
        m_suppressed = true;
    else
        emit rowRemoved(index);
}

void Dataset::notifyCurrent()
{
    // Sends the current view index, -1 with no current row.
    if (m_freeze > 0)
        m_suppressed = true;
    else
        emit currentChanged(m_cur);
}

void Dataset::notifyState()
{
    if (m_freeze > 0)
        m_suppressed = true;
    else
        emit stateChanged(m_state);
}

// Counts the capacity of both row orders plus each column's own measure. Columns shared with a
// snapshot are counted in full.
size_t Dataset::memoryBytes() const
{
    size_t n = (m_base.capacity() + m_view.capacity()) * sizeof(quint32);
    for (const Column &c : *m_columns)
        n += c.memoryBytes();
    return n;
}

// The columns' text measure alone; the row orders are not counted.
size_t Dataset::textBytes() const
{
    size_t n = 0;
    for (const Column &c : *m_columns)
        n += c.textBytes();
    return n;
}

} // namespace kvl
