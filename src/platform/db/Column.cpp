// Compact column storage and the conversion of engine values into field types.
#include "Column.h"

#include "Statement.h"

#include <sqlite3.h>

#include <cmath>

namespace kvl {

namespace {

// Counts days from 1970-01-01 to a civil date, treating each year as starting in March so a leap
// day falls last; e.g. y=1970, m=1, d=1: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and
// 4*146097+135080-719468 = 0.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // January and February count as the tail of the previous year.
    y -= m <= 2;
    // Rounds toward minus infinity, so a negative year falls into the era below zero.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

// Reads exactly n ASCII digits; any other character fails and leaves *out untouched.
bool digits(const char *p, int n, int *out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    *out = v;
    return true;
}

} // namespace

Column::Column(ValueType type) : m_type(type) {}

// Every type keeps one m_ints entry per row, so that store is reserved for all; a Text column also
// asks its pool for room for the added rows only, and a Float column reserves its reals.
void Column::reserve(qsizetype n)
{
    if (n > size() && m_type == ValueType::Text)
        m_pool.reserveMore(quint32(n - size()));
    m_ints.reserve(n);
    if (m_type == ValueType::Float)
        m_reals.reserve(size_t(n));
}

// Accepts only the 19-character form or the 10-character date, which gives midnight; e.g. "…-05
// 01:02:03" adds 3723 seconds to the day's start.
bool Column::parseStoredDateTime(const char *p, qsizetype len, qint64 *secs)
{
    if (len != 19 && len != 10)
        return false;
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (!digits(p, 4, &y) || p[4] != '-' || !digits(p + 5, 2, &mo) || p[7] != '-' || !digits(p + 8, 2, &d))
        return false;
    if (len == 19
        && (p[10] != ' ' || !digits(p + 11, 2, &h) || p[13] != ':' || !digits(p + 14, 2, &mi) || p[16] != ':'
            || !digits(p + 17, 2, &s)))
        return false;
    // digits() reads only digits, so fields cannot be negative and only the upper bounds need
    // checking.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    *secs = daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s;
    return true;
}

// Gives one 64-bit word per 64 rows, rounded up: 65 rows need 2 words; new words are zero, meaning
// not null.
void Column::growBitmap()
{
    const size_t words = (size_t(size()) + 63) >> 6;
    if (m_nulls.size() < words)
        m_nulls.resize(words, 0);
}

// Text marks a null by its pool index instead, so it keeps no bitmap.
void Column::setNullBit(qsizetype row, bool null)
{
    if (m_type == ValueType::Text)
        return;
    // While no null has been stored the bitmap stays empty, so clearing a bit there has nothing to
    // do.
    if (m_nulls.empty()) {
        if (!null)
            return;
        growBitmap();
    }
    const quint64 bit = quint64(1) << (row & 63);
    if (null)
        m_nulls[size_t(row) >> 6] |= bit;
    else
        m_nulls[size_t(row) >> 6] &= ~bit;
}

// Pushes a placeholder into m_ints and into the type's own store so every store keeps one entry
// per row; for Text the 0 is itself the null index.
void Column::appendNull()
{
    m_ints.append(0);
    if (m_type == ValueType::Float)
        m_reals.push_back(0);
    else if (m_type == ValueType::Bytes)
        m_bytes.emplace_back();
    // The first null creates a bitmap covering all rows so far; later, one word is added when the
    // row count passes 64 times the words.
    if (m_type != ValueType::Text) {
        if (m_nulls.empty())
            growBitmap();
        else if (m_nulls.size() * 64 < size_t(size()))
            m_nulls.push_back(0);
        setNullBit(size() - 1, true);
    }
}

// Acts only on a column still of type Null; earlier rows were all nulls, so the stores of the new
// type are filled with placeholders for them, while integer-like types already have their zeros
// and bitmap.
void Column::settle(ValueType type)
{
    if (m_type != ValueType::Null)
        return;
    m_type = type;
    if (type == ValueType::Text)
        m_nulls.clear(); // every row so far holds index 0, which is NULL
    else if (type == ValueType::Float)
        m_reals.assign(size_t(size()), 0);
    else if (type == ValueType::Bytes)
        m_bytes.resize(size_t(size()));
}

namespace {

// One cell as the file's engine hands it: its value object, read only for what the
// column's type needs.
struct EngineCell
{
    sqlite3_value *v;
    int kind; // the engine's storage class
    bool isInteger() const { return kind == SQLITE_INTEGER; }
    bool isFloat() const { return kind == SQLITE_FLOAT; }
    bool isBytes() const { return kind == SQLITE_BLOB; }
    qint64 integer() const { return sqlite3_value_int64(v); }
    double real() const { return sqlite3_value_double(v); }
    // Braced initialisation runs left to right, so the byte count is asked after the text call and
    // measures its UTF-8 form.
    QByteArrayView text() const
    {
        return {reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)};
    }
    QByteArray bytes() const { return {static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)}; }
};

// One cell as a server's statement gives it.
struct ServerCell
{
    const Value &v;
    QByteArray utf8; // a text's bytes, kept while the cell is read
    bool isInteger() const { return v.type() == ValueType::Integer; }
    bool isFloat() const { return v.type() == ValueType::Float; }
    bool isBytes() const { return v.type() == ValueType::Bytes; }
    qint64 integer() const { return v.toInt(); }
    double real() const { return v.toDouble(); }
    // Keeps the bytes in utf8 so the returned view stays valid as long as the cell does; that is
    // why this method is not const.
    QByteArrayView text() { return utf8 = isBytes() ? v.toBytes() : v.toString().toUtf8(); }
    QByteArray bytes() const { return isBytes() ? v.toBytes() : v.toString().toUtf8(); }
};

// A text cell as the server sent its bytes: read into the column without a passage
// through a QString and back (a quarter of the time a large read spent on its rows).
struct ServerTextCell
{
    QByteArrayView t;
    bool isInteger() const { return false; }
    bool isFloat() const { return false; }
    bool isBytes() const { return false; }
    // The text is read as a number through Value, for columns whose type is not Text.
    qint64 integer() const { return Value(QString::fromUtf8(t)).toInt(); }
    double real() const { return Value(QString::fromUtf8(t)).toDouble(); }
    QByteArrayView text() const { return t; }
    QByteArray bytes() const { return t.toByteArray(); }
};

} // namespace

// The first non-null cell fixes the type of a Null column: integer, float, bytes, otherwise text.
// Float and Bytes keep a 0 in m_ints beside their own store; Money rounds a real to whole units;
// Boolean stores any nonzero as 1.
template<typename Cell>
void Column::appendCell(Cell &&cell)
{
    if (m_type == ValueType::Null)
        settle(cell.isInteger() ? ValueType::Integer
               : cell.isFloat() ? ValueType::Float
               : cell.isBytes() ? ValueType::Bytes
                                : ValueType::Text);
    switch (m_type) {
    case ValueType::Text: {
        const QByteArrayView t = cell.text();
        m_ints.append(m_pool.intern(t.data(), t.size()));
        break;
    }
    case ValueType::DateTime: {
        qint64 secs = 0;
        if (cell.isInteger()) {
            secs = cell.integer();
        } else if (const QByteArrayView t = cell.text(); !parseStoredDateTime(t.data(), t.size(), &secs)) {
            appendNull();
            return;
        }
        m_ints.append(secs);
        break;
    }
    case ValueType::Float:
        m_ints.append(0);
        m_reals.push_back(cell.real());
        break;
    case ValueType::Bytes:
        m_ints.append(0);
        m_bytes.push_back(cell.bytes());
        break;
    case ValueType::Money:
        // llround rounds halves away from zero: 2.5 becomes 3, -2.5 becomes -3.
        m_ints.append(cell.isFloat() ? qint64(std::llround(cell.real())) : cell.integer());
        break;
    case ValueType::Boolean:
        m_ints.append(cell.integer() != 0);
        break;
    default:
        m_ints.append(cell.integer());
        break;
    }
    // Keeps the bitmap, once it exists, covering the new row: a 65th row with one word adds a
    // second.
    if (!m_nulls.empty() && m_nulls.size() * 64 < size_t(size()))
        m_nulls.push_back(0);
}

void Column::appendFromEngine(sqlite3_stmt *stmt, int col)
{
    // The cell is read through its value object: one call into the statement per
    // cell instead of one per question (type, text, length). Connections are
    // used by one thread only (opened without the engine's mutex), so the value
    // object needs no protection.
    sqlite3_value *v = sqlite3_column_value(stmt, col);
    // An engine NULL never reaches appendCell, which only handles non-null cells.
    const int et = sqlite3_value_type(v);
    if (et == SQLITE_NULL)
        appendNull();
    else
        appendCell(EngineCell{v, et});
}

// A statement on the file has a handle; a server text is stored from its bytes directly; anything
// else goes through a Value.
void Column::appendFromEngine(const Statement &st, int col)
{
    if (sqlite3_stmt *h = st.handle()) {
        appendFromEngine(h, col);
        return;
    }
    if (const std::optional<QByteArrayView> t = st.serverText(col)) {
        appendCell(ServerTextCell{*t});
        return;
    }
    const Value v = st.value(col);
    if (v.isNull())
        appendNull();
    else
        appendCell(ServerCell{v, {}});
}

// Converts a single cell exactly as a fetched column would, e.g. a stored date-time text into
// seconds, by using a throwaway one-row column.
Value Column::engineValue(const Statement &st, int col, ValueType type)
{
    Column c(type);
    c.appendFromEngine(st, col);
    return c.value(0);
}

// appendNull grows every store by one row; set then overwrites it and clears the null bit.
void Column::append(const Value &v)
{
    appendNull();
    set(size() - 1, v);
}

// A column that has only seen nulls reports every row as null.
Value Column::value(qsizetype row) const
{
    if (isNull(row))
        return Value();
    switch (m_type) {
    case ValueType::Text:
        return Value(m_pool.text(textIndex(row)));
    case ValueType::Integer:
        return Value::integer(intAt(row));
    case ValueType::Money:
        return Value::money(intAt(row));
    case ValueType::Boolean:
        return Value::boolean(intAt(row) != 0);
    case ValueType::DateTime:
        return Value::dateTimeSecs(intAt(row));
    case ValueType::Float:
        return Value::real(realAt(row));
    case ValueType::Bytes:
        return Value::bytes(m_bytes[size_t(row)]);
    case ValueType::Null:
        break;
    }
    return Value();
}

// A null keeps a 0 placeholder (kNull for Text) and sets the bit; a Null column takes its type
// from the first non-null value set.
void Column::set(qsizetype row, const Value &v)
{
    if (m_type == ValueType::Null && !v.isNull())
        settle(v.type());
    const bool null = v.isNull();
    switch (m_type) {
    case ValueType::Text:
        if (null) {
            m_ints.set(row, StringPool::kNull);
        } else {
            const QByteArray u = v.toString().toUtf8();
            m_ints.set(row, m_pool.intern(u.constData(), u.size()));
        }
        break;
    case ValueType::Float:
        m_reals[size_t(row)] = null ? 0 : v.toDouble();
        break;
    case ValueType::Bytes:
        m_bytes[size_t(row)] = null ? QByteArray() : v.toBytes();
        break;
    case ValueType::Money:
        m_ints.set(row, null ? 0 : v.moneyUnits());
        break;
    default:
        m_ints.set(row, null ? 0 : v.toInt());
        break;
    }
    // Runs after the store, so overwriting a null with a value clears its bit.
    setNullBit(row, null);
}

// Counts reserved capacity, not used size; the pool's texts are left out here and reported by
// textBytes().
size_t Column::memoryBytes() const
{
    size_t n = m_ints.memoryBytes() + m_reals.capacity() * sizeof(double) + m_nulls.capacity() * sizeof(quint64)
               + m_pool.memoryBytes() - m_pool.textBytes() + m_bytes.capacity() * sizeof(QByteArray);
    return n;
}

} // namespace kvl

namespace kvl {

// The string pool is not shrunk here.
void Column::shrinkToFit()
{
    m_ints.shrinkToFit();
    m_reals.shrink_to_fit();
    m_bytes.shrink_to_fit();
    m_nulls.shrink_to_fit();
}

} // namespace kvl
