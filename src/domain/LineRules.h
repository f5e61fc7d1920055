// The figures of one goods line: its arithmetic (amount from quantity and price, price
// from amount), what a clerk may type into them, and when a line's figures are sound.
// Quantities, prices and amounts are ten-thousandths held in int64, as Money keeps them.
// The editor and the save of a document both work through here, so a line the editor
// would not make is refused with the editor's own words.
#pragma once

#include <QString>

#include <optional>

namespace kvl {

namespace LineRules {

enum class Figure { Quantity, Price, Amount };

// A line's figures as typed; a figure not typed is none.
struct Figures
{
    std::optional<qint64> quantity;
    std::optional<qint64> price;
    std::optional<qint64> amount;
};

// The field of the lines that holds `figure`: "sl", "dj", "je".
QString fieldOf(Figure figure);
// The column title the editor shows for it, which the texts name: 数量, 单价, 金额.
QString captionOf(Figure figure);

// amount = quantity × price, kept to four decimals and rounded half away from zero
// (Money::times: 0.00005 becomes 0.0001, -0.00005 becomes -0.0001); none when it
// leaves the int64 range.
std::optional<qint64> amountOf(qint64 quantity, qint64 price);
// price = amount ÷ quantity, rounded the same way (Money::dividedBy); none for a
// quantity of 0 and when it leaves the range.
std::optional<qint64> priceOf(qint64 amount, qint64 quantity);

// True when a stored line's figures are ones the editor makes: the amount is
// amountOf(quantity, price), as after typing the quantity or the price, or the
// quantity is not 0 and the price is priceOf(amount, quantity), as after typing
// the amount. Exact on the ten-thousandths, no tolerance beyond that one rounding.
// A quantity of 0 agrees only with an amount of 0. Signs are not judged here:
// a negative figure is refused on its own (draftLineFault).
bool figuresAgree(qint64 quantity, qint64 price, qint64 amount);

// Texts the editor shows, with the caption of the column they name.
QString notTypedText(const QString &caption); // "请录入数量！"
QString negativeText(const QString &caption); // "数量不能为负数，请录入正确的数量！"
QString outOfRangeText();                     // the arithmetic's result does not fit
QString quantityNotPositiveText();            // 保存 with a quantity of 0 or none
QString priceNotPositiveText();               // 保存 with a price of 0 or none
QString disagreeingText(int lineNumber);      // the amount is not quantity × price (1-based)

// Why `typed`, typed into `column` (captioned `caption`) of a line holding `line`,
// cannot go in: none typed, negative, or the arithmetic that leaving the cell runs
// would leave the range. A line without goods is not figured, so only the first two
// apply to it. Empty when it can go in.
QString typedFigureProblem(Figure column, const QString &caption, std::optional<qint64> typed, const Figures &line,
                           bool hasGoods);

// A line's figures after the clerk left `left` (none: a column that is no figure):
// missing figures become 0; leaving the quantity or the price makes the amount
// quantity × price; leaving the amount with a quantity other than 0 makes the price
// amount ÷ quantity. When the result does not fit, `problem` says so and the line
// keeps its figures (their missing ones 0).
struct Figured
{
    Figures figures;
    QString problem;
};
Figured figured(const Figures &line, std::optional<Figure> left);

// What is wrong with the figures of a line with goods at 保存, in the clerk's order:
// quantity, price, amount, then their agreement. `lineNumber` is the line as the
// clerk counts it (from 1). None when the line can be stored.
struct Fault
{
    QString text;
    Figure figure;
};
std::optional<Fault> draftLineFault(const Figures &line, int lineNumber);

} // namespace LineRules

} // namespace kvl
