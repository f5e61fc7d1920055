// The report runner on real data files of the small sample with the shipped templates:
// the lookup by prefix and its message, the summary question, the grid's dataset given
// back on every path, the template write-back, and the link adapter over master/detail.
#include "DatasetReportSource.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ReportLinks.h"
#include "ReportPreview.h"
#include "ReportRunnerFixture.h"
#include "ReportVariables.h"
#include "ReportWriteBack.h"
#include "RunReport.h"
#include "yw_tj_wjz.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>

#include <stdexcept>

using namespace kvl;
using namespace kvl::test;

namespace {

// The exact wording of the format question the runner asks when the summary flag is on;
// summaryQuestion compares the recorded text against it character for character, so any change to
// the runner's wording must also be made here.
const QString kSummaryQuestion = QStringLiteral(
    "汇总表有两种格式  1、不带明细的汇总表\u30002、带明细的分类汇总表\n\n\u3000\u3000如果您选 1 请按［是(Y)］键，  选 2 请按［否(N)］键。");

// The preview lays its pages out once it shows; its handler reads them when they are done.
ReportPreview *previewOf(QDialog &d)
{
    // qobject_cast gives null when the dialog is not a ReportPreview; the wait is then skipped and
    // null is returned, so callers that dereference the result depend on the first modal being the
    // preview.
    auto *p = qobject_cast<ReportPreview *>(&d);
    // qWaitFor runs the event loop until the document reports complete or 20000 ms pass; on
    // timeout only a warning is printed and the partly laid out preview is still returned, so the
    // failure shows up in the caller's comparisons rather than here.
    if (p && !QTest::qWaitFor([p] { return p->document().complete; }, 20000))
        qWarning("the preview had not laid out every page after 20 s");
    return p;
}

// Gathers the text items of every page in page order into one list, so a contains() check asks
// whether a string stands as a whole item anywhere in the document; a document with no pages gives
// an empty list.
QStringList allTexts(const ReportDocument &doc)
{
    QStringList out;
    for (int p = 0; p < doc.pages.size(); ++p)
        out << doc.pageTexts(p);
    return out;
}

// The grid's dataset as a user sees it: its order, its current row, its views.
struct GridState
{
    // The sort text as last set on the dataset; an empty string means no sort.
    QString sort;
    // The id of the current row, so two states that differ only in position compare unequal as
    // long as ids are distinct.
    Value id;
    // Whether the dataset's controls are disabled at the moment of capture.
    bool frozen;
    // The defaulted equality compares all three members, so a restored sort with a moved cursor or
    // a leftover freeze still fails.
    bool operator==(const GridState &) const = default;
};

GridState stateOf(const Dataset &d)
{
    return {d.sortText(), d.value(QStringLiteral("id")), d.controlsDisabled()};
}

} // namespace

namespace QTest {
// This specialisation lets QCOMPARE print both GridState values on a mismatch; qstrdup hands QTest
// a heap copy, which QTest frees after printing.
template <>
char *toString(const GridState &s)
{
    return qstrdup(qPrintable(QStringLiteral("sort \"%1\", id %2, %3").arg(s.sort, s.id.toString(),
                                                                          s.frozen ? "frozen" : "live")));
}
} // namespace QTest

class TestReportRunner : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the name passed to RunReport, the name expected inside the brackets of the
    // message (trimmed), and whether the stored 未结帐明细表 row is deleted first so that no row begins
    // with that name.
    void missingTemplate_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("removeDetailList");
        QTest::newRow("未结帐明细表 without its row") << "未结帐明细表" << "未结帐明细表" << true;
        QTest::newRow("blanks around the name") << "  未结帐明细表 " << "未结帐明细表" << true;
        QTest::newRow("a name no row begins with") << "月度报表" << "月度报表" << false;
        QTest::newRow("a longer name than the row's") << "未结帐明细表（全部）" << "未结帐明细表（全部）" << false;
        // Every name begins with the empty text; finding the first template would print it.
        QTest::newRow("blank name") << "   " << "" << false;
    }
    // Every row must end with exactly one warning, no dialog, and the grid's dataset unchanged.
    void missingTemplate()
    {
        QFETCH(QString, asked);
        QFETCH(QString, shown);
        QFETCH(bool, removeDetailList);
        // The callback edits the report table through the fixture's connection; it only deletes
        // when the row asks for it, so the other rows run against the full set of shipped
        // templates.
        ReportRunnerFixture f([&](Connection &c) {
            if (removeDetailList)
                c.exec(QStringLiteral("DELETE FROM report WHERE Name='未结帐明细表'"));
        });
        Dataset &ysk = f.openUnsettled();
        ysk.setSortText(QStringLiteral("单号 DESC"));
        // moveTo(4) assumes at least five unsettled rows; together with the descending sort it
        // makes any reset by the runner show up in the final comparison.
        ysk.moveTo(4);
        const GridState before = stateOf(ysk);

        MessageRecorder rec;
        // ModalHandlers records every modal dialog; an empty shown() list proves that no preview
        // was opened.
        ModalHandlers dialogs;
        // The arguments are the request (name and variables), the dataset, the freeze flag, the
        // summary flag and the group sort, in the order the other tests use.
        RunReport({asked, {}}, ysk, true, true, QStringLiteral("单位名称"));

        // For the blank row, shown is empty and the message holds empty brackets, which shows the
        // run stops instead of taking the first template by the empty prefix.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("找不到［%1］的报表文件！").arg(shown)});
        QCOMPARE(rec.transcript().first().kind, MessageKind::Warning);
        QCOMPARE(rec.transcript().first().title, QStringLiteral("《Kavelo》应收应付款管理系统 3.6"));
        QVERIFY(dialogs.shown().isEmpty());
        QCOMPARE(stateOf(ysk), before);
    }

    // The row order of table report decides which of two names sharing a beginning is found.
    void prefixSearch_data()
    {
        // longerFirst moves the shorter name's row behind the longer name's row; found is the
        // template name the preview must load.
        QTest::addColumn<bool>("longerFirst");
        QTest::addColumn<QString>("found");
        QTest::newRow("as stored, shorter name first") << false << "未结帐汇总表－往来单位";
        QTest::newRow("shorter name moved behind") << true << "未结帐汇总表－往来单位＋业务员";
    }
    void prefixSearch()
    {
        QFETCH(bool, longerFirst);
        QFETCH(QString, found);
        ReportRunnerFixture f([&](Connection &c) {
            if (!longerFirst)
                return;
            c.exec(QStringLiteral("INSERT INTO report (Name, Template) SELECT Name, Template FROM report "
                                  "WHERE Name='未结帐汇总表－往来单位'"));
            c.exec(QStringLiteral("DELETE FROM report WHERE Id=(SELECT min(Id) FROM report WHERE Name='未结帐汇总表－往来单位')"));
        });
        Dataset &ysk = f.openUnsettled();
        MessageRecorder rec;
        // The report is a summary and the summary flag is set, so the format question comes first;
        // Yes answers it so that the run reaches the preview.
        rec.queueAnswer(QMessageBox::Yes);
        ModalHandlers dialogs;
        QString shown;
        // The handler records the name of the template the preview really loaded, then accepts;
        // unexpected() equal to 0 confirms that no other modal appeared.
        dialogs.enqueue([&](QDialog &d) {
            shown = previewOf(d)->reportTemplate().name;
            d.accept();
        });
        RunReport({QStringLiteral("未结帐汇总表－往来单位"), {}}, ysk, true, true, QStringLiteral("单位名称"));
        QCOMPARE(shown, found);
        QCOMPARE(dialogs.unexpected(), 0);
        // The run leaves DataReport open on the row it found.
        QVERIFY(f.dm().DataReport.isActive());
        QCOMPARE(f.dm().DataReport.value(QStringLiteral("Name")).toString(), found);
    }

    void summaryQuestion_data()
    {
        // ask is passed as the summary flag, answer is the queued button (0 when nothing is
        // asked), and showMX is the value the preview must print.
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("showMX");
        QTest::newRow("是: the summary alone") << true << int(QMessageBox::Yes) << false;
        QTest::newRow("否: grouped with details") << true << int(QMessageBox::No) << true;
        QTest::newRow("no question: ShowMX kept") << false << 0 << false;
    }
    void summaryQuestion()
    {
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(bool, showMX);
        ReportRunnerFixture f;
        Dataset &ysk = f.openUnsettled();
        // When asking, the request carries the opposite of the expected ShowMX, so a run that
        // ignored the answer would print the wrong value: Yes must give false and No must give
        // true. Without the question, false goes in and must come out unchanged.
        const ReportVariables asked{{QStringLiteral("ShowMX"), Value::boolean(!ask ? false : !showMX)}};
        MessageRecorder rec;
        if (ask)
            rec.queueAnswer(QMessageBox::StandardButton(answer));
        ModalHandlers dialogs;
        bool numbersPrinted = false;
        Value printedShowMX;
        dialogs.enqueue([&](QDialog &d) {
            printedShowMX = previewOf(d)->variables().value(QStringLiteral("ShowMX"));
            const QStringList texts = allTexts(previewOf(d)->document());
            // The first row's 单号 appearing as a whole text item is taken as proof that detail
            // lines were printed; the summary alone does not print document numbers.
            numbersPrinted = texts.contains(ysk.valueAt(0, ysk.fieldIndex(QStringLiteral("单号"))).toString());
            d.accept();
        });
        RunReport({QStringLiteral("未结帐汇总表－业务员"), asked}, ysk, true, ask, QStringLiteral("员工姓名"));

        QCOMPARE(printedShowMX, Value::boolean(showMX));
        QCOMPARE(numbersPrinted, showMX);
        if (ask) {
            QCOMPARE(rec.texts(), QStringList{kSummaryQuestion});
            QCOMPARE(rec.transcript().first().kind, MessageKind::Question);
            // Besides its text, the question must be a Question kind with exactly Yes and No
            // buttons.
            QCOMPARE(rec.transcript().first().buttons, MessageButtons::YesNo);
        } else {
            QVERIFY(rec.transcript().isEmpty());
        }
    }

    // The company name prints as the file holds it now: the maintenance dialog may have
    // renamed the company after the main window came up, without a new data module.
    void companyNameAsItStandsNow()
    {
        ReportRunnerFixture f;
        Dataset &ysk = f.openUnsettled();
        const ReportVariables summaryAlone{{QStringLiteral("ShowMX"), Value::boolean(false)}};
        // session() is shared by every test function in the process, so the original name is saved
        // here and put back after the loop.
        const QString before = session().companyName();
        // Two runs with different names prove the runner reads the company name on each run
        // instead of keeping a copy from an earlier one.
        for (const QString &name : {QStringLiteral("远航贸易"), QStringLiteral("远航贸易（新）")}) {
            session().setCompanyName(name);
            ModalHandlers dialogs;
            QStringList texts;
            dialogs.enqueue([&](QDialog &d) {
                texts = allTexts(previewOf(d)->document());
                d.accept();
            });
            RunReport({QStringLiteral("未结帐汇总表－业务员"), summaryAlone}, ysk, true, false,
                      QStringLiteral("员工姓名"));
            QVERIFY2(texts.contains(name), qPrintable(name));
        }
        session().setCompanyName(before);
    }

    // Sort, current row and views come back however the preview ends.
    void datasetRestored_data()
    {
        // The four ways a run can end: a normal accept, an exception thrown from inside the
        // preview, a stored template that cannot be loaded, and a group sort naming a missing
        // field.
        QTest::addColumn<QString>("ending");
        QTest::newRow("preview closed") << "closed";
        QTest::newRow("error inside the preview") << "throws";
        QTest::newRow("damaged template") << "damaged";
        QTest::newRow("sort field unknown") << "badsort";
    }
    void datasetRestored()
    {
        QFETCH(QString, ending);
        const QString name = QStringLiteral("未结帐汇总表－往来单位＋业务员");
        ReportRunnerFixture f([&](Connection &c) {
            if (ending == QLatin1String("damaged"))
                c.exec(QStringLiteral("UPDATE report SET Template=X'7B2276657273696F6E223A' WHERE Name='%1'").arg(name));
        });
        Dataset &ysk = f.openUnsettled();
        ysk.setSortText(QStringLiteral("单号 DESC"));
        ysk.moveTo(5);
        const GridState before = stateOf(ysk);
        // A positive id proves that row 5 exists, so comparing the unchanged state is a real
        // check.
        QVERIFY(before.id.toInt() > 0);

        MessageRecorder rec;
        // No answers the format question; in the damaged case it is the first of the two recorded
        // messages, which shows the question is asked before the template is loaded.
        rec.queueAnswer(QMessageBox::No);
        ModalHandlers dialogs;
        GridState during;
        dialogs.enqueue([&](QDialog &d) {
            // Captures the state while the preview is up, that is, while the runner's own sort and
            // freeze are in force.
            during = stateOf(ysk);
            d.accept();
            // The throw comes after accept, so the exception leaves the modal and passes up
            // through RunReport; the test expects it to reach the caller.
            if (ending == QLatin1String("throws"))
                throw std::runtime_error("printer gone");
        });
        const QString sort = ending == QLatin1String("badsort") ? QStringLiteral("单位名称,没有的字段")
                                                                  : QStringLiteral("单位名称,员工姓名");
        bool thrown = false;
        try {
            RunReport({name, {}}, ysk, true, true, sort);
        } catch (const std::exception &) {
            thrown = true;
        }
        // An error inside the preview and a bad sort field both reach the caller as exceptions; a
        // damaged template is reported by a message and does not throw.
        QCOMPARE(thrown, ending == QLatin1String("throws") || ending == QLatin1String("badsort"));
        // In all four endings, the sort, the current row and the freeze come back as they were
        // before the run.
        QCOMPARE(stateOf(ysk), before);
        if (ending == QLatin1String("closed") || ending == QLatin1String("throws")) {
            // While printing, the rows stood in the order of the summary's groups, frozen.
            QCOMPARE(during.sort, QStringLiteral("单位名称,员工姓名"));
            QVERIFY(during.frozen);
        }
        if (ending == QLatin1String("damaged")) {
            QVERIFY(dialogs.shown().isEmpty());
            // The two messages are the format question and then the damaged-template warning,
            // whose text begins with the report's name.
            QCOMPARE(rec.texts().size(), 2);
            QVERIFY2(rec.texts().last().startsWith(QStringLiteral("报表［%1］的报表文件已损坏，无法打印").arg(name)),
                     qPrintable(rec.texts().last()));
            QCOMPARE(rec.transcript().last().kind, MessageKind::Warning);
        }
    }

    void freezeOnRequest_data()
    {
        // freeze is passed to RunReport; callerFroze makes the test disable controls itself before
        // the run.
        QTest::addColumn<bool>("freeze");
        QTest::addColumn<bool>("callerFroze");
        QTest::newRow("frozen while printing") << true << false;
        QTest::newRow("live while printing") << false << false;
        QTest::newRow("the caller's own freeze stays") << true << true;
    }
    void freezeOnRequest()
    {
        QFETCH(bool, freeze);
        QFETCH(bool, callerFroze);
        ReportRunnerFixture f;
        Dataset &ysk = f.openUnsettled();
        if (callerFroze)
            ysk.disableControls();
        ModalHandlers dialogs;
        bool frozenInside = false;
        dialogs.enqueue([&](QDialog &d) {
            frozenInside = ysk.controlsDisabled();
            d.accept();
        });
        RunReport({QStringLiteral("未结帐明细表"), {}}, ysk, freeze, false, QString());
        // Inside the preview, the dataset is frozen if either the request or the caller froze it.
        QCOMPARE(frozenInside, freeze || callerFroze);
        // After the run, the freeze is exactly the caller's: the runner removes its own freeze and
        // does not lift the caller's.
        QCOMPARE(ysk.controlsDisabled(), callerFroze);
        if (callerFroze) {
            // Balances the test's own disableControls; a single enable clearing it shows that the
            // runner's disable and enable calls cancelled out.
            ysk.enableControls();
            QVERIFY(!ysk.controlsDisabled());
        }
    }

    // Nothing to print is said at once: a summary does not first ask for its format.
    void emptyListIsNotShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("summary");
        QTest::newRow("detail list") << QStringLiteral("未结帐明细表") << false;
        QTest::newRow("summary") << QStringLiteral("未结帐汇总表－往来单位") << true;
    }
    void emptyListIsNotShown()
    {
        QFETCH(QString, name);
        QFETCH(bool, summary);
        ReportRunnerFixture f;
        Dataset &ysk = f.openUnsettled();
        // A filter on a 类别 value that no row has, so the list the report would print is empty.
        ysk.setFilterText(QStringLiteral("类别='没有'"));
        ysk.setFiltered(true);
        MessageRecorder rec;
        // Yes is queued but must not be used: the single recorded text is the empty-data message,
        // which shows that the format question was never asked.
        rec.queueAnswer(QMessageBox::Yes);
        ModalHandlers dialogs;
        RunReport({name, {}}, ysk, true, summary, summary ? QStringLiteral("单位名称") : QString());
        QVERIFY(dialogs.shown().isEmpty());
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("报表［%1］没有可以打印的数据！").arg(name)});
        // The empty case returns before applying a freeze or a sort, so neither is left behind.
        QVERIFY(!ysk.controlsDisabled());
        QCOMPARE(ysk.sortText(), QString());
    }

    // The preview belongs to the window that prints (a business window, an editor), not to
    // a statistics window made earlier and still open in the panel; without a window named
    // it belongs to the active one.
    void previewBelongsToThePrintingWindow()
    {
        ReportRunnerFixture f;
        // panel owns the statistics window and deletes it when panel goes out of scope at the end
        // of the test.
        QWidget panel;
        auto *statistics = new TFMyw_tj_wjz(&panel);
        QWidget printing;
        Dataset &links = f.openSettlementLinks();
        MessageRecorder rec;
        ModalHandlers dialogs;
        QList<QWidget *> owners;
        // One handler for each of the two runs; each handler records the parent of the dialog it
        // receives.
        for (int i = 0; i < 2; ++i)
            dialogs.enqueue([&](QDialog &d) {
                owners << d.parentWidget();
                d.accept();
            });
        // The third member of the request names the window that owns the preview; the second run
        // leaves it out.
        RunReport({QStringLiteral("结帐单"), {}, &printing}, links, true, false, QString());
        RunReport({QStringLiteral("结帐单"), {}}, links, true, false, QString());
        QCOMPARE(rec.texts(), QStringList());
        // With a window named, the preview's parent is that window; without one, it is the
        // application's active window, as read here after the runs.
        QCOMPARE(owners, (QList<QWidget *>{&printing, QApplication::activeWindow()}));
        QVERIFY(!owners.contains(statistics));
    }

    // Confirmed margins of 结帐单 go into its row; the next run starts with them.
    void pageSetupWrittenBack()
    {
        ReportRunnerFixture f;
        Dataset &links = f.openSettlementLinks();
        QVERIFY(links.recordCount() > 0);
        MessageRecorder rec;
        ModalHandlers dialogs;
        QByteArray changed;
        dialogs.enqueue([&](QDialog &d) {
            ReportPreview *p = previewOf(d);
            // Starts from the page setup the preview loaded, changes two margins, and applies the
            // result through the preview as the page setup dialog would.
            ReportPageSetup s = p->reportTemplate().page;
            s.margins.left = 24;
            s.margins.top = 18;
            p->applyPageSetup(s);
            // The serialized template after the change; the row stored by the run must hold
            // exactly these bytes.
            changed = p->reportTemplate().toJson();
            d.accept();
        });
        RunReport({QStringLiteral("结帐单"), {}}, links, true, false, QString());
        QVERIFY(rec.transcript().isEmpty());
        QVERIFY(!changed.isEmpty());
        QCOMPARE(f.storedTemplate(QStringLiteral("结帐单")), changed);
        // The write-back leaves DataReport closed.
        QVERIFY(!f.dm().DataReport.isActive());
        // The others stay as shipped.
        for (const ReportTemplates::Entry &e : ReportTemplates::all())
            if (e.name != QStringLiteral("结帐单"))
                QCOMPARE(f.storedTemplate(e.name), e.bytes);

        // The second run must load the stored margins, proving the row changed and not just the
        // preview's copy.
        ReportMargins next;
        dialogs.enqueue([&](QDialog &d) {
            next = previewOf(d)->reportTemplate().page.margins;
            d.accept();
        });
        RunReport({QStringLiteral("结帐单"), {}}, links, true, false, QString());
        QCOMPARE(next.left, 24.0);
        QCOMPARE(next.top, 18.0);
    }

    void writeBackRefusals()
    {
        ReportRunnerFixture f;
        MessageRecorder rec;
        // An unknown name gives the same not-found message as the runner, and nothing is written.
        RMReport1SaveReportSetting(QStringLiteral("不存在的报表"), QByteArrayLiteral("{}"));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("找不到［不存在的报表］的报表文件！")});

        // The row went away behind the open DataReport: the engine's refusal, nothing written.
        rec.clear();
        f.dm().DataReport.open();
        f.dm().ConKVL.exec(QStringLiteral("DELETE FROM report WHERE Name='结帐单'"));
        RMReport1SaveReportSetting(QStringLiteral("结帐单"), QByteArrayLiteral("{\"version\":1}"));
        // The write is refused with this message, and the dataset is returned to Browse, so no
        // edit is left pending.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("该记录已被其他用户删除或更改，不能按读出时的内容写入。\n\n请取消修改，并重新查询相关数据。")});
        QCOMPARE(f.dm().DataReport.state(), Dataset::State::Browse);
        // Exactly one row is gone, the deleted one, so the refused write did not insert a
        // replacement, and every other template keeps its shipped bytes.
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM report")), ReportTemplates::all().size() - 1);
        for (const ReportTemplates::Entry &e : ReportTemplates::all())
            if (e.name != QStringLiteral("结帐单"))
                QCOMPARE(f.storedTemplate(e.name), e.bytes);
    }

    // The goods lines of each document through RmSfk and its detail RmSfk_kcmx, in the
    // list's sort and filter, whether or not the list is frozen or its detail open.
    void adapterWalksMasterDetail_data()
    {
        // frozen disables the list's controls during the walk; detailOpen decides whether
        // DataSfk_kcmx is opened beforehand.
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<bool>("detailOpen");
        QTest::newRow("live list, detail open") << false << true;
        QTest::newRow("frozen list") << true << true;
        QTest::newRow("detail left closed") << false << false;
    }
    void adapterWalksMasterDetail()
    {
        QFETCH(bool, frozen);
        QFETCH(bool, detailOpen);
        ReportRunnerFixture f;
        // The partner with the most documents, so the sort and the filter have several rows to act
        // on.
        Dataset &sfk = f.openPartnerDocuments(f.busiestPartner());
        sfk.setSortText(QStringLiteral("单号 DESC"));
        sfk.setFilterText(QStringLiteral("类别<>'结帐'"));
        sfk.setFiltered(true);
        if (detailOpen)
            f.dm().DataSfk_kcmx.open();
        if (frozen)
            sfk.disableControls();

        const ReportLinks links(f.dm());
        ReportDataSource *master = links.registry().source(QStringLiteral("RmSfk"));
        ReportDataSource *detail = links.registry().source(QStringLiteral("RmSfk_kcmx"));
        QVERIFY(master && detail);
        QCOMPARE(master->fieldNames().first(), QStringLiteral("id"));
        // The adapter passes the field's display format through unchanged.
        QCOMPARE(master->displayFormat(QStringLiteral("应收款余额")), QStringLiteral(",0.00;;#"));
        int row = 0;
        // The adapter's nth master row must carry the id of the dataset's nth row, so it follows
        // the descending sort and the filter whether or not controls are disabled.
        for (master->first(); !master->eof(); master->next(), ++row) {
            const qint64 id = master->value(QStringLiteral("id")).toInt();
            QCOMPARE(id, sfk.valueAt(row, sfk.fieldIndex(QStringLiteral("id"))).toInt());
            QVERIFY(master->value(QStringLiteral("类别")).toString() != QStringLiteral("结帐"));
            qint64 sum = 0, lines = 0;
            // For each master row, the detail source yields that document's kcmx lines; their
            // count and their sum in money units must match direct queries by sf_id, even when the
            // detail dataset was left closed.
            for (detail->first(); !detail->eof(); detail->next(), ++lines)
                sum += detail->value(QStringLiteral("je")).moneyUnits();
            QCOMPARE(lines, f.scalar(QStringLiteral("SELECT count(*) FROM kcmx WHERE sf_id=%1").arg(id)));
            QCOMPARE(sum, f.scalar(QStringLiteral("SELECT sum(je) FROM kcmx WHERE sf_id=%1").arg(id)));
        }
        // The walk covers every filtered row, and requiring more than two rows makes the order
        // check meaningful.
        QCOMPARE(row, sfk.recordCount());
        QVERIFY(row > 2);
        // Once the master is past its last row, its values read as null.
        QVERIFY(master->value(QStringLiteral("id")).isNull());
        // Undoes the test's own disableControls so that the fixture is torn down unfrozen.
        if (frozen)
            sfk.enableControls();
    }

    // A heading reads the row the window stands on, even after a move to the last row.
    void headingReadsCurrentRow()
    {
        ReportRunnerFixture f;
        Dataset &sfk = f.openPartnerDocuments(f.busiestPartner());
        // After last() this dataset reports eof, yet the heading source must still give the
        // current row rather than nothing.
        sfk.last();
        QVERIFY(sfk.eof());
        const ReportLinks links(f.dm());
        ReportDataSource *heading = links.registry().source(QStringLiteral("RmSfk"));
        QVERIFY(!heading->eof());
        QCOMPARE(heading->value(QStringLiteral("单号")), sfk.value(QStringLiteral("单号")));
        // An unknown field reads as null instead of raising an error.
        QVERIFY(heading->value(QStringLiteral("没有的字段")).isNull());
        // A closed dataset has no rows to give.
        ReportDataSource *goods = links.registry().source(QStringLiteral("RmTJ_sp"));
        // RmTJ_sp's dataset is not opened in this test: the source reports eof both before and
        // after first(), and its values read as null.
        QVERIFY(goods->eof());
        goods->first();
        QVERIFY(goods->eof());
        QVERIFY(goods->value(QStringLiteral("单号")).isNull());
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReportRunner)
#include "test_report_runner.moc"
