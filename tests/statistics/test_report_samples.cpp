// Every shipped template printed through RunReport from the real shared datasets of a
// small sample, loaded as the printing windows load them. Each must show all its rows,
// keep to the sheet, number its pages and, for the documents, state the total in
// capital numerals. The PDFs stay in the build folder (report-samples/) for a look.
#include "ChineseAmount.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ReportPreview.h"
#include "ReportRunnerFixture.h"
#include "ReportVariables.h"
#include "RunReport.h"

#include <QDialog>
#include <QSet>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

namespace {

// One value for each way a printing window loads its data; load() maps each value to one fixture
// call.
enum class Source { Shipment, Purchase, Settlement, PartnerList, PartnerGoods, Unsettled, GoodsLines };

// A template to print: its stored name, where its data comes from, the freeze flag passed to
// RunReport, and the group sort. An empty sort means a plain report, and a non-empty one turns the
// summary flag on.
struct Case
{
    const char *name;
    Source source;
    bool freeze;
    const char *sort;
};

// 11 summaries carry their comma-separated group fields and 7 plain reports carry an empty sort,
// which gives 29 data rows in prints_data.
const Case kCases[] = {
    {"出货（应收款）单", Source::Shipment, true, ""},
    {"进货（应付款）单", Source::Purchase, true, ""},
    {"结帐单", Source::Settlement, true, ""},
    {"往来单位业务明细表", Source::PartnerList, true, ""},
    {"往来单位商品明细表", Source::PartnerGoods, false, ""},
    {"未结帐明细表", Source::Unsettled, true, ""},
    {"未结帐汇总表－往来单位", Source::Unsettled, true, "单位名称"},
    {"未结帐汇总表－类别", Source::Unsettled, true, "类别"},
    {"未结帐汇总表－业务员", Source::Unsettled, true, "员工姓名"},
    {"未结帐汇总表－往来单位＋业务员", Source::Unsettled, true, "单位名称,员工姓名"},
    {"未结帐汇总表－往来单位＋类别", Source::Unsettled, true, "单位名称,类别"},
    {"未结帐汇总表－业务员＋往来单位", Source::Unsettled, true, "员工姓名,单位名称"},
    {"未结帐汇总表－业务员＋类别", Source::Unsettled, true, "员工姓名,类别"},
    {"进出商品明细表", Source::GoodsLines, true, ""},
    {"进出商品汇总表－往来单位", Source::GoodsLines, true, "单位名称"},
    {"进出商品汇总表－单号", Source::GoodsLines, true, "单号"},
    {"进出商品汇总表－商品", Source::GoodsLines, true, "商品名称,商品编号"},
    {"进出商品汇总表－业务员", Source::GoodsLines, true, "员工姓名"},
};

// Gathers every page's text items in page order, so contains() checks test for whole items.
QStringList allTexts(const ReportDocument &doc)
{
    QStringList out;
    for (int p = 0; p < doc.pages.size(); ++p)
        out << doc.pageTexts(p);
    return out;
}

} // namespace

class TestReportSamples : public QObject
{
    Q_OBJECT

    // The dataset the window prints from, loaded as that window loads it.
    // The variables that window's request carries go into `variables`.
    Dataset &load(ReportRunnerFixture &f, Source source, ReportVariables &variables)
    {
        // Each case opens the datasets the matching window opens and adds the variables that
        // window's request carries; some cases add nothing to the variables.
        switch (source) {
        case Source::Shipment:
            return f.openDocumentLines(QStringLiteral("出货"));
        case Source::Purchase:
            return f.openDocumentLines(QStringLiteral("进货"));
        case Source::Settlement:
            return f.openSettlementLinks();
        case Source::PartnerList:
        case Source::PartnerGoods: {
            Dataset &sfk = f.openPartnerDocuments(f.busiestPartner());
            // Moves to the last document so that the detail dataset chosen below follows that
            // row's 类别.
            sfk.last();
            // The detail grid shows the current document's lines or settled documents.
            if (sfk.value(QStringLiteral("类别")).toString() == QStringLiteral("结帐"))
                f.dm().DataSfk_jzmx.open();
            else
                f.dm().DataSfk_kcmx.open();
            // The start date is 1 January of the current year, converted to a day count for the
            // report.
            variables.insert(QStringLiteral("起始日期"), ReportDayCount(QDate(QDate::currentDate().year(), 1, 1)));
            return sfk;
        }
        case Source::Unsettled:
            return f.openUnsettled();
        case Source::GoodsLines:
            // The goods reports get a one-year period ending today and the all-partners label.
            variables.insert(QStringLiteral("单位名"), Value(QStringLiteral("全部往来单位")));
            variables.insert(QStringLiteral("起始日期"), ReportDayCount(QDate::currentDate().addYears(-1)));
            variables.insert(QStringLiteral("截止日期"), ReportDayCount(QDate::currentDate()));
            return f.openGoodsLines();
        }
        // Q_UNREACHABLE marks the end of the function as never reached, because every enumerator
        // returns above.
        Q_UNREACHABLE();
    }

private slots:
    void initTestCase()
    {
        // Removes PDFs left by earlier runs so that the folder holds only this run's output;
        // mkpath then recreates it.
        QDir(QStringLiteral(KVL_BINARY_DIR "/report-samples")).removeRecursively();
        QVERIFY(QDir().mkpath(QStringLiteral(KVL_BINARY_DIR "/report-samples")));
    }

    void prints_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("answer");
        // A case with a sort gives two rows, one answering Yes and one answering No; a plain case
        // gives one row with answer 0, so nothing is queued. The data tags also become the PDF
        // file names.
        for (int i = 0; i < int(std::size(kCases)); ++i) {
            const QString name = QString::fromUtf8(kCases[i].name);
            if (*kCases[i].sort) {
                QTest::newRow(qPrintable(name + QStringLiteral(" 不带明细"))) << i << int(QMessageBox::Yes);
                QTest::newRow(qPrintable(name + QStringLiteral(" 带明细"))) << i << int(QMessageBox::No);
            } else {
                QTest::newRow(qPrintable(name)) << i << 0;
            }
        }
    }
    void prints()
    {
        QFETCH(int, index);
        QFETCH(int, answer);
        const Case &c = kCases[index];
        const QString name = QString::fromUtf8(c.name);
        const QString sort = QString::fromUtf8(c.sort);
        ReportRunnerFixture f;
        ReportVariables variables;
        Dataset &data = load(f, c.source, variables);
        // An empty dataset would stop the run before any preview, so each case needs rows.
        QVERIFY(data.recordCount() > 0);

        MessageRecorder rec;
        if (answer)
            rec.queueAnswer(QMessageBox::StandardButton(answer));
        ModalHandlers dialogs;
        ReportDocument doc;
        ReportPageSetup page;
        dialogs.enqueue([&](QDialog &d) {
            auto *p = qobject_cast<ReportPreview *>(&d);
            // The pages are laid out once the preview shows.
            QTRY_VERIFY_WITH_TIMEOUT(p->document().complete, 20000);
            doc = p->document();
            page = p->reportTemplate().page;
            // The file name is the current data tag, so both variants of a summary get separate
            // files.
            const QString file = QStringLiteral(KVL_BINARY_DIR "/report-samples/%1.pdf").arg(QString::fromUtf8(QTest::currentDataTag()));
            QVERIFY(p->writePdf(file));
            d.accept();
        });
        RunReport({name, variables}, data, c.freeze, !sort.isEmpty(), sort);
        // Exactly one preview opens, and a message is recorded only when the format question was
        // answered.
        QCOMPARE(dialogs.shown().size(), 1);
        QCOMPARE(rec.texts().size(), answer ? 1 : 0);

        // The document's master row count must equal the dataset's, so no row is dropped.
        QCOMPARE(doc.masterRows, data.recordCount());
        const QStringList texts = allTexts(doc);
        QVERIFY(texts.contains(QStringLiteral("宏达商贸有限公司")));
        QVERIFY(texts.contains(name));
        for (int p = 0; p < doc.pages.size(); ++p) {
            // Every page must carry its own page number and the total page count in this exact
            // footer format.
            QVERIFY(doc.pageTexts(p).contains(QStringLiteral("第 %1 页  共 %2 页").arg(p + 1).arg(doc.pages.size())));
            for (const ReportTextItem &t : doc.pages[p].texts) {
                // A tolerance of 0.01 allows for layout rounding; every text item must lie within
                // the left and right margins and above the bottom margin.
                QVERIFY2(t.rect.left() >= page.margins.left - 0.01 && t.rect.right() <= doc.pageWidth - page.margins.right + 0.01,
                         qPrintable(t.text()));
                QVERIFY2(t.rect.bottom() <= doc.pageHeight - page.margins.bottom + 0.01, qPrintable(t.text()));
                // A cell that shows nothing but the part of a value is worse than an empty one.
                QVERIFY2(!t.text().contains(QChar(0xFFFD)), qPrintable(t.text()));
            }
        }

        if (c.source == Source::Shipment || c.source == Source::Purchase || c.source == Source::Settlement) {
            // The heading names the document the window shows; the total stands in capitals.
            const Dataset &sfk = f.dm().DataSfk;
            // The heading must show the 单号 of DataSfk's current row.
            QVERIFY(texts.contains(QStringLiteral("单号：") + sfk.value(QStringLiteral("单号")).toString()));
            // Settlement totals come from sfk_je_jy, the other documents' totals from je.
            const QString amountField = c.source == Source::Settlement ? QStringLiteral("sfk_je_jy") : QStringLiteral("je");
            qint64 total = 0;
            for (int r = 0; r < data.recordCount(); ++r)
                total += data.valueAt(r, data.fieldIndex(amountField)).moneyUnits();
            // A nonzero total keeps the capital-numeral check from passing on a trivial amount.
            QVERIFY(total != 0);
            const QString capital = chineseCapitalAmount(total);
            QVERIFY2(std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.endsWith(QStringLiteral("（大写）：") + capital); }),
                     qPrintable(capital));
        }
        if (c.source == Source::PartnerGoods) {
            // Every line of every shipment and purchase of the partner prints under its document.
            const qint64 lines = f.scalar(QStringLiteral("SELECT count(*) FROM kcmx k JOIN sfk s ON s.id=k.sf_id WHERE s.dw_id=%1")
                                              .arg(f.busiestPartner()));
            QVERIFY(lines > 0);
            QSet<QString> goods;
            const Dataset &kcsp = f.dm().DataKcsp;
            for (int r = 0; r < kcsp.recordCount(); ++r)
                goods.insert(kcsp.valueAt(r, kcsp.fieldIndex(QStringLiteral("商品名称"))).toString());
            // Each line must print its goods name once as a whole item; for example, 12 lines must
            // give 12 matching items.
            const int goodsNames = int(std::count_if(texts.cbegin(), texts.cend(), [&](const QString &t) { return goods.contains(t); }));
            QCOMPARE(goodsNames, int(lines));
        }
        if (c.source == Source::Unsettled || c.source == Source::GoodsLines) {
            // The names are the file's, not blanks: groups by partner or staff and the
            // detail list's 往来单位 and 业务员 columns depend on them.
            QSet<QString> partners;
            // Each row's partner and staff names must match lookups by dw_id and xszg_id, and the
            // partner name must not be empty.
            for (int r = 0; r < data.recordCount(); ++r) {
                const auto key = [&](const char *field) { return data.valueAt(r, data.fieldIndex(QString::fromUtf8(field))).toInt(); };
                const QString partner = textOf(f.dm().ConKVL, QStringLiteral("SELECT 单位名称 FROM 往来单位 WHERE id=%1").arg(key("dw_id")));
                QVERIFY(!partner.isEmpty());
                QCOMPARE(data.valueAt(r, data.fieldIndex(QStringLiteral("单位名称"))).toString(), partner);
                QCOMPARE(data.valueAt(r, data.fieldIndex(QStringLiteral("员工姓名"))).toString(),
                         textOf(f.dm().ConKVL, QStringLiteral("SELECT 员工姓名 FROM 公司员工 WHERE id=%1").arg(key("xszg_id"))));
                partners.insert(partner);
            }
            // More than one partner means grouping by partner produces more than one group.
            QVERIFY(partners.size() > 1);
            if (name == QStringLiteral("未结帐明细表")) {
                for (const QString &partner : partners)
                    QVERIFY2(texts.contains(partner), qPrintable(partner));
            }
        }
        if (!sort.isEmpty()) {
            // One subtotal per innermost group, in the order the sort gave the rows.
            QSet<QString> groups;
            // The group key joins the values of the sort fields with '|'; for example, the sort
            // 单位名称,员工姓名 over two partners with two staff each gives four keys, and so four items
            // ending in 小计.
            const QStringList fields = sort.split(QLatin1Char(','));
            for (int r = 0; r < data.recordCount(); ++r) {
                QStringList key;
                for (const QString &fld : fields)
                    key << data.valueAt(r, data.fieldIndex(fld)).toString();
                groups.insert(key.join(QLatin1Char('|')));
            }
            // Both the Yes and No variants must print one subtotal per innermost group.
            QCOMPARE(int(std::count_if(texts.cbegin(), texts.cend(), [](const QString &t) { return t.endsWith(QStringLiteral("小计")); })),
                     int(groups.size()));
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed for
// the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestReportSamples)
#include "test_report_samples.moc"
