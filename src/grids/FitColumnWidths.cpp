// FitColumnWidths: every text a column shows is looked at, but only the texts that could
// be the widest are measured. Rows holding the same value show the same text, so each
// distinct value is formatted once. A text's width is bounded by the sum of its
// characters' advances (each measured once) plus a margin for rounding and kerning; a
// text whose bound stays below the widest width measured so far cannot win and is
// skipped. The widths that decide are measured exactly, once for each shape: where the
// font gives every digit one advance, texts differing only in their digits (numbers,
// amounts, dates, document numbers) are one width, measured once.
#include "FitColumnWidths.h"

#include "DataGrid.h"
#include "Dataset.h"
#include "WaitCursor.h"

#include <QFontMetrics>
#include <QHash>

#include <vector>

namespace kvl {

namespace {

constexpr int kWidestColumn = 500;

// Advances of single characters, measured on first use.
class CharWidths
{
public:
    explicit CharWidths(const QFontMetrics &fm) : m_fm(fm), m_widths(0x10000, -1), m_tabularDigits(digitsOfOneWidth())
    {}

    // No less than the width of `text`: the advances of its characters, one
    // pixel per character for rounding, and a few for kerning.
    int bound(const QString &text)
    {
        int w = 4 + int(text.size());
        for (QChar c : text) {
            if (c.isSurrogate()) {
                // Half of a character beyond the basic plane: the widest any character gets.
                w += m_fm.maxWidth();
                continue;
            }
            int &cw = m_widths[c.unicode()];
            if (cw < 0)
                cw = m_fm.horizontalAdvance(c);
            w += cw;
        }
        return w;
    }

    bool tabularDigits() const { return m_tabularDigits; }

    // The text with every digit made 0 when the font's digits are all one width, so that
    // texts of one shape share one measurement; otherwise the text itself.
    QString shape(const QString &text) const
    {
        if (!m_tabularDigits)
            return text;
        QString s = text;
        for (QChar &c : s)
            if (c >= u'1' && c <= u'9')
                c = u'0';
        return s;
    }

private:
    bool digitsOfOneWidth() const
    {
        for (char16_t d = u'1'; d <= u'9'; ++d)
            if (m_fm.horizontalAdvance(QChar(d)) != m_fm.horizontalAdvance(QChar(u'0')))
                return false;
        // Pairs of digits set as the single digits are (no kerning between them).
        return m_fm.horizontalAdvance(QStringLiteral("1111")) == m_fm.horizontalAdvance(QStringLiteral("0000"))
               && m_fm.horizontalAdvance(QStringLiteral("7474")) == m_fm.horizontalAdvance(QStringLiteral("0000"));
    }

    const QFontMetrics &m_fm;
    std::vector<int> m_widths;
    bool m_tabularDigits;
};

// The rows whose texts can be the widest of a column of whole numbers or amounts, when the
// font gives every digit one width: numbers of one sign, one count of digits and one count
// of trailing zeros (which a format may drop) are set alike, so the smallest and the largest
// of each such group stand for all (the largest is the one a format's rounding can carry
// into another digit). Other columns: every row given.
std::vector<int> widestCandidates(const Dataset &ds, int field, std::vector<int> rows, bool tabularDigits)
{
    const ValueType type = ds.fields()[field].type;
    if (!tabularDigits || (type != ValueType::Money && type != ValueType::Integer) || rows.size() < 64)
        return rows;
    struct Span
    {
        qint64 least, most;
        int leastRow, mostRow;
    };
    QHash<int, Span> groups;
    std::vector<int> kept;
    for (const int r : rows) {
        const Value v = ds.valueAt(r, field);
        if (v.isNull()) {
            kept.push_back(r);
            continue;
        }
        // An amount's every digit counts, its ten-thousandths included.
        const qint64 n = type == ValueType::Money ? v.moneyUnits() : v.toInt();
        quint64 m = n < 0 ? 0 - quint64(n) : quint64(n);
        int digits = 0, zeros = 0;
        for (bool trailing = true; m != 0; m /= 10, ++digits) {
            trailing = trailing && m % 10 == 0;
            zeros += trailing ? 1 : 0;
        }
        const int group = (n < 0 ? 1 : 0) | digits << 1 | qMin(zeros, 8) << 8;
        auto it = groups.find(group);
        if (it == groups.end()) {
            groups.insert(group, Span{n, n, r, r});
        } else {
            if (n < it->least)
                *it = Span{n, it->most, r, it->mostRow};
            if (n > it->most)
                *it = Span{it->least, n, it->leastRow, r};
        }
    }
    for (const Span &g : std::as_const(groups)) {
        kept.push_back(g.leastRow);
        if (g.mostRow != g.leastRow)
            kept.push_back(g.mostRow);
    }
    return kept;
}

} // namespace

void FitColumnWidths(DataGrid &grid)
{
    WaitCursor wait;
    const QFontMetrics fm(grid.font());
    Dataset *ds = grid.dataset();
    // The rows are read in place by position; the current row never moves, so
    // neither the dataset nor its details need freezing.
    const bool rows = ds && ds->isActive();
    CharWidths chars(fm);
    QList<int> widths;
    for (int c = 0; c < grid.gridColumnCount(); ++c) {
        // Widths as the column needs them: the title beside a sort mark, the footer cell
        // and every cell with the margins the style gives its text.
        const int margins = grid.cellWidthFor(c, QStringLiteral("0")) - fm.horizontalAdvance(QLatin1Char('0'));
        int w = grid.titleWidthFor(c);
        if (grid.footerRowCount() > 0)
            w = qMax(w, grid.footerWidthFor(grid.footerText(0, c)));
        const int field = rows ? grid.fieldIndexOf(c) : -1;
        if (grid.isCheckColumn(c)) {
            w = qMax(w, grid.cellWidthFor(c, QString()));
        } else if (field >= 0) {
            QHash<QString, int> measured;
            for (const int r : widestCandidates(*ds, field, ds->rowsOfDistinctValues(field), chars.tabularDigits())) {
                const QString text = chars.shape(ds->displayTextAt(r, field));
                if (chars.bound(text) + margins <= w)
                    continue;
                auto it = measured.constFind(text);
                if (it == measured.constEnd())
                    it = measured.insert(text, grid.cellWidthFor(c, text));
                w = qMax(w, it.value());
            }
        }
        // A text wider than the cap is cut at the cap; one within it shows whole.
        widths << (w - margins > kWidestColumn ? kWidestColumn : w);
    }
    grid.setColumnWidths(widths);
}

} // namespace kvl
