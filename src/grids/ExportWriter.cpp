// The shared row loop of the export writers and the choice of writer by format.
#include "ExportWriter.h"

#include "ExportError.h"
#include "ExportFormat.h"
#include "HtmlWriter.h"
#include "RtfWriter.h"
#include "TextWriter.h"
#include "XlsWriter.h"
#include "XlsxWriter.h"

namespace kvl {

// Returns a new writer for each of the five formats; any other value falls through the switch and
// yields nullptr.
std::unique_ptr<ExportWriter> ExportWriter::create(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls: return std::make_unique<XlsWriter>();
    case ExportFormat::Rtf: return std::make_unique<RtfWriter>();
    case ExportFormat::Txt: return std::make_unique<TextWriter>();
    case ExportFormat::Htm: return std::make_unique<HtmlWriter>();
    case ExportFormat::Xlsx: return std::make_unique<XlsxWriter>();
    }
    return nullptr;
}

void ExportWriter::forEachRow(const ExportTable &table, const ExportProgress &progress,
                              const std::function<void(const ExportRow &cells)> &emitRow)
{
    // Often enough for a progress window, rare enough to cost nothing.
    constexpr qint64 kProgressStep = 2048;
    const qsizetype columns = table.columns.size();
    // One row buffer serves every fetch, and the fetcher overwrites its cells; a fetch that
    // shrinks or grows the list is set back to the column count before the row is emitted.
    ExportRow cells(columns);
    for (qint64 row = 0; row < table.rowCount; ++row) {
        if (table.fetchRow)
            table.fetchRow(row, cells);
        if (cells.size() != columns)
            cells.resize(columns);
        emitRow(cells);
        // With 5000 rows, progress is reported at 2048 and 4096, then at 5000 after the loop; a
        // row count that is a multiple of 2048 reports its last value twice.
        if (progress && (row + 1) % kProgressStep == 0)
            progress(row + 1, table.rowCount);
    }
    if (progress)
        progress(table.rowCount, table.rowCount);
}

const ExportCell &ExportWriter::cellAt(const ExportRow &row, qsizetype i)
{
    // A function-local static, so the reference returned for a missing cell stays valid after the
    // call.
    static const ExportCell empty;
    return i < row.size() ? row.at(i) : empty;
}

void ExportWriter::refuseWiderThan(const ExportTable &table, qsizetype maxColumns)
{
    // Strictly wider only: a table of exactly maxColumns columns passes.
    if (table.columns.size() > maxColumns)
        throw ExportError(
            QStringLiteral("表格有%1列，Excel表格最多只能有%2列。").arg(table.columns.size()).arg(maxColumns));
}

} // namespace kvl
