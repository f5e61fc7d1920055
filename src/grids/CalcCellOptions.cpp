// The spreadsheet's page import keeps a cell's number format only when it is one
// of the formats built into the spreadsheet for that language; a format it has to
// define for the page is dropped on the way into the document, and the cell then
// shows a stray format or its bare value. So rather than translating the grid's
// format, each cell gets the built-in format that shows its value exactly as the
// grid's text. A number no built-in format shows that way (".1925", "1,234.125")
// keeps its value in the general format, which differs from the grid only in its
// look; a date no built-in format shows, or a number shown as something else than
// its value ("-"), stays text.
#include "CalcCellOptions.h"

#include "ExcelNumberFormat.h"
#include "Formatter.h"
#include "Value.h"

#include <array>

namespace kvl {

namespace {

struct Candidate
{
    const char *language;   // the language whose built-in formats hold the code
    const char *code;       // the spreadsheet's format code
    const char *display;    // the same look in the grid's format language
    int decimals;
};

// English (United States) has the number formats and the dashed dates; the dates
// with slashes are built in for Chinese (Taiwan).
constexpr std::array kNumbers = {
    Candidate{"1033", "#,##0.00", ",0.00", 2},
    Candidate{"1033", "#,##0", ",0", 0},
    Candidate{"1033", "0.00", "0.00", 2},
    Candidate{"1033", "0", "0", 0},
};
constexpr std::array kDates = {
    Candidate{"1028", "YYYY/MM/DD", "yyyy/mm/dd", 0},
    Candidate{"1033", "YYYY-MM-DD", "yyyy-mm-dd", 0},
    Candidate{"1028", "YYYY/MM/DD HH:MM:SS", "yyyy/mm/dd hh:nn:ss", 0},
    Candidate{"1033", "YYYY-MM-DD HH:MM:SS", "yyyy-mm-dd hh:nn:ss", 0},
};

QString numberText(const Candidate &c, qint64 units)
{
    // The spreadsheet writes no minus before a value that rounds to zero.
    qint64 half = kMoneyScale / 2;
    for (int i = 0; i < c.decimals; ++i)
        half /= 10;
    const bool zero = units > -half && units < half;
    return Formatter::formatDecimal(zero ? 0 : units, 4, QLatin1String(c.display));
}

QString dateText(const Candidate &c, qint64 secs)
{
    return Formatter::formatDateTime(secs, QLatin1String(c.display));
}

// The first candidate, the hinted one before the others, whose text is 'want'.
template<std::size_t N, typename Render>
const Candidate *fitting(const std::array<Candidate, N> &candidates, int *hint, const QString &want, Render render)
{
    const int first = *hint >= 0 && *hint < int(N) ? *hint : 0;
    for (int k = 0; k < int(N); ++k) {
        const int i = (first + k) % int(N);
        if (render(candidates[i]) == want) {
            *hint = i;
            return &candidates[i];
        }
    }
    return nullptr;
}

QString options(const QString &value, const char *language, const QString &code)
{
    QString s = QStringLiteral(" sdval=\"") + value + QStringLiteral("\" sdnum=\"");
    s += QLatin1String(language);
    s += QLatin1Char(';');
    s += QLatin1String(language);
    s += QLatin1Char(';');
    s += code;
    s += QLatin1Char('"');
    return s;
}

// Text the spreadsheet would take for a number or a date ("00123", "2024/03/01",
// "-5"), which must stay text as the grid shows it.
bool readsAsNumber(const QString &text)
{
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!QStringLiteral("+-.,/:%()$¥€ eE").contains(c))
            return false;
    }
    return digit;
}

} // namespace

QString calcCellOptions(const ExportCell &cell, int *hint)
{
    if (cell.text.isEmpty())
        return {};
    if (cell.hasNumber) {
        // The exact decimal is both the value and the general format's text.
        const QString value = Formatter::formatDecimal(cell.units, 4, QStringLiteral("0.####"));
        const Candidate *c = fitting(kNumbers, hint, cell.text, [&](const Candidate &k) { return numberText(k, cell.units); });
        if (c)
            return options(value, c->language, QLatin1String(c->code));
        qint64 shown = 0;
        if (Formatter::parseMoney(cell.text, &shown, nullptr) && shown == cell.units)
            return options(value, "1033", QStringLiteral("General"));
        // A text that is not the value written out (a dash for nothing) stays as it is.
    } else if (cell.hasDate) {
        const Candidate *c = fitting(kDates, hint, cell.text, [&](const Candidate &k) { return dateText(k, cell.dateSecs); });
        if (c) {
            const double serial = excelDateSerial(cell.dateSecs);
            const QString value = cell.dateSecs % 86400 == 0 ? QString::number(qint64(serial)) : QString::number(serial, 'f', 8);
            return options(value, c->language, QLatin1String(c->code));
        }
    }
    return readsAsNumber(cell.text) ? QStringLiteral(" sdnum=\"1033;1033;@\"") : QString();
}

} // namespace kvl
