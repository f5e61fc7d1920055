// The value and number format a spreadsheet reads from a web page's table cell
// (the sdval and sdnum attributes, which browsers ignore), so that a number or a
// date imported from the page is a value again and shows the grid's text.
#pragma once

#include "ExportTable.h"

#include <QString>

namespace kvl {

// Attributes for one cell, each with a leading blank, or empty where the cell is
// best left to the spreadsheet's own reading (plain text, an empty number).
// 'hint' remembers per column which format fitted the last cell, to try it first.
QString calcCellOptions(const ExportCell &cell, int *hint);

} // namespace kvl
