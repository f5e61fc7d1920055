// Best-fit column widths: each column as wide as its widest text.
#pragma once

namespace kvl {

class DataGrid;

// Measures, in the grid's font, each column's first footer text, its title (with
// room for a sort mark) and the display text of every row, each with the margins
// its cell draws it in; the width becomes the widest need, or 500 pixels when
// the widest text alone is more than 500.
void FitColumnWidths(DataGrid &grid);

} // namespace kvl
