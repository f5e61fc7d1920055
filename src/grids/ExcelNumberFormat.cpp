// Translation of the numeric display formats into spreadsheet format codes. The
// two languages agree on "0", "#", "." and the three sections, but differ where
// this translation has work to do: a "," anywhere in a display format asks for
// thousands separators, an empty negative section means "like the positive
// one, with a minus sign", where a spreadsheet would show nothing, and text
// around the number (the currency sign) is quoted.
#include "ExcelNumberFormat.h"

#include <QStringList>

namespace kvl {

namespace {

// A literal before or after the number ("¥", "元"), quoted; empty for none.
QString literal(const QString &text, bool *ok)
{
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\\')))
        *ok = false;
    return text.isEmpty() ? QString() : QLatin1Char('"') + text + QLatin1Char('"');
}

// One section, or empty when it cannot be carried over; 'whole' drops decimals
// that are all optional.
QString section(const QString &display, bool whole = false)
{
    static const QString kNumberChars = QStringLiteral("0#.,");
    qsizetype first = 0, last = display.size() - 1;
    while (first < display.size() && !kNumberChars.contains(display.at(first)))
        ++first;
    while (last >= first && !kNumberChars.contains(display.at(last)))
        --last;
    const QString number = display.mid(first, last - first + 1);
    if (!number.contains(QLatin1Char('0')) && !number.contains(QLatin1Char('#')))
        return {};
    for (const QChar c : number) {
        if (!kNumberChars.contains(c))
            return {};
    }
    bool ok = true;
    const QString prefix = literal(display.left(first), &ok);
    const QString suffix = literal(display.mid(last + 1), &ok);
    if (!ok)
        return {};
    const bool thousands = number.contains(QLatin1Char(','));
    QString s = number;
    s.remove(QLatin1Char(','));
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const QString integral = point < 0 ? s : s.left(point);
    const QString fraction = point < 0 ? QString() : s.mid(point + 1);
    if (fraction.contains(QLatin1Char('.')))
        return {};
    const bool optionalOnly = point >= 0 && !fraction.contains(QLatin1Char('0'));
    const qsizetype zeros = integral.count(QLatin1Char('0'));
    QString out;
    if (thousands)
        out = zeros <= 1 ? QStringLiteral("#,##0") : QStringLiteral("#,") + QString(zeros, QLatin1Char('0'));
    else
        out = zeros == 0 ? QStringLiteral("#") : QString(zeros, QLatin1Char('0'));
    if (!fraction.isEmpty() && !(whole && optionalOnly))
        out += QLatin1Char('.') + fraction;
    return prefix + out + suffix;
}

QString convert(const QString &displayFormat, bool whole)
{
    const QStringList parts = displayFormat.split(QLatin1Char(';'));
    if (parts.size() > 3)
        return {};
    const QString positive = section(parts.at(0), whole);
    if (positive.isEmpty())
        return {};
    if (parts.size() == 1)
        return positive;
    const QString negative = parts.at(1).isEmpty() ? QLatin1Char('-') + positive : section(parts.at(1), whole);
    if (negative.isEmpty())
        return {};
    QString out = positive + QLatin1Char(';') + negative;
    if (parts.size() == 3) {
        // A zero section without a "0" shows zero as an empty cell.
        QString zero;
        if (parts.at(2).contains(QLatin1Char('0'))) {
            zero = section(parts.at(2), whole);
            if (zero.isEmpty())
                return {};
        }
        out += QLatin1Char(';') + zero;
    }
    return out;
}

} // namespace

QString excelNumberFormat(const QString &displayFormat)
{
    return convert(displayFormat, false);
}

QString excelWholeNumberFormat(const QString &displayFormat)
{
    return convert(displayFormat, true);
}

QString excelDateFormat(const QString &displayFormat)
{
    const QString f = displayFormat.isEmpty() ? QStringLiteral("yyyy-mm-dd") : displayFormat;
    QString out;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = f.indexOf(c, i + 1);
            const QString literal = f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            if (!literal.isEmpty())
                out += QLatin1Char('"') + literal + QLatin1Char('"');
            i = end < 0 ? f.size() : end;
        } else if (lc == u'y' || lc == u'm' || lc == u'd' || lc == u'h' || lc == u's') {
            out += lc;
        } else if (lc == u'n') {
            out += QLatin1Char('m');    // minutes; the spreadsheet tells them by the hour before
        } else if (c == u' ') {
            out += c;
        } else {
            out += QLatin1Char('\\') + QString(c);
        }
    }
    return out;
}

double excelDateSerial(qint64 secs)
{
    constexpr qint64 kSerialOf1970 = 25569;
    return double(kSerialOf1970) + double(secs) / 86400.0;
}

} // namespace kvl
