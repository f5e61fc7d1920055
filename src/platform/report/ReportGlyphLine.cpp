/*
 * Lays out and paints one line of text as positioned glyph runs from a raw font, and falls back to
 * ordinary painter text for stretches the face lacks. setFont must come before split, width or
 * draw, because it picks the cached raw font at the device's pixel size. width splits the line
 * into pieces and sums their widths. draw calls width, then paints the pieces left to right from
 * the aligned start. Pieces live in m_pieces and are reused from line to line, with m_used
 * counting those valid for the current line.
 */
#include "ReportGlyphLine.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

namespace kvl {

void ReportGlyphLine::setFont(const QFont &font, const QPaintDevice *device)
{
    m_font = font;
    m_device = device;
    // A raw font at a new size is a new font engine with empty glyph caches; a page
    // changes fonts between its heading and its rows, thousands of times a report.
    // Painting and layout run on the interface thread only.
    static QHash<QString, QRawFont> made;
    // Points to pixels at the device's logical DPI: 10 pt at 96 DPI gives 13.333 px, so the same
    // font on another device gets its own cache entry.
    const double pixelSize = font.pointSizeF() * device->logicalDpiY() / 72.0;
    const QString key = font.key() + QLatin1Char('|') + QString::number(pixelSize);
    auto it = made.find(key);
    if (it == made.end()) {
        QRawFont raw = QRawFont::fromFont(font);
        raw.setPixelSize(pixelSize);
        it = made.insert(key, raw);
    }
    m_raw = it.value();
}

double ReportGlyphLine::missingWidth(const QString &text) const
{
    return QFontMetricsF(m_font, const_cast<QPaintDevice *>(m_device)).horizontalAdvance(text);
}

void ReportGlyphLine::split(const QString &line)
{
    // Entries past m_used stay in the list, and add resets each one as it is reused.
    m_used = 0;
    auto add = [this]() -> Piece & {
        if (m_used == m_pieces.size())
            m_pieces.append(Piece{});
        Piece &p = m_pieces[m_used++];
        p.glyphs.clear();
        p.missing.clear();
        p.width = 0;
        return p;
    };
    QList<quint32> glyphs = m_raw.glyphIndexesForString(line);
    // Glyph index 0 means the face has no glyph for a character; when none occurs, the whole line
    // is one piece.
    if (!glyphs.contains(0)) {
        add().glyphs = std::move(glyphs);
    } else {
        // Rare: stretches the face has and stretches it lacks, in the order written.
        QString run;
        bool runHas = true;
        auto close = [&] {
            if (run.isEmpty())
                return;
            Piece &p = add();
            if (runHas)
                p.glyphs = m_raw.glyphIndexesForString(run);
            else
                p.missing = run;
            run.clear();
        };
        for (qsizetype i = 0; i < line.size();) {
            // A surrogate pair is taken as one character; a lone surrogate is taken by itself.
            const qsizetype n = line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate() ? 2 : 1;
            const char32_t c = n == 2 ? QChar::surrogateToUcs4(line[i], line[i + 1]) : line[i].unicode();
            const bool has = m_raw.supportsCharacter(c);
            // Each switch between supported and unsupported closes the run, so "abXc" with only X
            // missing gives three pieces.
            if (has != runHas)
                close();
            runHas = has;
            run += QStringView(line).mid(i, n);
            i += n;
        }
        close();
    }
    for (int k = 0; k < m_used; ++k) {
        Piece &p = m_pieces[k];
        if (!p.missing.isEmpty()) {
            // Missing stretches are measured with the painter font on the device, the same way
            // draw paints them.
            p.width = missingWidth(p.missing);
            continue;
        }
        // Positions are relative to the piece's own start, and its width is the sum of the
        // unhinted advances.
        const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(p.glyphs, QRawFont::UseDesignMetrics);
        p.positions.resize(p.glyphs.size());
        double x = 0;
        for (qsizetype i = 0; i < p.glyphs.size(); ++i) {
            p.positions[i] = QPointF(x, 0);
            x += advances[i].x();
        }
        p.width = x;
    }
}

double ReportGlyphLine::width(const QString &line)
{
    split(line);
    double w = 0;
    for (int k = 0; k < m_used; ++k)
        w += m_pieces[k].width;
    return w;
}

void ReportGlyphLine::draw(QPainter &painter, const QRectF &box, Qt::Alignment horizontal, const QString &line)
{
    const double w = width(line);
    double x = box.left();
    if (horizontal & Qt::AlignRight)
        x = box.right() - w;
    else if (horizontal & Qt::AlignHCenter)
        x = box.left() + (box.width() - w) / 2;
    // Centres ascent plus descent in the box: top 0, height 20, ascent 12 and descent 4 give a
    // baseline at 14.
    const double baseline = box.top() + (box.height() - (m_raw.ascent() + m_raw.descent())) / 2 + m_raw.ascent();
    for (int k = 0; k < m_used; ++k) {
        const Piece &p = m_pieces[k];
        if (p.missing.isEmpty()) {
            QGlyphRun run;
            run.setRawFont(m_raw);
            run.setGlyphIndexes(p.glyphs);
            run.setPositions(p.positions);
            painter.drawGlyphRun(QPointF(x, baseline), run);
        } else {
            painter.setFont(m_font);
            painter.drawText(QPointF(x, baseline), p.missing);
        }
        x += p.width;
    }
}

} // namespace kvl
