// libxlsxwriter writes the workbook to a file of its own naming; it goes to a
// private temporary folder and is then copied through the sink, so the user's
// file is still replaced only when complete.
#include "XlsxWriter.h"

#include "ExcelNumberFormat.h"
#include "ExportError.h"
#include "ExportSink.h"
#include "XlsWriter.h"
#include "XlsxSheetCheck.h"

#include "Value.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <xlsxwriter.h>

namespace kvl {

namespace {

// Deleter for the owning pointer, so the workbook is freed when an exception leaves write before
// workbook_close takes it.
struct WorkbookFree
{
    void operator()(lxw_workbook *book) const { lxw_workbook_free(book); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

// Explicit right, or a numeric column with neither centre nor left set, gives right;
// LXW_ALIGN_NONE leaves the library's default alignment.
lxw_format_alignments horizontalOf(const ExportColumn &column)
{
    const Qt::Alignment h = column.alignment & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight || (column.numeric && !(h & (Qt::AlignHCenter | Qt::AlignLeft))))
        return LXW_ALIGN_RIGHT;
    if (h & Qt::AlignHCenter)
        return LXW_ALIGN_CENTER;
    return h & Qt::AlignLeft ? LXW_ALIGN_LEFT : LXW_ALIGN_NONE;
}

} // namespace

// Builds the workbook in a private folder, records the first library error across all cells,
// closes it, checks by reading it back that every written row arrived, and only then copies it to
// the sink.
void XlsxWriter::write(const ExportTable &table, ExportSink &out, const ExportProgress &progress)
{
    refuseWiderThan(table, kMaxColumns);
    const qsizetype n = table.columns.size();
    // The title row plus data and footer rows must fit one sheet, as this export never continues
    // onto a second worksheet.
    const qint64 rows = 1 + table.rowCount + table.footerRows.size();
    if (rows > kMaxSheetRows)
        throw ExportError(QStringLiteral("表格有%1行，Excel表格最多只能有%2行。").arg(rows).arg(kMaxSheetRows));
    auto failed = [&](const QString &why) {
        return ExportError(QStringLiteral("写入文件“%1”失败：%2").arg(out.fileName(), why));
    };

    QTemporaryDir work;
    if (!work.isValid())
        throw ExportError(QStringLiteral("无法创建临时文件：%1").arg(work.errorString()));
    const QByteArray bookPath = QFile::encodeName(work.filePath(QStringLiteral("book.xlsx")));
    // Declared before book so the buffer that options.tmpdir points into outlives the workbook.
    QByteArray tmpdir = QFile::encodeName(work.path());
    lxw_workbook_options options{};
    // Each row goes to disk as it is written, so memory stays flat however long the table.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    Workbook book(workbook_new_opt(bookPath.constData(), &options));
    if (!book)
        throw failed(QStringLiteral("内存不足"));
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), XlsWriter::sheetName(table.title, 1).toUtf8().constData());
    if (!sheet)
        throw failed(QStringLiteral("无法添加工作表"));

    lxw_format *header = workbook_add_format(book.get());
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    // A column without its own whole-number format shares the same format object for whole
    // numbers.
    QList<lxw_format *> formats(n), wholeFormats(n);
    for (qsizetype c = 0; c < n; ++c) {
        const ExportColumn &column = table.columns.at(c);
        auto make = [&](const QString &code) {
            lxw_format *f = workbook_add_format(book.get());
            if (!code.isEmpty())
                format_set_num_format(f, code.toUtf8().constData());
            const lxw_format_alignments h = horizontalOf(column);
            if (h != LXW_ALIGN_NONE)
                format_set_align(f, h);
            return f;
        };
        formats[c] = make(column.numberFormat);
        wholeFormats[c] = column.wholeNumberFormat.isEmpty() ? formats[c] : make(column.wholeNumberFormat);
        // Width is in pixels: a 70-pixel column becomes 10 characters wide.
        if (column.width > 0)
            // Characters of the default font, about 7 pixels each.
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), column.width / 7.0, nullptr);
    }

    lxw_error error = LXW_NO_ERROR;
    // Only the first error is kept; later ones do not overwrite it.
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && error == LXW_NO_ERROR)
            error = e;
    };
    for (qsizetype c = 0; c < n; ++c)
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), table.columns.at(c).title.toUtf8().constData(), header));
    lxw_row_t row = 1;
    // The read-back counts row ends, so only rows with a non-empty cell are counted: with three
    // data rows whose middle one is empty, rowsWritten ends at 3 while row reaches 4.
    qint64 rowsWritten = n > 0 ? 1 : 0;   // rows holding a cell: the sheet holds no empty ones
    auto writeRow = [&](const ExportRow &cells) {
        bool any = false;
        for (qsizetype c = 0; c < n; ++c) {
            const ExportCell &cell = cellAt(cells, c);
            if (cell.text.isEmpty())
                continue;
            any = true;
            if (cell.hasDate)
                check(worksheet_write_number(sheet, row, lxw_col_t(c), excelDateSerial(cell.dateSecs), formats[c]));
            else if (cell.hasNumber)
                check(worksheet_write_number(sheet, row, lxw_col_t(c), cell.amount().toDouble(),
                                             cell.amount().isWhole() ? wholeFormats[c] : formats[c]));
            else
                check(worksheet_write_string(sheet, row, lxw_col_t(c), cell.text.toUtf8().constData(), formats[c]));
        }
        rowsWritten += any ? 1 : 0;
        // The row number advances even for an empty row, so later rows keep their places.
        ++row;
    };
    forEachRow(table, progress, writeRow);
    for (const ExportRow &footer : table.footerRows)
        writeRow(footer);
    // Throwing here leaves the workbook to the deleter, without the file being written.
    if (error != LXW_NO_ERROR)
        throw failed(QString::fromUtf8(lxw_strerror(error)));

    // Closing writes the file and frees the workbook, whatever it returns.
    const lxw_error closed = workbook_close(book.release());
    if (closed != LXW_NO_ERROR)
        throw failed(QString::fromUtf8(lxw_strerror(closed)));

    const QString bookFile = QFile::decodeName(bookPath);
    // Any mismatch, including -1 for a damaged or unreadable file, means the library's writes fell
    // short.
    if (xlsxCompleteSheetRows(bookFile) != rowsWritten)
        throw failed(QStringLiteral("磁盘已满或文件太大，工作表没有写完整。"));
    // The copy runs in 1 MiB pieces; the temporary folder and the workbook in it are removed when
    // work goes out of scope.
    QFile written(bookFile);
    if (!written.open(QIODevice::ReadOnly))
        throw ExportError(QStringLiteral("无法读取临时文件：%1").arg(written.errorString()));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = written.read(chunk.data(), chunk.size());
        if (got < 0)
            throw ExportError(QStringLiteral("无法读取临时文件：%1").arg(written.errorString()));
        if (got == 0)
            break;
        out.write(QByteArrayView(chunk.constData(), got));
    }
}

} // namespace kvl
