// A read-back of the worksheet in a workbook libxlsxwriter has written. That library
// writes each part through a temporary file without checking the writes, so a full
// disk or a file size limit gives a workbook whose sheet is cut short, with no error.
#pragma once

#include <QString>

namespace kvl {

// The number of rows in the first worksheet of the .xlsx file 'path' when the sheet
// is complete (its XML ends as a worksheet ends); -1 when it is cut short, damaged
// or cannot be read.
qint64 xlsxCompleteSheetRows(const QString &path);

} // namespace kvl
