// The rich-text export: the grid as a table on each page, each starting with the
// title row, non-ASCII text written as Unicode escapes. The tables are lean, so word
// processors open thousands of rows quickly: each table gives the data rows'
// definition (widths, borders) once and its rows keep it, and each cell states only
// its alignment. Each column is as wide as its widest text, so nothing wraps; the
// page widens when the table is wider than a landscape A4 page.
#pragma once

#include "ExportWriter.h"

namespace kvl {

class RtfWriter : public ExportWriter
{
public:
    void write(const ExportTable &table, ExportSink &out, const ExportProgress &progress) override;

    // The width in twips that holds 'text' in the table's 9-point font: a full em
    // for a wide (Chinese) character, 0.7 or 0.8 em for any other.
    static int textTwips(const QString &text, bool bold = false);
};

} // namespace kvl
