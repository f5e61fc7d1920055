// The shipment/purchase editor's side of a goods line's arithmetic: the lines dataset
// read into plain figures for LineRules, and its answer written back.
#pragma once

#include "LineRules.h"

#include <QString>
#include <optional>

namespace kvl {

class Dataset;
class Value;

enum class LineColumn { Goods, Quantity, Price, Amount, Remark, Other };

// Column of the lines dataset for a field name (sl, dj, je, 备注, kcsp_spmc).
LineColumn LineColumnOf(const QString &field);

// True when the current line names goods (a name that is not blank).
bool LineHasGoods(const Dataset &lines);

// Why `value`, typed into the column `column` (captioned `caption`) of the current
// line, cannot go in: a quantity, price or amount is there and not negative, and
// the line's arithmetic with it stays in range. Empty when it can.
QString LineFigureProblem(const Dataset &lines, LineColumn column, const QString &caption, const Value &value);

// What leaving `left` on the current line does to its figures. Lines without
// goods are left alone. Returns an error text when a result does not fit
// (the line then keeps its figures).
QString ApplyLineArithmetic(Dataset &lines, LineColumn left);

} // namespace kvl
