// One HTML table, escaped text, alignment by cell class. The footer rows close
// the table body rather than sit in a <tfoot>, which spreadsheets importing the
// page drop; numbers and dates carry their value and format for a spreadsheet.
#include "HtmlWriter.h"

#include "CalcCellOptions.h"
#include "ExportSink.h"

namespace kvl {

namespace {

// Escapes the five characters HTML gives meaning to; a carriage return is dropped and a line feed
// becomes <br>, so "a\r\nb" shows as two lines.
void appendEscaped(QString &html, const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': html += QLatin1String("&amp;"); break;
        case '<': html += QLatin1String("&lt;"); break;
        case '>': html += QLatin1String("&gt;"); break;
        case '"': html += QLatin1String("&quot;"); break;
        case '\'': html += QLatin1String("&#39;"); break;
        case '\r': break;
        case '\n': html += QLatin1String("<br>"); break;
        default: html += c;
        }
    }
}

const char *cellClass(const ExportColumn &column)
{
    const Qt::Alignment h = column.alignment & Qt::AlignHorizontal_Mask;
    // An explicit right alignment, or a numeric column with neither left nor centre set, gets
    // class r; a numeric column set to centre gets c, and one set to left gets no class and stays
    // left-aligned.
    if (h & Qt::AlignRight || (column.numeric && !(h & (Qt::AlignHCenter | Qt::AlignLeft))))
        return " class=\"r\"";
    if (h & Qt::AlignHCenter)
        return " class=\"c\"";
    return "";
}

} // namespace

void HtmlWriter::write(const ExportTable &table, ExportSink &out, const ExportProgress &progress)
{
    const qsizetype n = table.columns.size();
    // Classes are worked out once per column and shared by the header, data and footer cells.
    QList<const char *> classes(n);
    for (qsizetype i = 0; i < n; ++i)
        classes[i] = cellClass(table.columns.at(i));

    QString html;
    html += QLatin1String("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>");
    appendEscaped(html, table.title);
    html += QLatin1String("</title>\r\n<style>\r\n"
                          "table { border-collapse: collapse; }\r\n"
                          "th, td { border: 1px solid #808080; padding: 2px 6px; white-space: nowrap; }\r\n"
                          "th { background: #e8e8e8; }\r\n"
                          "tr.f td { background: #f4f4f4; font-weight: bold; }\r\n"
                          ".r { text-align: right; }\r\n"
                          ".c { text-align: center; }\r\n"
                          "</style>\r\n</head>\r\n<body>\r\n<table>\r\n<thead>\r\n<tr>");
    for (qsizetype i = 0; i < n; ++i) {
        html += QLatin1String("<th");
        html += QLatin1String(classes[i]);
        html += QLatin1Char('>');
        appendEscaped(html, table.columns.at(i).title);
        html += QLatin1String("</th>");
    }
    html += QLatin1String("</tr>\r\n</thead>\r\n<tbody>\r\n");

    // Rows are gathered and converted to UTF-8 a few thousand characters at a time.
    auto flush = [&] {
        out.write(html.toUtf8());
        html.clear();
    };
    // One hint per column, passed by pointer to calcCellOptions for every cell of that column,
    // data and footer rows alike.
    QList<int> formatHints(n, 0);
    auto writeRow = [&](const ExportRow &cells, bool footer) {
        html += QLatin1String(footer ? "<tr class=\"f\">" : "<tr>");
        for (qsizetype i = 0; i < n; ++i) {
            // cellAt pads a short footer row with empty cells, so every row has one td per column.
            const ExportCell &cell = cellAt(cells, i);
            html += QLatin1String("<td");
            html += QLatin1String(classes[i]);
            html += calcCellOptions(cell, &formatHints[i]);
            html += QLatin1Char('>');
            appendEscaped(html, cell.text);
            html += QLatin1String("</td>");
        }
        html += QLatin1String("</tr>\r\n");
        // The 32768 threshold counts UTF-16 characters, not bytes.
        if (html.size() > 32768)
            flush();
    };
    forEachRow(table, progress, [&](const ExportRow &cells) { writeRow(cells, false); });
    // Footer rows follow the data inside the same tbody, marked class f for the bold, shaded
    // style.
    for (const ExportRow &footer : table.footerRows)
        writeRow(footer, true);
    html += QLatin1String("</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n");
    // The last flush writes the remaining rows together with the closing tags.
    flush();
}

} // namespace kvl
