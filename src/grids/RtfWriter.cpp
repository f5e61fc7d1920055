// RTF table rows (\trowd ... \cellx, \intbl ... \cell, \row) with \uN? escapes.
#include "RtfWriter.h"

#include "ExportSink.h"

#include <algorithm>

namespace kvl {

namespace {

constexpr int kFontHalfPoints = 18;                 // \fs18: 9 points
constexpr int kEmTwips = kFontHalfPoints * 10;      // 20 twips a point
constexpr int kCellGapTwips = 60;                   // \trgaph: each side of the text
constexpr int kSlackTwips = 90;                     // rounding in the reader's font
constexpr int kMaxColumnTwips = 500 * 15;           // as the grid: 500 pixels at most
constexpr int kPaperWidth = 16838, kPaperHeight = 11906, kMargin = 720;  // landscape A4
// A word processor lays out one long table in time that grows with the square of its
// rows (LibreOffice took minutes for 6,000), so each page gets a table of its own, with
// the title row: as many rows as a landscape A4 page holds in the 9-point font with
// room to spare, so the page breaks where the tables do.
constexpr qint64 kRowsPerTable = 32;

bool isWide(char32_t u)
{
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
           || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
           || (u >= 0xFFE0 && u <= 0xFFE6) || u >= 0x20000;
}

void appendEscaped(QByteArray &rtf, const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x80) {
            if (u == '\\' || u == '{' || u == '}')
                rtf += '\\';
            rtf += char(u);
        } else if (u == '\t') {
            rtf += "\\tab ";
        } else if (u == '\n') {
            rtf += "\\line ";
        } else if (u >= 0x80) {
            // \uN takes a signed 16-bit number; '?' is the fallback for old readers (\uc1).
            rtf += "\\u";
            rtf += QByteArray::number(qint16(u));
            rtf += '?';
        }
    }
}

QByteArray alignmentWord(const ExportColumn &column)
{
    const Qt::Alignment h = column.alignment & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight || (column.numeric && !(h & (Qt::AlignHCenter | Qt::AlignLeft))))
        return QByteArrayLiteral("\\qr ");
    if (h & Qt::AlignHCenter)
        return QByteArrayLiteral("\\qc ");
    return QByteArrayLiteral("\\ql ");
}

// The row definition: cell borders and right edges. Each cell draws its bottom and
// right border; the title row adds the top line and the first column the left one,
// which gives the full grid at half the bytes of four borders on every cell. The
// title row is repeated at the top of each page.
QByteArray rowDefinition(const QList<int> &widths, bool header)
{
    QByteArray def = "\\trowd\\trgaph" + QByteArray::number(kCellGapTwips) + "\\trleft0";
    if (header)
        def += "\\trhdr";
    int right = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        right += widths.at(i);
        if (header)
            def += "\\clbrdrt\\brdrs\\brdrw10";
        if (i == 0)
            def += "\\clbrdrl\\brdrs\\brdrw10";
        def += "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx";
        def += QByteArray::number(right);
    }
    def += "\r\n";
    return def;
}

// Each column's width: its widest text (title, cells, footers), capped as the grid caps it.
QList<int> columnWidths(const ExportTable &table)
{
    const qsizetype n = table.columns.size();
    QList<int> widest(n, 0);
    auto measure = [&](const ExportRow &cells, bool bold) {
        for (qsizetype i = 0; i < n && i < cells.size(); ++i) {
            const QString &text = cells.at(i).text;
            // Most cells are short; a line break makes the widest line count.
            if (text.contains(QLatin1Char('\n'))) {
                for (const QString &line : text.split(QLatin1Char('\n')))
                    widest[i] = std::max(widest[i], RtfWriter::textTwips(line, bold));
            } else {
                widest[i] = std::max(widest[i], RtfWriter::textTwips(text, bold));
            }
        }
    };
    ExportRow titles;
    for (const ExportColumn &column : table.columns)
        titles << ExportCell::textCell(column.title);
    measure(titles, true);
    ExportRow cells(n);
    for (qint64 row = 0; row < table.rowCount; ++row) {
        if (table.fetchRow)
            table.fetchRow(row, cells);
        measure(cells, false);
    }
    for (const ExportRow &footer : table.footerRows)
        measure(footer, false);
    QList<int> widths(n);
    for (qsizetype i = 0; i < n; ++i)
        widths[i] = std::min(kMaxColumnTwips, std::max(widest.at(i), kEmTwips) + 2 * kCellGapTwips + kSlackTwips);
    return widths;
}

} // namespace

int RtfWriter::textTwips(const QString &text, bool bold)
{
    int tenths = 0;     // tenths of an em
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // Latin letters and digits as wide as in the broadest common fonts (DejaVu Sans,
        // which a reader may put in for the table's font), capitals and m, w wider still.
        if (isWide(u))
            tenths += 10;
        else if ((u >= 'A' && u <= 'Z') || u == 'm' || u == 'w' || u == '%')
            tenths += 8;
        else
            tenths += 7;
    }
    const int twips = tenths * kEmTwips / 10;
    return bold ? twips + twips / 10 : twips;
}

void RtfWriter::write(const ExportTable &table, ExportSink &out, const ExportProgress &progress)
{
    const qsizetype n = table.columns.size();
    const QList<int> widths = columnWidths(table);
    int tableWidth = 0;
    for (int w : widths)
        tableWidth += w;
    const int paperWidth = std::max(kPaperWidth, tableWidth + 2 * kMargin);

    QByteArray head = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\r\n"
                      "{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\r\n"
                      "\\paperw" + QByteArray::number(paperWidth) + "\\paperh" + QByteArray::number(kPaperHeight)
                      + "\\landscape\\margl720\\margr720\\margt720\\margb720\r\n"
                        "\\pard\\plain\\f0\\fs24\\b ";
    appendEscaped(head, table.title);
    head += "\\b0\\par\r\n\\pard\\plain\\f0\\fs" + QByteArray::number(kFontHalfPoints) + "\r\n";
    out.write(head);
    if (n == 0) {
        out.write("\\pard\\par\r\n}");
        return;
    }

    // The word processor builds every cell's paragraph from the properties in force, and
    // each property written costs it work for each of the thousands of cells: a row
    // starts one table paragraph and names an alignment only where it changes, the cells
    // after it keep what is in force.
    QList<QByteArray> align(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArray word = alignmentWord(table.columns.at(i));
        align[i] = i == 0 ? "\\pard\\intbl" + word : word == alignmentWord(table.columns.at(i - 1)) ? QByteArray() : word;
    }

    // A table's start: the title row, then the data rows' definition, which the rows
    // after it keep.
    QByteArray start = rowDefinition(widths, true) + "\\pard\\intbl\\qc\\b ";
    for (qsizetype i = 0; i < n; ++i) {
        appendEscaped(start, table.columns.at(i).title);
        start += "\\cell ";
    }
    start += "\\b0\\row\r\n";
    start += rowDefinition(widths, false);
    const QByteArray nextPage = "\\pard\\plain\\f0\\fs2\\par\\page\\pard\\plain\\f0\\fs"
                                + QByteArray::number(kFontHalfPoints) + "\r\n" + start;
    out.write(start);

    QByteArray rtf;
    qint64 rowsInTable = 0;
    auto writeRow = [&](const ExportRow &cells) {
        rtf.clear();
        if (rowsInTable == kRowsPerTable) {
            rtf += nextPage;
            rowsInTable = 0;
        }
        ++rowsInTable;
        for (qsizetype i = 0; i < n; ++i) {
            rtf += align.at(i);
            appendEscaped(rtf, cellAt(cells, i).text);
            rtf += "\\cell ";
        }
        rtf += "\\row\r\n";
        out.write(rtf);
    };
    forEachRow(table, progress, writeRow);
    for (const ExportRow &footer : table.footerRows)
        writeRow(footer);
    // A document may not end inside a table.
    out.write("\\pard\\par\r\n}");
}

} // namespace kvl
