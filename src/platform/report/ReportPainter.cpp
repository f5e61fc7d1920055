// QPainter output of prepared pages. Lines were broken at layout time, so every
// device shows the same line breaks whatever its resolution.
#include "ReportPainter.h"

#include "ReportFontFace.h"
#include "ReportGlyphLine.h"

#include <QHash>

#include <algorithm>
#include <cmath>

#include <QPagedPaintDevice>
#include <QPainter>

namespace kvl::ReportPainter {

static QFont makeFont(const QString &family, double pointSize, bool bold, bool italic);

QFont font(const QString &family, double pointSize, bool bold, bool italic)
{
    // Painting runs on the interface thread only; a report uses a handful of fonts.
    static QHash<QString, QFont> made;
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(family).arg(pointSize).arg(bold).arg(italic);
    const auto it = made.constFind(key);
    if (it != made.constEnd())
        return it.value();
    return made.insert(key, makeFont(family, pointSize, bold, italic)).value();
}

static QFont makeFont(const QString &family, double pointSize, bool bold, bool italic)
{
    QString f = family;
    if (f.isEmpty() || f == QLatin1String("sans"))
        f = QStringLiteral("Noto Sans CJK SC");
    else if (f == QLatin1String("serif"))
        f = QStringLiteral("Noto Serif CJK SC");
    QFont font(ReportFontFace::extractable(f, bold));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    // Unhinted outlines keep widths proportional across resolutions.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

QList<ReportLineItem> joinedRules(const QList<ReportLineItem> &lines)
{
    // A rule is horizontal or vertical when its ends agree to within a hundredth of a
    // millimetre; it is keyed by that fixed coordinate, its width and its direction.
    constexpr double kSame = 0.01;
    struct Rule
    {
        bool vertical;
        qint64 key; // `at` in hundredths of a millimetre
        double at, from, to, width;
    };
    QList<Rule> rules;
    QList<ReportLineItem> out;
    rules.reserve(lines.size());
    for (const ReportLineItem &l : lines) {
        const QPointF a = l.line.p1(), b = l.line.p2();
        if (std::abs(a.y() - b.y()) < kSame)
            rules.append({false, qRound64(a.y() / kSame), a.y(), std::min(a.x(), b.x()), std::max(a.x(), b.x()), l.width});
        else if (std::abs(a.x() - b.x()) < kSame)
            rules.append({true, qRound64(a.x() / kSame), a.x(), std::min(a.y(), b.y()), std::max(a.y(), b.y()), l.width});
        else
            out << l;
    }
    std::sort(rules.begin(), rules.end(), [](const Rule &p, const Rule &q) {
        if (p.vertical != q.vertical)
            return p.vertical < q.vertical;
        if (p.width != q.width)
            return p.width < q.width;
        if (p.key != q.key)
            return p.key < q.key;
        return p.from < q.from;
    });
    auto add = [&](const Rule &r) {
        out << ReportLineItem{r.vertical ? QLineF(r.at, r.from, r.at, r.to) : QLineF(r.from, r.at, r.to, r.at), r.width};
    };
    for (qsizetype i = 0; i < rules.size();) {
        Rule run = rules[i];
        for (++i; i < rules.size(); ++i) {
            const Rule &r = rules[i];
            if (r.vertical != run.vertical || r.width != run.width || r.key != run.key || r.from > run.to + kSame)
                break;
            run.to = std::max(run.to, r.to);
        }
        add(run);
    }
    return out;
}

void paintPage(QPainter &painter, const ReportPage &page, double pxPerMm, const QPointF &offsetMm,
               const QList<int> &highlights)
{
    auto px = [&](const QRectF &r) {
        return QRectF((r.x() + offsetMm.x()) * pxPerMm, (r.y() + offsetMm.y()) * pxPerMm, r.width() * pxPerMm,
                      r.height() * pxPerMm);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    for (int i : highlights) {
        if (i >= 0 && i < page.texts.size())
            painter.fillRect(px(page.texts[i].rect), QColor(255, 230, 0, 150));
    }

    // Point sizes are relative to the device's resolution; the pixel scale of the
    // caller may differ (a zoomed preview), so text is drawn in a scaled system.
    const double devicePxPerMm = painter.device()->logicalDpiY() / 25.4;
    const double fontScale = pxPerMm / devicePxPerMm;
    painter.setPen(Qt::black);
    // Thousands of pages go through here: the transform is set rather than saved and
    // restored per item, a font is set only when it changes, and only a text the layout
    // could not fit into its box is clipped. On a PDF or a printer the scale is one and
    // the transform stays as it is: a PDF writes the graphics state out again each
    // time it changes.
    const bool scaled = std::abs(fontScale - 1) > 1e-9;
    const QTransform base = painter.transform();
    const ReportTextItem *lastFont = nullptr;
    ReportGlyphLine text;
    for (const ReportTextItem &t : page.texts) {
        if (t.lines.isEmpty())
            continue;
        const QRectF box = px(t.rect);
        if (t.clip) {
            painter.save();
            // The box is in the page's system, not in the one of the text before.
            painter.setTransform(base);
            painter.setClipRect(box.adjusted(-0.5, -0.5, 0.5, 0.5));
        }
        QPointF origin = box.topLeft();
        if (scaled) {
            painter.setTransform(QTransform(base).translate(box.x(), box.y()).scale(fontScale, fontScale));
            origin = QPointF();
        }
        if (!lastFont || lastFont->family != t.family || lastFont->pointSize != t.pointSize || lastFont->bold != t.bold
            || lastFont->italic != t.italic) {
            text.setFont(font(t.family, t.pointSize, t.bold, t.italic), painter.device());
            lastFont = &t;
        }
        const double w = box.width() / fontScale, h = box.height() / fontScale;
        const double lh = t.lineHeight * pxPerMm / fontScale;
        const double total = lh * t.lines.size();
        double y = origin.y();
        if (t.alignment & Qt::AlignVCenter)
            y += (h - total) / 2;
        else if (t.alignment & Qt::AlignBottom)
            y += h - total;
        const Qt::Alignment horizontal = t.alignment & Qt::AlignHorizontal_Mask;
        for (const QString &line : t.lines) {
            // Empty cells are common (no remark, no amount of the other kind); laying
            // out nothing still costs as much as a short text.
            if (line.isEmpty()) {
                y += lh;
                continue;
            }
            text.draw(painter, QRectF(origin.x(), y, w, lh), horizontal, line);
            y += lh;
        }
        if (t.clip) {
            painter.restore();
            lastFont = nullptr;
        }
    }
    if (scaled)
        painter.setTransform(base);

    QPen pen(Qt::black);
    pen.setCapStyle(Qt::SquareCap);
    double penWidth = -1;
    for (const ReportLineItem &l : joinedRules(page.lines)) {
        const double width = std::max(l.width * pxPerMm, 1.0);
        if (width != penWidth) {
            penWidth = width;
            pen.setWidthF(width);
            painter.setPen(pen);
        }
        const QLineF line((l.line.p1() + offsetMm) * pxPerMm, (l.line.p2() + offsetMm) * pxPerMm);
        painter.drawLine(line);
    }
    painter.restore();
}

bool paintDocument(QPagedPaintDevice &device, const ReportDocument &doc, const QPointF &offsetMm, int fromPage, int toPage,
                   const std::function<bool(int)> &pageDone)
{
    if (toPage < 0 || toPage >= doc.pages.size())
        toPage = int(doc.pages.size()) - 1;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double pxPerMm = device.logicalDpiX() / 25.4;
    // The device's page rectangle may start inside the paper on printers with margins;
    // templates measure from the paper's corner.
    const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const QRectF paintable = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QPointF shift = (paper.topLeft() - paintable.topLeft()) / pxPerMm;
    for (int p = std::max(0, fromPage); p <= toPage; ++p) {
        if (p > std::max(0, fromPage))
            device.newPage();
        paintPage(painter, doc.pages[p], pxPerMm, offsetMm + shift);
        if (pageDone && !pageDone(p - std::max(0, fromPage) + 1)) {
            painter.end();
            return false;
        }
    }
    painter.end();
    return true;
}

} // namespace kvl::ReportPainter
