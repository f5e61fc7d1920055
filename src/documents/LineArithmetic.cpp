// Line arithmetic of the shipment/purchase editor.
#include "LineArithmetic.h"

#include "Dataset.h"
#include "Tables.h"

#include <optional>

namespace kvl {

// The same arithmetic on bare units, for callers that hold stored figures.
std::optional<qint64> MultiplyUnits(qint64 a, qint64 b)
{
    const std::optional<Money> r = Money::fromUnits(a).times(Money::fromUnits(b));
    return r ? std::optional<qint64>(r->units()) : std::nullopt;
}

std::optional<qint64> DivideUnits(qint64 a, qint64 b)
{
    const std::optional<Money> r = Money::fromUnits(a).dividedBy(Money::fromUnits(b));
    return r ? std::optional<qint64>(r->units()) : std::nullopt;
}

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
    if (!lines.isActive() || (lines.isEmpty() && lines.state() == Dataset::State::Browse))
        return false;
    const Value name = lines.value(QStringLiteral("kcsp_spmc"));
    return !name.isNull() && !name.toString().trimmed().isEmpty();
}

namespace {

const QString kTooLarge = QStringLiteral("计算结果超出系统充许范围，请录入正确的数量、单价和金额！");

Money figureOf(const Dataset &lines, const QString &field)
{
    return lines.value(field).asMoney();
}

} // namespace

QString LineFigureProblem(const Dataset &lines, LineColumn column, const QString &caption, const Value &value)
{
    if (column != LineColumn::Quantity && column != LineColumn::Price && column != LineColumn::Amount)
        return QString();
    if (value.isNull())
        return QStringLiteral("请录入%1！").arg(caption);
    const Money typed = value.asMoney();
    if (typed < Money())
        return QStringLiteral("%1不能为负数，请录入正确的%1！").arg(caption);
    if (!LineHasGoods(lines))
        return QString();
    // The arithmetic that leaving the cell runs must have a result the line can hold.
    const Money sl = figureOf(lines, Kcmx::quantity);
    const Money dj = figureOf(lines, Kcmx::price);
    bool fits = true;
    if (column == LineColumn::Quantity)
        fits = dj.times(typed).has_value();
    else if (column == LineColumn::Price)
        fits = typed.times(sl).has_value();
    else if (sl != Money())
        fits = typed.dividedBy(sl).has_value();
    return fits ? QString() : kTooLarge;
}

QString ApplyLineArithmetic(Dataset &lines, LineColumn left)
{
    if (!LineHasGoods(lines))
        return QString();
    const QString fields[] = {Kcmx::quantity, Kcmx::price, Kcmx::amount};
    for (const QString &f : fields) {
        if (lines.value(f).isNull()) {
            if (lines.state() == Dataset::State::Browse)
                lines.edit();
            lines.setValue(f, Value::money(0));
        }
    }
    const Money sl = figureOf(lines, fields[0]);
    const Money dj = figureOf(lines, fields[1]);
    const Money je = figureOf(lines, fields[2]);
    const QString &tooLarge = kTooLarge;
    if (left == LineColumn::Quantity || left == LineColumn::Price) {
        const std::optional<Money> amount = dj.times(sl);
        if (!amount)
            return tooLarge;
        if (*amount != je) {
            if (lines.state() == Dataset::State::Browse)
                lines.edit();
            lines.setValue(fields[2], Value::money(*amount));
        }
    } else if (left == LineColumn::Amount && sl != Money()) {
        const std::optional<Money> price = je.dividedBy(sl);
        if (!price)
            return tooLarge;
        if (*price != dj) {
            if (lines.state() == Dataset::State::Browse)
                lines.edit();
            lines.setValue(fields[1], Value::money(*price));
        }
    }
    return QString();
}

} // namespace kvl
