// The arithmetic of a goods line and its refusals, on plain figures.
#include "LineRules.h"

#include "Money.h"

namespace kvl {

namespace LineRules {

// Amount breaks out to the return after the switch, so Amount, and any value outside the three,
// maps to "je".
QString fieldOf(Figure figure)
{
    switch (figure) {
    case Figure::Quantity:
        return QStringLiteral("sl");
    case Figure::Price:
        return QStringLiteral("dj");
    case Figure::Amount:
        break;
    }
    return QStringLiteral("je");
}

QString captionOf(Figure figure)
{
    switch (figure) {
    case Figure::Quantity:
        return QStringLiteral("数量");
    case Figure::Price:
        return QStringLiteral("单价");
    case Figure::Amount:
        break;
    }
    return QStringLiteral("金额");
}

// Both figures go through Money as ten-thousandths; an empty result from Money::times, a product
// leaving the range, becomes none.
std::optional<qint64> amountOf(qint64 quantity, qint64 price)
{
    const std::optional<Money> r = Money::fromUnits(quantity).times(Money::fromUnits(price));
    return r ? std::optional<qint64>(r->units()) : std::nullopt;
}

std::optional<qint64> priceOf(qint64 amount, qint64 quantity)
{
    const std::optional<Money> r = Money::fromUnits(amount).dividedBy(Money::fromUnits(quantity));
    return r ? std::optional<qint64>(r->units()) : std::nullopt;
}

// Tries the quantity-or-price direction first, then the amount direction. Take quantity 3 (30000)
// and amount 1 (10000): priceOf gives 0.3333 (3333), but 3 × 0.3333 is 0.9999 (9999), so only the
// second test lets price 3333 agree. With quantity 0 the second test is skipped, because priceOf
// would give none.
bool figuresAgree(qint64 quantity, qint64 price, qint64 amount)
{
    if (amountOf(quantity, price) == amount)
        return true;
    return quantity != 0 && priceOf(amount, quantity) == price;
}

QString notTypedText(const QString &caption)
{
    return QStringLiteral("请录入%1！").arg(caption);
}

QString negativeText(const QString &caption)
{
    return QStringLiteral("%1不能为负数，请录入正确的%1！").arg(caption);
}

QString outOfRangeText()
{
    return QStringLiteral("计算结果超出系统充许范围，请录入正确的数量、单价和金额！");
}

QString quantityNotPositiveText()
{
    return QStringLiteral("数量要大于０，请录入正确的数量！");
}

QString priceNotPositiveText()
{
    return QStringLiteral("商品单价要大于０，请录入正确的单价！");
}

QString disagreeingText(int lineNumber)
{
    return QStringLiteral("第%1行的金额与数量×单价不符，请改正！").arg(lineNumber);
}

QString typedFigureProblem(Figure column, const QString &caption, std::optional<qint64> typed, const Figures &line,
                           bool hasGoods)
{
    if (!typed)
        return notTypedText(caption);
    if (*typed < 0)
        return negativeText(caption);
    if (!hasGoods)
        return QString();
    // The arithmetic that leaving the cell runs must have a result the line can hold.
    const qint64 quantity = line.quantity.value_or(0);
    const qint64 price = line.price.value_or(0);
    bool fits = true;
    if (column == Figure::Quantity)
        fits = amountOf(*typed, price).has_value();
    else if (column == Figure::Price)
        fits = amountOf(quantity, *typed).has_value();
    else if (quantity != 0)
        fits = priceOf(*typed, quantity).has_value();
    return fits ? QString() : outOfRangeText();
}

Figured figured(const Figures &line, std::optional<Figure> left)
{
    Figured r;
    // Every missing figure becomes 0 first, so the dereferences below always find a value.
    r.figures = {line.quantity.value_or(0), line.price.value_or(0), line.amount.value_or(0)};
    const qint64 quantity = *r.figures.quantity;
    // With left none, or the amount left while the quantity is 0, nothing is recomputed; on
    // overflow the figure keeps its old value and only problem is set.
    if (left == Figure::Quantity || left == Figure::Price) {
        const std::optional<qint64> amount = amountOf(quantity, *r.figures.price);
        if (amount)
            r.figures.amount = amount;
        else
            r.problem = outOfRangeText();
    } else if (left == Figure::Amount && quantity != 0) {
        const std::optional<qint64> price = priceOf(*r.figures.amount, quantity);
        if (price)
            r.figures.price = price;
        else
            r.problem = outOfRangeText();
    }
    return r;
}

std::optional<Fault> draftLineFault(const Figures &line, int lineNumber)
{
    const auto fault = [](const QString &text, Figure figure) { return std::optional<Fault>(Fault{text, figure}); };
    // A quantity or price not typed counts as 0 and so draws the not-positive text, while an
    // amount not typed gets its own text; an amount of 0 is judged only by agreement.
    if (line.quantity.value_or(0) < 0)
        return fault(negativeText(captionOf(Figure::Quantity)), Figure::Quantity);
    if (line.quantity.value_or(0) == 0)
        return fault(quantityNotPositiveText(), Figure::Quantity);
    if (line.price.value_or(0) < 0)
        return fault(negativeText(captionOf(Figure::Price)), Figure::Price);
    if (line.price.value_or(0) == 0)
        return fault(priceNotPositiveText(), Figure::Price);
    if (!line.amount)
        return fault(notTypedText(captionOf(Figure::Amount)), Figure::Amount);
    if (*line.amount < 0)
        return fault(negativeText(captionOf(Figure::Amount)), Figure::Amount);
    // All three hold values here: a missing quantity or price returned above as 0, and a missing
    // amount as not typed.
    const qint64 quantity = *line.quantity, price = *line.price, amount = *line.amount;
    if (figuresAgree(quantity, price, amount))
        return std::nullopt;
    // The editor, leaving a figure whose arithmetic did not fit, said so and kept the line.
    if (!amountOf(quantity, price) || !priceOf(amount, quantity))
        return fault(outOfRangeText(), Figure::Amount);
    // Reached when both computations fit yet neither gives back the stored figures; the fault is
    // put on the amount column.
    return fault(disagreeingText(lineNumber), Figure::Amount);
}

} // namespace LineRules

} // namespace kvl
