// One line of report text as glyphs: measured and drawn by the same rule on every device.
#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

class QPainter;
class QPaintDevice;
class QRectF;

namespace kvl {

// Draws the characters of a line as the glyphs the face's character map gives, one
// after the other, without shaping: shaping swaps in alternates (digits after a Latin
// letter in the Chinese faces) that no character maps to, and a PDF could not say
// which characters they are, so a document number read back would lose its digits.
// A character the face lacks (a rare character in a name) is drawn through the
// font's fallback faces instead of as an empty box.
class ReportGlyphLine
{
public:
    // `font` as ReportPainter::font makes it; point sizes are taken relative to the
    // device's resolution, as QPainter::setFont has them.
    void setFont(const QFont &font, const QPaintDevice *device);
    // Width of the line in the device's pixels.
    double width(const QString &line);
    void draw(QPainter &painter, const QRectF &box, Qt::Alignment horizontal, const QString &line);

private:
    // A stretch of the line: glyphs of the face, or text the face lacks.
    struct Piece
    {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        QString missing;
        double width = 0;
    };
    void split(const QString &line);
    double missingWidth(const QString &text) const;

    QFont m_font;
    const QPaintDevice *m_device = nullptr;
    QRawFont m_raw;
    QList<Piece> m_pieces;
    int m_used = 0;
};

} // namespace kvl
