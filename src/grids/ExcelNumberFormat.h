// The spreadsheet number formats that show a number or a date as a field's
// display format does, for the grid to put into ExportColumn.
#pragma once

#include <QString>

namespace kvl {

// ",0.00" -> "#,##0.00", ",0.00;;#" -> "#,##0.00;-#,##0.00;", ",0.00##" -> "#,##0.00##",
// "#.####" -> "#.####", "¥,0.00;¥-,0.00" -> "\"¥\"#,##0.00;\"¥-\"#,##0.00". Empty
// (General) for formats a spreadsheet cannot show the same way.
QString excelNumberFormat(const QString &displayFormat);

// The format for a whole value. A display format whose decimals are all optional
// drops its point when none follow ("12", not "12."), where a spreadsheet would
// keep it; such a format gives its whole-number form here ("#.####" -> "#"), any
// other the same as excelNumberFormat.
QString excelWholeNumberFormat(const QString &displayFormat);

// A date display format ("yyyy/mm/dd", "yyyy-mm-dd hh:nn:ss") as a spreadsheet
// date format, separators kept literally whatever the reader's locale; an empty
// one as the plain date form the grid shows.
QString excelDateFormat(const QString &displayFormat);

// Days since 1899-12-30, the spreadsheets' date serial, of a naive date-time held
// as seconds since 1970-01-01 00:00:00.
double excelDateSerial(qint64 secs);

} // namespace kvl
