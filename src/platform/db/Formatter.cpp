// Display formats and the parsing of typed values.
#include "Formatter.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <limits>

namespace kvl {

namespace {

// One section of a numeric format, analysed.
struct Section
{
    QString prefix, suffix;
    int minInt = 0;      // '0's before the point
    int minFrac = 0;     // fraction digits always shown
    int maxFrac = 0;     // fraction digits at most
    bool group = false;  // ',' anywhere: thousands separators
    bool any = false;    // has at least one digit placeholder
};

// Splits a format at each ';' into sections, except that a ';' inside single or double quotes
// stays in its section. The quote characters are kept so that analyse can strip them. Example:
// "0;'a;b'0" gives "0" and "'a;b'0". A format with no ';' gives one section, and an empty format
// gives one empty section, so secs[0] always exists.
QStringList splitSections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        // Inside a quote, only the same quote character ends it; the other kind is plain text.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Walks one section once. It counts '0' and '#' placeholders before and after the first '.', and
// gathers every other character as literal text. Example: "¥-,0.00" gives prefix "¥-", minInt 1,
// minFrac 2, maxFrac 2 and group true. A section with no placeholder is all prefix, and render
// then prints only that text.
Section analyse(const QString &s)
{
    Section r;
    bool seenDigit = false, afterPoint = false;
    QString pendingLiteral;
    QChar quote;
    for (const QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                pendingLiteral += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (!seenDigit)
                r.prefix = pendingLiteral;
            else
                r.suffix += pendingLiteral; // text between placeholders goes after the number
            pendingLiteral.clear();
            seenDigit = true;
            r.any = true;
            // After the point, minFrac becomes the position of the last '0', counting any '#'
            // before it. So "0.#0" gives maxFrac 2 and minFrac 2.
            if (afterPoint) {
                ++r.maxFrac;
                if (c == u'0')
                    r.minFrac = r.maxFrac;
            } else if (c == u'0') {
                ++r.minInt;
            }
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else if (c == u',') {
            // A ',' turns on grouping wherever it stands and is never kept as literal text.
            r.group = true;
        } else {
            pendingLiteral += c;
        }
    }
    if (!seenDigit)
        r.prefix = pendingLiteral;
    else
        r.suffix += pendingLiteral;
    return r;
}

// Computes 10^n by repeated multiplication. Only n up to 19 fits in a quint64.
quint64 pow10u(int n)
{
    quint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Magnitude `mag` / 10^scale rounded half away from zero to `decimals` places,
// as integer digits and exactly `decimals` fraction digits.
void roundDigits(quint64 mag, int scale, int decimals, QString *intPart, QString *fracPart)
{
    // The 128-bit working value lets the rounding carry be added to a full 64-bit magnitude
    // without wrapping.
    unsigned __int128 m = mag;
    int sc = scale;
    // The value is divided only when fewer decimals are wanted than the scale holds. It rounds up
    // when twice the remainder reaches the divisor. Example: mag 12345, scale 4, decimals 2 gives
    // div 100, q 123 and r 45. Since 90 < 100, m stays 123 and the result is "1" and "23".
    if (decimals < sc) {
        const quint64 div = pow10u(sc - decimals);
        const unsigned __int128 q = m / div, r = m % div;
        m = q + (r * 2 >= div ? 1 : 0);
        sc = decimals;
    }
    QString all;
    do {
        all.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m != 0);
    // Leading zeros keep at least one integer digit. For example, m 5 with sc 2 becomes "005",
    // giving "0" and "05".
    while (all.size() <= sc)
        all.prepend(u'0');
    *intPart = all.left(all.size() - sc);
    *fracPart = all.mid(all.size() - sc);
    // When decimals exceed the scale, zeros are added at the end, so scale 0 with decimals 2 gives
    // the fraction "00".
    while (fracPart->size() < decimals)
        *fracPart += u'0';
}

// Builds the text from rounded digits. It strips leading zeros and drops a lone "0" when the
// section has no '0' before the point, so "#.00" shows 0.5 as ".50". It then pads to minInt,
// groups by threes and trims trailing fraction zeros down to minFrac. Example: ",0.00" with
// "1234567" and "50" gives "1,234,567.50".
QString render(const Section &s, QString intPart, QString frac, bool minus)
{
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart == u"0" && s.minInt == 0)
        intPart.clear();
    while (intPart.size() < s.minInt)
        intPart.prepend(u'0');
    if (s.group && intPart.size() > 3) {
        // Inserting from the right and stepping back by three leaves the earlier positions
        // unchanged. For "1234" only i = 1 runs, giving "1,234".
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u',');
    }
    while (frac.size() > s.minFrac && frac.endsWith(u'0'))
        frac.chop(1);
    QString number = intPart;
    if (!frac.isEmpty())
        number += u'.' + frac;
    // A section with no placeholders shows only its literal text, but a requested minus is still
    // put in front.
    if (!s.any)
        number.clear();
    return (minus ? QStringLiteral("-") : QString()) + s.prefix + number + s.suffix;
}

// True when both digit strings are empty or all '0', meaning the value rounded to zero at the
// chosen number of decimals.
bool isZeroDigits(const QString &a, const QString &b)
{
    for (const QChar c : a + b)
        if (c != u'0')
            return false;
    return true;
}

// Formats a magnitude given as a function that rounds it to a number of decimals.
template<typename RoundFn>
QString formatWith(bool negative, const QString &format, RoundFn round)
{
    // Rounding uses the chosen section's maxFrac, so the zero test sees the value as it would be
    // shown. For example, 0.004 under "0.00" counts as zero.
    const QStringList secs = splitSections(format);
    // A negative or zero section counts only if it is present and non-empty. So "0.00;;#" shows
    // negatives through the first section with a leading minus, and zero through "#".
    const bool hasNeg = secs.size() > 1 && !secs[1].isEmpty();
    const bool hasZero = secs.size() > 2 && !secs[2].isEmpty();
    const Section pos = analyse(secs[0]);
    // The negative section is used only for negative values. Its own literal text carries the
    // sign, as the currency format's "¥-" does, and no minus is added.
    const Section sec = negative && hasNeg ? analyse(secs[1]) : pos;
    QString ip, fp;
    round(sec.maxFrac, &ip, &fp);
    // A value that rounds to zero is rendered without an added minus. With a zero section, it is
    // rounded again at that section's maxFrac and shown as "0" with that many zero fraction
    // digits. Without one, it uses the positive section.
    if (isZeroDigits(ip, fp)) {
        if (hasZero) {
            const Section z = analyse(secs[2]);
            round(z.maxFrac, &ip, &fp);
            return render(z, QStringLiteral("0"), QString(fp).fill(u'0'), false);
        }
        return render(pos, ip, fp, false);
    }
    return render(sec, ip, fp, negative && !hasNeg);
}

// Maps full-width digits and punctuation, the ideographic full stop, U+2212 and the ideographic
// space to their ASCII forms, then trims. Text typed in full-width form therefore parses like
// ASCII.
QString normaliseTyped(const QString &text)
{
    QString t;
    t.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            t += QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0E || u == 0x3002)
            t += u'.';
        else if (u == 0xFF0C)
            t += u',';
        else if (u == 0xFF0D || u == 0x2212)
            t += u'-';
        else if (u == 0xFF0B)
            t += u'+';
        else if (u == 0xFF0F)
            t += u'/';
        else if (u == 0xFF1A)
            t += u':';
        else if (u == 0x3000)
            t += u' ';
        else
            t += c;
    }
    return t.trimmed();
}

} // namespace

// Built once on first use and returned by reference; the reference stays valid for the life of the
// program.
const QString &Formatter::currencyFormat()
{
    static const QString f = QStringLiteral("¥,0.00;¥-,0.00");
    return f;
}

QString Formatter::formatDecimal(qint64 digits, int scale, const QString &format)
{
    const bool neg = digits < 0;
    // Negating through quint64 keeps the magnitude of the most negative qint64, which plain
    // negation would overflow.
    const quint64 mag = neg ? quint64(0) - quint64(digits) : quint64(digits);
    // formatWith may call this lambda twice, with different decimals, for the same mag and scale.
    return formatWith(neg, format, [&](int decimals, QString *ip, QString *fp) {
        roundDigits(mag, scale, decimals, ip, fp);
    });
}

QString Formatter::formatFloat(double v, const QString &format)
{
    // NaN and infinities skip the format and show as QString::number writes them.
    if (!std::isfinite(v))
        return QString::number(v);
    const bool neg = v < 0;
    const double mag = std::fabs(v);
    return formatWith(neg, format, [&](int decimals, QString *ip, QString *fp) {
        // The 'f' conversion rounds to the requested decimals, and the result is split at the
        // point. render then trims fraction zeros down to minFrac.
        const QString s = QString::number(mag, 'f', decimals);
        const qsizetype dot = s.indexOf(u'.');
        *ip = dot < 0 ? s : s.left(dot);
        *fp = dot < 0 ? QString() : s.mid(dot + 1);
    });
}

// Walks the format once and treats each run of one letter, in any case, as a single token; the
// time is read in UTC. Example: secs 3661 with "hh:nn:ss" gives "01:01:01".
QString Formatter::formatDateTime(qint64 secs, const QString &format)
{
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    // afterHour makes an m-run after an h-run mean minutes. Only an m-run clears it, so a later
    // "mm" means the month again.
    bool afterHour = false;
    const QString &f = format;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        qsizetype run = 1;
        // Case is ignored while counting, so "Yy" is one run of two.
        while (i + run < f.size() && f[i + run].toLower() == lc)
            ++run;
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        // Quoted text is copied without its quotes, and an unclosed quote copies the rest of the
        // format.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = f.indexOf(c, i + 1);
            out += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        if (lc == u'y') {
            // Three or more y's give a four-digit year; one or two give its last two digits.
            out += run >= 3 ? QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) : two(d.year() % 100);
        } else if (lc == u'm') {
            const int v = afterHour ? t.minute() : d.month();
            out += run >= 2 ? two(v) : QString::number(v);
            afterHour = false;
        } else if (lc == u'd') {
            out += run >= 2 ? two(d.day()) : QString::number(d.day());
        } else if (lc == u'h') {
            out += run >= 2 ? two(t.hour()) : QString::number(t.hour());
            afterHour = true;
        } else if (lc == u'n') {
            out += run >= 2 ? two(t.minute()) : QString::number(t.minute());
        } else if (lc == u's') {
            out += run >= 2 ? two(t.second()) : QString::number(t.second());
        } else {
            // Any other run, such as separators, is copied unchanged.
            out += f.mid(i, run);
        }
        i += run;
    }
    return out;
}

// A null value shows as empty text, and a currency field without a format uses currencyFormat.
// Each case formats only the value types it accepts; anything else falls through to the plain text
// below.
QString Formatter::displayText(const Value &v, ValueType fieldType, const QString &format, bool currency)
{
    if (v.isNull())
        return QString();
    const QString &fmt = currency && format.isEmpty() ? currencyFormat() : format;
    switch (fieldType) {
    case ValueType::Money:
        // In a money field an Integer value is read through moneyUnits, and without a format the
        // plain money text is shown.
        if (v.type() == ValueType::Money || v.type() == ValueType::Integer)
            return fmt.isEmpty() ? Value::money(v.moneyUnits()).toString() : formatMoney(v.moneyUnits(), fmt);
        break;
    case ValueType::Integer:
        if (v.type() == ValueType::Integer)
            return fmt.isEmpty() ? v.toString() : formatDecimal(v.toInt(), 0, fmt);
        break;
    case ValueType::Float:
        if (v.type() == ValueType::Float || v.type() == ValueType::Integer)
            return fmt.isEmpty() ? v.toString() : formatFloat(v.toDouble(), fmt);
        break;
    case ValueType::Boolean:
        // The interface speaks Chinese: a yes/no field reads 是 or 否 wherever it is written out.
        if (v.type() == ValueType::Boolean || v.type() == ValueType::Integer)
            return v.toInt() != 0 ? QStringLiteral("是") : QStringLiteral("否");
        break;
    case ValueType::DateTime:
        if (v.type() == ValueType::DateTime) {
            if (!fmt.isEmpty())
                return formatDateTime(v.dateTimeSecs(), fmt);
            const qint64 s = v.dateTimeSecs();
            // Without a format, a time exactly at UTC midnight shows as a date only. The double
            // modulo keeps the remainder non-negative before the epoch, so -86400 gives 0.
            return formatDateTime(s, ((s % 86400) + 86400) % 86400 == 0 ? QStringLiteral("yyyy-mm-dd")
                                                                      : QStringLiteral("yyyy-mm-dd hh:nn:ss"));
        }
        break;
    default:
        break;
    }
    // A value as typed that does not fit the field yet shows as typed.
    return v.toString();
}

// Reads an optional sign, then an optional yuan sign in either width, then a minus written after
// that sign. The body is split at the first '.'. The first four fraction digits are added with
// weights 1000, 100, 10 and 1, and a fifth digit of 5 or more adds one. Example: "1,234.56789"
// gives 1234 times kMoneyScale, plus 5678, plus 1. Empty text fails here.
bool Formatter::parseMoney(const QString &text, qint64 *units, QString *error, const QString &what)
{
    const QString t = normaliseTyped(text);
    const QString name = what.isEmpty() ? typeName(ValueType::Money) : what;
    auto bad = [&] {
        if (error)
            *error = QStringLiteral("“%1”不是有效的%2。").arg(text.trimmed(), name);
        return false;
    };
    qsizetype i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        neg = t[i++] == u'-';
    if (i < t.size() && (t[i] == u'¥' || t[i] == QChar(0xFFE5)))
        ++i;
    if (!neg && i < t.size() && t[i] == u'-') // "¥-12.50", the currency format's own negative form
        neg = true, ++i;
    const QString body = t.mid(i);
    const qsizetype dot = body.indexOf(u'.');
    QString ip = dot < 0 ? body : body.left(dot);
    const QString fp = dot < 0 ? QString() : body.mid(dot + 1);
    // Text that is empty, only a sign, or only "." fails, while "5." and ".5" pass.
    if (ip.isEmpty() && fp.isEmpty())
        return bad();
    if (ip.contains(u',')) {
        const QStringList groups = ip.split(u',');
        // Each group after the first must have exactly three digits, and the first must have one
        // to three. So "12,345" passes, but "1,23" and "1234,567" fail, and a leading ',' leaves
        // the first group empty.
        if (groups[0].isEmpty() || groups[0].size() > 3)
            return bad();
        for (qsizetype g = 1; g < groups.size(); ++g)
            if (groups[g].size() != 3)
                return bad();
        ip.remove(u',');
    }
    for (const QChar c : ip + fp)
        if (c < u'0' || c > u'9')
            return bad();
    unsigned __int128 mag = 0;
    for (const QChar c : ip) {
        mag = mag * 10 + unsigned(c.unicode() - u'0');
        // Growth stops once the magnitude passes 2^64, which is already beyond both limits below.
        // This keeps the accumulator bounded however many digits are typed.
        if (mag > (unsigned __int128)(1) << 64)
            break;
    }
    mag *= kMoneyScale;
    for (int k = 0; k < 4; ++k)
        mag += static_cast<unsigned __int128>(unsigned((k < fp.size() ? fp[k].unicode() - u'0' : 0)) * pow10u(3 - k));
    if (fp.size() > 4 && fp[4] >= u'5')
        mag += 1; // half away from zero: the magnitude rounds up
    // A negative result may reach 2^63 units, one more than a positive one, matching qint64's
    // range.
    const unsigned __int128 limit = neg ? (unsigned __int128)(quint64(1) << 63)
                                        : (unsigned __int128)(std::numeric_limits<qint64>::max());
    if (mag > limit) {
        if (error)
            *error = QStringLiteral("%2“%1”超出允许的范围。").arg(text.trimmed(), name);
        return false;
    }
    *units = neg ? qint64(quint64(0) - quint64(mag)) : qint64(mag);
    return true;
}

// Normalises the text and relies on QString::toLongLong, so commas, decimals, extra text or values
// outside qint64 all fail.
bool Formatter::parseInteger(const QString &text, qint64 *v, QString *error, const QString &what)
{
    bool ok = false;
    const qint64 r = normaliseTyped(text).toLongLong(&ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("“%1”不是有效的%2。")
                         .arg(text.trimmed(), what.isEmpty() ? typeName(ValueType::Integer) : what);
        return false;
    }
    *v = r;
    return true;
}

// The date is the text before the first space, and its separator is the first '/', '-' or '.'
// found. Mixing separators therefore breaks the three-part count. The year must have exactly four
// characters and the month and day one or two each, and QDate rejects impossible days. The time is
// tried as H:mm:ss, then H:mm, and the result is read as UTC.
bool Formatter::parseDate(const QString &text, qint64 *secs, QString *error, const QString &what)
{
    const QString t = normaliseTyped(text);
    auto bad = [&] {
        if (error)
            *error = QStringLiteral("“%1”不是有效的%2。")
                         .arg(text.trimmed(), what.isEmpty() ? typeName(ValueType::DateTime) : what);
        return false;
    };
    const qsizetype sp = t.indexOf(u' ');
    const QString datePart = sp < 0 ? t : t.left(sp);
    const QString timePart = sp < 0 ? QString() : t.mid(sp + 1).trimmed();
    QChar sep;
    for (const QChar c : datePart)
        if (c == u'/' || c == u'-' || c == u'.') {
            sep = c;
            break;
        }
    if (sep.isNull())
        return bad();
    const QStringList p = datePart.split(sep);
    if (p.size() != 3 || p[0].size() != 4 || p[1].isEmpty() || p[1].size() > 2 || p[2].isEmpty() || p[2].size() > 2)
        return bad();
    bool ok1, ok2, ok3;
    const QDate d(p[0].toInt(&ok1), p[1].toInt(&ok2), p[2].toInt(&ok3));
    if (!ok1 || !ok2 || !ok3 || !d.isValid())
        return bad();
    QTime tm(0, 0);
    if (!timePart.isEmpty()) {
        tm = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(timePart, QStringLiteral("H:mm"));
        if (!tm.isValid())
            return bad();
    }
    *secs = QDateTime(d, tm, Qt::UTC).toSecsSinceEpoch();
    return true;
}

// Null gets an empty name.
QString Formatter::typeName(ValueType type)
{
    switch (type) {
    case ValueType::Integer: return QStringLiteral("整数");
    case ValueType::Money: return QStringLiteral("金额");
    case ValueType::Float: return QStringLiteral("数值");
    case ValueType::Text: return QStringLiteral("文本");
    case ValueType::Boolean: return QStringLiteral("逻辑值");
    case ValueType::DateTime: return QStringLiteral("日期");
    case ValueType::Bytes: return QStringLiteral("二进制数据");
    case ValueType::Null: break;
    }
    return QString();
}

// A null value, a value already of the target type, or a Null target is returned unchanged. Text
// and Bytes targets always succeed. Blank text becomes NULL for Money, Integer and DateTime, but
// is refused for Float and Boolean.
bool Formatter::convert(const Value &v, ValueType type, Value *out, QString *error, const QString &what)
{
    if (v.isNull() || v.type() == type || type == ValueType::Null) {
        *out = v;
        return true;
    }
    const QString name = what.isEmpty() ? typeName(type) : what;
    auto refuse = [&] {
        if (error)
            *error = QStringLiteral("“%1”不是有效的%2。").arg(v.toString(), name);
        return false;
    };
    auto outOfRange = [&] {
        if (error)
            *error = QStringLiteral("%2“%1”超出允许的范围。").arg(v.toString(), name);
        return false;
    };
    const ValueType from = v.type();
    switch (type) {
    case ValueType::Text:
        *out = Value(v.toString());
        return true;
    case ValueType::Bytes:
        *out = Value::bytes(v.toBytes());
        return true;
    case ValueType::Money: {
        qint64 u = 0;
        if (from == ValueType::Integer || from == ValueType::Float) {
            // An empty optional from toMoney is reported as out of range.
            const std::optional<Money> m = v.toMoney();
            if (!m)
                return outOfRange();
            u = m->units();
        } else if (from == ValueType::Text) {
            if (v.toString().trimmed().isEmpty()) {
                *out = Value();
                return true;
            }
            // parseMoney writes its own error, using the same `what`.
            if (!parseMoney(v.toString(), &u, error, what))
                return false;
        } else {
            return refuse();
        }
        *out = Value::money(u);
        return true;
    }
    case ValueType::Integer: {
        qint64 i = 0;
        if (from == ValueType::Boolean)
            i = v.toInt();
        else if (from == ValueType::Money && v.asMoney().isWhole())
            i = v.asMoney().whole();
        else if (from == ValueType::Float && std::trunc(v.toDouble()) == v.toDouble() && std::fabs(v.toDouble()) < 9e18)
            i = qint64(v.toDouble());
        else if (from == ValueType::Text) {
            if (v.toString().trimmed().isEmpty()) {
                *out = Value();
                return true;
            }
            if (!parseInteger(v.toString(), &i, error, what))
                return false;
        } else
            return refuse();
        *out = Value::integer(i);
        return true;
    }
    case ValueType::Float: {
        if (from == ValueType::Integer || from == ValueType::Money || from == ValueType::Boolean) {
            *out = Value::real(v.toDouble());
            return true;
        }
        if (from == ValueType::Text) {
            bool ok = false;
            // Commas are dropped wherever they are, without the group check that parseMoney
            // applies.
            const double d = normaliseTyped(v.toString()).remove(u',').toDouble(&ok);
            if (!ok)
                return refuse();
            *out = Value::real(d);
            return true;
        }
        return refuse();
    }
    case ValueType::Boolean: {
        // Integers other than 0 and 1 are refused rather than read as true.
        if (from == ValueType::Integer && (v.toInt() == 0 || v.toInt() == 1)) {
            *out = Value::boolean(v.toInt() != 0);
            return true;
        }
        if (from == ValueType::Text) {
            const QString t = v.toString().trimmed().toLower();
            // Matching ignores case after trimming, so only true, false, 1 and 0 are accepted.
            if (t == u"true" || t == u"1" || t == u"false" || t == u"0") {
                *out = Value::boolean(t == u"true" || t == u"1");
                return true;
            }
        }
        return refuse();
    }
    case ValueType::DateTime: {
        if (from == ValueType::Text) {
            if (v.toString().trimmed().isEmpty()) {
                *out = Value();
                return true;
            }
            qint64 s = 0;
            // Value::parseDateTimeText is tried first, and parseDate runs only if it fails. The
            // false below therefore carries parseDate's message, not refuse's.
            if (Value::parseDateTimeText(v.toString(), &s) || parseDate(v.toString(), &s, error, what)) {
                *out = Value::dateTimeSecs(s);
                return true;
            }
            return false;
        }
        return refuse();
    }
    case ValueType::Null:
        break;
    }
    return refuse();
}

// Counts the digits right after the first '.' of the normalised text, stopping at the first
// non-digit. So "1.50" gives 2 and "1.5x9" gives 1.
int Formatter::typedDecimals(const QString &text)
{
    const QString t = normaliseTyped(text);
    const qsizetype dot = t.indexOf(u'.');
    if (dot < 0)
        return 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < t.size() && t[i].isDigit(); ++i)
        ++n;
    return n;
}

} // namespace kvl
