// The preview, offscreen: what it refuses to show, its zoom, find, page setup with the
// save-settings signal, PDF export and printing with offsets.
#include "ReportEngine.h"
#include "ReportFixtures.h"
#include "ReportPageSetupDialog.h"
#include "ReportPageView.h"
#include "ReportPainter.h"
#include "ReportPreview.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFile>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kvl;
using namespace kvl::test;

namespace {

// The template under test, with the name that the expected titles, messages and suggested file
// names are built from.
ReportTemplate documentTpl()
{
    return ReportTemplate::fromJson(documentTemplate(), QStringLiteral("出货（应收款）单"));
}

// One line of what poppler says about a PDF, e.g. "Pages" or "Page size".
QString pdfInfo(const QString &path, const QString &key)
{
    // Waits with waitForFinished's default timeout and reads standard output as UTF-8; if pdfinfo
    // is missing or the key is absent, an empty string comes back.
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished();
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return QString();
}

int pdfPages(const QString &path)
{
    // An empty answer converts to 0, so an unreadable or missing PDF fails the page-count
    // comparisons instead of stopping the run.
    return pdfInfo(path, QStringLiteral("Pages")).toInt();
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    void emptyMasterIsNotShown()
    {
        // With no rows there is nothing to print: run returns NoData with a message naming the
        // report, and a dialog count of 0 shows the preview never opened.
        DocumentData d(0);
        int dialogs = 0;
        ReportPreviewHooks hooks;
        // runDialog receives every dialog the preview would run modally and returns its result, so
        // tests can count, inspect or answer dialogs offscreen.
        hooks.runDialog = [&](QDialog *) { ++dialogs; return int(QDialog::Accepted); };
        const ReportOutcome out = ReportPreview::run(documentTemplate(), QStringLiteral("出货（应收款）单"), d.registry,
                                                     d.variables, nullptr, {}, hooks);
        QCOMPARE(out.status, ReportOutcome::Status::NoData);
        QCOMPARE(out.message, QStringLiteral("报表［出货（应收款）单］没有可以打印的数据！"));
        QCOMPARE(dialogs, 0);
    }

    void damagedTemplateIsNotShown()
    {
        DocumentData d(3);
        int dialogs = 0;
        ReportPreviewHooks hooks;
        hooks.runDialog = [&](QDialog *) { ++dialogs; return int(QDialog::Accepted); };
        // Cutting the JSON after 300 characters makes it unreadable; only the message prefix is
        // compared, whatever detail may follow.
        const ReportOutcome out = ReportPreview::run(documentTemplate().left(300), QStringLiteral("结帐单"), d.registry,
                                                     d.variables, nullptr, {}, hooks);
        QCOMPARE(out.status, ReportOutcome::Status::BadTemplate);
        QVERIFY2(out.message.startsWith(QStringLiteral("报表［结帐单］的报表文件已损坏")), qPrintable(out.message));
        QCOMPARE(dialogs, 0);
    }

    void showsThroughTheModalRunner()
    {
        DocumentData d(3);
        QString title;
        ReportPreviewHooks hooks;
        // The dialog handed to the hook is the preview itself; its title joins a fixed prefix and
        // the template name.
        hooks.runDialog = [&](QDialog *dlg) { title = dlg->windowTitle(); return int(QDialog::Accepted); };
        const ReportOutcome out = ReportPreview::run(documentTemplate(), QStringLiteral("出货（应收款）单"), d.registry,
                                                     d.variables, nullptr, {}, hooks);
        QCOMPARE(out.status, ReportOutcome::Status::Shown);
        QCOMPARE(title, QStringLiteral("打印预览 - 出货（应收款）单"));
    }

    void opensAtPageWidthAndZooms()
    {
        DocumentData d(80);
        // Built directly rather than through run, so its zoom and page view can be queried; 80
        // rows give several pages.
        ReportPreview p(documentTpl(), d.registry, d.variables);
        p.resize(900, 700);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QCOMPARE(p.zoomMode(), ReportPreview::ZoomMode::PageWidth);
        auto *scroll = p.findChild<QScrollArea *>(QStringLiteral("pageScroll"));
        const QRect page = p.pageView()->pageRect(0);
        // The page fills the width: no horizontal scrolling, little grey either side.
        QVERIFY2(page.width() > scroll->viewport()->width() * 0.85, qPrintable(QString::number(page.width())));
        QVERIFY(page.width() <= scroll->viewport()->width());
        p.resize(1200, 700);
        // In page-width mode a wider window enlarges the page; QTRY_VERIFY keeps polling until the
        // relayout after the resize has happened.
        QTRY_VERIFY(p.pageView()->pageRect(0).width() > page.width());

        const double wide = p.zoom();
        p.zoomOut();
        // A manual zoom step leaves page-width mode for Fixed, and each step moves the factor in
        // its own direction.
        QCOMPARE(p.zoomMode(), ReportPreview::ZoomMode::Fixed);
        QVERIFY(p.zoom() < wide);
        const double out = p.zoom();
        p.zoomIn();
        QVERIFY(p.zoom() > out);
        p.setZoomMode(ReportPreview::ZoomMode::WholePage);
        // Whole-page mode fits the page's full height into the viewport.
        QVERIFY(p.pageView()->pageRect(0).height() <= scroll->viewport()->height());
        QCOMPARE(p.findChild<QLabel *>(QStringLiteral("pageLabel"))->text(),
                 QStringLiteral("第 1 页 / 共 %1 页").arg(p.document().pages.size()));
    }

    // The pages are painted; assistive technology reads the page shown from the page area.
    void pageAreaReadsThePageShown()
    {
        DocumentData d(80);
        ReportPreview p(documentTpl(), d.registry, d.variables);
        p.resize(900, 700);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QVERIFY(p.document().pages.size() > 1);
        auto *scroll = p.findChild<QScrollArea *>(QStringLiteral("pageScroll"));
        for (int page : {0, 1}) {
            p.showPage(page);
            // The scroll area's accessible interface names the shown page with the page label's
            // wording and describes it with the page's texts, one per line.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(scroll);
            QCOMPARE(a->text(QAccessible::Name), QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(p.document().pages.size()));
            QCOMPARE(a->text(QAccessible::Description), p.document().pageTexts(page).join(QLatin1Char('\n')));
            // Guards against both sides being empty, which would pass the comparison without
            // proving anything.
            QVERIFY(!a->text(QAccessible::Description).isEmpty());
        }
    }

    void findHighlightsPageByPage()
    {
        DocumentData d(80);
        ReportPreview p(documentTpl(), d.registry, d.variables);
        p.resize(900, 700);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        const int pages = int(p.document().pages.size());

        // This item lies on a later page (found > 0), so the search moves the view there and marks
        // exactly one text on that page.
        QVERIFY(p.findNext(QStringLiteral("不锈钢合页 50 号")));
        const int found = p.currentPage();
        QVERIFY(found > 0);
        QVERIFY(p.document().pageTexts(found).contains(QStringLiteral("不锈钢合页 50 号")));
        QCOMPARE(p.pageView()->highlights(found).size(), 1);

        // The column title is on every page: each search moves one page on, then wraps.
        p.showPage(0);
        // After showPage(0) the first search hits page 0 itself and each later one the next page,
        // then wraps: with 5 pages k runs 0 to 5 and visits pages 0, 1, 2, 3, 4, 0.
        for (int k = 0; k < pages + 1; ++k) {
            QVERIFY(p.findNext(QStringLiteral("商品名称")));
            QCOMPARE(p.currentPage(), k % pages);
            QCOMPARE(p.pageView()->highlights(k % pages).size(), 1);
        }
        // A failed search reports in the status label and clears the previous highlights, which
        // were on page 0.
        QVERIFY(!p.findNext(QStringLiteral("没有这个词")));
        QCOMPARE(p.findChild<QLabel *>(QStringLiteral("statusLabel"))->text(), QStringLiteral("找不到“没有这个词”"));
        QVERIFY(p.pageView()->highlights(0).isEmpty());
    }

    void pageSetup_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void pageSetup()
    {
        QFETCH(bool, confirm);
        DocumentData d(80);
        ReportPreviewHooks hooks;
        // Answers only the setup dialog: A4, orientation index 0, which the confirmed case reads
        // back as portrait, and a 30 mm top margin; any other dialog is rejected.
        hooks.runDialog = [&](QDialog *dlg) {
            auto *setup = qobject_cast<ReportPageSetupDialog *>(dlg);
            if (!setup)
                return int(QDialog::Rejected);
            auto *paper = setup->findChild<QComboBox *>(QStringLiteral("paper"));
            paper->setCurrentIndex(paper->findData(QStringLiteral("A4")));
            setup->findChild<QComboBox *>(QStringLiteral("orientation"))->setCurrentIndex(0);
            setup->findChild<QDoubleSpinBox *>(QStringLiteral("marginTop"))->setValue(30);
            return int(confirm ? QDialog::Accepted : QDialog::Rejected);
        };
        ReportPreview p(documentTpl(), d.registry, d.variables, hooks);
        const int pagesBefore = int(p.document().pages.size());
        // saveReportSetting carries the whole template as JSON in its first argument, which the
        // checks below parse back.
        QSignalSpy saved(&p, &ReportPreview::saveReportSetting);
        p.pageSetup();
        if (!confirm) {
            QCOMPARE(saved.count(), 0);
            // Cancelled, the layout stays on the turned A5 sheet, 148 mm tall.
            QCOMPARE(p.document().pageHeight, 148.0);
            return;
        }
        QCOMPARE(saved.count(), 1);
        const ReportTemplate back = ReportTemplate::fromJson(saved.first().first().toByteArray(), QStringLiteral("x"));
        QCOMPARE(back.page.paper, QStringLiteral("A4"));
        QCOMPARE(back.page.orientation, ReportPageSetup::Orientation::Portrait);
        QCOMPARE(back.page.margins.top, 30.0);
        QCOMPARE(back.page.margins.left, 10.0); // untouched settings stay
        // The bands must survive the round trip through the saved JSON unchanged.
        QCOMPARE(back.bands, documentTpl().bands);
        // The preview shows the new layout at once: taller sheets, fewer pages.
        QCOMPARE(p.document().pageHeight, 297.0);
        QVERIFY(p.document().pages.size() < pagesBefore);
    }

    // A setup whose printable width is a little short shrinks the report onto it and says
    // so; one far too narrow is refused with the widths, and nothing is stored.
    void pageSetupNarrowerThanTheColumns_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown");
        // The refusal's figures imply a 10 mm right margin: turned A5 gives 210 − 30 − 10 = 170 mm
        // and 170/190 ≈ 89%; upright A5 gives 148 − 10 − 10 = 128 mm and 128/190 ≈ 67%; upright
        // with 30 mm left gives 108 mm, about 57%, which is refused.
        QTest::newRow("左 30 mm: shrunk") << 1 << 30.0 << QString() << QStringLiteral("已缩小到 89% 以适合纸张宽度");
        QTest::newRow("纵向: shrunk") << 0 << 10.0 << QString() << QStringLiteral("已缩小到 67% 以适合纸张宽度");
        QTest::newRow("纵向 and 左 30 mm: refused")
            << 0 << 30.0 << QStringLiteral("纸上可打印的宽度只有 108.0 毫米，放不下报表 190.0 毫米宽的栏目！\n请减小左右页边距或改用横向。")
            << QString();
    }
    void pageSetupNarrowerThanTheColumns()
    {
        QFETCH(int, orientation);
        QFETCH(double, left);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        DocumentData d(30);
        QStringList boxes, titles;
        ReportPreviewHooks hooks;
        hooks.runDialog = [&](QDialog *dlg) {
            if (auto *box = qobject_cast<QMessageBox *>(dlg)) {
                boxes << box->text();
                titles << box->windowTitle();
                return int(QDialog::Accepted);
            }
            auto *setup = qobject_cast<ReportPageSetupDialog *>(dlg);
            if (!setup)
                return int(QDialog::Rejected);
            // Index 0 is portrait, as pageSetup reads back; index 1 keeps the sheet turned, giving
            // the 210 mm width of the first row.
            setup->findChild<QComboBox *>(QStringLiteral("orientation"))->setCurrentIndex(orientation);
            setup->findChild<QDoubleSpinBox *>(QStringLiteral("marginLeft"))->setValue(left);
            return int(QDialog::Accepted);
        };
        ReportPreview p(documentTpl(), d.registry, d.variables, hooks);
        QSignalSpy saved(&p, &ReportPreview::saveReportSetting);
        p.pageSetup();
        auto *fit = p.findChild<QLabel *>(QStringLiteral("fitLabel"));
        if (!refusal.isEmpty()) {
            // One message box, under the application's title, carries the refusal with both
            // widths; nothing is saved, and the template, scale and fit label stay as they were.
            QCOMPARE(boxes, QStringList{refusal});
            QCOMPARE(titles, QStringList{QStringLiteral("《Kavelo》应收应付款管理系统 3.6")});
            QCOMPARE(saved.count(), 0);
            QCOMPARE(p.reportTemplate().page, documentTpl().page);
            QCOMPARE(p.document().scale, 1.0);
            QVERIFY(fit->text().isEmpty());
            return;
        }
        // Shrinking is announced only in the fit label, never in a message box.
        QVERIFY(boxes.isEmpty());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(fit->text(), shown);
        QVERIFY(p.document().scale < 1);
        // Whatever was stored lays out on its paper again, every column within the margins.
        const ReportTemplate back = ReportTemplate::fromJson(saved.first().first().toByteArray(), QStringLiteral("x"));
        QCOMPARE(back.page.margins.left, left);
        // Preparing the stored template afresh must reproduce the fit; 0.01 mm allows for rounding
        // at the right margin.
        const ReportDocument again = ReportEngine::prepare(back, d.registry, d.variables);
        for (int page = 0; page < again.pages.size(); ++page)
            for (const ReportTextItem &t : again.pages[page].texts)
                QVERIFY2(t.rect.right() <= again.pageWidth - back.page.margins.right + 0.01, qPrintable(t.text()));
        // The 金额 column title still lands on the first page, so shrinking did not drop that
        // column.
        QVERIFY(again.pageTexts(0).contains(QStringLiteral("金额")));
    }

    void exportPdf()
    {
        QTemporaryDir dir;
        DocumentData d(80);
        QString suggested;
        ReportPreviewHooks hooks;
        const QString path = dir.filePath(QStringLiteral("出货单.pdf"));
        // The chooser is offered the template name plus .pdf and answers with a path in the
        // temporary folder, the way a user's choice would come back.
        hooks.choosePdfFile = [&](const QString &s) { suggested = s; return path; };
        ReportPreview p(documentTpl(), d.registry, d.variables, hooks);
        QVERIFY(p.exportPdf());
        QCOMPARE(suggested, QStringLiteral("出货（应收款）单.pdf"));
        // The PDF holds exactly one page per laid-out page.
        QCOMPARE(pdfPages(path), int(p.document().pages.size()));
        // A5 turned: 210 mm by 148 mm is 595 by 420 points.
        QVERIFY2(pdfInfo(path, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 420")),
                 qPrintable(pdfInfo(path, QStringLiteral("Page size"))));
    }

    // The count the pages were laid out with is the count written: every page of the PDF
    // reads its own number and the number of pages the PDF holds, as searchable text.
    void pdfPagesCountThePagesWritten()
    {
        QTemporaryDir dir;
        DocumentData d(80);
        const QString path = dir.filePath(QStringLiteral("出货单.pdf"));
        ReportPreview p(documentTpl(), d.registry, d.variables);
        // writePdf writes straight to the given path without asking the chooser.
        QVERIFY(p.writePdf(path));
        const int pages = pdfPages(path);
        // With 80 rows the layout makes at least four pages, so the footer check below runs over
        // several pages.
        QVERIFY(pages >= 4);
        QCOMPARE(pages, int(p.document().pages.size()));
        for (int page = 1; page <= pages; ++page) {
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                     QString::number(page), path, QStringLiteral("-")});
            QVERIFY(text.waitForFinished());
            const QString got = QString::fromUtf8(text.readAllStandardOutput());
            // pdftotext's layout joins a blank between a Chinese character and a digit
            // into the word: the numbers are what is checked here.
            const QRegularExpressionMatch footer = QRegularExpression(QStringLiteral("第\\s*(\\d+)\\s*\\S\\s*共\\s*(\\d+)\\s*\\S")).match(got);
            QVERIFY2(footer.hasMatch(), qPrintable(got));
            QCOMPARE(footer.captured(1).toInt(), page);
            QCOMPARE(footer.captured(2).toInt(), pages);
            QVERIFY2(got.contains(QStringLiteral("商品名称")), qPrintable(got));
            // A text containing 80, the row count given to DocumentData, must appear on the last
            // page and on no other.
            QCOMPARE(got.contains(QRegularExpression(QStringLiteral("共\\s*80\\s*\\S"))), page == pages);
        }
    }

    // Text read back from a PDF is the text printed: no radical in place of its
    // ideograph (日, 页, 金), no digits lost after a Latin letter (CH00000012), no blank
    // turned into a tab, and a character the report's face lacks drawn by a fallback
    // face rather than as an empty box. Every line of every text on the first and the
    // last page is checked in the order the PDF draws them.
    void pdfTextReadsAsPrinted()
    {
        QTemporaryDir dir;
        DocumentData d(20);
        // U+2C60 is used because the next line proves the report's sans face lacks it; placing it
        // in the company name forces a fallback face.
        const QString lacking = QStringLiteral("\u2C60");
        QVERIFY(!QRawFont::fromFont(ReportPainter::font(QStringLiteral("sans"), 10, false, false)).supportsCharacter(lacking[0]));
        d.variables.insert(QStringLiteral("公司名称"), Value(QStringLiteral("宏达%1商贸有限公司").arg(lacking)));
        const QString path = dir.filePath(QStringLiteral("出货单.pdf"));
        ReportPreview p(documentTpl(), d.registry, d.variables);
        QVERIFY(p.writePdf(path));
        const int pages = int(p.document().pages.size());
        QVERIFY(pages >= 2);
        // Collapses every run of blanks, tabs and line breaks into one space, since pdftotext's
        // line breaking need not match the report's.
        const auto blanksJoined = [](QString s) { return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed(); };
        for (int page : {1, pages}) {
            QProcess text;
            // -raw returns text in the order the PDF draws it; only the first and the last page
            // are read.
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                     QString::number(page), path, QStringLiteral("-")});
            QVERIFY(text.waitForFinished());
            const QString raw = QString::fromUtf8(text.readAllStandardOutput());
            // The range covers the CJK radical blocks; any character from them, or any tab, means
            // the text layer differs from what was printed.
            QVERIFY2(!raw.contains(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}\\t]"))), qPrintable(raw));
            const QString got = blanksJoined(raw);
            QStringList wanted = {QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pages)};
            if (page == 1)
                wanted << QStringLiteral("单号：CH00000012");
            for (const QString &w : wanted)
                QVERIFY2(got.contains(w), qPrintable(w + QStringLiteral(" / ") + got));
            // Every line of every text item on that page, with blanks collapsed the same way, must
            // appear in what was read back.
            for (const ReportTextItem &t : p.document().pages[page - 1].texts)
                for (const QString &line : t.lines)
                    QVERIFY2(got.contains(blanksJoined(line)), qPrintable(line + QStringLiteral(" / ") + got));
        }
    }

    // A home whose cache cannot be written (read-only, full) still prints text that
    // reads back right: the same check in a run of its own, whose cache folder is a file.
    void pdfTextReadsAsPrintedWithoutCache()
    {
        QTemporaryDir dir;
        // A plain file sits where the cache folder would go, so nothing can be created beneath it.
        const QString notAFolder = dir.filePath(QStringLiteral("cache"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), notAFolder);
        run.setProcessEnvironment(env);
        // Reruns this test binary with only that test function and XDG_CACHE_HOME pointing at the
        // file; exit code 0 means it passed, and its output becomes the failure message otherwise.
        run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("pdfTextReadsAsPrinted")});
        QVERIFY(run.waitForFinished(60000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardOutput().constData());
        // The run must not have replaced the file with a folder.
        QVERIFY(!QFileInfo(notAFolder).isDir());
    }

    void exportPdfCancelledOrRefused()
    {
        QTemporaryDir dir;
        DocumentData d(3);
        QString target;
        QStringList shown;
        ReportPreviewHooks hooks;
        // The chooser returns target, which starts empty; an empty path counts as cancelling.
        hooks.choosePdfFile = [&](const QString &) { return target; };
        hooks.runDialog = [&](QDialog *dlg) {
            if (auto *box = qobject_cast<QMessageBox *>(dlg))
                shown << box->text();
            return int(QDialog::Accepted);
        };
        ReportPreview p(documentTpl(), d.registry, d.variables, hooks);
        QVERIFY(!p.exportPdf()); // cancelled: nothing written, nothing said
        QVERIFY(shown.isEmpty());
        // A folder that does not exist makes the write fail and brings up one message box.
        target = dir.filePath(QStringLiteral("没有的目录/a.pdf"));
        QVERIFY(!p.exportPdf());
        // The message quotes the path with native separators, and no file is left behind.
        QCOMPARE(shown, QStringList{QStringLiteral("不能写入文件［%1］！").arg(QDir::toNativeSeparators(target))});
        QVERIFY(!QFile::exists(target));
    }

    void printWithOffsets_data()
    {
        QTest::addColumn<double>("offsetX");
        // saves is how many times the template is expected to be saved after printing.
        QTest::addColumn<int>("saves");
        QTest::newRow("offsets unchanged") << 0.0 << 0;
        QTest::newRow("offsets changed") << 4.5 << 1;
    }
    void printWithOffsets()
    {
        QFETCH(double, offsetX);
        QFETCH(int, saves);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printed.pdf"));
        DocumentData d(30);
        ReportPreviewHooks hooks;
        hooks.runDialog = [&](QDialog *dlg) {
            auto *pd = qobject_cast<QPrintDialog *>(dlg);
            if (!pd)
                return int(QDialog::Rejected);
            // The printer behind the dialog writes a PDF into the temporary folder, so printing
            // runs without a real printer.
            pd->printer()->setOutputFormat(QPrinter::PdfFormat);
            pd->printer()->setOutputFileName(path);
            // Sets the dialog's offsetX spin box, the value the saved template is later checked
            // against.
            pd->findChild<QDoubleSpinBox *>(QStringLiteral("offsetX"))->setValue(offsetX);
            return int(QDialog::Accepted);
        };
        ReportPreview p(documentTpl(), d.registry, d.variables, hooks);
        QSignalSpy saved(&p, &ReportPreview::saveReportSetting);
        p.print();
        QCOMPARE(pdfPages(path), int(p.document().pages.size()));
        // The printed sheet keeps the document's turned A5 size of 595 by 420 points.
        QVERIFY(pdfInfo(path, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 420")));
        // Only a changed offset saves the template; 0.0 gives no save, so it matches the offset
        // the template already holds.
        QCOMPARE(saved.count(), saves);
        if (saves)
            QCOMPARE(ReportTemplate::fromJson(saved.first().first().toByteArray(), QStringLiteral("x")).page.offsetX, offsetX);
    }
};

QTEST_MAIN(TestReportPreview)
#include "test_report_preview.moc"
