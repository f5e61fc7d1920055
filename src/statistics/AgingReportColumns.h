// The printed aging table (账龄分析表) shows as many range columns as there are
// stored ranges: whatever number of range columns its template holds, they are
// laid out anew over the width they take together.
#pragma once

namespace kvl {

class ReportTemplate;

// In each band, the text objects naming 区间1, 区间2, ... (headings, values,
// sums) give way to `count` copies of the first of them, side by side and of
// equal width over the span the old ones covered, naming 区间1..区间<count>. Bands
// without such objects stay as they are; so does the template when `count` < 1.
// Laying out a template laid out before gives the same columns again.
void FitAgingColumns(ReportTemplate &t, int count);

} // namespace kvl
