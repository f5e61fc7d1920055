// An amount of money (or a quantity, which the program keeps the same way): a signed
// 64-bit count of ten-thousandths, exact. Arithmetic that would leave the int64 range
// has no result instead of wrapping; the caller decides what that means to the clerk.
#pragma once

#include <QString>
#include <compare>
#include <optional>

namespace kvl {

// Ten-thousandths in one unit: every stored amount has four decimals.
constexpr qint64 kMoneyScale = 10000;

class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    // Whole yuan; nullopt when that many ten-thousandths do not fit.
    static std::optional<Money> fromWhole(qint64 whole);
    // Rounded half away from zero to four decimals; nullopt for what does not fit (and NaN).
    static std::optional<Money> fromDouble(double v);

    constexpr qint64 units() const { return m_units; }
    constexpr bool isWhole() const { return m_units % kMoneyScale == 0; }
    // The whole units, truncated toward zero.
    constexpr qint64 whole() const { return m_units / kMoneyScale; }
    double toDouble() const { return double(m_units) / double(kMoneyScale); }

    friend std::optional<Money> operator+(Money a, Money b);
    friend std::optional<Money> operator-(Money a, Money b);
    std::optional<Money> operator-() const;
    // A price times a quantity, both of four decimals: kept to four decimals, rounded half
    // away from zero (2.5 ten-thousandths becomes 3, -2.5 becomes -3).
    std::optional<Money> times(Money factor) const;
    // The price that a quantity gives an amount: rounded the same way; nullopt for a zero divisor.
    std::optional<Money> dividedBy(Money divisor) const;

    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr auto operator<=>(Money a, Money b) = default;

    // Through the program's one formatter: ",0.00;;#", "#.####", the currency format...
    QString format(const QString &displayFormat) const;
    // Typed money as the formatter reads it; nullopt with `error` saying why (empty text too).
    static std::optional<Money> parse(const QString &text, QString *error = nullptr, const QString &what = {});

private:
    explicit constexpr Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

// A running total over many amounts. Once a step leaves the range the total stays lost,
// so a later step that would bring it back cannot make a wrong figure look right.
class MoneySum
{
public:
    // Inline and without a branch: footers and tallies add up a million rows.
    MoneySum &operator+=(Money m)
    {
        qint64 next = 0;
        m_lost |= __builtin_add_overflow(m_total.units(), m.units(), &next);
        m_total = Money::fromUnits(next);
        return *this;
    }
    MoneySum &operator-=(Money m)
    {
        qint64 next = 0;
        m_lost |= __builtin_sub_overflow(m_total.units(), m.units(), &next);
        m_total = Money::fromUnits(next);
        return *this;
    }
    // nullopt when some step left the range.
    std::optional<Money> total() const
    {
        if (m_lost)
            return std::nullopt;
        return m_total;
    }

private:
    Money m_total;
    bool m_lost = false;
};

} // namespace kvl
