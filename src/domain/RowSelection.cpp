// Selecting statistics rows in memory.
#include "RowSelection.h"

#include "DbError.h"
#include "StatisticsQuery.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace kvl {

namespace {

// Which of a pool's texts match a LIKE pattern: each distinct text is tested once.
std::vector<char> matchingTexts(const StringPool &pool, const QByteArray &pattern)
{
    // Index 0 of the pool is never tested and stays non-matching.
    std::vector<char> match(pool.size(), 0);
    std::string text;
    for (quint32 i = 1; i < pool.size(); ++i) {
        const QByteArrayView b = pool.bytes(i);
        text.assign(b.data(), size_t(b.size())); // the engine's matcher wants a terminated text
        // sqlite3_strlike returns 0 on a match; the 0 passed last means the pattern has no escape
        // character.
        match[i] = sqlite3_strlike(pattern.constData(), text.c_str(), 0) == 0 ? char(1) : char(0);
    }
    return match;
}

} // namespace

// The selection starts with every row of the snapshot, and each call narrows it further, so the
// filters add up.
RowSelection::RowSelection(const Dataset::Snapshot &rows) : m_snapshot(rows), m_rows(rows.rows()) {}

const Column &RowSelection::column(const QString &field) const
{
    const Column *c = m_snapshot.column(field);
    if (!c)
        throw DbError(QStringLiteral("字段“%1”不存在。").arg(field));
    return *c;
}

template<typename Keep>
void RowSelection::keep(Keep keepRow)
{
    // Erase-remove keeps the remaining rows in their order.
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(), [&](quint32 r) { return !keepRow(r); }), m_rows.end());
}

void RowSelection::dates(const QString &field, const QDate &from, const QDate &to)
{
    const Column &c = column(field);
    // Both bounds are the seconds of their day's midnight, compared inclusively; a row with no
    // date is dropped.
    const qint64 lo = StatisticsQuery::midnight(from).dateTimeSecs(), hi = StatisticsQuery::midnight(to).dateTimeSecs();
    keep([&](quint32 r) {
        if (c.isNull(r))
            return false;
        const qint64 t = c.intAt(r);
        return t >= lo && t <= hi;
    });
}

void RowSelection::like(const QString &field, const QString &typed)
{
    // A blank entry selects nothing away.
    if (typed.trimmed().isEmpty())
        return;
    const Column &c = column(field);
    // A column that does not hold text matches nothing, so every row is dropped.
    if (c.type() != ValueType::Text) {
        keep([&](quint32) { return false; });
        return;
    }
    const std::vector<char> match = matchingTexts(c.pool(), StatisticsQuery::likePattern(typed).toUtf8());
    // Each row only looks up its text's precomputed result, so the pattern runs once for each
    // distinct text and not once for each row.
    keep([&](quint32 r) { return match[c.textIndex(r)] != 0; });
}

// Finds the ids in `names` whose `nameField` matches the typed pattern, then keeps only the rows
// whose `field` holds one of those ids.
void RowSelection::idIn(const QString &field, const Dataset &names, const QString &nameField, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return;
    const Dataset::Snapshot list = names.snapshot();
    const Column *ids = list.column(QStringLiteral("id")), *texts = list.column(nameField);
    if (!ids || !texts)
        throw DbError(QStringLiteral("字段“%1”不存在。").arg(nameField));
    std::vector<char> byText;
    // When the name column does not hold text, byText stays empty, no id is wanted, and every row
    // is dropped.
    if (texts->type() == ValueType::Text)
        byText = matchingTexts(texts->pool(), StatisticsQuery::likePattern(typed).toUtf8());
    // The ids whose name matches, as a bitmap over the ids the lines name.
    std::vector<bool> wanted;
    for (const quint32 r : list.rows()) {
        if (ids->isNull(r) || byText.empty() || !byText[texts->textIndex(r)])
            continue;
        const qint64 id = ids->intAt(r);
        // Negative ids are skipped; the bitmap grows to the largest matching id plus one, so
        // matches at ids 3 and 10 give 11 entries.
        if (id < 0)
            continue;
        if (size_t(id) >= wanted.size())
            wanted.resize(size_t(id) + 1, false);
        wanted[size_t(id)] = true;
    }
    const Column &c = column(field);
    keep([&](quint32 r) {
        if (c.isNull(r))
            return false;
        const qint64 id = c.intAt(r);
        // An id that is negative or beyond the bitmap was not matched, so the row is dropped.
        return id >= 0 && size_t(id) < wanted.size() && wanted[size_t(id)];
    });
}

void RowSelection::isNull(const QString &field)
{
    const Column &c = column(field);
    // Only rows whose field is NULL stay.
    keep([&](quint32 r) { return c.isNull(r); });
}

} // namespace kvl
