// Sort text parsing and index sorting.
#include "SortOrder.h"

#include "DbError.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

namespace kvl {

QList<SortOrder::Part> SortOrder::parse(const QString &text)
{
    QList<Part> parts;
    if (text.trimmed().isEmpty())
        return parts;
    for (const QString &raw : text.split(u',')) {
        QString p = raw.trimmed();
        Part part;
        const qsizetype sp = p.lastIndexOf(u' ');
        if (sp > 0) {
            const QString dir = p.mid(sp + 1);
            if (dir.compare(u"DESC", Qt::CaseInsensitive) == 0 || dir.compare(u"ASC", Qt::CaseInsensitive) == 0) {
                part.descending = dir.compare(u"DESC", Qt::CaseInsensitive) == 0;
                p = p.left(sp).trimmed();
            }
        }
        if (p.isEmpty())
            throw DbError(QStringLiteral("排序条件“%1”有误：缺少字段名。").arg(text));
        part.field = p;
        parts << part;
    }
    return parts;
}

// A least-significant-digit radix sort, stable in every pass: the last part is sorted first
// and each part before it keeps that order among its equal keys, which is the order of all
// parts together. Each part's keys become their distance from its smallest key (from its
// largest when descending), so only the digits that differ are sorted: a date a few
// thousand apart takes one pass, a money figure three. A comparison sort of a million rows
// spends most of its time missing the cache; these passes read and write in order.
void SortOrder::sort(std::vector<quint32> &rows, const std::vector<Keys> &keys)
{
    const size_t n = rows.size();
    if (keys.empty() || n < 2)
        return;
    constexpr int kDigitBits = 16;
    constexpr size_t kBuckets = size_t(1) << kDigitBits;
    std::vector<quint32> pos(n), posNext(n);
    std::iota(pos.begin(), pos.end(), 0u);
    std::vector<quint64> key(n), keyNext(n);
    std::vector<size_t> counts(kBuckets);
    for (auto part = keys.rbegin(); part != keys.rend(); ++part) {
        const qint64 *v = part->values.data();
        const auto [lo, hi] = std::minmax_element(part->values.begin(), part->values.end());
        if (*lo == *hi)
            continue;
        const quint64 range = quint64(*hi) - quint64(*lo);
        for (size_t i = 0; i < n; ++i) {
            const quint64 d = quint64(v[pos[i]]) - quint64(*lo);
            key[i] = part->descending ? range - d : d;
        }
        const int bits = 64 - std::countl_zero(range);
        for (int shift = 0; shift < bits; shift += kDigitBits) {
            std::fill(counts.begin(), counts.end(), 0);
            for (size_t i = 0; i < n; ++i)
                ++counts[(key[i] >> shift) & (kBuckets - 1)];
            size_t sum = 0;
            for (size_t &c : counts)
                sum += std::exchange(c, sum);
            for (size_t i = 0; i < n; ++i) {
                const size_t to = counts[(key[i] >> shift) & (kBuckets - 1)]++;
                keyNext[to] = key[i];
                posNext[to] = pos[i];
            }
            key.swap(keyNext);
            pos.swap(posNext);
        }
    }
    std::vector<quint32> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = rows[pos[i]];
    rows.swap(out);
}

} // namespace kvl
