// Icons drawn in code: one tile per item, coloured by its group.
#include "MainWindowIcons.h"

#include "GlyphIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace kvl {

// Looks tag up in a fixed table and draws a 32-pixel glyph tile in its group's colour. A tag not
// in the table gives a null QIcon.
QIcon MainWindowIcons::sideBarItem(int tag)
{
    struct Tile
    {
        int tag;
        const char *glyph;
        QColor color;
    };
    const QColor business(36, 110, 196), master(34, 146, 96), system(150, 82, 170);
    // This static table is built once, on the first call. Tag 88 has its own red instead of a
    // group colour.
    static const Tile tiles[] = {
        {0, "业", business}, {1, "欠", business}, {2, "货", business}, {3, "龄", business},
        {10, "客", master},  {11, "商", master},  {12, "员", master},
        {21, "库", system},  {22, "图", system},  {87, "?", system}, {88, "退", QColor(196, 60, 48)},
    };
    for (const Tile &t : tiles) {
        if (t.tag == tag)
            return GlyphIcon::make(QString::fromUtf8(t.glyph), t.color, 32);
    }
    return {};
}

QPixmap MainWindowIcons::webLink()
{
    const int size = 16;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The globe is inset by 1.5, so it spans 1.5 to 14.5. That keeps its 1-pixel outline, centred
    // on the edge, inside the 16-pixel pixmap.
    const QRectF globe(1.5, 1.5, size - 3, size - 3);
    // The gradient's centre sits 2 pixels up and left of the globe's centre, with radius 16 × 0.6
    // = 9.6, giving a light top-left side.
    QRadialGradient sea(globe.center() - QPointF(2, 2), size * 0.6);
    sea.setColorAt(0, QColor(120, 190, 255));
    sea.setColorAt(1, QColor(20, 90, 180));
    p.setBrush(sea);
    p.setPen(QPen(QColor(16, 60, 130), 1));
    p.drawEllipse(globe);
    // Meridians and the equator.
    p.setPen(QPen(QColor(255, 255, 255, 200), 0.9));
    p.setBrush(Qt::NoBrush);
    // A narrow ellipse, 6 wide and as tall as the globe, draws two meridians around the centre
    // line.
    p.drawEllipse(QRectF(globe.center().x() - 3, globe.top(), 6, globe.height()));
    p.drawLine(QPointF(globe.center().x(), globe.top()), QPointF(globe.center().x(), globe.bottom()));
    p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    return pm;
}

} // namespace kvl
