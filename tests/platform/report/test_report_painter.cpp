// Painting prepared pages onto an image: text and rules land where the layout put them,
// in a Chinese font, and find markers show.
#include "ReportEngine.h"
#include "ReportFixtures.h"
#include "ReportPainter.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace kvl;
using namespace kvl::test;

// QTest::addColumn needs this list type registered as a metatype before rulesJoin_data can use it
// as a column.
Q_DECLARE_METATYPE(QList<kvl::ReportLineItem>)

namespace {

// Every drawing uses 5 pixels per millimetre, so a 210 by 148 mm page becomes a 1050 by 740 image,
// and darkPixels maps millimetre rectangles back with the same factor.
constexpr double kPxPerMm = 5;

// Paints one page on a white sheet sized from the document's page size; highlights are indices
// into page.texts, and findMarkersShow passes the hits of ReportDocument::find as them.
QImage paint(const ReportPage &page, const ReportDocument &doc, const QList<int> &highlights = {})
{
    QImage img(int(doc.pageWidth * kPxPerMm), int(doc.pageHeight * kPxPerMm), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    ReportPainter::paintPage(p, page, kPxPerMm, {}, highlights);
    return img;
}

// Counts pixels darker than mid-grey inside a rectangle given in millimetres, clipped to the image
// so parts off the page add nothing; for example 0.4 by 4 mm becomes 2 by 20 pixels.
int darkPixels(const QImage &img, const QRectF &mm)
{
    const QRect r = QRectF(mm.topLeft() * kPxPerMm, mm.size() * kPxPerMm).toRect().intersected(img.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

// Returns the first text item whose text matches exactly, or null, which every caller checks with
// QVERIFY before use.
const ReportTextItem *item(const ReportPage &page, const QString &text)
{
    for (const ReportTextItem &t : page.texts)
        if (t.text() == text)
            return &t;
    return nullptr;
}

} // namespace

class TestReportPainter : public QObject
{
    Q_OBJECT

private slots:
    // Both generic families must resolve to a face whose name contains CJK; the failure message
    // shows the face actually chosen.
    void chineseFontsArePresent()
    {
        for (const char *family : {"sans", "serif"}) {
            const QFont f = ReportPainter::font(QString::fromLatin1(family), 10, false, false);
            QVERIFY2(QFontInfo(f).family().contains(QStringLiteral("CJK")), qPrintable(QFontInfo(f).family()));
        }
    }

    void textAndRulesLandInPlace()
    {
        DocumentData d(3);
        const ReportDocument doc = ReportEngine::prepare(ReportTemplate::fromJson(documentTemplate(), "x"), d.registry, d.variables);
        const ReportPage &page = doc.pages[0];
        const QImage img = paint(page, doc);
        const ReportTextItem *title = item(page, QStringLiteral("宏达商贸有限公司"));
        QVERIFY(title);
        // More than 200 dark pixels inside the title's own box shows the glyphs were drawn where
        // the layout placed them, not merely somewhere on the page.
        QVERIFY(darkPixels(img, title->rect) > 200);
        // The left margin holds nothing, the frame of the first cell is a dark rule.
        QCOMPARE(darkPixels(img, QRectF(0, 0, 9.5, doc.pageHeight)), 0);
        const ReportTextItem *header = item(page, QStringLiteral("序号"));
        QVERIFY(header);
        const double ruleX = header->rect.left() - 0.8; // the cell's left side
        // The 0.4 mm strip straddles the rule and is 2 pixels wide by 20 tall; at least 20 dark
        // pixels means the rule runs unbroken down a 4 mm stretch of the cell side, starting 1 mm
        // below the text's top.
        QVERIFY(darkPixels(img, QRectF(ruleX - 0.2, header->rect.top() + 1, 0.4, 4)) >= 4 * kPxPerMm);
        // Right-aligned amounts end at their cell's right edge, not beyond it.
        const ReportTextItem *amount = item(page, QStringLiteral("250.66"));
        QVERIFY(amount);
        // A 0.4 mm strip starting 0.2 mm past the text box, trimmed by 1 mm top and bottom, must
        // stay blank while the box's last 2 mm hold ink; together they show the digits end at the
        // right edge.
        QCOMPARE(darkPixels(img, QRectF(amount->rect.right() + 0.2, amount->rect.top() + 1, 0.4, amount->rect.height() - 2)), 0);
        QVERIFY(darkPixels(img, QRectF(amount->rect.right() - 2, amount->rect.top(), 2, amount->rect.height())) > 0);
    }

    // A text the layout marked for clipping still shows inside its own box when it
    // follows another text on the page (zoomed, as the preview paints it).
    void clippedTextShowsAfterOthers()
    {
        // Two hand-made items rather than a prepared document, so the clipped one is the second
        // text painted; cut starts as a copy of first and so keeps its line height of 5.
        ReportTextItem first;
        first.rect = QRectF(5, 5, 20, 6);
        first.lines = QStringList{QStringLiteral("往来单位")};
        first.lineHeight = 5;
        ReportTextItem cut = first;
        cut.rect = QRectF(60, 40, 20, 6);
        cut.lines = QStringList{QStringLiteral("螺丝螺丝螺丝螺丝螺丝螺丝")};
        // The repeated string is far wider than the 20 mm box, so it would reach past the box's
        // right side if it were not clipped.
        cut.clip = true;
        ReportPage page;
        page.texts << first << cut;
        ReportDocument doc;
        doc.pageWidth = 100;
        doc.pageHeight = 60;
        // A 100 by 60 mm page gives a 500 by 300 image and leaves 20 mm right of the clipped box
        // for the blank check below.
        const QImage img = paint(page, doc);
        QVERIFY(darkPixels(img, first.rect) > 50);
        QVERIFY2(darkPixels(img, cut.rect) > 50, qPrintable(QString::number(darkPixels(img, cut.rect))));
        // Nothing of it beyond the box.
        QCOMPARE(darkPixels(img, QRectF(cut.rect.right() + 0.6, cut.rect.top(), 15, cut.rect.height())), 0);
    }

    // Rules that continue each other are drawn as one; nothing else is joined.
    void rulesJoin_data()
    {
        QTest::addColumn<QList<ReportLineItem>>("lines");
        QTest::addColumn<QList<ReportLineItem>>("joined");
        // Builds a rule from its end points with a default width of 0.2 mm; the rows show that
        // only rules of equal width are joined.
        auto l = [](double x1, double y1, double x2, double y2, double w = 0.2) { return ReportLineItem{QLineF(x1, y1, x2, y2), w}; };
        using Lines = QList<ReportLineItem>;
        // Two framed cells side by side: their shared side once, top and bottom whole.
        QTest::newRow("neighbouring cells")
            << Lines{l(10, 5, 10, 11), l(10, 5, 40, 5), l(40, 5, 40, 11), l(10, 11, 40, 11),
                     l(40, 5, 40, 11), l(40, 5, 70, 5), l(70, 5, 70, 11), l(40, 11, 70, 11)}
            << Lines{l(10, 5, 70, 5), l(10, 11, 70, 11), l(10, 5, 10, 11), l(40, 5, 40, 11), l(70, 5, 70, 11)};
        QTest::newRow("rows stacked, drawn in either direction")
            << Lines{l(10, 5, 10, 11), l(10, 17, 10, 11), l(10, 17, 10, 23)} << Lines{l(10, 5, 10, 23)};
        QTest::newRow("overlapping and contained") << Lines{l(0, 5, 30, 5), l(20, 5, 50, 5), l(25, 5, 26, 5)} << Lines{l(0, 5, 50, 5)};
        QTest::newRow("a gap stays") << Lines{l(0, 5, 30, 5), l(31, 5, 50, 5)} << Lines{l(0, 5, 30, 5), l(31, 5, 50, 5)};
        // The expected list is in a different order from the input; rulesJoin sorts both sides, so
        // order never matters.
        QTest::newRow("other widths stay apart")
            << Lines{l(0, 5, 30, 5, 0.5), l(30, 5, 50, 5)} << Lines{l(30, 5, 50, 5), l(0, 5, 30, 5, 0.5)};
        // Rules 0.2 mm apart are parallel but not on one line, so neither is merged into the
        // other.
        QTest::newRow("parallel rules stay apart") << Lines{l(0, 5, 30, 5), l(0, 5.2, 30, 5.2)} << Lines{l(0, 5, 30, 5), l(0, 5.2, 30, 5.2)};
        // Identical slanted rules are not merged: the result keeps both copies.
        QTest::newRow("slanted kept as drawn") << Lines{l(0, 0, 10, 10), l(0, 0, 10, 10)} << Lines{l(0, 0, 10, 10), l(0, 0, 10, 10)};
    }
    void rulesJoin()
    {
        QFETCH(QList<ReportLineItem>, lines);
        QFETCH(QList<ReportLineItem>, joined);
        // Writes each rule as its end points and width and sorts the strings, so the comparison
        // ignores order but not direction: a joined rule must come out with its end points as
        // given in the data.
        auto text = [](const QList<ReportLineItem> &ls) {
            QStringList out;
            for (const ReportLineItem &r : ls)
                out << QStringLiteral("%1,%2-%3,%4/%5").arg(r.line.x1()).arg(r.line.y1()).arg(r.line.x2()).arg(r.line.y2()).arg(r.width);
            out.sort();
            return out;
        };
        QCOMPARE(text(ReportPainter::joinedRules(lines)), text(joined));
    }

    // On a laid-out document the joined rules cover every rule of the page and nothing more.
    void joinedRulesCoverThePage()
    {
        DocumentData d(30);
        const ReportDocument doc = ReportEngine::prepare(ReportTemplate::fromJson(documentTemplate(), "x"), d.registry, d.variables);
        const ReportPage &page = doc.pages[0];
        const QList<ReportLineItem> joined = ReportPainter::joinedRules(page.lines);
        // Joining must bring the count under a quarter of the drawn rules, e.g. fewer than 50
        // joined for 200 drawn.
        QVERIFY2(joined.size() * 4 < page.lines.size(), qPrintable(QStringLiteral("%1 of %2").arg(joined.size()).arg(page.lines.size())));
        auto covers = [](const ReportLineItem &outer, const QPointF &p) {
            const QLineF &l = outer.line;
            // Treats a rule as its bounding box grown by 0.01 mm; the growth gives horizontal and
            // vertical rules, whose box has zero height or width, an area that can contain points,
            // and absorbs rounding.
            const QRectF box = QRectF(l.p1(), l.p2()).normalized().adjusted(-0.01, -0.01, 0.01, 0.01);
            return box.contains(p);
        };
        for (const ReportLineItem &r : page.lines) {
            // Each drawn rule must lie, both ends, inside one joined rule of the same width.
            const bool inside = std::any_of(joined.cbegin(), joined.cend(), [&](const ReportLineItem &j) {
                return j.width == r.width && covers(j, r.line.p1()) && covers(j, r.line.p2());
            });
            QVERIFY(inside);
        }
        // Every joined rule is made of drawn ones: each of its points lies on one of them.
        for (const ReportLineItem &j : joined)
            for (double f : {0.0, 0.13, 0.5, 0.77, 1.0}) {
                // Five points along each joined rule, both ends and three inner ones, must each
                // fall on a drawn rule of its width, so no join bridges a gap.
                const QPointF p = j.line.pointAt(f);
                QVERIFY(std::any_of(page.lines.cbegin(), page.lines.cend(),
                                    [&](const ReportLineItem &r) { return r.width == j.width && covers(r, p); }));
            }
    }

    void findMarkersShow()
    {
        DocumentData d(3);
        const ReportDocument doc = ReportEngine::prepare(ReportTemplate::fromJson(documentTemplate(), "x"), d.registry, d.variables);
        const ReportPage &page = doc.pages[0];
        // The hits are indices into the first page's texts; exactly one text matches.
        const QList<int> hits = doc.find(0, QStringLiteral("合页 2"));
        QCOMPARE(hits.size(), 1);
        const QImage img = paint(page, doc, hits);
        // Two pixels in from the bottom-right corner of the hit's box, a spot the glyphs leave
        // white, as the check without highlights below confirms.
        const QPoint inside = (page.texts[hits[0]].rect.bottomRight() * kPxPerMm - QPointF(2, 2)).toPoint();
        const QColor c = img.pixelColor(inside);
        // At that spot the marker gives high red and green with low blue, a yellowish tint; on
        // failure the colour found is printed.
        QVERIFY2(c.red() > 200 && c.green() > 200 && c.blue() < 150, qPrintable(c.name()));
        QCOMPARE(paint(page, doc).pixelColor(inside), QColor(Qt::white));
    }
};

QTEST_MAIN(TestReportPainter)
#include "test_report_painter.moc"
