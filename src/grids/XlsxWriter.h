// The Excel 2007 workbook export (.xlsx), written by libxlsxwriter: one worksheet
// named after the window, the same cells as the Excel 97-2003 export (text, numbers
// and dates in their column's format, the title row bold), up to 1,048,576 rows.
#pragma once

#include "ExportWriter.h"

namespace kvl {

class XlsxWriter : public ExportWriter
{
public:
    static constexpr qint64 kMaxSheetRows = 1048576;
    static constexpr qsizetype kMaxColumns = 16384;

    void write(const ExportTable &table, ExportSink &out, const ExportProgress &progress) override;
};

} // namespace kvl
