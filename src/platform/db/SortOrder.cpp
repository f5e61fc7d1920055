// Sort text parsing and index sorting.
#include "SortOrder.h"

#include "DbError.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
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
namespace {

// One part's stable passes over keys of type K (32 bits when the part's range fits, so a
// pass moves less memory): at most 16 bits a pass, the bits the range needs spread evenly
// over the passes (a rank of a few hundred thousand takes two passes of ten bits, whose
// counts stay in the cache, not one of sixteen and one of three), and every pass's counts
// taken in one read of the keys.
template<class K>
void sortPart(const SortOrder::Keys &part, qint64 lo, quint64 range, std::vector<quint32> &pos,
              std::vector<quint32> &posNext)
{
    const size_t n = pos.size();
    const qint64 *v = part.values.data();
    const auto key = std::make_unique_for_overwrite<K[]>(n);
    const auto keyNext = std::make_unique_for_overwrite<K[]>(n);
    K *from = key.get(), *to = keyNext.get();
    for (size_t i = 0; i < n; ++i) {
        const quint64 d = quint64(v[pos[i]]) - quint64(lo);
        from[i] = K(part.descending ? range - d : d);
    }
    constexpr int kMaxDigitBits = 16;
    const int bits = 64 - std::countl_zero(range);
    const int passes = (bits + kMaxDigitBits - 1) / kMaxDigitBits;
    const int digitBits = (bits + passes - 1) / passes;
    const size_t buckets = size_t(1) << digitBits;
    const K mask = K(buckets - 1);
    std::vector<size_t> counts(buckets * size_t(passes), 0);
    for (size_t i = 0; i < n; ++i)
        for (int p = 0; p < passes; ++p)
            ++counts[size_t(p) * buckets + ((from[i] >> (p * digitBits)) & mask)];
    for (int p = 0; p < passes; ++p) {
        size_t *c = counts.data() + size_t(p) * buckets;
        size_t sum = 0;
        for (size_t b = 0; b < buckets; ++b)
            sum += std::exchange(c[b], sum);
        const int shift = p * digitBits;
        for (size_t i = 0; i < n; ++i) {
            const size_t at = c[(from[i] >> shift) & mask]++;
            to[at] = from[i];
            posNext[at] = pos[i];
        }
        std::swap(from, to);
        pos.swap(posNext);
    }
}

} // namespace

void SortOrder::sort(std::vector<quint32> &rows, const std::vector<Keys> &keys)
{
    const size_t n = rows.size();
    if (keys.empty() || n < 2)
        return;
    std::vector<quint32> pos(n), posNext(n);
    std::iota(pos.begin(), pos.end(), 0u);
    for (auto part = keys.rbegin(); part != keys.rend(); ++part) {
        const auto [lo, hi] = std::minmax_element(part->values.begin(), part->values.end());
        if (*lo == *hi)
            continue;
        const quint64 range = quint64(*hi) - quint64(*lo);
        if (range <= std::numeric_limits<quint32>::max())
            sortPart<quint32>(*part, *lo, range, pos, posNext);
        else
            sortPart<quint64>(*part, *lo, range, pos, posNext);
    }
    std::vector<quint32> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = rows[pos[i]];
    rows.swap(out);
}

} // namespace kvl
