// Line arithmetic of the shipment/purchase editor, through the domain's line rules.
#include "LineArithmetic.h"

#include "Dataset.h"
#include "Tables.h"

namespace kvl {

namespace {

// Only the three figure columns map to a LineRules figure; Goods, Remark and Other give nullopt,
// which LineFigureProblem takes as nothing to check and LineRules::figured receives as no figure
// left.
std::optional<LineRules::Figure> figureOf(LineColumn column)
{
    switch (column) {
    case LineColumn::Quantity:
        return LineRules::Figure::Quantity;
    case LineColumn::Price:
        return LineRules::Figure::Price;
    case LineColumn::Amount:
        return LineRules::Figure::Amount;
    default:
        return std::nullopt;
    }
}

// A null value stays empty rather than becoming zero, so LineRules can tell a blank figure from a
// typed 0.
std::optional<qint64> unitsOf(const Value &v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.asMoney().units());
}

// Reads the current row only, in the order quantity, price, amount that LineRules::Figures
// expects.
LineRules::Figures figuresOf(const Dataset &lines)
{
    return {unitsOf(lines.value(Kcmx::quantity)), unitsOf(lines.value(Kcmx::price)),
            unitsOf(lines.value(Kcmx::amount))};
}

} // namespace

// Exact, case-sensitive comparisons; any other field name, or one spelled differently, is Other.
LineColumn LineColumnOf(const QString &field)
{
    if (field == QLatin1String("sl"))
        return LineColumn::Quantity;
    if (field == QLatin1String("dj"))
        return LineColumn::Price;
    if (field == QLatin1String("je"))
        return LineColumn::Amount;
    if (field == Kcmx::note)
        return LineColumn::Remark;
    if (field == QLatin1String("kcsp_spmc"))
        return LineColumn::Goods;
    return LineColumn::Other;
}

bool LineHasGoods(const Dataset &lines)
{
    // An inactive dataset, or an empty one in Browse, has no current row to read; an empty one in
    // Insert (a blank line just appended) goes on to the name check.
    if (!lines.isActive() || (lines.isEmpty() && lines.state() == Dataset::State::Browse))
        return false;
    const Value name = lines.value(QStringLiteral("kcsp_spmc"));
    return !name.isNull() && !name.toString().trimmed().isEmpty();
}

QString LineFigureProblem(const Dataset &lines, LineColumn column, const QString &caption, const Value &value)
{
    const std::optional<LineRules::Figure> figure = figureOf(column);
    if (!figure)
        return QString();
    // The line is read only for goods: an empty dataset has no current row to read.
    const bool goods = LineHasGoods(lines);
    return LineRules::typedFigureProblem(*figure, caption, unitsOf(value),
                                         goods ? figuresOf(lines) : LineRules::Figures{}, goods);
}

// A line with no goods name returns an empty text and is not touched.
QString ApplyLineArithmetic(Dataset &lines, LineColumn left)
{
    if (!LineHasGoods(lines))
        return QString();
    const LineRules::Figures before = figuresOf(lines);
    const LineRules::Figured after = LineRules::figured(before, figureOf(left));
    const QString fields[] = {Kcmx::quantity, Kcmx::price, Kcmx::amount};
    const std::optional<qint64> held[] = {before.quantity, before.price, before.amount};
    const std::optional<qint64> figured[] = {after.figures.quantity, after.figures.price, after.figures.amount};
    // The three arrays share one order, and only figures that differ are written, so a line whose
    // figures LineRules leaves as they were stays in Browse and unmodified.
    for (int i = 0; i < 3; ++i) {
        if (held[i] == figured[i])
            continue;
        if (lines.state() == Dataset::State::Browse)
            lines.edit();
        lines.setValue(fields[i], Value::money(*figured[i]));
    }
    return after.problem;
}

} // namespace kvl
