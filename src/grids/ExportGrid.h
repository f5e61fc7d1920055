// Export of a grid to a file the user chooses: .xls, .rtf, .txt, .htm or .xlsx.
#pragma once

#include "ExportFormat.h"

#include <QString>

namespace kvl {

class DataGrid;

// Asks for the file (starting with `suggestedName` in the last export's folder),
// writes the grid's shown columns, all its rows and its footer, and offers to open
// the file. A file that cannot be written is reported and nothing is asked.
// A page (.htm) or Word document (.rtf) of more rows than spreadsheets open quickly
// first asks whether to keep that format (是, the default) or export an .xlsx instead.
void ExportGrid(const QString &suggestedName, DataGrid &grid);

// The question before a slow-to-open export of `rows` rows in `format`.
QString SlowToOpenQuestion(qint64 rows, ExportFormat format);

} // namespace kvl
