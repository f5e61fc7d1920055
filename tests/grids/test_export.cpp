// The grid export on real files: each format read back by a reader that shares no
// code with the writers (export_reader.py for .xls, .rtf, .htm and .xlsx, a decoder
// and a split for .txt), the file-name rule, what a failed write leaves behind, and
// what LibreOffice makes of the files.
#include "ExcelNumberFormat.h"
#include "ExportError.h"
#include "ExportFormat.h"
#include "ExportSink.h"
#include "Formatter.h"
#include "GridExporter.h"
#include "TextWriter.h"
#include "XlsWriter.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace kvl;

// Registers ExportFormat with the meta-type system, so the data functions below can use it as a
// test-data column and the test functions can read it back with QFETCH.
Q_DECLARE_METATYPE(kvl::ExportFormat)

namespace {

// A grid as the export sees it: the dataset's fields, the columns' display order
// and visibility, footer texts. The table handed to the writers holds the visible
// columns in display order and fetches each row's cells from the fields.
struct GridFixture
{
    // Describes one dataset field. Brace initialisation in the fixtures sets only the title, or
    // the title with numeric and visible; visible defaults to true.
    struct Field
    {
        QString title;
        bool numeric = false;
        bool visible = true;
    };
    QString title;
    QList<Field> fields;
    // Lists hidden fields too, so the order can place a hidden column between visible ones;
    // visibleOrder drops the hidden ones afterwards.
    QList<int> displayOrder;                 // field indexes, left to right
    // Keyed by field index. Only a field with an entry here gets a spreadsheet date format in
    // table().
    QHash<int, QString> dateFormats;         // display formats of the date fields
    // Each record holds one cell per field in field order, not in display order. table() and
    // expected() reorder the cells, which checks that the writers do not simply follow field
    // order.
    QList<QList<ExportCell>> records;        // by field index
    // Each footer row, like a record, has one cell per field. Cells of hidden fields are dropped
    // when the row is reordered.
    QList<QList<ExportCell>> footerByField;  // by field index

    // Keeps the display order but skips hidden fields. For partnersGrid, {5, 0, 2, 1, 7, 3, 6, 4}
    // with fields 2, 4 and 6 hidden gives {5, 0, 1, 7, 3}.
    QList<int> visibleOrder() const
    {
        QList<int> v;
        for (int f : displayOrder) {
            if (fields.at(f).visible)
                v.append(f);
        }
        return v;
    }

    // Builds what GridExporter receives: only visible columns, in display order. Numeric columns
    // get the money format converted to spreadsheet syntax, date fields their converted date
    // format, and every other column an empty format.
    ExportTable table() const
    {
        ExportTable t;
        t.title = title;
        const QList<int> order = visibleOrder();
        for (int f : order) {
            ExportColumn c;
            c.title = fields.at(f).title;
            c.numeric = fields.at(f).numeric;
            c.numberFormat = c.numeric ? excelNumberFormat(QStringLiteral(",0.00;;#"))
                             : dateFormats.contains(f) ? excelDateFormat(dateFormats.value(f)) : QString();
            // Every column starts at the same width. rtfRowsStayOnOneLine narrows the columns on
            // the returned table afterwards.
            c.width = 80;
            t.columns.append(c);
        }
        t.rowCount = records.size();
        // The row source keeps its own copy of the records. Callers such as
        // partnersGrid(30000).table() let the fixture die at the end of the statement, and the
        // exporter calls fetchRow only later.
        const auto recs = records;
        // Sizes the row to the visible columns and fills each position from the field that the
        // display order puts there.
        t.fetchRow = [recs, order](qint64 row, ExportRow &cells) {
            cells.resize(order.size());
            for (qsizetype i = 0; i < order.size(); ++i)
                cells[i] = recs.at(row).at(order.at(i));
        };
        // Footer rows are reordered like the records, so a footer sum stays under its own column.
        for (const auto &footer : footerByField) {
            ExportRow r;
            for (int f : order)
                r.append(footer.at(f));
            t.footerRows.append(r);
        }
        return t;
    }

    // What a reader must find: title row, data rows, footer rows, as the user sees them.
    QList<QList<ExportCell>> expected() const
    {
        // The first row found must be the column titles as plain text, followed by the data rows
        // and then the footer rows, each reduced to visible columns in display order.
        QList<QList<ExportCell>> rows;
        const QList<int> order = visibleOrder();
        QList<ExportCell> head;
        for (int f : order)
            head.append(ExportCell::textCell(fields.at(f).title));
        rows.append(head);
        // Loops over pointers to both lists, so data rows and footer rows are reordered by the
        // same code.
        for (const auto *source : {&records, &footerByField}) {
            for (const auto &rec : *source) {
                QList<ExportCell> r;
                for (int f : order)
                    r.append(rec.at(f));
                rows.append(r);
            }
        }
        return rows;
    }
};

// Amounts are counted in ten-thousandths. The cell keeps the exact units and shows US-English text
// with grouping and two decimals. For example, 12345600 units is 1234.56, shown as "1,234.56".
ExportCell money(qint64 units)
{
    return ExportCell::numberCell(QLocale(QLocale::English, QLocale::UnitedStates).toString(double(units) / 10000.0, 'f', 2), units);
}

// Eight columns, three hidden, shown in an order other than the fields' own.
GridFixture partnersGrid(int rows)
{
    GridFixture g;
    g.title = QStringLiteral("往来单位");
    // Fields 2, 4 and 6 are hidden. Fields 3, 6 and 7 are numeric, so the visible numeric columns
    // are 金额 and 结帐.
    g.fields = {{QStringLiteral("单号")}, {QStringLiteral("单位名称")}, {QStringLiteral("联系人"), false, false},
                {QStringLiteral("金额"), true}, {QStringLiteral("备注"), false, false}, {QStringLiteral("制单日期")},
                {QStringLiteral("id"), true, false}, {QStringLiteral("结帐"), true}};
    // The visible order comes out as 制单日期, 单号, 单位名称, 结帐, 金额, which is the order the HTML and RTF
    // alignment checks expect.
    g.displayOrder = {5, 0, 2, 1, 7, 3, 6, 4};
    qint64 sum = 0;
    for (int i = 0; i < rows; ++i) {
        // Spreads the amounts across both signs and adds one unit, so each amount has a fourth
        // decimal that the two-decimal text hides. For i = 0 this gives −4,999,999 units, shown
        // "-500.00". For i = 1 it gives 791,900 − 5,000,000 + 1 = −4,208,099, shown "-420.81".
        const qint64 units = (i * 7919 % 100000) * 100 - 50000 * 100 + 1;
        sum += units;
        // Document numbers run CH00000001 and up. 结帐 holds 0.0001, shown as "0.00", on every third
        // row starting at row 0. On the other rows it is a number cell with empty text: a zero the
        // grid shows empty.
        g.records.append({ExportCell::textCell(QStringLiteral("CH%1").arg(i + 1, 8, 10, QLatin1Char('0'))),
                          ExportCell::textCell(QStringLiteral("上海华东贸易公司%1").arg(i % 7)),
                          ExportCell::textCell(QStringLiteral("hidden")),
                          money(units),
                          ExportCell::textCell(QStringLiteral("hidden too")),
                          ExportCell::textCell(QStringLiteral("2024/03/%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))),
                          ExportCell::numberCell(QString::number(i), i * 10000LL),
                          i % 3 ? ExportCell::numberCell(QString(), 0) : money(1)});
    }
    // The footer puts 合计 under 单号, the sum under 金额 and the row count under 结帐. For 40 rows the
    // count reads "40笔". Hidden and empty positions stay default cells.
    g.footerByField = {{ExportCell::textCell(QStringLiteral("合计")), {}, {}, money(sum), {}, {},
                        {}, ExportCell::textCell(QStringLiteral("%1笔").arg(rows))}};
    return g;
}

// The same grid with its 制单日期 as dates, some at a time of day, and document
// numbers a spreadsheet could take for numbers.
GridFixture withDatesAndNumericCodes(GridFixture g)
{
    // Only field 5 (制单日期) becomes a date column. table() converts this display format for the
    // spreadsheet writers.
    g.dateFormats.insert(5, QStringLiteral("yyyy/mm/dd"));
    for (qsizetype i = 0; i < g.records.size(); ++i) {
        // Midnight UTC on day i % 28 + 1 of March 2024, at hour 0, 9 or 18 by i % 3. For example,
        // i = 4 gives 2024-03-05 09:00.
        const qint64 secs = QDateTime(QDate(2024, 3, int(i % 28) + 1), QTime(int(i % 3) * 9, 0), QTimeZone::utc()).toSecsSinceEpoch();
        // The date cell's text is formatted by the same Formatter as the display, so expected()
        // compares against what the grid would show.
        g.records[i][5] = ExportCell::dateCell(Formatter::formatDateTime(secs, g.dateFormats.value(5)), secs);
        // Rows 2, 7, 12 and so on get a document number made only of digits, with leading zeros.
        // Row 2 gets "000002", which must arrive as text, not as the number 2.
        if (i % 5 == 2)
            g.records[i][0] = ExportCell::textCell(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
    }
    return g;
}

// Text that breaks naive writers: markup characters of every format, Chinese, a
// character beyond the 16-bit range, a tab and a line break inside a cell.
GridFixture awkwardGrid()
{
    GridFixture g;
    // The title holds brackets, a colon and a slash, which are characters a worksheet name cannot
    // take.
    g.title = QStringLiteral("选择[未结帐]单据: a/b");
    // The header cells carry HTML markup characters, and RTF braces and a backslash.
    g.fields = {{QStringLiteral("名称 <&>")}, {QStringLiteral("{备注}\\")}, {QStringLiteral("数"), true}};
    g.displayOrder = {0, 1, 2};
    // The rows carry a one-fen negative (−100 units), a numeric-looking "123" held as text, a cell
    // of blanks, and an empty text cell in the numeric column.
    g.records = {
        {ExportCell::textCell(QStringLiteral("a&b <c> \"d\" 'e'")), ExportCell::textCell(QStringLiteral("{x}\\y\\u123?")),
         ExportCell::numberCell(QStringLiteral("-0.01"), -100)},
        {ExportCell::textCell(QStringLiteral("龍鳳呈祥\U00020000丽")), ExportCell::textCell(QStringLiteral("一\t二\n三")),
         ExportCell::numberCell(QStringLiteral("12,345.60"), 123456000)},
        {ExportCell::textCell(QStringLiteral("123")), ExportCell::textCell(QStringLiteral("   ")), ExportCell::textCell(QString())},
    };
    return g;
}

// KVL_SOURCE_DIR comes from the build, so the reader is found whatever the working directory is.
QString readerScript() { return QStringLiteral(KVL_SOURCE_DIR "/tests/grids/export_reader.py"); }

// Debian's interpreter first: the .xlsx reader needs its python3-openpyxl.
QString python()
{
    // The search is limited to /usr/bin. If nothing is found there, the bare name is handed to
    // QProcess, which then looks it up on the path.
    const QString debian = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return debian.isEmpty() ? QStringLiteral("python3") : debian;
}

// Runs the reader with the format's extension as the kind and parses its standard output as JSON.
// A timeout, or a non-zero exit without an "error" key, still yields an "error" entry, which is
// the one thing every caller checks.
QJsonObject readBack(const QString &kind, const QString &path)
{
    QProcess p;
    p.start(python(), {readerScript(), kind, path});
    if (!p.waitForFinished(300000))
        return {{"error", "reader did not finish"}};
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput());
    QJsonObject o = doc.object();
    if (p.exitCode() != 0 && !o.contains("error"))
        o.insert("error", QString::fromUtf8(p.readAllStandardError()));
    return o;
}

// The text a format can carry for a cell: the text format turns tabs and line breaks into blanks.
QString carried(ExportFormat format, const QString &text)
{
    // Only the text format changes cell text. Its tabs and CRLF line ends delimit cells and rows,
    // so a tab or line break inside a cell comes out as a blank.
    if (format != ExportFormat::Txt)
        return text;
    QString s = text;
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// The rows of text the reader found, whatever the format.
QList<QStringList> textRows(ExportFormat format, const QString &path, QString *failure)
{
    // Text exports are read without the Python reader. They are decoded in the system code page
    // and split on CRLF, then on tabs. Because no CRLF follows the last row, the split yields
    // exactly one entry per row.
    QList<QStringList> rows;
    if (format == ExportFormat::Txt) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        QStringDecoder decode(TextWriter::systemEncodingName().constData());
        const QString all = decode(f.readAll());
        // Any byte sequence that does not decode counts as a failure, rather than being compared
        // as replacement characters.
        if (decode.hasError())
            *failure = QStringLiteral("not in the system code page");
        for (const QString &line : all.split(QStringLiteral("\r\n")))
            rows.append(line.split(QLatin1Char('\t')));
        return rows;
    }
    const QJsonObject o = readBack(exportExtension(format), path);
    if (o.contains("error")) {
        *failure = o.value("error").toString();
        return rows;
    }
    // Spreadsheet readers report workbooks as sheets. Only the first sheet is read here, and these
    // fixtures fit on one.
    const bool sheets = format == ExportFormat::Xls || format == ExportFormat::Xlsx;
    const QJsonArray jrows = sheets ? o.value("sheets").toArray().at(0).toObject().value("rows").toArray()
                                    : o.value("rows").toArray();
    for (const QJsonValue &r : jrows) {
        QStringList cells;
        for (const QJsonValue &c : r.toArray())
            cells.append(c.isDouble() ? QString::number(c.toDouble(), 'f', 4) : c.toString());
        rows.append(cells);
    }
    return rows;
}

// Returns the file's raw content. The RTF test uses it to look for escape sequences before any
// reader interprets them.
QString fileText(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Holds the grid-export tests. m_dir is one temporary folder for the whole run, and pathFor names
// files inside it; tests that need an empty folder make their own.
class TestExport : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString pathFor(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A missing interpreter fails the run instead of skipping it, since most tests depend on
        // the reader.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(), "python3 runs the reader");
    }

    // Five formats times three fixtures gives fifteen rows. Fixture 0 is forty partner rows, 1 the
    // same grid with no rows, and 2 the awkward text.
    void readsBackSameCells_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<int>("fixture");
        const QList<QPair<const char *, ExportFormat>> formats = {
            {"xls", ExportFormat::Xls}, {"rtf", ExportFormat::Rtf}, {"txt", ExportFormat::Txt}, {"htm", ExportFormat::Htm},
            {"xlsx", ExportFormat::Xlsx}};
        for (const auto &[name, format] : formats) {
            QTest::addRow("%s hidden columns and footer", name) << format << 0;
            QTest::addRow("%s empty grid", name) << format << 1;
            QTest::addRow("%s awkward text", name) << format << 2;
        }
    }

    void readsBackSameCells()
    {
        QFETCH(ExportFormat, format);
        QFETCH(int, fixture);
        const GridFixture grid = fixture == 0 ? partnersGrid(40) : fixture == 1 ? partnersGrid(0) : awkwardGrid();
        // Each fixture and format writes its own file, for example cells0.xls or cells2.htm.
        const QString path = pathFor(QStringLiteral("cells%1.%2").arg(fixture).arg(exportExtension(format)));
        GridExporter::exportToFile(grid.table(), format, path);

        QString failure;
        const QList<QStringList> found = textRows(format, path, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const auto expected = grid.expected();
        QCOMPARE(found.size(), expected.size());
        for (qsizetype r = 0; r < expected.size(); ++r) {
            QStringList want;
            for (const ExportCell &c : expected.at(r)) {
                // The spreadsheet holds the value of a number cell, every other format its text.
                const bool spreadsheet = format == ExportFormat::Xls || format == ExportFormat::Xlsx;
                // Only data rows of a spreadsheet compare values, never the title row. A number
                // cell with empty text is compared as empty text. So the first amount is expected
                // as "-499.9999" in .xls and .xlsx, but as "-500.00" in the other formats.
                const bool asNumber = spreadsheet && c.hasNumber && !c.text.isEmpty() && r > 0;
                want.append(asNumber ? QString::number(double(c.units) / 10000.0, 'f', 4) : carried(format, c.text));
            }
            QCOMPARE(found.at(r), want);
        }
    }

    // Headers are header cells, numbers right-aligned, the page says it is UTF-8.
    void htmlMarksHeadersAndNumbers()
    {
        // Three rows are enough to check the markup. The reader reports, for each row, which cells
        // are header cells and how each cell is aligned.
        const GridFixture grid = partnersGrid(3);
        const QString path = pathFor(QStringLiteral("marks.htm"));
        GridExporter::exportToFile(grid.table(), ExportFormat::Htm, path);
        const QJsonObject o = readBack(QStringLiteral("htm"), path);
        QVERIFY2(!o.contains("error"), qPrintable(o.value("error").toString()));
        QCOMPARE(o.value("charset").toString().toLower(), QStringLiteral("utf-8"));
        QCOMPARE(o.value("title").toString(), QStringLiteral("往来单位"));
        const QJsonArray header = o.value("header").toArray();
        const QJsonArray align = o.value("align").toArray();
        // The five visible columns give five entries per row: all header cells in the title row,
        // none in the first data row.
        QCOMPARE(header.at(0).toArray(), QJsonArray({true, true, true, true, true}));
        QCOMPARE(header.at(1).toArray(), QJsonArray({false, false, false, false, false}));
        // 制单日期, 单号, 单位名称, 结帐, 金额
        QCOMPARE(align.at(1).toArray(), QJsonArray({"left", "left", "left", "right", "right"}));
    }

    void rtfAlignsNumbersAndEscapesBeyond32767()
    {
        const GridFixture grid = awkwardGrid();
        const QString path = pathFor(QStringLiteral("escapes.rtf"));
        GridExporter::exportToFile(grid.table(), ExportFormat::Rtf, path);
        // The file is read raw, so the check sees the escape the writer wrote rather than the
        // character a reader would rebuild from it.
        const QString raw = fileText(path);
        // 龍 is U+9F8D: above 32767, so written as a negative 16-bit number.
        QVERIFY(raw.contains(QStringLiteral("\\u%1?").arg(0x9F8D - 65536)));
        // The character must appear only as its escape, never as the literal character.
        QVERIFY(!raw.contains(QStringLiteral("龍")));
        const QJsonObject o = readBack(QStringLiteral("rtf"), path);
        QVERIFY2(!o.contains("error"), qPrintable(o.value("error").toString()));
        // The first paragraph is the grid title. It also carries brackets, a colon and a slash
        // through the RTF writer.
        QCOMPARE(o.value("paragraphs").toArray().at(0).toString(), grid.title);
        // Row 1 is the first data row. Its third column is the numeric 数, so only that cell is
        // right-aligned.
        QCOMPARE(o.value("align").toArray().at(1).toArray(), QJsonArray({"left", "left", "right"}));
    }

    // Each case gives units and the four-decimal text expected back. Together they cover a
    // negative fen, the smallest unit, zero and a sixteen-digit amount.
    void xlsStoresNumbersExactly_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("fen") << qint64(12345600) << QStringLiteral("1234.5600");
        QTest::newRow("negative fen") << qint64(-100) << QStringLiteral("-0.0100");
        QTest::newRow("ten-thousandth") << qint64(1) << QStringLiteral("0.0001");
        QTest::newRow("hundred billion") << qint64(1234567890123456) << QStringLiteral("123456789012.3456");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0.0000");
    }

    void xlsStoresNumbersExactly()
    {
        QFETCH(qint64, units);
        QFETCH(QString, decimal);
        ExportTable t;
        t.title = QStringLiteral("数");
        // 金额 is numeric with an explicit spreadsheet format. 编号 is a text column.
        t.columns = {{QStringLiteral("金额"), true, Qt::AlignRight, 0, QStringLiteral("#,##0.00"), {}},
                     {QStringLiteral("编号"), false, Qt::AlignLeft, 0, {}, {}}};
        // The number cell's text is "x", so a matching value can only come from the units. The
        // text "00123" must survive as a string, with its leading zeros.
        t.setRows({{ExportCell::numberCell(QStringLiteral("x"), units), ExportCell::textCell(QStringLiteral("00123"))}});
        const QString path = pathFor(QStringLiteral("numbers.xls"));
        GridExporter::exportToFile(t, ExportFormat::Xls, path);
        const QJsonObject o = readBack(QStringLiteral("xls"), path);
        QVERIFY2(!o.contains("error"), qPrintable(o.value("error").toString()));
        QCOMPARE(o.value("codepage").toInt(), 1200);
        const QJsonObject sheet = o.value("sheets").toArray().at(0).toObject();
        // Row 0 is the title row, so the single data row is row 1.
        const QJsonArray row = sheet.value("rows").toArray().at(1).toArray();
        QVERIFY(row.at(0).isDouble());
        QCOMPARE(QString::number(row.at(0).toDouble(), 'f', 4), decimal);
        QVERIFY(row.at(1).isString());
        QCOMPARE(row.at(1).toString(), QStringLiteral("00123"));
        QCOMPARE(sheet.value("numberFormats").toArray().at(0).toArray().at(2).toString(), QStringLiteral("#,##0.00"));
    }

    // Long and many distinct strings push the string table across CONTINUE records,
    // strings split inside their characters included.
    void xlsLargeTableCrossesRecordBoundaries()
    {
        // Twenty thousand rows of five text columns and one numeric column, with mostly distinct
        // strings.
        const int rows = 20000;
        ExportTable t;
        t.title = QStringLiteral("进出商品统计");
        for (int c = 0; c < 6; ++c)
            t.columns.append({QStringLiteral("列%1").arg(c), c == 5, Qt::AlignLeft, 0, {}, {}});
        // The same function writes the cells and later checks them. For example, r = 0 and c = 1
        // give "商品1号" repeated 1 + 1 % 5 = 2 times. Rows 777 and 778 carry one very long string
        // each, of CJK characters and of ASCII.
        auto text = [](qint64 r, int c) {
            if (r == 777 && c == 1)
                return QString(9001, QChar(0x4E2D));
            if (r == 778 && c == 2)
                return QString(9003, QLatin1Char('x'));
            const QString base = c % 2 ? QStringLiteral("商品%1号").arg(r * 6 + c) : QStringLiteral("item-%1").arg(r * 6 + c);
            return base.repeated(1 + (r + c) % 5);
        };
        t.rowCount = rows;
        // Writes cells 0 to 5 by index without resizing, so the row passed in must already hold
        // the six columns.
        t.fetchRow = [&](qint64 r, ExportRow &cells) {
            for (int c = 0; c < 5; ++c)
                cells[c] = ExportCell::textCell(text(r, c));
            cells[5] = ExportCell::numberCell(QString::number(r), r * 10000);
        };
        QList<QPair<qint64, qint64>> progress;
        const QString path = pathFor(QStringLiteral("large.xls"));
        // Records each (done, total) report, so the checks below can see that done never goes back
        // and ends at rows of rows.
        GridExporter::exportToFile(t, ExportFormat::Xls, path,
                                   [&](qint64 done, qint64 total) { progress.append({done, total}); });
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), qMakePair(qint64(rows), qint64(rows)));
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY(progress.at(i).first >= progress.at(i - 1).first);

        const QJsonObject o = readBack(QStringLiteral("xls"), path);
        QVERIFY2(!o.contains("error"), qPrintable(o.value("error").toString()));
        // The reader counts CONTINUE records, and more than a hundred shows that the string table
        // really was split many times.
        QVERIFY(o.value("continues").toInt() > 100);
        const QJsonArray found = o.value("sheets").toArray().at(0).toObject().value("rows").toArray();
        // One title row plus every data row, with no footer in this table.
        QCOMPARE(found.size(), rows + 1);
        for (int r = 0; r < rows; ++r) {
            const QJsonArray row = found.at(r + 1).toArray();
            for (int c = 0; c < 5; ++c) {
                // Uses QFAIL with the row and column instead of QCOMPARE, so a mismatch does not
                // print two strings up to nine thousand characters long.
                if (row.at(c).toString() != text(r, c))
                    QFAIL(qPrintable(QStringLiteral("row %1 column %2 differs").arg(r).arg(c)));
            }
            QCOMPARE(row.at(5).toDouble(), double(r));
        }
    }

    // Beyond 65,536 rows a worksheet cannot go on; the rows continue on a second
    // worksheet under the title row again, and the file is large enough to need
    // allocation-table sectors listed outside the header.
    void xlsContinuesOnNextSheetBeyondRowLimit()
    {
        // Seventy thousand rows of eight columns. Column 0 is numeric and holds the row index, so
        // the row a cell came from can be read back from it.
        const int rows = 70000;
        ExportTable t;
        t.title = QStringLiteral("办理业务");
        for (int c = 0; c < 8; ++c)
            t.columns.append({QStringLiteral("第%1列").arg(c), c == 0, Qt::AlignLeft, 0, {}, {}});
        t.rowCount = rows;
        t.fetchRow = [](qint64 r, ExportRow &cells) {
            cells[0] = ExportCell::numberCell(QString::number(r), r * 10000);
            for (int c = 1; c < 8; ++c)
                cells[c] = ExportCell::textCell(QStringLiteral("%1-%2").arg(r).arg(c));
        };
        // The footer has one cell. It must end up after the last data row, on the second sheet.
        t.footerRows = {{ExportCell::textCell(QStringLiteral("合计"))}};
        const QString path = pathFor(QStringLiteral("two sheets.xls"));
        GridExporter::exportToFile(t, ExportFormat::Xls, path);
        QVERIFY(QFileInfo(path).size() > 109 * 128 * 512);

        const QJsonObject o = readBack(QStringLiteral("xls"), path);
        QVERIFY2(!o.contains("error"), qPrintable(o.value("error").toString()));
        const QJsonArray sheets = o.value("sheets").toArray();
        QCOMPARE(sheets.size(), 2);
        const QJsonObject first = sheets.at(0).toObject(), second = sheets.at(1).toObject();
        QCOMPARE(first.value("name").toString(), QStringLiteral("办理业务"));
        QCOMPARE(second.value("name").toString(), QStringLiteral("办理业务 (2)"));
        const QJsonArray a = first.value("rows").toArray(), b = second.value("rows").toArray();
        // The first sheet holds the title plus 65,535 data rows (indexes 0 to 65534). The second
        // repeats the title, then holds 70,000 − 65,535 = 4,465 data rows and the footer, 4,467
        // rows in all.
        QCOMPARE(a.size(), 65536);
        QCOMPARE(b.size(), rows - 65535 + 1 + 1);
        QCOMPARE(b.at(0).toArray().at(3).toString(), QStringLiteral("第3列"));
        QCOMPARE(a.at(65535).toArray().at(0).toDouble(), 65534.0);
        QCOMPARE(b.at(1).toArray().at(0).toDouble(), 65535.0);
        QCOMPARE(b.at(1).toArray().at(7).toString(), QStringLiteral("65535-7"));
        // The row before the footer is the last data row, index 69,999.
        QCOMPARE(b.at(b.size() - 2).toArray().at(0).toDouble(), double(rows - 1));
        QCOMPARE(b.last().toArray().at(0).toString(), QStringLiteral("合计"));
    }

    // Display formats are translated to spreadsheet syntax. An empty third section, ";;#", shows
    // zero as nothing, so the translation spells out the negative section and leaves the zero
    // section empty. Literal text is quoted. Formats that cannot be translated give an empty
    // string.
    void excelNumberFormats_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("excel");
        QTest::newRow("money") << QStringLiteral(",0.00") << QStringLiteral("#,##0.00");
        QTest::newRow("money, zero empty") << QStringLiteral(",0.00;;#") << QStringLiteral("#,##0.00;-#,##0.00;");
        QTest::newRow("optional decimals") << QStringLiteral(",0.00##") << QStringLiteral("#,##0.00##");
        QTest::newRow("point may vanish") << QStringLiteral("#.####") << QStringLiteral("#.####");
        QTest::newRow("integer") << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("own negative section") << QStringLiteral("0.00;0.00") << QStringLiteral("0.00;0.00");
        QTest::newRow("zero section with digits") << QStringLiteral(",0.00;;0.0") << QStringLiteral("#,##0.00;-#,##0.00;0.0");
        QTest::newRow("text after") << QStringLiteral("0.00元") << QStringLiteral("0.00\"元\"");
        QTest::newRow("currency") << QStringLiteral("¥,0.00;¥-,0.00") << QStringLiteral("\"¥\"#,##0.00;\"¥-\"#,##0.00");
        QTest::newRow("text between digits") << QStringLiteral("0x0.00") << QString();
        QTest::newRow("a quote in the text") << QStringLiteral("0.00\"") << QString();
        QTest::newRow("none") << QString() << QString();
    }

    void excelNumberFormats()
    {
        QFETCH(QString, display);
        QFETCH(QString, excel);
        QCOMPARE(excelNumberFormat(display), excel);
    }

    // An empty expected entry means that conversion is not checked for the row. The whole-number
    // form drops optional decimals ("#.####" becomes "#"). Dates turn nn into mm minutes, escape
    // separators with a backslash and turn single-quoted text into double-quoted text. An empty
    // display format gives the default yyyy\-mm\-dd.
    void excelWholeAndDateFormats_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("date");
        QTest::newRow("quantity") << QStringLiteral("#.####") << QStringLiteral("#") << QString();
        QTest::newRow("price keeps two decimals") << QStringLiteral(",0.00##") << QStringLiteral("#,##0.00##") << QString();
        QTest::newRow("optional decimals, zero empty") << QStringLiteral("0.##;;#") << QStringLiteral("0;-0;") << QString();
        QTest::newRow("date with slashes") << QStringLiteral("yyyy/mm/dd") << QString() << QStringLiteral("yyyy\\/mm\\/dd");
        QTest::newRow("date and time") << QStringLiteral("yyyy-mm-dd hh:nn:ss") << QString()
                                       << QStringLiteral("yyyy\\-mm\\-dd hh\\:mm\\:ss");
        QTest::newRow("quoted text") << QStringLiteral("yyyy'年'm'月'") << QString() << QStringLiteral("yyyy\"年\"m\"月\"");
        QTest::newRow("plain date") << QString() << QString() << QStringLiteral("yyyy\\-mm\\-dd");
    }

    void excelWholeAndDateFormats()
    {
        QFETCH(QString, display);
        QFETCH(QString, whole);
        QFETCH(QString, date);
        if (!whole.isEmpty())
            QCOMPARE(excelWholeNumberFormat(display), whole);
        if (!date.isEmpty())
            QCOMPARE(excelDateFormat(display), date);
    }

    // The spreadsheet serial of a date counts days from 1899-12-30; the time is its fraction.
    void excelDateSerials()
    {
        // 2024-03-01 is 45,352 days after 1899-12-30. 18:00 adds 0.75 of a day. 1900-03-01 gives 2
        // + 31 + 28 = 61, counting February 1900 with its real 28 days.
        QCOMPARE(excelDateSerial(QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch()), 45352.0);
        QCOMPARE(excelDateSerial(QDateTime(QDate(1970, 1, 1), QTime(18, 0), Qt::UTC).toSecsSinceEpoch()), 25569.75);
        QCOMPARE(excelDateSerial(QDateTime(QDate(1900, 3, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch()), 61.0);
    }

    // Forbidden characters become underscores, and names are cut to 31 characters. For number 2
    // the base is cut to 27 so that " (2)" still fits in 31. An empty title becomes "Sheet", and
    // apostrophes at either end are dropped.
    void sheetNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("window title") << QStringLiteral("往来单位") << 1 << QStringLiteral("往来单位");
        QTest::newRow("forbidden characters") << QStringLiteral("a[b]:c*d?e/f\\g") << 1 << QStringLiteral("a_b__c_d_e_f_g");
        QTest::newRow("cut to 31") << QString(40, QChar(0x5355)) << 1 << QString(31, QChar(0x5355));
        QTest::newRow("suffix fits in 31") << QString(40, QLatin1Char('x')) << 2 << QString(27, QLatin1Char('x')) + QStringLiteral(" (2)");
        QTest::newRow("empty") << QString() << 1 << QStringLiteral("Sheet");
        QTest::newRow("apostrophes at the ends") << QStringLiteral("'报表'") << 1 << QStringLiteral("报表");
        // Thirty letters plus a character stored as two UTF-16 units make 32 units. Cutting at 31
        // would split that character, so it is dropped whole and thirty letters remain.
        QTest::newRow("no half character") << QString(30, QLatin1Char('y')) + QStringLiteral("\U00020000") << 1
                                           << QString(30, QLatin1Char('y'));
    }

    void sheetNames()
    {
        QFETCH(QString, title);
        QFETCH(int, number);
        QFETCH(QString, name);
        QCOMPARE(XlsWriter::sheetName(title, number), name);
    }

    // Cells are separated by tabs and rows by CRLF, with no line end after the last row. An empty
    // last cell leaves a trailing tab. The same text must come back from GBK and from the system
    // code page.
    void textSeparatorsAndCodePage()
    {
        ExportTable t;
        t.title = QStringLiteral("公司员工");
        t.columns = {{QStringLiteral("员工姓名"), false, Qt::AlignLeft, 0, {}, {}}, {QStringLiteral("电话"), false, Qt::AlignLeft, 0, {}, {}}};
        t.setRows({{ExportCell::textCell(QStringLiteral("张三")), ExportCell::textCell(QStringLiteral("1"))},
                   {ExportCell::textCell(QStringLiteral("李四")), ExportCell::textCell(QString())}});
        const QString expected = QStringLiteral("员工姓名\t电话\r\n张三\t1\r\n李四\t");
        for (const QByteArray &encoding : {QByteArray("GBK"), TextWriter::systemEncodingName()}) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            ExportSink sink(&buffer, QStringLiteral("x.txt"));
            TextWriter(encoding).write(t, sink, {});
            sink.flush();
            QStringDecoder decode(encoding.constData());
            // An encoding name the decoder does not know would make the comparison meaningless, so
            // the name is checked first.
            QVERIFY(decode.isValid());
            QCOMPARE(QString(decode(buffer.data())), expected);
        }
        QBuffer gbk;
        gbk.open(QIODevice::WriteOnly);
        ExportSink sink(&gbk, QStringLiteral("x.txt"));
        TextWriter("GBK").write(t, sink, {});
        sink.flush();
        QVERIFY(gbk.data().startsWith("\xD4\xB1\xB9\xA4")); // 员工 in GBK, two bytes a character
    }

    // Filters 1 to 5 stand for xls, rtf, txt, htm and xlsx. A chosen name that already ends in the
    // format's extension letters is kept, in any case and even without a dot. Any other name gets
    // a dot and the extension appended, so "a.xls" for the new workbook becomes "a.xls.xlsx".
    void exportFileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("suggested name, Excel") << QStringLiteral("/d/往来单位") << 1 << QStringLiteral("/d/往来单位.xls");
        QTest::newRow("upper-case extension kept") << QStringLiteral("/d/a.XLS") << 1 << QStringLiteral("/d/a.XLS");
        QTest::newRow("other extension, text") << QStringLiteral("/d/b.htm") << 3 << QStringLiteral("/d/b.htm.txt");
        QTest::newRow("ends in the letters, no dot") << QStringLiteral("/d/reportxls") << 1 << QStringLiteral("/d/reportxls");
        QTest::newRow("rtf mixed case") << QStringLiteral("c.RtF") << 2 << QStringLiteral("c.RtF");
        QTest::newRow("web page") << QStringLiteral("c.html") << 4 << QStringLiteral("c.html.htm");
        QTest::newRow("new workbook") << QStringLiteral("/d/往来单位") << 5 << QStringLiteral("/d/往来单位.xlsx");
        QTest::newRow("new workbook, upper case") << QStringLiteral("a.XLSX") << 5 << QStringLiteral("a.XLSX");
        QTest::newRow("old workbook name, new format") << QStringLiteral("a.xls") << 5 << QStringLiteral("a.xls.xlsx");
    }

    void exportFileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, written);
        const auto format = exportFormatOfFilter(filter);
        QVERIFY(format);
        QCOMPARE(exportFileName(chosen, *format), written);
    }

    // Filter numbers outside 1 to 5 map to no format.
    void filterEntries()
    {
        QCOMPARE(exportFormatOfFilter(0), std::nullopt);
        QCOMPARE(exportFormatOfFilter(6), std::nullopt);
        QCOMPARE(exportExtension(*exportFormatOfFilter(1)), QStringLiteral("xls"));
        QCOMPARE(exportExtension(*exportFormatOfFilter(2)), QStringLiteral("rtf"));
        QCOMPARE(exportExtension(*exportFormatOfFilter(3)), QStringLiteral("txt"));
        QCOMPARE(exportExtension(*exportFormatOfFilter(4)), QStringLiteral("htm"));
        QCOMPARE(exportExtension(*exportFormatOfFilter(5)), QStringLiteral("xlsx"));
    }

    // Four ways of failing, each tried with all five formats.
    void failedWriteLeavesNothing_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("failure");
        for (const char *failure : {"folder gone", "name is a folder", "file size limit", "row source fails"}) {
            QTest::addRow("%s xls", failure) << ExportFormat::Xls << QString::fromLatin1(failure);
            QTest::addRow("%s txt", failure) << ExportFormat::Txt << QString::fromLatin1(failure);
            QTest::addRow("%s rtf", failure) << ExportFormat::Rtf << QString::fromLatin1(failure);
            QTest::addRow("%s htm", failure) << ExportFormat::Htm << QString::fromLatin1(failure);
            QTest::addRow("%s xlsx", failure) << ExportFormat::Xlsx << QString::fromLatin1(failure);
        }
    }

    void failedWriteLeavesNothing()
    {
        QFETCH(ExportFormat, format);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        // The target carries the format's own extension, so the file name the error must mention
        // differs by format.
        QString target = dir.filePath(QStringLiteral("往来单位.") + exportExtension(format));
        const QByteArray previous("the previous export");
        // Thirty thousand rows give the writers enough output to pass the file-size limit set
        // below, and to reach row 20,000 where the failing row source throws.
        ExportTable t = partnersGrid(30000).table();

        rlimit saved{};
        if (failure == QLatin1String("folder gone")) {
            // The target is moved into a subfolder that does not exist.
            target = dir.filePath(QStringLiteral("gone/往来单位.xls"));
        } else if (failure == QLatin1String("name is a folder")) {
            // A folder takes the target's name, so a file cannot be created there.
            QVERIFY(QDir(dir.path()).mkdir(QFileInfo(target).fileName()));
        } else {
            // In the remaining cases an earlier export already sits at the target. The test then
            // checks that its content survives the failed write.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(previous);
            old.close();
        }
        if (failure == QLatin1String("row source fails")) {
            auto fetch = t.fetchRow;
            // Wraps the copied row source so that row 20,000 throws the same ExportError a failing
            // source would throw. All earlier rows are fetched as before.
            t.fetchRow = [fetch](qint64 row, ExportRow &cells) {
                if (row == 20000)
                    throw ExportError(QStringLiteral("磁盘已满"));
                fetch(row, cells);
            };
        }
        if (failure == QLatin1String("file size limit")) {
            // The system refuses writes past 256 KiB, as a full disk would.
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            // Only the soft limit is lowered, and the original values are kept in saved for
            // restoring.
            small.rlim_cur = 256 * 1024;
            setrlimit(RLIMIT_FSIZE, &small);
        }

        QString message;
        try {
            GridExporter::exportToFile(t, format, target);
        } catch (const ExportError &e) {
            message = e.message();
        }
        // The limit is restored straight after the export, so reading the file back and later
        // tests write without it.
        if (failure == QLatin1String("file size limit"))
            setrlimit(RLIMIT_FSIZE, &saved);

        QVERIFY2(!message.isEmpty(), "the failure must be reported");
        if (failure == QLatin1String("row source fails"))
            QCOMPARE(message, QStringLiteral("磁盘已满"));
        else
            QVERIFY2(message.contains(QFileInfo(target).fileName()), qPrintable(message));

        // Nothing new beside the target: no temporary file left, the old file untouched.
        QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // With no folder there should be nothing at all. With the folder in the target's place
        // there should be only that folder, and no file by the target's name.
        if (failure == QLatin1String("folder gone") || failure == QLatin1String("name is a folder")) {
            QCOMPARE(entries.size(), failure == QLatin1String("name is a folder") ? 1 : 0);
            QVERIFY(!QFileInfo(target).isFile());
        } else {
            // The folder must hold only the target, with its earlier content. A failed export must
            // neither leave a second file nor have replaced the old one.
            QCOMPARE(entries, QStringList{QFileInfo(target).fileName()});
            QFile old(target);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), previous);
        }
    }

    void sinkReportsFailedWrite()
    {
        // A buffer opened read-only refuses every write. Qt warns about each refusal, and
        // ignoreMessage expects that warning so it does not fail the test.
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        ExportSink sink(&readOnly, QStringLiteral("D:\\导出\\a.txt"));
        QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
        sink.write("abc");
        try {
            // The refused write is reported at flush, not by write. The message starts with the
            // path exactly as given to the sink.
            sink.flush();
            QFAIL("a refused write must throw");
        } catch (const ExportError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("写入文件“D:\\导出\\a.txt”失败：")), qPrintable(e.message()));
        }
    }

    // LibreOffice, where it is installed, reads both spreadsheets, the RTF table, and
    // the web page in Calc with its footer row, every cell as the grid shows it: sums
    // with thousands separators, a zero shown empty, a value rounding to 0.00, dates,
    // and document numbers made only of digits.
    void libreOfficeReads_data()
    {
        // Both workbooks and the RTF go through their own import. The web page is also read by the
        // spreadsheet import, so it too can be written out as CSV.
        QTest::addColumn<ExportFormat>("format");
        QTest::newRow("xls") << ExportFormat::Xls;
        QTest::newRow("xlsx") << ExportFormat::Xlsx;
        QTest::newRow("rtf") << ExportFormat::Rtf;
        QTest::newRow("htm in Calc") << ExportFormat::Htm;
    }

    void libreOfficeReads()
    {
        QFETCH(ExportFormat, format);
        // Without LibreOffice each row is skipped, not failed.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        // Twenty-five rows bring dates at three times of day, all-digit document numbers, zeros
        // shown empty and amounts rounding to 0.00.
        const GridFixture grid = withDatesAndNumericCodes(partnersGrid(25));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lo.") + exportExtension(format));
        GridExporter::exportToFile(grid.table(), format, path);

        const bool rtf = format == ExportFormat::Rtf;
        // Spreadsheets are exported as text, which the code below splits on tabs, strips of double
        // quotes and reads as UTF-8. The RTF is converted to HTML through the word processor,
        // because it opens there as a document.
        const QString to = rtf ? QStringLiteral("html:HTML (StarWriter)") : QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76,1");
        // The profile lives in the temporary folder, so the conversion neither depends on nor
        // touches any existing user profile.
        QStringList args = {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                            QStringLiteral("--headless")};
        if (format == ExportFormat::Htm)
            args << QStringLiteral("--infilter=HTML (StarCalc)");
        args << QStringLiteral("--convert-to") << to << QStringLiteral("--outdir") << dir.filePath(QStringLiteral("out")) << path;
        QProcess p;
        p.start(soffice, args);
        QVERIFY(p.waitForFinished(180000));
        QList<QStringList> found;
        // Records, for each cell, whether Calc exported it as text, so the check below can tell
        // values from text.
        QList<QList<bool>> isText;  // Calc's text export quotes text cells, not values
        if (!rtf) {
            QFile csv(dir.filePath(QStringLiteral("out/lo.csv")));
            QVERIFY2(csv.open(QIODevice::ReadOnly), p.readAllStandardError().constData());
            // A final line break leaves no empty row, because empty parts are skipped.
            for (const QString &line : QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                QStringList cells = line.split(QLatin1Char('\t'));
                QList<bool> quoted;
                for (QString &cell : cells) {
                    // A cell counts as quoted only if it is at least two characters long and both
                    // begins and ends with a double quote. Doubled quotes inside it are then
                    // turned back into one.
                    quoted.append(cell.size() >= 2 && cell.startsWith(QLatin1Char('"')) && cell.endsWith(QLatin1Char('"')));
                    if (quoted.last())
                        cell = cell.mid(1, cell.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
                }
                found.append(cells);
                isText.append(quoted);
            }
        } else {
            // The converted HTML is read by the same reader's htm mode. Cell texts are trimmed of
            // layout white space.
            const QJsonObject o = readBack(QStringLiteral("htm"), dir.filePath(QStringLiteral("out/lo.html")));
            QVERIFY2(!o.contains("error"), qPrintable(o.value("error").toString()));
            for (const QJsonValue &r : o.value("rows").toArray()) {
                QStringList cells;
                for (const QJsonValue &c : r.toArray())
                    cells.append(c.toString().trimmed());
                // Each page's table starts with the title row again.
                if (found.isEmpty() || cells != found.first())
                    found.append(cells);
            }
        }
        // Every format is compared with the text the grid shows, including the two-decimal
        // rounding, not with stored values.
        const auto expected = grid.expected();
        QCOMPARE(found.size(), expected.size());
        for (qsizetype r = 0; r < expected.size(); ++r) {
            QStringList want;
            for (const ExportCell &c : expected.at(r))
                want.append(c.text);
            QCOMPARE(found.at(r), want);
            // Numbers and dates arrive as values, everything else as text.
            for (qsizetype c = 0; !rtf && r > 0 && c < want.size(); ++c) {
                const ExportCell &cell = expected.at(r).at(c);
                // Empty cells carry nothing to quote and are skipped. A cell with text must be
                // quoted exactly when it is neither a number nor a date. So "000002" must arrive
                // as text and "-500.00" as a value.
                if (!cell.text.isEmpty())
                    QVERIFY2(isText.at(r).at(c) != (cell.hasNumber || cell.hasDate),
                             qPrintable(QStringLiteral("row %1: %2 read as %3").arg(r).arg(cell.text,
                                                                                     isText.at(r).at(c) ? "text" : "a value")));
            }
        }
    }

    // Each row of the RTF table stays on one line when LibreOffice lays it out: no
    // date, amount or name wraps inside its cell, however narrow the grid's column;
    // each page holds a table of its own that starts with the title row.
    void rtfRowsStayOnOneLine()
    {
        // The PDF text extractor is needed as well, to see where LibreOffice broke the lines.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (soffice.isEmpty() || pdftotext.isEmpty())
            QSKIP("LibreOffice or pdftotext is not installed");
        GridFixture grid = partnersGrid(70);
        // The longest name in the grid would wrap at once if a cell were allowed to wrap.
        grid.records[4][1] = ExportCell::textCell(QStringLiteral("北京市海淀区中关村大街电子科技贸易发展有限责任公司"));
        ExportTable table = grid.table();
        // Every column is narrowed to 30 after table() built it, far below what its text needs.
        for (ExportColumn &c : table.columns)
            c.width = 30;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("narrow.rtf"));
        GridExporter::exportToFile(table, ExportFormat::Rtf, path);
        QProcess p;
        p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                          QStringLiteral("--outdir"), dir.path(), path});
        QVERIFY(p.waitForFinished(180000));
        QProcess text;
        // -layout keeps cells that share a row on one output line, and "-" sends the text to
        // standard output.
        text.start(pdftotext, {QStringLiteral("-layout"), dir.filePath(QStringLiteral("narrow.pdf")), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        // pdftotext may set a blank between a Chinese character and a digit; blanks do not count.
        auto bare = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); };
        const QString all = QString::fromUtf8(text.readAllStandardOutput());
        const auto expected = grid.expected();
        // One title row, seventy data rows and one footer row.
        QCOMPARE(expected.size(), 72);
        // 70 rows and the footer: pages of 32 rows, 32 and 7.
        QStringList pages;
        // Form feeds separate the pages. A trailing empty piece is not a page.
        for (const QString &page : all.split(QLatin1Char('\f'))) {
            if (!page.trimmed().isEmpty())
                pages << page;
        }
        QCOMPARE(pages.size(), 3);
        QString titles;
        for (const ExportCell &c : expected.first())
            titles += c.text;
        // Blanks are removed from both sides, so a title row that is spaced out still matches.
        for (const QString &page : pages)
            QVERIFY2(bare(page).contains(bare(titles)), qPrintable(page.left(200)));
        // Each output line loses all white space, so cells are found as substrings of it.
        QStringList lines = all.split(QLatin1Char('\n'));
        for (QString &l : lines)
            l = bare(l);
        for (qsizetype r = 1; r < expected.size(); ++r) {
            QStringList cells;
            for (const ExportCell &c : expected.at(r)) {
                // Empty cells leave no text on the line and are skipped. Every row still keeps at
                // least two texts.
                if (!c.text.isEmpty())
                    cells << bare(c.text);
            }
            // The row's line: the one holding its first cell's text; it must hold every other cell's too.
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString &l) {
                // The first two non-empty texts pick the row's line. For data rows these are the
                // date and the unique document number; for the footer they are 合计 and the count,
                // such as "70笔".
                return l.contains(cells.at(1)) && l.contains(cells.at(0));
            });
            QVERIFY2(line != lines.end(), qPrintable(cells.join(QLatin1Char(' ')) + QStringLiteral(" not found in:\n")
                                                     + lines.mid(0, 12).join(QLatin1Char('\n'))));
            // Every other non-empty text of the row must be on that same line. If it is not, its
            // cell wrapped.
            for (const QString &cell : cells)
                QVERIFY2(line->contains(cell), qPrintable(QStringLiteral("%1 not on the line of %2").arg(cell, cells.join(QLatin1Char(' ')))));
        }
    }
};

// The tests need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"
