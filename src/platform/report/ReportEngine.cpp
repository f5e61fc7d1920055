// The report layout. Page breaks happen between bands: a band that does not fit on
// what is left of the page starts the next one, after the page footer, page header
// and (while data or totals run) the column header. A template wider than the
// printable width of its paper is laid out on a proportionally larger sheet and
// shrunk onto the real one, so no column ever falls off the paper.
#include "ReportEngine.h"

#include "ReportPainter.h"
#include "ReportText.h"
#include "ReportTextLayout.h"

#include <QHash>
#include <memory>
#include <optional>

namespace kvl {

namespace {

using Node = ReportExpression::Node;
using BandType = ReportBand::Type;

// Applied on both sides of a cell, so the text width is the cell width less 1.6 mm.
constexpr double kPadding = 0.8; // mm between a cell's frame and its text
// The shrunk font keeps at least 60% of the template's point size.
constexpr double kMinShrink = 0.6; // an overflowing single line shrinks at most to this

// Band indices, -1 when absent. The condition is evaluated for each master row, and a change in
// its value closes and reopens the group at this level and every deeper one.
struct Group
{
    int header = -1;
    int footer = -1;
    ReportExpression condition;
};

// Band indices, -1 when absent. The groups are the group headers that came before the master band
// in template order, outermost first, and their position is their level.
struct Section
{
    int master = -1;
    int detail = -1;
    int detailFooter = -1;
    QList<Group> groups;
};

// Which rows feed one SUM / COUNT call and when it starts again.
struct Accumulator
{
    // Page accumulators reset at each new page, Group ones when their level reopens, and Detail
    // ones before each master row's detail rows. Report accumulators are never reset during a run.
    enum Scope { Report, Page, Group, Detail };
    const Node *call = nullptr;
    Scope scope = Report;
    int section = -1; // -1: every section
    int level = 0;    // Group scope
    QStringList links;
    qint64 count = 0;
    Value sum;
    bool sumLost = false; // a step left the int64 range: no figure from here on

    void reset()
    {
        count = 0;
        sum = Value();
        sumLost = false;
    }
};

// The texts list is indexed like the band's objects. A band without a visibility expression leaves
// visible empty.
struct PreparedBand
{
    QList<ReportText> texts; // one per object; empty for lines and rectangles
    ReportExpression visible;
    bool hasAggregates = false;
    bool hasPageRefs = false;
};

// Coordinates are relative to the band's own origin and in layout millimetres, before scaling.
struct LaidOut
{
    double height = 0;
    QList<ReportTextItem> texts;
    QList<ReportLineItem> lines;
};

// Thrown out of the walk when the caller stops a layout between pages.
struct Stopped
{
};

bool mentionsName(const Node &n, const QString &name)
{
    if (n.kind == Node::Name && n.name.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    for (const auto &a : n.args)
        if (a && mentionsName(*a, name))
            return true;
    return false;
}

// nullopt when an exact sum leaves the int64 range.
std::optional<Value> addValues(const Value &a, const Value &b)
{
    if (b.isNull())
        return a;
    if (a.isNull())
        return b.type() == ValueType::Text ? Value::real(b.toDouble()) : b;
    if (a.type() == ValueType::Float || b.type() == ValueType::Float || b.type() == ValueType::Text)
        return Value::real(a.toDouble() + b.toDouble());
    if (a.type() == ValueType::Money || b.type() == ValueType::Money) {
        const std::optional<Money> x = a.toMoney(), y = b.toMoney();
        const std::optional<Money> sum = x && y ? *x + *y : std::nullopt;
        return sum ? std::optional<Value>(Value::money(*sum)) : std::nullopt;
    }
    qint64 sum = 0;
    if (__builtin_add_overflow(a.toInt(), b.toInt(), &sum))
        return std::nullopt;
    return Value::integer(sum);
}

class Engine : public ReportExpressionContext
{
public:
    Engine(const ReportTemplate &tpl, const ReportDataRegistry &data, const ReportVariables &vars, ReportDocument &doc,
           const ReportEngine::PageDone &pageDone)
        : m_tpl(tpl), m_data(data), m_vars(vars), m_doc(doc), m_pageDone(pageDone)
    {
        // The document is cleared before a run. Margins are divided by the scale because layout
        // happens on the enlarged sheet. At scale 0.8, a 10 mm margin becomes 12.5, and place()
        // multiplies it back to 10.
        m_doc = ReportDocument();
        m_doc.pageWidth = tpl.page.pageWidth();
        m_doc.pageHeight = tpl.page.pageHeight();
        m_doc.scale = ReportEngine::fitScale(tpl);
        const double s = m_doc.scale;
        m_left = tpl.page.margins.left / s;
        m_top = tpl.page.margins.top / s;
        m_bottom = (m_doc.pageHeight - tpl.page.margins.bottom) / s;
        // collectAggregates reads the band-to-section and band-to-group maps that buildSections
        // fills, so this order is required.
        prepareBands();
        buildSections();
        collectAggregates();
    }

    void run()
    {
        // The first page gets no column header or repeated group headers from startPage. Titles
        // come first, and column headers follow explicitly.
        startPage(true);
        for (int b : m_titles)
            printBand(b);
        m_inData = true;
        for (int b : m_columnHeaders)
            printBand(b);
        for (int s = 0; s < m_sections.size(); ++s)
            walkSection(s);
        // Totals that run onto a page of their own still stand under the column header.
        for (int b : m_summaries)
            printBand(b);
        m_inData = false;
        finishPage();

        // The pages keep the marker; they read the count when unpacked.
        m_doc.pages.setTotal(int(m_doc.pages.size()));
        m_doc.complete = true;
    }

    // --- ReportExpressionContext
    Value field(const QString &link, const QString &field) const override
    {
        // While group footers print, the master source has already moved on to the next row or to
        // its end. Its fields are therefore read from the copy of the last row.
        if (m_snapshot && link == m_snapshotLink)
            return m_snapshot->value(field);
        if (const ReportDataSource *src = m_data.source(link))
            return src->eof() ? Value() : src->value(field);
        return Value();
    }
    Value name(const QString &name) const override
    {
        // Pages already appended plus the one being built.
        if (name.compare(QLatin1String("PAGE#"), Qt::CaseInsensitive) == 0)
            return Value::integer(m_doc.pages.size() + 1); // the open page
        if (name.compare(QLatin1String("TOTALPAGES"), Qt::CaseInsensitive) == 0)
            return Value(ReportEngine::totalPagesMarker());
        if (name.compare(QLatin1String("LINE#"), Qt::CaseInsensitive) == 0)
            return Value::integer(m_line);
        // Today at midnight.
        if (name.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0)
            return Value::dateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        // An exact match is tried first, then a case-insensitive scan. Among names that differ
        // only by case, the scan returns whichever it meets first in hash order.
        const auto it = m_vars.constFind(name);
        if (it != m_vars.constEnd())
            return it.value();
        // Template authors write ShowMX or showmx alike.
        for (auto v = m_vars.constBegin(); v != m_vars.constEnd(); ++v)
            if (v.key().compare(name, Qt::CaseInsensitive) == 0)
                return v.value();
        return Value();
    }
    Value aggregate(const Node &call) const override
    {
        // Accumulators are keyed by band and call node. m_currentBand is set by layoutBand, so the
        // same call in another band has its own figures.
        const Accumulator *acc = m_accumulatorOf.value(std::make_pair(m_currentBand, &call), nullptr);
        if (!acc)
            return Value();
        if (call.name == QLatin1String("COUNT"))
            return Value::integer(acc->count);
        if (acc->sumLost)
            return Value(QStringLiteral("超出范围"));
        // A sum that no row fed reads as 0.
        return acc->sum.isNull() ? Value::integer(0) : acc->sum;
    }

private:
    void prepareBands()
    {
        for (int i = 0; i < m_tpl.bands.size(); ++i) {
            const ReportBand &b = m_tpl.bands[i];
            PreparedBand p;
            for (const ReportObject &o : b.objects) {
                // Non-text objects get an empty ReportText so that the indices still match
                // band.objects.
                p.texts << (o.type == ReportObject::Type::Text ? ReportText::parse(o.text) : ReportText());
                for (const ReportText::Part &part : p.texts.last().parts()) {
                    if (!part.isExpression || !part.expression.root())
                        continue;
                    if (!part.expression.aggregates().isEmpty())
                        p.hasAggregates = true;
                    // Bands that show PAGE# are laid out again after a page break so that they
                    // print the new number.
                    if (mentionsName(*part.expression.root(), QStringLiteral("PAGE#")))
                        p.hasPageRefs = true;
                }
            }
            QString vis = b.visible.trimmed();
            if (vis.startsWith(QLatin1Char('[')) && vis.endsWith(QLatin1Char(']')))
                vis = vis.mid(1, vis.size() - 2);
            if (!vis.isEmpty())
                p.visible = ReportExpression::parse(vis);
            m_bands << p;
            // Several bands of one kind print in their order, each under its own
            // visibility, so a template can offer two headings for two modes.
            switch (b.type) {
            case BandType::ReportTitle: m_titles << i; break;
            case BandType::PageHeader: m_pageHeaders << i; break;
            case BandType::ColumnHeader: m_columnHeaders << i; break;
            case BandType::Summary: m_summaries << i; break;
            case BandType::PageFooter: m_pageFooters << i; break;
            default: break;
            }
        }
    }

    // Group headers before a master band and the footers after it belong to it.
    void buildSections()
    {
        // Group headers wait here until the next master band claims them. Only the first detail
        // and detail-footer band after a master band are kept. A group footer is given to every
        // group of the last section whose header's condition text equals its own and that has no
        // footer yet.
        QList<Group> pending;
        for (int i = 0; i < m_tpl.bands.size(); ++i) {
            const ReportBand &b = m_tpl.bands[i];
            if (b.type == BandType::GroupHeader) {
                Group g;
                g.header = i;
                g.condition = ReportExpression::parse(stripBrackets(b.condition));
                pending << g;
            } else if (b.type == BandType::MasterData) {
                Section s;
                s.master = i;
                s.groups = pending;
                pending.clear();
                m_sections << s;
            } else if (!m_sections.isEmpty()) {
                Section &s = m_sections.last();
                if (b.type == BandType::DetailData && s.detail < 0)
                    s.detail = i;
                else if (b.type == BandType::DetailFooter && s.detailFooter < 0)
                    s.detailFooter = i;
                else if (b.type == BandType::GroupFooter)
                    for (Group &g : s.groups)
                        if (m_tpl.bands[g.header].condition == b.condition && g.footer < 0)
                            g.footer = i;
            }
        }
        for (int s = 0; s < m_sections.size(); ++s) {
            m_sectionOf.insert(m_sections[s].master, s);
            if (m_sections[s].detail >= 0)
                m_sectionOf.insert(m_sections[s].detail, s);
            if (m_sections[s].detailFooter >= 0)
                m_sectionOf.insert(m_sections[s].detailFooter, s);
            for (int l = 0; l < m_sections[s].groups.size(); ++l) {
                const Group &g = m_sections[s].groups[l];
                m_groupOf.insert(g.header, std::make_pair(s, l));
                if (g.footer >= 0)
                    m_groupOf.insert(g.footer, std::make_pair(s, l));
            }
        }
    }

    static QString stripBrackets(QString t)
    {
        t = t.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
            t = t.mid(1, t.size() - 2);
        return t;
    }

    // One accumulator is made per aggregate call per band. Master bands keep Report scope but
    // count only their own section's rows, while titles, summaries and column headers sum over
    // every section.
    void collectAggregates()
    {
        for (int i = 0; i < m_bands.size(); ++i) {
            const BandType type = m_tpl.bands[i].type;
            for (const ReportText &text : m_bands[i].texts) {
                for (const ReportText::Part &part : text.parts()) {
                    if (!part.isExpression)
                        continue;
                    for (const Node *call : part.expression.aggregates()) {
                        auto acc = std::make_unique<Accumulator>();
                        acc->call = call;
                        if (!call->args.isEmpty() && call->args.first())
                            acc->links = ReportExpression::linksOf(*call->args.first());
                        switch (type) {
                        case BandType::GroupHeader:
                        case BandType::GroupFooter: {
                            const auto g = m_groupOf.value(i);
                            acc->scope = Accumulator::Group;
                            acc->section = g.first;
                            acc->level = g.second;
                            break;
                        }
                        case BandType::DetailData:
                        case BandType::DetailFooter:
                            acc->scope = Accumulator::Detail;
                            acc->section = m_sectionOf.value(i, -1);
                            break;
                        case BandType::MasterData:
                            acc->section = m_sectionOf.value(i, -1);
                            break;
                        case BandType::PageHeader:
                        case BandType::PageFooter:
                            acc->scope = Accumulator::Page;
                            break;
                        default:
                            break;
                        }
                        m_accumulatorOf.insert(std::make_pair(i, call), acc.get());
                        m_accumulators.push_back(std::move(acc));
                    }
                }
            }
        }
    }

    // A master row feeds the sums over its own link (and COUNT() without argument);
    // a detail row feeds the sums that read the detail link.
    void feed(int section, bool detailRow)
    {
        // For example, SUM over the detail link placed in the master band is fed only by detail
        // rows. COUNT() with no argument is fed by master rows, or by detail rows in a detail
        // band.
        const Section &s = m_sections[section];
        const QString masterLink = m_tpl.bands[s.master].link;
        const QString detailLink = s.detail >= 0 ? m_tpl.bands[s.detail].link : QString();
        for (const auto &acc : m_accumulators) {
            if (acc->section >= 0 && acc->section != section)
                continue;
            bool take;
            if (acc->links.isEmpty())
                take = detailRow == (acc->scope == Accumulator::Detail);
            else if (detailRow)
                take = !detailLink.isEmpty() && acc->links.contains(detailLink);
            else
                take = acc->links.contains(masterLink) && (detailLink.isEmpty() || !acc->links.contains(detailLink));
            if (!take)
                continue;
            const Node &call = *acc->call;
            // The argument is evaluated against the sources' current rows.
            const Value v = call.args.isEmpty() || !call.args.first() ? Value()
                                                                      : ReportExpression::evaluate(*call.args.first(), *this);
            if (call.name == QLatin1String("COUNT")) {
                // COUNT(x) counts only rows where x is not null, while COUNT() counts every row.
                if (call.args.isEmpty() || !v.isNull())
                    ++acc->count;
            } else {
                // Once lost, a sum stays lost until its scope resets.
                const std::optional<Value> sum = acc->sumLost ? std::nullopt : addValues(acc->sum, v);
                acc->sumLost = !sum;
                if (sum)
                    acc->sum = *sum;
                ++acc->count;
            }
        }
    }

    void resetScope(Accumulator::Scope scope, int section = -1, int fromLevel = 0)
    {
        for (const auto &acc : m_accumulators)
            if (acc->scope == scope && (section < 0 || acc->section == section) && acc->level >= fromLevel)
                acc->reset();
    }

    // A visibility that evaluates to text "0" or "yes" hides the band; see Value::toBool.
    bool isVisible(int band) const
    {
        const ReportExpression &e = m_bands[band].visible;
        if (e.isEmpty())
            return true;
        const Value v = e.evaluate(*this);
        // An expression that names nothing known leaves the band shown.
        return v.isNull() || v.toBool();
    }

    QString fieldFormat(const QString &link, const QString &field) const
    {
        const ReportDataSource *src = m_data.source(link);
        return src ? src->displayFormat(field) : QString();
    }

    // Runs in two passes. The first evaluates and measures each text cell, and the second grows
    // the band and boxes the cells. m_currentBand is set first so that aggregates in the texts
    // find this band's accumulators.
    LaidOut layoutBand(int index)
    {
        m_currentBand = index;
        const ReportBand &band = m_tpl.bands[index];
        const PreparedBand &prep = m_bands[index];
        LaidOut out;
        out.height = band.height;

        struct Cell
        {
            const ReportObject *obj;
            ReportTextItem item;
            double needed;
        };
        QList<Cell> cells;
        for (int k = 0; k < band.objects.size(); ++k) {
            const ReportObject &o = band.objects[k];
            if (o.type != ReportObject::Type::Text)
                continue;
            const QString text = prep.texts[k].evaluate(*this, o.format, [this](const QString &l, const QString &f) {
                return fieldFormat(l, f);
            });
            Cell c{&o, {}, 0};
            ReportTextItem &it = c.item;
            it.family = o.font.family;
            it.pointSize = o.font.size;
            it.bold = o.font.bold;
            it.italic = o.font.italic;
            const double innerW = std::max(0.0, o.rect.width() - 2 * kPadding);
            QFont font = fontOf(o.font);
            if (o.wrap) {
                it.lines = ReportTextLayout::breakLines(text, font, innerW);
            } else {
                it.lines = QStringList{text};
                // An amount cut off at the cell's edge would misstate it; shrink instead.
                const double w = ReportTextLayout::width(text, font);
                if (w > innerW && innerW > 0) {
                    // For example, 10 pt text 25 mm wide in a 20 mm cell becomes 10·20/25·0.98 =
                    // 7.84 pt. At 50 mm the floor of 6 pt applies, and clip is set because the
                    // width, scaled with the size, is still about 30 mm.
                    it.pointSize = std::max(it.pointSize * kMinShrink, it.pointSize * innerW / w * 0.98);
                    font = ReportPainter::font(it.family, it.pointSize, it.bold, it.italic);
                    it.clip = w * it.pointSize / o.font.size > innerW;
                }
            }
            // The cached line height is used only while the size is unchanged.
            it.lineHeight = it.pointSize == o.font.size ? lineHeightOf(o.font) : ReportTextLayout::lineHeight(font);
            // The added 0.6 matches the 0.2 offset at the top and the 0.4 taken off innerH below.
            c.needed = it.lineHeight * it.lines.size() + 0.6;
            Qt::Alignment a;
            a |= o.align == ReportObject::HAlign::Left ? Qt::AlignLeft
                 : o.align == ReportObject::HAlign::Center ? Qt::AlignHCenter : Qt::AlignRight;
            a |= o.valign == ReportObject::VAlign::Top ? Qt::AlignTop
                 : o.valign == ReportObject::VAlign::Center ? Qt::AlignVCenter : Qt::AlignBottom;
            it.alignment = a;
            cells << c;
        }

        // A stretching band grows to its tallest wrapped cell; objects that reach the
        // band's bottom grow with it so ruled columns stay joined.
        double grow = 0;
        if (band.stretch)
            for (const Cell &c : cells)
                if (c.obj->wrap)
                    grow = std::max(grow, c.needed - c.obj->rect.height());
        // Never taller than a page can hold: the rest of a very long text is cut.
        grow = std::min(grow, std::max(0.0, m_bottom - footerHeight() - m_pageTop - band.height));
        out.height += grow;
        auto grown = [&](const QRectF &r) {
            QRectF g = r;
            // Only objects whose bottom reaches the band's bottom, within 0.01 mm, stretch.
            if (grow > 0 && r.bottom() >= band.height - 0.01)
                g.setBottom(r.bottom() + grow);
            return g;
        };

        for (Cell &c : cells) {
            const ReportObject &o = *c.obj;
            const QRectF box = grown(o.rect);
            ReportTextItem &it = c.item;
            const double innerH = std::max(0.0, box.height() - 0.4);
            // Lines that do not fit are dropped, never drawn over the next cell.
            const int fit = std::max(1, int((innerH + 0.01) / it.lineHeight));
            if (it.lines.size() > fit)
                it.lines = it.lines.mid(0, fit);
            if (it.lineHeight * it.lines.size() > innerH + 0.01)
                it.clip = true;
            it.rect = QRectF(box.x() + kPadding, box.y() + 0.2, std::max(0.0, box.width() - 2 * kPadding), innerH);
            out.texts << it;
            addFrame(out, box, o.frame, o.lineWidth);
        }
        // Line objects keep their template position, while rectangles stretch like cells.
        for (const ReportObject &o : band.objects) {
            if (o.type == ReportObject::Type::Line)
                out.lines << ReportLineItem{QLineF(o.rect.topLeft(), o.rect.bottomRight()), o.lineWidth};
            else if (o.type == ReportObject::Type::Rect)
                addFrame(out, grown(o.rect), ReportObject::FrameAll, o.lineWidth);
        }
        return out;
    }

    // Fonts and their line heights are made once per distinct template font.
    static QString fontKey(const ReportFont &f)
    {
        return QStringLiteral("%1|%2|%3|%4").arg(f.family).arg(f.size).arg(f.bold).arg(f.italic);
    }
    const QFont &fontOf(const ReportFont &f)
    {
        const QString key = fontKey(f);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end())
            it = m_fonts.insert(key, ReportPainter::font(f.family, f.size, f.bold, f.italic));
        return it.value();
    }
    double lineHeightOf(const ReportFont &f)
    {
        const QString key = fontKey(f);
        auto it = m_lineHeights.find(key);
        if (it == m_lineHeights.end())
            it = m_lineHeights.insert(key, ReportTextLayout::lineHeight(fontOf(f)));
        return it.value();
    }

    static void addFrame(LaidOut &out, const QRectF &r, int frame, double width)
    {
        if (frame & ReportObject::FrameLeft)
            out.lines << ReportLineItem{QLineF(r.topLeft(), r.bottomLeft()), width};
        if (frame & ReportObject::FrameTop)
            out.lines << ReportLineItem{QLineF(r.topLeft(), r.topRight()), width};
        if (frame & ReportObject::FrameRight)
            out.lines << ReportLineItem{QLineF(r.topRight(), r.bottomRight()), width};
        if (frame & ReportObject::FrameBottom)
            out.lines << ReportLineItem{QLineF(r.bottomLeft(), r.bottomRight()), width};
    }

    // The shift and the scale are both applied about the sheet's origin, so margins shrink with
    // the content. Font sizes, line heights and line widths scale too.
    void place(const LaidOut &b, double y)
    {
        ReportPage &page = m_page;
        const QPointF shift(m_left, y);
        const double s = m_doc.scale;
        for (ReportTextItem t : b.texts) {
            t.rect.translate(shift);
            if (s != 1) {
                t.rect = QRectF(t.rect.topLeft() * s, t.rect.size() * s);
                t.pointSize *= s;
                t.lineHeight *= s;
            }
            page.texts << t;
        }
        for (ReportLineItem l : b.lines) {
            l.line.translate(shift);
            if (s != 1) {
                l.line = QLineF(l.line.p1() * s, l.line.p2() * s);
                l.width *= s;
            }
            page.lines << l;
        }
    }

    // Visibility is evaluated at call time, so the reserved height follows the current state.
    double footerHeight() const
    {
        double h = 0;
        for (int b : m_pageFooters)
            if (isVisible(b))
                h += m_tpl.bands[b].height;
        return h;
    }

    void startPage(bool first)
    {
        m_page = ReportPage();
        m_y = m_top;
        resetScope(Accumulator::Page);
        for (int b : m_pageHeaders)
            if (isVisible(b))
                emitBand(layoutBand(b));
        if (!first && m_inData)
            for (int b : m_columnHeaders)
                if (isVisible(b))
                    emitBand(layoutBand(b));
        // The groups still running say again whose rows continue here.
        if (!first && m_openSection >= 0)
            for (int l = 0; l < m_openLevels; ++l) {
                const int header = m_sections[m_openSection].groups[l].header;
                if (m_tpl.bands[header].repeat && isVisible(header))
                    emitBand(layoutBand(header));
            }
        // Where the body begins. printBand breaks only below it, so a band taller than the page
        // still prints once instead of breaking forever.
        m_pageTop = m_y;
    }

    void finishPage()
    {
        // Footers are stacked from the point that leaves exactly their total height above the
        // bottom margin.
        double y = m_bottom - footerHeight();
        for (int b : m_pageFooters) {
            if (!isVisible(b))
                continue;
            const LaidOut f = layoutBand(b);
            place(f, y);
            y += f.height;
        }
        m_doc.pages.append(m_page);
        // A false from the callback unwinds to prepare(). The pages appended so far stay in the
        // document, and complete stays false.
        if (m_pageDone && !m_pageDone(m_doc))
            throw Stopped();
    }

    void emitBand(const LaidOut &b)
    {
        place(b, m_y);
        m_y += b.height;
    }

    // Lays a band out on the page, starting a new page when it does not fit. `keep`
    // is the height that must follow on the same page (a group header keeps its first row).
    void printBand(int index, double keep = 0, int feedSection = -1, bool feedDetail = false)
    {
        // A hidden row still feeds its sums.
        const bool visible = isVisible(index);
        if (!visible) {
            if (feedSection >= 0)
                feed(feedSection, feedDetail);
            return;
        }
        LaidOut b = layoutBand(index);
        const double limit = m_bottom - footerHeight();
        // The break needs some body content already on the page, or the fresh page would break
        // again.
        if (m_y + b.height + keep > limit + 0.001 && m_y > m_pageTop + 0.001) {
            finishPage();
            startPage(false);
            // After the break, Page sums have been reset and PAGE# has moved on, so the band is
            // laid out again.
            if (m_bands[index].hasPageRefs || m_bands[index].hasAggregates)
                b = layoutBand(index);
        }
        if (feedSection >= 0) {
            // Feeding after the break decision puts the row into the new page's Page sums.
            feed(feedSection, feedDetail);
            // A running total in the band itself must include this row.
            if (m_bands[index].hasAggregates)
                b = layoutBand(index);
        }
        emitBand(b);
    }

    double firstRowHeight(const Section &s) const
    {
        return m_tpl.bands[s.master].height;
    }

    // m_openLevels counts only the outer headers during printing, so a break before header l
    // repeats levels below l only.
    void openGroups(int section, int fromLevel)
    {
        const Section &s = m_sections[section];
        resetScope(Accumulator::Group, section, fromLevel);
        m_openSection = section;
        for (int l = fromLevel; l < s.groups.size(); ++l) {
            m_openLevels = l;
            // A header is kept with the master row's height when that row will show.
            printBand(s.groups[l].header, isVisible(s.master) ? firstRowHeight(s) : 0);
        }
        m_openLevels = int(s.groups.size());
    }

    void closeGroups(int section, int fromLevel, const QHash<QString, Value> &lastRow)
    {
        const Section &s = m_sections[section];
        m_snapshot = &lastRow;
        m_snapshotLink = m_tpl.bands[s.master].link;
        // Footers close from the innermost level outward. While footer l prints, level l still
        // counts as open for a page break.
        for (int l = int(s.groups.size()) - 1; l >= fromLevel; --l) {
            if (s.groups[l].footer >= 0)
                printBand(s.groups[l].footer);
            m_openLevels = l;
        }
        m_snapshot = nullptr;
        // The section stays open when outer groups still run.
        if (m_openLevels == 0)
            m_openSection = -1;
    }

    void walkSection(int section)
    {
        const Section &s = m_sections[section];
        ReportDataSource *src = m_data.source(m_tpl.bands[s.master].link);
        if (!src)
            return;
        ReportDataSource *detail = s.detail >= 0 ? m_data.source(m_tpl.bands[s.detail].link) : nullptr;
        const QStringList fields = src->fieldNames();
        QHash<QString, Value> lastRow;
        QList<Value> lastKeys;
        bool first = true;
        int line = 0;
        // The group keys are evaluated for every row. The first level whose key differs closes and
        // reopens that level and all deeper ones, and LINE# restarts.
        for (src->first(); !src->eof(); src->next()) {
            ++m_doc.masterRows;
            QList<Value> keys;
            for (const Group &g : s.groups)
                keys << g.condition.evaluate(*this);
            if (first) {
                openGroups(section, 0);
            } else {
                int changed = -1;
                for (int l = 0; l < keys.size() && changed < 0; ++l)
                    if (keys[l] != lastKeys[l])
                        changed = l;
                if (changed >= 0) {
                    closeGroups(section, changed, lastRow);
                    openGroups(section, changed);
                    line = 0;
                }
            }
            m_line = ++line;
            // A document heading is not left alone at the foot of a page without its first line.
            const double keep = detail && s.detail >= 0 && isVisible(s.detail) ? m_tpl.bands[s.detail].height : 0;
            printBand(s.master, keep, section, false);
            if (detail) {
                resetScope(Accumulator::Detail, section);
                int rows = 0;
                for (detail->first(); !detail->eof(); detail->next()) {
                    m_line = ++rows;
                    printBand(s.detail, 0, section, true);
                }
                // A detail footer prints only after at least one detail row.
                if (rows > 0 && s.detailFooter >= 0)
                    printBand(s.detailFooter);
                // LINE# goes back to the master row's number after the detail rows used it.
                m_line = line;
            }
            lastKeys = keys;
            // The snapshot is taken after the detail rows, for use by the footers of a group that
            // closes on the next row.
            for (const QString &f : fields)
                lastRow.insert(f, src->value(f));
            first = false;
        }
        if (!first)
            closeGroups(section, 0, lastRow);
    }

    const ReportTemplate &m_tpl;
    const ReportDataRegistry &m_data;
    const ReportVariables &m_vars;
    ReportDocument &m_doc;
    const ReportEngine::PageDone &m_pageDone;
    ReportPage m_page; // the page being laid out
    QList<PreparedBand> m_bands;
    QList<Section> m_sections;
    QHash<int, int> m_sectionOf;
    QHash<int, std::pair<int, int>> m_groupOf;
    std::vector<std::unique_ptr<Accumulator>> m_accumulators;
    QHash<std::pair<int, const Node *>, Accumulator *> m_accumulatorOf;
    QHash<QString, QFont> m_fonts;
    QHash<QString, double> m_lineHeights;
    QList<int> m_titles, m_pageHeaders, m_columnHeaders, m_summaries, m_pageFooters;
    double m_left = 0, m_top = 0, m_bottom = 0;
    double m_y = 0, m_pageTop = 0;
    bool m_inData = false;
    int m_openSection = -1; // the section whose groups are running, and how many of them
    int m_openLevels = 0;
    int m_currentBand = -1;
    int m_line = 0;
    const QHash<QString, Value> *m_snapshot = nullptr;
    QString m_snapshotLink;
};

} // namespace

ReportDocument ReportEngine::prepare(const ReportTemplate &tpl, const ReportDataRegistry &data,
                                     const ReportVariables &variables)
{
    ReportDocument doc;
    // No callback: the run always completes.
    prepare(tpl, data, variables, doc, {});
    return doc;
}

bool ReportEngine::prepare(const ReportTemplate &tpl, const ReportDataRegistry &data, const ReportVariables &variables,
                           ReportDocument &doc, const PageDone &pageDone)
{
    Engine e(tpl, data, variables, doc, pageDone);
    try {
        e.run();
    } catch (const Stopped &) {
        return false;
    }
    return true;
}

// Moves each master source to its first row as a side effect.
bool ReportEngine::hasRows(const ReportTemplate &tpl, const ReportDataRegistry &data)
{
    for (const ReportBand &b : tpl.bands) {
        if (b.type != ReportBand::Type::MasterData)
            continue;
        if (ReportDataSource *src = data.source(b.link)) {
            src->first();
            if (!src->eof())
                return true;
        }
    }
    return false;
}

// A line's rectangle may run right to left, so the larger x is taken.
double ReportEngine::contentWidth(const ReportTemplate &tpl)
{
    double w = 0;
    for (const ReportBand &b : tpl.bands)
        for (const ReportObject &o : b.objects)
            w = std::max(w, o.type == ReportObject::Type::Line ? std::max(o.rect.left(), o.rect.right()) : o.rect.right());
    return w;
}

// On A4 with 10 mm margins the room is 190 mm, so a 237.5 mm template gives 0.8. The scale never
// drops below 0.05.
double ReportEngine::fitScale(const ReportTemplate &tpl)
{
    const double room = tpl.page.pageWidth() - tpl.page.margins.left - tpl.page.margins.right;
    const double need = contentWidth(tpl);
    // Rounding of millimetres in stored templates must not shrink a report by a hair.
    if (need <= room + 0.05)
        return 1;
    return std::max(0.05, room / need);
}

QString ReportEngine::totalPagesMarker()
{
    // Text items keep this marker until the pages are unpacked after setTotal.
    return QStringLiteral("\u0001TOTALPAGES\u0001");
}

} // namespace kvl
