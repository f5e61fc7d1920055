// Interning of column texts and their collation ranks.
#include "StringPool.h"

#include "SortOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>

namespace kvl {

StringPool::StringPool()
{
    m_offsets = {0, 0}; // entry 0: NULL, empty span
    m_hashes = {0};
    m_slots.assign(64, 0);
}

quint32 StringPool::hashOf(const char *p, qsizetype len)
{
    // Eight bytes a step with a multiply-rotate mix: column texts are short, and
    // hashing them is a large part of fetching a result.
    quint64 h = quint64(len) * 0x9E3779B97F4A7C15ull;
    qsizetype i = 0;
    for (; i + 8 <= len; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        h = ((h << 5) | (h >> 59)) ^ w;
        h *= 0x517CC1B727220A95ull;
    }
    if (i < len) {
        quint64 w = 0;
        std::memcpy(&w, p + i, size_t(len - i));
        h = ((h << 5) | (h >> 59)) ^ w;
        h *= 0x517CC1B727220A95ull;
    }
    h ^= h >> 29;
    return quint32(h >> 32) | 1u; // never 0, so an empty slot is never mistaken for an entry
}

quint32 StringPool::find(const char *utf8, qsizetype len) const
{
    const quint32 h = hashOf(utf8, len);
    const size_t mask = m_slots.size() - 1;
    for (size_t s = h & mask;; s = (s + 1) & mask) {
        const quint64 slot = m_slots[s];
        if (slot == 0)
            return kAbsent;
        const quint32 e = quint32(slot);
        if (quint32(slot >> 32) == h) {
            const QByteArrayView b = bytes(e);
            if (b.size() == len && std::memcmp(b.data(), utf8, size_t(len)) == 0)
                return e;
        }
    }
}

quint32 StringPool::find(const QString &text) const
{
    if (text.isNull())
        return kNull;
    const QByteArray u = text.toUtf8();
    return find(u.constData(), u.size());
}

quint32 StringPool::intern(const char *utf8, qsizetype len)
{
    // A column often repeats the text of the row before (the document's fields on
    // each of its lines): that is found without hashing.
    if (m_last != kNull) {
        const QByteArrayView b = bytes(m_last);
        if (b.size() == len && (len == 0 || std::memcmp(b.data(), utf8, size_t(len)) == 0))
            return m_last;
    }
    m_last = internHashed(utf8, len);
    return m_last;
}

quint32 StringPool::internHashed(const char *utf8, qsizetype len)
{
    const quint32 h = hashOf(utf8, len);
    const size_t mask = m_slots.size() - 1;
    size_t s = h & mask;
    for (;; s = (s + 1) & mask) {
        const quint64 slot = m_slots[s];
        if (slot == 0)
            break;
        const quint32 e = quint32(slot);
        if (quint32(slot >> 32) == h) {
            const QByteArrayView b = bytes(e);
            if (b.size() == len && std::memcmp(b.data(), utf8, size_t(len)) == 0)
                return e;
        }
    }
    const quint32 index = size();
    m_arena.insert(m_arena.end(), utf8, utf8 + len);
    m_offsets.push_back(quint32(m_arena.size()));
    m_hashes.push_back(h);
    m_slots[s] = quint64(h) << 32 | index;
    if (size_t(size()) * 2 > m_slots.size())
        grow();
    return index;
}

quint32 StringPool::intern(const QString &text)
{
    if (text.isNull())
        return kNull;
    const QByteArray u = text.toUtf8();
    return intern(u.constData(), u.size());
}

void StringPool::reserveMore(quint32 entries)
{
    const size_t average = size() > 1 ? m_arena.size() / size() + 1 : 16;
    m_arena.reserve(m_arena.size() + size_t(entries) * average);
    m_offsets.reserve(m_offsets.size() + entries);
    m_hashes.reserve(m_hashes.size() + entries);
}

void StringPool::grow()
{
    std::vector<quint64> table(m_slots.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (quint32 e = 1; e < size(); ++e) {
        size_t s = m_hashes[e] & mask;
        while (table[s] != 0)
            s = (s + 1) & mask;
        table[s] = quint64(m_hashes[e]) << 32 | e;
    }
    m_slots.swap(table);
}

QString StringPool::text(quint32 index) const
{
    if (index == kNull)
        return QString();
    const QByteArrayView b = bytes(index);
    return QString::fromUtf8(b.data(), b.size());
}

namespace {

// Texts of ASCII letters and digits only, as a column of numbers or codes (单号, 编号) holds.
bool lettersAndDigits(QByteArrayView b)
{
    return std::all_of(b.begin(), b.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A key whose byte order is the collation's order of such texts: digits before letters,
// letters by the alphabet whatever their case, a text before any longer one it begins; texts
// equal so far in lower case then by their first difference, lower case first. So the lower
// case text, a zero byte (below every letter and digit), then a byte per character for its case.
void appendCollationKey(QByteArrayView text, std::string &out)
{
    for (char c : text)
        out += c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
    out += '\0';
    for (char c : text)
        out += c >= 'A' && c <= 'Z' ? '\1' : '\0';
}

// Orders `order` by the keys: first by the eight bytes that follow what all keys begin with
// (a number's prefix, its year), sorted as integers in a few passes that read memory in
// sequence, then each run of keys equal in those bytes by the whole key.
template<class Key>
void sortKeyed(std::vector<quint32> &order, const Key &key)
{
    if (order.size() < 2)
        return;
    const std::string_view first = key(order[0]);
    size_t common = first.size();
    for (quint32 e : order) {
        const std::string_view k = key(e);
        common = std::min(
            common,
            size_t(std::mismatch(first.begin(), first.begin() + qsizetype(std::min(common, k.size())), k.begin()).first
                   - first.begin()));
    }
    std::vector<SortOrder::Keys> parts(1);
    std::vector<qint64> &chunk = parts[0].values;
    chunk.reserve(order.size());
    for (quint32 e : order) {
        const std::string_view k = key(e);
        quint64 v = 0;
        for (size_t i = common; i < common + 8; ++i)
            v = v << 8 | (i < k.size() ? quint8(k[i]) : 0u);
        // Unsigned order as the signed keys compare.
        chunk.push_back(qint64(v ^ (quint64(1) << 63)));
    }
    std::vector<quint32> positions(order.size());
    std::iota(positions.begin(), positions.end(), 0u);
    SortOrder::sort(positions, parts);
    std::vector<quint32> sorted(order.size());
    for (size_t i = 0; i < positions.size(); ++i)
        sorted[i] = order[positions[i]];
    for (size_t i = 0; i < positions.size();) {
        size_t j = i + 1;
        while (j < positions.size() && chunk[positions[j]] == chunk[positions[i]])
            ++j;
        if (j - i > 1)
            std::sort(sorted.begin() + qsizetype(i), sorted.begin() + qsizetype(j),
                      [&](quint32 a, quint32 b) { return key(a) < key(b); });
        i = j;
    }
    order.swap(sorted);
}

// The collator of the order a Chinese desktop sorts text in, one per thread.
const QCollator &chineseCollator()
{
    thread_local const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    return collator;
}

} // namespace

bool StringPool::sortsBefore(quint32 a, quint32 b, bool plain) const
{
    if (plain) {
        thread_local std::string ka, kb;
        ka.clear();
        kb.clear();
        appendCollationKey(bytes(a), ka);
        appendCollationKey(bytes(b), kb);
        return ka < kb;
    }
    const int c = chineseCollator().compare(text(a), text(b));
    if (c != 0)
        return c < 0;
    // Texts the collation calls equal (case variants) still get a fixed order.
    return std::lexicographical_compare(bytes(a).begin(), bytes(a).end(), bytes(b).begin(), bytes(b).end());
}

void StringPool::sortAll() const
{
    const quint32 n = size();
    m_order.resize(n - 1);
    std::iota(m_order.begin(), m_order.end(), 1u);
    m_plain = true;
    for (quint32 e = 1; e < n && m_plain; ++e)
        m_plain = lettersAndDigits(bytes(e));
    if (m_plain) {
        // A column of codes is sorted by keys of its own, made many times faster than the
        // collator's, which cost most of the first sort of a column of distinct numbers.
        std::string keys;
        std::vector<quint32> at(n + 1, 0);
        for (quint32 e = 1; e < n; ++e) {
            appendCollationKey(bytes(e), keys);
            at[e + 1] = quint32(keys.size());
        }
        const auto key = [&](quint32 e) { return std::string_view(keys).substr(at[e], at[e + 1] - at[e]); };
        sortKeyed(m_order, key);
    } else {
        const QCollator &collator = chineseCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        keys.push_back(collator.sortKey(QString()));
        for (quint32 e = 1; e < n; ++e)
            keys.push_back(collator.sortKey(text(e)));
        std::sort(m_order.begin(), m_order.end(), [&](quint32 a, quint32 b) {
            const int c = keys[a].compare(keys[b]);
            if (c != 0)
                return c < 0;
            return std::lexicographical_compare(bytes(a).begin(), bytes(a).end(), bytes(b).begin(), bytes(b).end());
        });
    }
}

bool StringPool::placeNewEntries() const
{
    const auto oldCount = qsizetype(m_order.size());
    const quint32 first = quint32(oldCount) + 1, n = size();
    // Many new texts: sorting all of them again is no slower.
    if (oldCount == 0 || n - first > std::max<quint32>(256, quint32(oldCount) / 16))
        return false;
    std::vector<quint32> added(n - first);
    std::iota(added.begin(), added.end(), first);
    if (m_plain && !std::all_of(added.begin(), added.end(), [&](quint32 e) { return lettersAndDigits(bytes(e)); }))
        return false; // the column is no longer one of codes: the collator orders it all
    const auto before = [&](quint32 a, quint32 b) { return sortsBefore(a, b, m_plain); };
    std::sort(added.begin(), added.end(), before);
    std::vector<quint32> merged;
    merged.reserve(n - 1);
    auto from = m_order.cbegin();
    for (const quint32 e : added) {
        const auto at = std::upper_bound(from, m_order.cend(), e, before);
        merged.insert(merged.end(), from, at);
        merged.push_back(e);
        from = at;
    }
    merged.insert(merged.end(), from, m_order.cend());
    m_order.swap(merged);
    return true;
}

const std::vector<quint32> &StringPool::ranks() const
{
    if (m_ranks.size() == size())
        return m_ranks;
    if (!placeNewEntries())
        sortAll();
    // Texts in a pool differ, so each has a rank of its own; NULL ranks 0.
    m_ranks.assign(size(), 0);
    for (size_t i = 0; i < m_order.size(); ++i)
        m_ranks[m_order[i]] = quint32(i + 1);
    return m_ranks;
}

size_t StringPool::memoryBytes() const
{
    return m_arena.capacity()
           + (m_offsets.capacity() + m_hashes.capacity() + m_ranks.capacity() + m_order.capacity()) * sizeof(quint32)
           + m_slots.capacity() * sizeof(quint64);
}

} // namespace kvl
