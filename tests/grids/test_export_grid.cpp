// ExportGrid on a sample data file: the save dialog's request, the file name
// rule, the shown columns in display order with the rows in the dataset's sort
// and filter and the footer last (read back by readers independent of the
// writers), an empty grid, the question and the opening of the file, and a file
// that cannot be written.
#include "DataGrid.h"
#include "Dataset.h"
#include "ExportError.h"
#include "ExportFormat.h"
#include "ExportGrid.h"
#include "FileDialogAnswers.h"
#include "GridExportTable.h"
#include "GridExporter.h"
#include "GridTestFile.h"
#include "MessageRecorder.h"
#include "ProgressIndicator.h"
#include "TextWriter.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

namespace {

const QString kFilter = QStringLiteral(
    "Excel表格 (*.xls)|*.XLS|Word文档 (*.rtf)|*.RTF|文本格式 (*.txt)|*.TXT|HTML网页 (*.htm)|*.HTM|"
    "Excel 2007表格 (*.xlsx)|*.XLSX");

// The progress window as the guard sees it, noting how many boxes had shown when it hid.
class ProgressLog : public ProgressIndicator
{
public:
    void showProgress(const QString &text) override
    {
        m_shown = true;
        texts << text;
    }
    void hideProgress() override
    {
        m_shown = false;
        boxesWhenHidden << (MessageRecorder::active() ? MessageRecorder::active()->transcript().size() : -1);
    }
    bool isProgressShown() const override { return m_shown; }
    QString progressText() const override { return texts.isEmpty() ? QString() : texts.last(); }

    QStringList texts;
    QList<qsizetype> boxesWhenHidden;

private:
    bool m_shown = false;
};

class Opener : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

struct Cell
{
    QString text;
    bool number;
    qint64 units;
    bool date = false;
    qint64 secs = 0;
};

bool isSpreadsheet(ExportFormat format)
{
    return format == ExportFormat::Xls || format == ExportFormat::Xlsx;
}

// The business window's document grid with 3 of its first 8 columns hidden and
// the balance moved to the front; sorted by number descending, shipments only.
struct ExportFixture
{
    GridTestFile file;
    DataGrid grid;

    explicit ExportFixture(const QString &where = QString())
    {
        Dataset &ds = file.openDocuments(where);
        const QStringList fields = documentColumns().mid(0, 8);
        for (const QString &f : fields)
            grid.addColumn(f);
        grid.setDataset(&ds);
        for (const char *hidden : {"单号", "结帐、应付款金额（进货）", "员工姓名"})
            grid.setColumnShown(grid.columnOfField(QString::fromUtf8(hidden)), false);
        grid.moveColumn(grid.columnOfField(QStringLiteral("应收款余额")), 0);
        grid.setFooter(grid.columnOfField(QStringLiteral("制单日期")), FooterKind::Text, QStringLiteral("合计"));
        grid.setFooter(grid.columnOfField(QStringLiteral("类别")), FooterKind::Count);
        grid.setFooter(grid.columnOfField(QStringLiteral("应收款金额（出货）")), FooterKind::Sum);
        grid.setFooter(grid.columnOfField(QStringLiteral("应收款余额")), FooterKind::Sum);
        ds.setSortText(QStringLiteral("单号 DESC"));
        ds.setFilterText(QStringLiteral("类别='出货'"));
        ds.setFiltered(true);
    }

    // The shown fields in display order.
    QStringList shownFields() const
    {
        return {QStringLiteral("应收款余额"), QStringLiteral("制单日期"), QStringLiteral("类别"),
                QStringLiteral("应收款金额（出货）"), QStringLiteral("备注")};
    }

    QStringList titles() const
    {
        QStringList t;
        for (const QString &f : shownFields())
            t << grid.dataset()->field(f).caption();
        return t;
    }

    // What the file must hold: titles, each row as the grid shows it, the footer.
    QList<QList<Cell>> expected() const
    {
        Dataset &ds = *grid.dataset();
        QList<QList<Cell>> rows;
        QList<Cell> head;
        for (const QString &t : titles())
            head << Cell{t, false, 0};
        rows << head;
        QList<int> fields;
        for (const QString &f : shownFields())
            fields << ds.fieldIndex(f);
        for (int r = 0; r < ds.recordCount(); ++r) {
            QList<Cell> row;
            for (int f : fields) {
                const Value v = ds.valueAt(r, f);
                const bool date = ds.fields()[f].type == ValueType::DateTime && !v.isNull();
                row << Cell{ds.displayTextAt(r, f), ds.fields()[f].isNumeric() && !v.isNull(), date ? 0 : v.moneyUnits(),
                            date, date ? v.dateTimeSecs() : 0};
            }
            rows << row;
        }
        QList<Cell> footer;
        for (int c : grid.visibleColumns()) {
            qint64 units = 0;
            const bool sum = grid.footerSum(0, c, &units);
            // A count is a number too: the count of rows shown.
            const bool count = grid.footerText(0, c) == QString::number(ds.recordCount()) && !sum;
            footer << Cell{grid.footerText(0, c), sum || count, count ? ds.recordCount() * 10000LL : units};
        }
        rows << footer;
        return rows;
    }
};

QJsonObject readBack(const QString &kind, const QString &path)
{
    // Debian's interpreter first: the .xlsx reader needs its python3-openpyxl.
    const QString debian = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    QProcess p;
    p.start(debian.isEmpty() ? QStringLiteral("python3") : debian,
            {QStringLiteral(KVL_SOURCE_DIR "/tests/grids/export_reader.py"), kind, path});
    if (!p.waitForFinished(120000))
        return {{"error", "reader did not finish"}};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The rows found in the file, numbers of the spreadsheet written with four decimals.
QList<QStringList> rowsInFile(ExportFormat format, const QString &path)
{
    QList<QStringList> rows;
    if (format == ExportFormat::Txt) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return rows;
        QStringDecoder decode(TextWriter::systemEncodingName().constData());
        const QString all = decode(f.readAll());
        for (const QString &line : all.split(QStringLiteral("\r\n")))
            rows << line.split(QLatin1Char('\t'));
        return rows;
    }
    const QJsonObject o = readBack(exportExtension(format), path);
    if (o.contains("error"))
        qWarning() << o.value("error").toString();
    const QJsonArray jrows = isSpreadsheet(format)
                                 ? o.value("sheets").toArray().at(0).toObject().value("rows").toArray()
                                 : o.value("rows").toArray();
    for (const QJsonValue &r : jrows) {
        QStringList cells;
        for (const QJsonValue &c : r.toArray())
            cells << (c.isDouble() ? QString::number(c.toDouble(), 'f', 4) : c.toString());
        rows << cells;
    }
    return rows;
}

QList<QStringList> asWritten(ExportFormat format, const QList<QList<Cell>> &rows)
{
    QList<QStringList> r;
    for (const QList<Cell> &row : rows) {
        QStringList cells;
        for (const Cell &c : row) {
            // The spreadsheet holds a number where the grid shows one, and a date's serial
            // (days since 1899-12-30) where it shows a date; a zero shown blank stays blank.
            if (isSpreadsheet(format) && c.date)
                cells << QString::number(25569.0 + double(c.secs) / 86400.0, 'f', 4);
            else if (isSpreadsheet(format) && c.number && !c.text.isEmpty())
                cells << QString::number(double(c.units) / 10000, 'f', 4);
            else
                cells << c.text;
        }
        r << cells;
    }
    return r;
}

} // namespace

class TestExportGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { session().setLastExportDir(QString()); }
    void cleanup() { ProgressIndicator::setCurrent(nullptr); }

    void shownColumnsInDisplayOrderWithTheFooter_data()
    {
        QTest::addColumn<int>("entry");
        QTest::newRow("xls") << 1;
        QTest::newRow("txt") << 3;
        QTest::newRow("htm") << 4;
        QTest::newRow("xlsx") << 5;
    }

    void shownColumnsInDisplayOrderWithTheFooter()
    {
        QFETCH(int, entry);
        const ExportFormat format = *exportFormatOfFilter(entry);
        ExportFixture fx;
        QVERIFY(fx.grid.dataset()->recordCount() > 3);
        ProgressLog progress;
        ProgressIndicator::setCurrent(&progress);
        MessageRecorder messages;
        FileDialogAnswers answers;
        const QString chosen = fx.file.dir.filePath(QStringLiteral("办理业务"));
        answers.choose(chosen, entry);
        ExportGrid(QStringLiteral("办理业务"), fx.grid);

        QCOMPARE(answers.requests().size(), 1);
        const FileDialogRequest &rq = answers.requests().first();
        QCOMPARE(rq.mode, FileDialogRequest::Mode::Save);
        QCOMPARE(rq.title, QStringLiteral("数据导出为..."));
        QCOMPARE(rq.filter, kFilter);
        QCOMPARE(rq.fileName, QStringLiteral("办理业务"));
        QCOMPARE(rq.initialDir, QString());
        QCOMPARE(progress.texts, QStringList({QStringLiteral("正在导出数据，请稍候......")}));
        QCOMPARE(progress.boxesWhenHidden, QList<qsizetype>({0}));
        QCOMPARE(messages.texts(), QStringList({QStringLiteral("导出成功，现在打开它吗？")}));
        QCOMPARE(messages.transcript().first().kind, MessageKind::Question);
        QCOMPARE(session().lastExportDir(), fx.file.dir.path());

        const QString written = chosen + QLatin1Char('.') + exportExtension(format);
        QVERIFY(QFileInfo::exists(written));
        QCOMPARE(rowsInFile(format, written), asWritten(format, fx.expected()));
        if (isSpreadsheet(format)) {
            const QJsonObject sheet = readBack(exportExtension(format), written).value("sheets").toArray().at(0).toObject();
            QCOMPARE(sheet.value("name").toString(), QStringLiteral("办理业务"));
            // The dates (column 1) carry the grid's date format, kept whatever the reader's locale.
            int dates = 0;
            for (const QJsonValue &f : sheet.value("numberFormats").toArray()) {
                if (f.toArray().at(1).toInt() == 1 && f.toArray().at(0).toInt() < fx.grid.dataset()->recordCount() + 1) {
                    QCOMPARE(f.toArray().at(2).toString(), QStringLiteral("yyyy\\/mm\\/dd"));
                    ++dates;
                }
            }
            QCOMPARE(dates, fx.grid.dataset()->recordCount());
        }
    }

    // A goods line grid: dates, quantities in "#.####" (.1925 and a whole 12), prices,
    // a count and a sum in the footer. The spreadsheets hold dates and numbers in the
    // grid's formats, and LibreOffice, where installed, shows every cell as the grid does.
    void spreadsheetsLookAsTheGrid_data()
    {
        QTest::addColumn<int>("entry");
        QTest::newRow("xls") << 1;
        QTest::newRow("xlsx") << 5;
    }

    void spreadsheetsLookAsTheGrid()
    {
        QFETCH(int, entry);
        const ExportFormat format = *exportFormatOfFilter(entry);
        GridTestFile file;
        // Their documents taken by no settlement, so their lines may change, as the editor makes them.
        for (const char *which : {"min", "max"})
            file.dm->ConKVL.exec(QStringLiteral("delete from jzmx where sfid_mx = (select sf_id from kcmx where id = "
                                                "(select %1(id) from kcmx))")
                                     .arg(QLatin1String(which)));
        file.dm->ConKVL.exec(QStringLiteral(
            "update kcmx set sl = 1925, je = (1925 * dj + 5000) / 10000 where id = (select min(id) from kcmx)"));
        file.dm->ConKVL.exec(QStringLiteral(
            "update kcmx set sl = 120000, je = (120000 * dj + 5000) / 10000 where id = (select max(id) from kcmx)"));
        Dataset ds(file.dm->ConKVL);
        ds.setFieldResolver(resolveFieldFromSchema);
        ds.setSql(QStringLiteral("select sfk.制单日期, sfk.单号, kcmx.sl, kcmx.dj, kcmx.je from kcmx "
                                 "join sfk on kcmx.sf_id = sfk.id order by kcmx.id"));
        ds.open();
        QVERIFY(ds.recordCount() > 2);
        DataGrid grid;
        for (const char *f : {"制单日期", "单号", "sl", "dj", "je"})
            grid.addColumn(QString::fromUtf8(f));
        grid.setDataset(&ds);
        grid.setFooter(0, FooterKind::Text, QStringLiteral("合计"));
        grid.setFooter(1, FooterKind::Count);
        grid.setFooter(4, FooterKind::Sum);
        const int last = ds.recordCount();
        QCOMPARE(ds.displayTextAt(0, 2), QStringLiteral(".1925"));
        QCOMPARE(ds.displayTextAt(last - 1, 2), QStringLiteral("12"));

        MessageRecorder messages;
        FileDialogAnswers answers;
        const QString chosen = file.dir.filePath(QStringLiteral("商品明细"));
        answers.choose(chosen, entry);
        ExportGrid(QStringLiteral("商品明细"), grid);
        const QString written = chosen + QLatin1Char('.') + exportExtension(format);
        const QJsonObject sheet = readBack(exportExtension(format), written).value("sheets").toArray().at(0).toObject();
        QMap<QPair<int, int>, QString> formats;
        for (const QJsonValue &f : sheet.value("numberFormats").toArray())
            formats.insert({f.toArray().at(0).toInt(), f.toArray().at(1).toInt()}, f.toArray().at(2).toString());
        const QJsonArray rows = sheet.value("rows").toArray();
        QCOMPARE(rows.size(), last + 2);
        QCOMPARE(rows.at(1).toArray().at(2).toDouble(), 0.1925);
        QCOMPARE(formats.value({1, 2}), QStringLiteral("#.####"));
        QCOMPARE(rows.at(last).toArray().at(2).toDouble(), 12.0);
        QCOMPARE(formats.value({last, 2}), QStringLiteral("#"));
        QCOMPARE(formats.value({1, 0}), QStringLiteral("yyyy\\/mm\\/dd"));
        QVERIFY(rows.at(last + 1).toArray().at(1).isDouble());
        QCOMPARE(rows.at(last + 1).toArray().at(1).toDouble(), double(last));

        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        QProcess p;
        p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + file.dir.filePath(QStringLiteral("profile")),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76,1"), QStringLiteral("--outdir"),
                          file.dir.filePath(QStringLiteral("out")), written});
        QVERIFY(p.waitForFinished(180000));
        QFile csv(file.dir.filePath(QStringLiteral("out/商品明细.csv")));
        QVERIFY2(csv.open(QIODevice::ReadOnly), p.readAllStandardError().constData());
        // Text cells come quoted.
        const QStringList shown =
            QString::fromUtf8(csv.readAll()).remove(QLatin1Char('"')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(shown.size(), last + 2);
        for (int r = 0; r < last; ++r) {
            QStringList want;
            for (int c = 0; c < 5; ++c)
                want << ds.displayTextAt(r, grid.fieldIndexOf(c));
            QCOMPARE(shown.at(r + 1).split(QLatin1Char('\t')), want);
        }
        QStringList footer;
        for (int c = 0; c < 5; ++c)
            footer << grid.footerText(0, c);
        QCOMPARE(shown.at(last + 1).split(QLatin1Char('\t')), footer);
    }

    // A yes/no field is written 是 or 否 in every format, as the data file holds it.
    void yesNoReadsInChinese_data()
    {
        QTest::addColumn<int>("entry");
        QTest::newRow("xls") << 1;
        QTest::newRow("rtf") << 2;
        QTest::newRow("txt") << 3;
        QTest::newRow("htm") << 4;
    }
    void yesNoReadsInChinese()
    {
        QFETCH(int, entry);
        const ExportFormat format = *exportFormatOfFilter(entry);
        GridTestFile file;
        Dataset &ds = file.openPartners(QStringLiteral("单位编号"));
        QStringList expected;
        for (int r = 0; r < ds.recordCount(); ++r)
            expected << (ds.valueAt(r, ds.fieldIndex(QStringLiteral("暂停"))).toInt() ? QStringLiteral("是")
                                                                                   : QStringLiteral("否"));
        QVERIFY(expected.contains(QStringLiteral("是")) && expected.contains(QStringLiteral("否")));
        DataGrid grid;
        for (const char *f : {"单位编号", "单位名称", "暂停"})
            grid.addColumn(QString::fromUtf8(f));
        grid.setDataset(&ds);
        MessageRecorder messages;
        FileDialogAnswers answers;
        const QString chosen = file.dir.filePath(QStringLiteral("往来单位"));
        answers.choose(chosen, entry);
        ExportGrid(QStringLiteral("往来单位"), grid);
        const QList<QStringList> rows = rowsInFile(format, chosen + QLatin1Char('.') + exportExtension(format));
        QCOMPARE(rows.size(), ds.recordCount() + 1);
        QCOMPARE(rows.first().value(2), QStringLiteral("暂停"));
        QStringList written;
        for (int r = 1; r < rows.size(); ++r)
            written << rows[r].value(2);
        QCOMPARE(written, expected);
    }

    // A page or Word document of more rows than spreadsheets open quickly asks once:
    // 是 (the default) keeps the format, 否 opens the save dialog again on the .xlsx entry
    // with the same name; at the limit nothing is asked.
    void slowToOpenFormatsOfferTheXlsx_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("answer"); // QMessageBox::Yes / No; 0: nothing asked
        QTest::addColumn<QString>("written");
        QTest::newRow("htm kept") << 10001 << 4 << int(QMessageBox::Yes) << QStringLiteral("长表.htm");
        QTest::newRow("rtf becomes xlsx") << 10001 << 2 << int(QMessageBox::No) << QStringLiteral("长表.xlsx");
        QTest::newRow("htm at the limit") << 10000 << 4 << 0 << QStringLiteral("长表.htm");
        QTest::newRow("xls never asked") << 10001 << 1 << 0 << QStringLiteral("长表.xls");
    }
    void slowToOpenFormatsOfferTheXlsx()
    {
        QFETCH(int, rows);
        QFETCH(int, entry);
        QFETCH(int, answer);
        QFETCH(QString, written);
        GridTestFile file;
        Dataset ds(file.dm->ConKVL);
        ds.setSql(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<%1) "
                                 "SELECT x AS 行号 FROM n")
                      .arg(rows));
        ds.open();
        DataGrid grid;
        grid.addColumn(QStringLiteral("行号"));
        grid.setDataset(&ds);
        MessageRecorder messages;
        if (answer)
            messages.queueAnswer(QMessageBox::StandardButton(answer));
        messages.queueAnswer(QMessageBox::No); // not opened afterwards
        FileDialogAnswers answers;
        answers.choose(file.dir.filePath(QStringLiteral("长表")), entry);
        if (answer == QMessageBox::No)
            answers.choose(file.dir.filePath(QStringLiteral("长表.xlsx")), 5);
        ExportGrid(QStringLiteral("长表"), grid);

        QStringList expected;
        if (answer)
            expected << Messages::withLineBreaks(SlowToOpenQuestion(rows, *exportFormatOfFilter(entry)));
        expected << QStringLiteral("导出成功，现在打开它吗？");
        QCOMPARE(messages.texts(), expected);
        if (answer == QMessageBox::No) {
            QCOMPARE(answers.requests().size(), 2);
            QCOMPARE(answers.requests().last().filterIndex, 5);
            QCOMPARE(answers.requests().last().fileName, QStringLiteral("长表.xlsx"));
            QCOMPARE(answers.requests().last().initialDir, file.dir.path());
        }
        QCOMPARE(answers.unexpected(), 0);
        QCOMPARE(QDir(file.dir.path()).entryList({QStringLiteral("长表*")}, QDir::Files), QStringList{written});
    }

    void anEmptyGrid()
    {
        ExportFixture fx(QStringLiteral(" where 1=0"));
        QCOMPARE(fx.grid.dataset()->recordCount(), 0);
        MessageRecorder messages;
        FileDialogAnswers answers;
        answers.choose(fx.file.dir.filePath(QStringLiteral("empty.htm")), 4);
        ExportGrid(QStringLiteral("办理业务"), fx.grid);
        const QList<QStringList> rows = rowsInFile(ExportFormat::Htm, fx.file.dir.filePath(QStringLiteral("empty.htm")));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first(), fx.titles());
        QCOMPARE(rows.last(), asWritten(ExportFormat::Htm, fx.expected()).last());
        QCOMPARE(rows.last().at(1), QStringLiteral("合计"));
        QCOMPARE(rows.last().at(2), QStringLiteral("0"));
    }

    void aFileThatCannotBeWritten()
    {
        ExportFixture fx;
        ProgressLog progress;
        ProgressIndicator::setCurrent(&progress);
        MessageRecorder messages;
        FileDialogAnswers answers;
        const QString target = fx.file.dir.filePath(QStringLiteral("gone/往来单位.txt"));
        answers.choose(target, 3);
        ExportGrid(QStringLiteral("往来单位"), fx.grid);

        QString expected;
        try {
            GridExporter::exportToFile(GridExportTable(fx.grid, QStringLiteral("往来单位")), ExportFormat::Txt, target);
        } catch (const ExportError &e) {
            expected = e.message();
        }
        QVERIFY(!expected.isEmpty());
        QCOMPARE(messages.texts(), QStringList({expected}));
        QCOMPARE(messages.transcript().first().kind, MessageKind::Warning);
        // The progress window went before the message showed; no question was asked.
        QCOMPARE(progress.boxesWhenHidden, QList<qsizetype>({0}));
        QVERIFY(!progress.isProgressShown());
        QVERIFY(!QFileInfo::exists(target));
    }

    void yesOpensTheFile()
    {
        ExportFixture fx;
        Opener opener;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
        MessageRecorder messages;
        FileDialogAnswers answers;
        const QString name = fx.file.dir.filePath(QStringLiteral("a.htm"));
        answers.choose(name, 4).choose(name, 4);
        messages.queueAnswer(QMessageBox::Yes);
        ExportGrid(QStringLiteral("办理业务"), fx.grid);
        QCOMPARE(opener.opened, QList<QUrl>({QUrl::fromLocalFile(name)}));
        messages.queueAnswer(QMessageBox::No);
        ExportGrid(QStringLiteral("办理业务"), fx.grid);
        QCOMPARE(opener.opened.size(), 1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void theNameRuleAndTheLastFolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("written");
        QTest::newRow("suggested name, Excel") << QStringLiteral("往来单位") << 1 << QStringLiteral("往来单位.xls");
        QTest::newRow("upper-case extension") << QStringLiteral("a.XLS") << 1 << QStringLiteral("a.XLS");
        QTest::newRow("another extension") << QStringLiteral("b.htm") << 3 << QStringLiteral("b.htm.txt");
        QTest::newRow("extension without a dot") << QStringLiteral("cxls") << 1 << QStringLiteral("cxls");
        QTest::newRow("rich text") << QStringLiteral("d") << 2 << QStringLiteral("d.rtf");
    }

    void theNameRuleAndTheLastFolder()
    {
        QFETCH(QString, typed);
        QFETCH(int, entry);
        QFETCH(QString, written);
        ExportFixture fx;
        QDir(fx.file.dir.path()).mkdir(QStringLiteral("out"));
        const QString folder = fx.file.dir.filePath(QStringLiteral("out"));
        MessageRecorder messages;
        FileDialogAnswers answers;
        answers.choose(folder + QLatin1Char('/') + typed, entry).cancel();
        ExportGrid(QStringLiteral("往来单位"), fx.grid);
        QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + written));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({written}));
        // The next export starts in that folder; cancelling it changes nothing.
        ExportGrid(QStringLiteral("往来单位"), fx.grid);
        QCOMPARE(answers.requests().at(1).initialDir, folder);
        QCOMPARE(session().lastExportDir(), folder);
        QCOMPARE(messages.texts().size(), 1);
    }
};

QTEST_MAIN(TestExportGrid)
#include "test_export_grid.moc"
