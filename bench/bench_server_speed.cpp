// The common actions on the large sample in a data file and on the same books on a server
// (started by the run as the tests start theirs, the books moved there as 迁移到服务器
// moves them), one after the other in the same run, each figure wall-clock time (the
// server's work is another process's): the start up to the main window (the data module
// made: connection, upgrade check, master lists, program values) with the first partner's
// documents listed, the partner with the most documents chosen in 办理业务, 保存 of a
// five-line shipment, the first refresh of each statistics window and of aging after the
// start and again after a save, and the 未结帐明细表 preview's first page. The goal: none
// above twice the file's time, 保存 under 30 ms.
// Usage: bench_server_speed [--dir DIR] [--scale S] [--repeat N]  (DIR keeps the sample
// between runs; S the share of the large sample's documents; N runs of each figure).
#include "BenchOptions.h"
#include "LargeSample.h"
#include "ReportCases.h"
#include "TestServer.h"

#include "AgingFilter.h"
#include "AgingRanges.h"
#include "DocumentNumber.h"
#include "DocumentOpening.h"
#include "DocumentRules.h"
#include "ReportLinks.h"
#include "ReportLookup.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"
#include "ReportTemplates.h"
#include "Schema.h"
#include "ServerBooks.h"
#include "ServerDialect.h"
#include "StatisticsRefresh.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kvl;
using namespace kvl::bench;

namespace {

double ms(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

double best(int runs, const std::function<void()> &work)
{
    double out = ms(work);
    for (int i = 1; i < runs; ++i)
        out = std::min(out, ms(work));
    return out;
}

struct Figure
{
    const char *action;
    double file = 0, server = 0;
    double limit = 0; // an absolute goal on the server, ms; 0: none beyond twice the file's
};

// A shipment of five lines of the sample's goods for `partner`, as 保存 sends it.
DocumentDraft fiveLines(Connection &conn, qint64 partner, int round)
{
    DocumentDraft d;
    d.kind = DocumentKind::Shipment;
    d.partnerId = partner;
    d.date = QDate::currentDate();
    d.number = ProposeDocumentNumber(conn, DocumentKind::Shipment);
    d.lines = bench::goodsLines(conn, 5, round * 5, 3, 12);
    return d;
}

struct Yes : Questions
{
    bool ask(const QString &) override { return true; }
};

// Every action on the books the session is set to (the data file in its folder, or the server).
void measure(int repeat, double Figure::*engine, std::vector<Figure> &figures)
{
    auto put = [&](size_t i, double value) { figures[i].*engine = value; };
    qint64 first = 0, busiest = 0;
    {
        // Made and let go before the clock: the engine's own first reading of its pages.
        TDataModKvl warm;
        first = scalar(warm, QStringLiteral("SELECT min(id) FROM 往来单位"));
        busiest =
            scalar(warm, QStringLiteral("SELECT dw_id FROM sfk GROUP BY dw_id ORDER BY count(*) DESC, dw_id LIMIT 1"));
    }
    auto list = [](TDataModKvl &dm, qint64 partner) {
        const DatasetQuery q = PartnerDocumentsQuery(partner, true);
        dm.DataSfk.close();
        dm.DataSfk.setSql(q.sql);
        for (const auto &[name, value] : q.params)
            dm.DataSfk.setParam(name, value);
        dm.DataSfk.open();
        return dm.DataSfk.recordCount();
    };
    put(0, best(repeat, [&] {
            TDataModKvl dm;
            list(dm, first);
        }));
    TDataModKvl dm;
    if (!session().connected())
        qFatal("the books did not open");
    int shown = 0;
    put(1, best(repeat, [&] { shown = list(dm, busiest); }));
    std::printf("  the busiest partner (%lld) has %d documents\n", static_cast<long long>(busiest), shown);

    // 保存: the median of several, the worst beside it.
    std::vector<double> saves;
    Yes yes;
    for (int i = 0; i < std::max(5, 2 * repeat + 1); ++i) {
        const DocumentDraft d = fiveLines(dm.ConKVL, busiest, i);
        DocumentResult r;
        saves.push_back(ms([&] { r = SaveGoodsDocument(dm.ConKVL, d, yes); }));
        if (r.outcome != DocumentResult::Done)
            qFatal("not saved: %s", qPrintable(r.message));
    }
    std::sort(saves.begin(), saves.end());
    put(2, saves[saves.size() / 2]);
    put(3, saves.back());

    const QDate today = QDate::currentDate();
    const UnsettledFilter open = UnsettledFilter::defaults(today);
    const GoodsStatsFilter goods = GoodsStatsFilter::defaults(today);
    AgingFilter aging;
    aging.jzhrq = today;
    const QList<AgingRange> ranges = AgingRanges::load(dm.ConKVL);
    dm.DataTJ_zl.close();
    AgingFilter::defineFields(dm.DataTJ_zl, ranges);
    put(4, ms([&] { refreshUnsettled(open); }));
    put(5, ms([&] { refreshGoodsStats(goods); }));
    put(6, ms([&] { refreshAging(aging, ranges); }));
    // After a save (of another clerk, on the server): the changed documents read again.
    const std::function<void()> refreshes[] = {[&] { refreshUnsettled(open); }, [&] { refreshGoodsStats(goods); },
                                               [&] { refreshAging(aging, ranges); }};
    for (size_t w = 0; w < 3; ++w) {
        std::vector<double> after;
        for (int i = 0; i < std::max(3, repeat); ++i) {
            SaveGoodsDocument(dm.ConKVL, fiveLines(dm.ConKVL, busiest, i), yes);
            after.push_back(ms(refreshes[w]));
        }
        std::sort(after.begin(), after.end());
        put(7 + w, after[after.size() / 2]);
    }

    // 未结帐明细表: the window's rows (the first refresh made them current) and the
    // preview until its first page is laid out.
    ReportVariables variables;
    Dataset &data = load(dm, Source::Unsettled, variables);
    variables.insert(QStringLiteral("ShowMX"), Value::boolean(true));
    variables.insert(QStringLiteral("公司名称"), Value(session().companyName()));
    dm.DataReport.open();
    const QString name = QStringLiteral("未结帐明细表");
    if (!LocateReport(dm.DataReport, name))
        qFatal("no template %s", qPrintable(name));
    const ReportTemplate tpl =
        ReportTemplate::fromJson(dm.DataReport.value(QStringLiteral("Template")).toBytes(), name);
    const ReportLinks links(dm);
    put(10, best(repeat, [&] {
            ReportPreview preview(tpl, links.registry(), variables, {}, nullptr, ReportPreview::Layout::WhileShown);
            bool ready = false;
            QObject::connect(&preview, &ReportPreview::pagesReady, [&] { ready = true; });
            preview.show();
            while (!ready && !preview.document().complete)
                QCoreApplication::processEvents();
        }));
    std::printf("  未结帐明细表 over %d rows\n", data.recordCount());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const BenchOptions o = BenchOptions::read(app.arguments(), {QString(), 1, 3});
    const QString dir = o.dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/kvl-server-speed") : o.dir;
    QDir().mkpath(dir);
    const int divisor = o.divisor();
    const QString sample = divisor == 1 ? largeSample(dir + QStringLiteral("/KVL.DTA"))
                                        : scaledSample(dir + QStringLiteral("/KVL-%1.DTA").arg(divisor), divisor);

    // The run works on a copy, with the report templates the program stores in a new file.
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("KVL.DTA"));
    if (!QFile::copy(sample, file))
        qFatal("cannot copy %s", qPrintable(sample));
    {
        Connection c;
        c.connect(file, Schema::databasePassword());
        ReportTemplates::store(c);
    }

    std::vector<Figure> figures = {
        {"start: data module and the first partner's documents"},
        {"办理业务: the partner with the most documents"},
        {"保存 of a five-line shipment (median)", 0, 0, 30},
        {"保存 of a five-line shipment (worst)"},
        {"未结帐统计: first refresh after the start"},
        {"进出商品统计: first refresh after the start"},
        {"账龄分析: first refresh after the start"},
        {"未结帐统计: first refresh after a save"},
        {"进出商品统计: first refresh after a save"},
        {"账龄分析: first refresh after a save"},
        {"未结帐明细表: the preview's first page"},
    };

    session().setAppDir(work.path() + u'/');
    std::printf("data file (%s):\n", qPrintable(file));
    measure(o.repeat, &Figure::file, figures);

    // Durable as a shop's server is: a commit written to the disk before it is answered,
    // as the data file's is.
    test::TestServer server(QStringLiteral("-c fsync=on -c synchronous_commit=on -c full_page_writes=on"));
    if (!server.started())
        qFatal("the server did not start: %s", qPrintable(server.output()));
    const ServerSettings books = server.newDatabase();
    {
        // The books as they were before the file's own run: a fresh copy of the sample.
        const QString again = work.filePath(QStringLiteral("moved.DTA"));
        QFile::copy(sample, again);
        Connection from, to;
        from.connect(again, Schema::databasePassword());
        ReportTemplates::store(from);
        to.connectServer(books);
        QElapsedTimer t;
        t.start();
        const MaintenanceResult moved = MoveBooksToServer(from, to);
        if (moved.outcome != MaintenanceResult::Done)
            qFatal("the books did not move: %s", qPrintable(moved.message));
        std::printf("books moved to the server in %.1f s\n", double(t.elapsed()) / 1000);
    }
    if (app.arguments().contains(QStringLiteral("--explain"))) {
        // How the server runs the statements whose rows the statistics keep.
        Connection c;
        c.connectServer(books);
        for (const StatisticsQuery &q :
             {UnsettledFilter::everyDocument(), GoodsStatsFilter::everyLine(), AgingFilter::everyDocument()}) {
            EngineError error;
            const ServerResult r =
                c.server()->run("EXPLAIN (ANALYZE, COSTS OFF) " + ServerDialect::translate(q.text()).sql, {}, &error);
            std::printf("\n%s\n", qPrintable(q.text().left(300)));
            for (int i = 0; r.get() && i < r.rows(); ++i)
                std::printf("  %s\n", qPrintable(r.value(i, 0).toString()));
            if (!r.get())
                std::printf("  %s\n", qPrintable(error.description));
        }
    }
    session().setServer(books);
    std::printf("server (%s):\n", qPrintable(books.describe()));
    measure(o.repeat, &Figure::server, figures);
    session().setServer(std::nullopt);

    std::printf("\n%-56s %10s %10s %7s  %s\n", "action", "file ms", "server ms", "ratio", "goal");
    for (const Figure &f : figures) {
        const double ratio = f.file > 0 ? f.server / f.file : 0;
        const bool met = f.limit > 0 ? f.server <= f.limit : ratio <= 2;
        std::printf("%-56s %10.1f %10.1f %7.2f  %s\n", f.action, f.file, f.server, ratio,
                    f.limit > 0 ? (met ? "under 30 ms: met" : "under 30 ms: NOT MET")
                                : (met ? "at most twice: met" : "at most twice: NOT MET"));
    }
    return 0;
}
