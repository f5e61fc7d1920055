// ExportGrid: the save dialog, the progress window, the writer, the question.
#include "ExportGrid.h"

#include "ExportError.h"
#include "ExportFormat.h"
#include "FileDialogs.h"
#include "GridExportTable.h"
#include "GridExporter.h"
#include "DataGrid.h"
#include "Messages.h"
#include "ProgramValues.h"
#include "ProgressScope.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kvl {

namespace {

// Spreadsheets open a page or a Word document of this many rows in minutes, an .xlsx in seconds.
constexpr qint64 kSlowToOpenRows = 10000;

QString formatName(ExportFormat format)
{
    return format == ExportFormat::Htm ? QStringLiteral("HTML网页（*.htm）") : QStringLiteral("Word文档（*.rtf）");
}

} // namespace

QString SlowToOpenQuestion(qint64 rows, ExportFormat format)
{
    return QStringLiteral("要导出%1行数据。这么多行的%2用LibreOffice或Excel打开要等好几分钟，"
                          "Excel 2007表格（*.xlsx）几秒钟就能打开。\r\r仍然导出为%2吗？选“否”改为导出Excel 2007表格。")
        .arg(rows)
        .arg(formatName(format));
}

void ExportGrid(const QString &suggestedName, DataGrid &grid)
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = QStringLiteral("数据导出为...");
    request.filter = QStringLiteral(
        "Excel表格 (*.xls)|*.XLS|Word文档 (*.rtf)|*.RTF|文本格式 (*.txt)|*.TXT|HTML网页 (*.htm)|*.HTM|"
        "Excel 2007表格 (*.xlsx)|*.XLSX");
    request.filterIndex = 1;
    request.initialDir = LastExportDir;
    request.fileName = suggestedName;
    request.parent = grid.window();
    FileDialogResult chosen = FileDialogs::run(request);
    if (!chosen.accepted)
        return;
    auto format = exportFormatOfFilter(chosen.filterIndex);
    if (!format)
        return;
    const ExportTable table = GridExportTable(grid, suggestedName);
    if ((*format == ExportFormat::Htm || *format == ExportFormat::Rtf) && table.rowCount > kSlowToOpenRows
        && Messages::question(SlowToOpenQuestion(table.rowCount, *format), grid.window()) == QMessageBox::No) {
        // The save dialog again, on the .xlsx entry and the same name, so it asks before
        // replacing a file of that name as it does for any other.
        request.filterIndex = int(ExportFormat::Xlsx);
        request.initialDir = QFileInfo(chosen.file).absolutePath();
        request.fileName = QFileInfo(chosen.file).completeBaseName() + QStringLiteral(".xlsx");
        chosen = FileDialogs::run(request);
        if (!chosen.accepted)
            return;
        format = exportFormatOfFilter(chosen.filterIndex);
        if (!format)
            return;
    }

    QString written;
    QString failure;
    {
        ProgressScope progress(QStringLiteral("正在导出数据，请稍候......"));
        LastExportDir = QFileInfo(chosen.file).absolutePath();
        const QString fileName = exportFileName(chosen.file, *format);
        try {
            GridExporter::exportToFile(table, *format, fileName);
            written = fileName;
        } catch (const ExportError &e) {
            failure = e.message();
        }
    } // the progress window is gone before any box shows

    if (!failure.isEmpty()) {
        Messages::warning(failure, grid.window());
        return;
    }
    if (Messages::question(QStringLiteral("导出成功，现在打开它吗？"), grid.window()) == QMessageBox::Yes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(written));
}

} // namespace kvl
