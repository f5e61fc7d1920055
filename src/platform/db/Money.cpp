// Checked arithmetic of money.
#include "Money.h"

#include "Formatter.h"

#include <cmath>
#include <limits>

namespace kvl {

namespace {

// Narrows a 128-bit intermediate back to int64 units; a result past either end gives nullopt
// instead of being cut to 64 bits.
std::optional<Money> fitted(__int128 v)
{
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return Money::fromUnits(qint64(v));
}

// n / d rounded half away from zero.
__int128 roundedQuotient(__int128 n, __int128 d)
{
    // Moving the divisor's sign onto the dividend leaves only n's sign to choose the rounding
    // direction: 5 / -2 becomes -5 / 2, which gives -((5 + 1) / 2) = -3.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const __int128 half = d / 2;
    // Adding half of d before the truncating division rounds halves outward: 25 / 10 gives (25 +
    // 5) / 10 = 3.
    return n >= 0 ? (n + half) / d : -((-n + half) / d);
}

} // namespace

std::optional<Money> Money::fromWhole(qint64 whole)
{
    qint64 u = 0;
    if (__builtin_mul_overflow(whole, kMoneyScale, &u))
        return std::nullopt;
    return Money(u);
}

std::optional<Money> Money::fromDouble(double v)
{
    const double r = std::round(v * double(kMoneyScale));
    // 2^63 is exactly representable; every double below it converts without loss of range.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        return std::nullopt;
    return Money(qint64(r));
}

std::optional<Money> operator+(Money a, Money b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a.m_units, b.m_units, &r))
        return std::nullopt;
    return Money(r);
}

std::optional<Money> operator-(Money a, Money b)
{
    qint64 r = 0;
    if (__builtin_sub_overflow(a.m_units, b.m_units, &r))
        return std::nullopt;
    return Money(r);
}

std::optional<Money> Money::operator-() const
{
    // Zero minus the amount: negating the smallest int64 overflows the subtraction and so yields
    // nullopt.
    return Money() - *this;
}

std::optional<Money> Money::times(Money factor) const
{
    // Two four-decimal counts multiply to eight decimals, exact in 128 bits; dividing by the scale
    // brings them back. 1.5 × 2.0001 is 15000 × 20001 = 300015000, / 10000 = 30001.5, rounded to
    // 30002, that is 3.0002.
    return fitted(roundedQuotient(__int128(m_units) * factor.m_units, kMoneyScale));
}

std::optional<Money> Money::dividedBy(Money divisor) const
{
    if (divisor.m_units == 0)
        return std::nullopt;
    // Scaling the dividend first keeps four decimals in the quotient.
    return fitted(roundedQuotient(__int128(m_units) * kMoneyScale, divisor.m_units));
}

QString Money::format(const QString &displayFormat) const
{
    return Formatter::formatMoney(m_units, displayFormat);
}

std::optional<Money> Money::parse(const QString &text, QString *error, const QString &what)
{
    qint64 u = 0;
    if (!Formatter::parseMoney(text, &u, error, what))
        return std::nullopt;
    return Money(u);
}

} // namespace kvl
