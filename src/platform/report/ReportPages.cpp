// Packing and unpacking the pages of a prepared report.
#include "ReportDocument.h"

#include "ReportEngine.h"

#include <QDataStream>
#include <QIODevice>

namespace kvl {

namespace {

// Full doubles: a page reads back exactly as it was laid out.
void writeRect(QDataStream &out, const QRectF &r)
{
    out << r.x() << r.y() << r.width() << r.height();
}

QRectF readRect(QDataStream &in)
{
    double x, y, w, h;
    in >> x >> y >> w >> h;
    return QRectF(x, y, w, h);
}

} // namespace

void ReportPages::append(const ReportPage &page)
{
    QByteArray raw;
    {
        QDataStream out(&raw, QIODevice::WriteOnly);
        out << quint32(page.texts.size());
        for (const ReportTextItem &t : page.texts) {
            writeRect(out, t.rect);
            out << t.lineHeight << t.pointSize
                << quint8((t.bold ? 1 : 0) | (t.italic ? 2 : 0) | (t.clip ? 4 : 0)) << quint32(t.alignment.toInt())
                << t.family << t.lines;
        }
        out << quint32(page.lines.size());
        for (const ReportLineItem &l : page.lines)
            out << l.line.x1() << l.line.y1() << l.line.x2() << l.line.y2() << l.width;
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
    QDataStream in(raw);
    const QString marker = ReportEngine::totalPagesMarker();
    // Until the count is known a page shows an ellipsis in its place.
    const QString total = m_total >= 0 ? QString::number(m_total) : QStringLiteral("…");
    quint32 n = 0;
    in >> n;
    page->texts.reserve(n);
    for (quint32 k = 0; k < n; ++k) {
        ReportTextItem t;
        t.rect = readRect(in);
        double lh, pt;
        quint8 flags;
        quint32 align;
        in >> lh >> pt >> flags >> align >> t.family >> t.lines;
        t.lineHeight = lh;
        t.pointSize = pt;
        t.bold = flags & 1;
        t.italic = flags & 2;
        t.clip = flags & 4;
        t.alignment = Qt::Alignment::fromInt(int(align));
        for (QString &line : t.lines)
            if (line.contains(QChar(1)))
                line.replace(marker, total);
        page->texts << t;
    }
    in >> n;
    page->lines.reserve(n);
    for (quint32 k = 0; k < n; ++k) {
        double x1, y1, x2, y2, w;
        in >> x1 >> y1 >> x2 >> y2 >> w;
        page->lines << ReportLineItem{QLineF(x1, y1, x2, y2), w};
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
