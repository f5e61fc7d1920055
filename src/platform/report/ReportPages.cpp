// Packing and unpacking the pages of a prepared report.
#include "ReportDocument.h"

#include "ReportEngine.h"

#include <cstring>

namespace kvl {

namespace {

// Pages are written as plain machine words rather than through a data stream: the
// PDF export reads thousands of them back, and a stream's per-value overhead would
// cost as much as the painting. Full doubles, so a page reads back exactly as laid out.
class Writer
{
public:
    explicit Writer(QByteArray &out) : m_out(out) {}
    template<typename T>
    void put(T v)
    {
        m_out.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    void put(const QString &s)
    {
        put(quint32(s.size()));
        m_out.append(reinterpret_cast<const char *>(s.constData()), s.size() * qsizetype(sizeof(QChar)));
    }
    void put(const QRectF &r)
    {
        put(r.x());
        put(r.y());
        put(r.width());
        put(r.height());
    }

private:
    QByteArray &m_out;
};

class Reader
{
public:
    explicit Reader(const QByteArray &in) : m_at(in.constData()), m_end(in.constData() + in.size()) {}
    template<typename T>
    T get()
    {
        T v{};
        Q_ASSERT(m_at + sizeof v <= m_end);
        std::memcpy(&v, m_at, sizeof v);
        m_at += sizeof v;
        return v;
    }
    QString text()
    {
        const auto n = get<quint32>();
        Q_ASSERT(m_at + n * sizeof(QChar) <= m_end);
        QString s(reinterpret_cast<const QChar *>(m_at), qsizetype(n));
        m_at += n * sizeof(QChar);
        return s;
    }
    QRectF rect()
    {
        const double x = get<double>(), y = get<double>(), w = get<double>(), h = get<double>();
        return QRectF(x, y, w, h);
    }

private:
    const char *m_at;
    const char *m_end;
};

} // namespace

void ReportPages::append(const ReportPage &page)
{
    QByteArray raw;
    raw.reserve(page.texts.size() * 96 + page.lines.size() * 40 + 8);
    Writer out(raw);
    out.put(quint32(page.texts.size()));
    for (const ReportTextItem &t : page.texts) {
        // A report uses a handful of families: a page names them by their place in a list.
        qsizetype family = m_families.indexOf(t.family);
        if (family < 0) {
            family = m_families.size();
            m_families << t.family;
        }
        out.put(t.rect);
        out.put(t.lineHeight);
        out.put(t.pointSize);
        out.put(quint8((t.bold ? 1 : 0) | (t.italic ? 2 : 0) | (t.clip ? 4 : 0)));
        out.put(quint32(t.alignment.toInt()));
        out.put(quint32(family));
        out.put(quint32(t.lines.size()));
        for (const QString &line : t.lines)
            out.put(line);
    }
    out.put(quint32(page.lines.size()));
    for (const ReportLineItem &l : page.lines) {
        out.put(l.line.x1());
        out.put(l.line.y1());
        out.put(l.line.x2());
        out.put(l.line.y2());
        out.put(l.width);
    }
    // Rows of one report repeat their fonts, frames and columns: they pack tightly.
    // The compressed bytes keep the room reserved for the uncompressed ones unless
    // squeezed, which on thousands of pages is most of the program's memory.
    QByteArray packed = qCompress(raw, 1);
    packed.squeeze();
    m_packed << packed;
}

const ReportPage &ReportPages::operator[](qsizetype index) const
{
    for (const auto &[i, page] : std::as_const(m_cache))
        if (i == index)
            return *page;
    auto page = std::make_shared<ReportPage>();
    const QByteArray raw = qUncompress(m_packed.at(index));
    Reader in(raw);
    const QString marker = ReportEngine::totalPagesMarker();
    // Until the count is known a page shows an ellipsis in its place.
    const QString total = m_total >= 0 ? QString::number(m_total) : QStringLiteral("…");
    quint32 n = in.get<quint32>();
    page->texts.resize(n);
    for (ReportTextItem &t : page->texts) {
        t.rect = in.rect();
        t.lineHeight = in.get<double>();
        t.pointSize = in.get<double>();
        const auto flags = in.get<quint8>();
        t.bold = flags & 1;
        t.italic = flags & 2;
        t.clip = flags & 4;
        t.alignment = Qt::Alignment::fromInt(int(in.get<quint32>()));
        t.family = m_families.at(in.get<quint32>());
        const auto lines = in.get<quint32>();
        t.lines.reserve(lines);
        for (quint32 k = 0; k < lines; ++k) {
            QString line = in.text();
            if (line.contains(QChar(1)))
                line.replace(marker, total);
            t.lines << line;
        }
    }
    n = in.get<quint32>();
    page->lines.reserve(n);
    for (quint32 k = 0; k < n; ++k) {
        const double x1 = in.get<double>(), y1 = in.get<double>(), x2 = in.get<double>(), y2 = in.get<double>();
        page->lines << ReportLineItem{QLineF(x1, y1, x2, y2), in.get<double>()};
    }
    if (m_cache.size() >= kCached)
        m_cache.removeFirst();
    m_cache.append({index, page});
    return *page;
}

void ReportPages::setTotal(int total)
{
    m_total = total;
    m_cache.clear();
}

qsizetype ReportPages::packedBytes() const
{
    qsizetype n = 0;
    for (const QByteArray &p : m_packed)
        n += p.capacity();
    return n;
}

} // namespace kvl
