// Benchmark of the eighteen reports on the large sample, each loaded as its window
// loads it (summaries sorted as the runner sorts them, with their details): reading
// the same rows from the datasets alone through the report links, the time until the
// preview shows its first page, until every page is laid out, the memory the packed
// pages hold, the peak memory of the process once they are laid out and again after
// the PDF export of every page, and that export's time, in the same run.
// Summaries are sorted before the clock starts: the sort belongs to the dataset.
// Times are processor seconds of this process (the machine is shared), the first page
// also as wall-clock seconds. The PDFs stay in DIR/report-pdf for a look.
// Usage: bench_reports [DIR] [REPORT...]  (DIR holds KVL.DTA; when it has none, the
// large sample is written there first). Runs offscreen when no display is set.
#include "LargeSample.h"
#include "ReportCases.h"
#include "Timing.h"

#include "BaseQueries.h"
#include "ProgramSession.h"
#include "ReportLinks.h"
#include "ReportLookup.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"
#include "ReportVariables.h"
#include "Statement.h"
#include "datakvl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using namespace kvl;
using namespace kvl::bench;

namespace {

// Every field of every row the template's data bands walk, read through the links alone.
qint64 readRows(const ReportTemplate &tpl, const ReportDataRegistry &reg)
{
    QString master, detail;
    for (const ReportBand &b : tpl.bands) {
        if (b.type == ReportBand::Type::MasterData && master.isEmpty())
            master = b.link;
        if (b.type == ReportBand::Type::DetailData && detail.isEmpty())
            detail = b.link;
    }
    ReportDataSource *m = reg.source(master);
    ReportDataSource *d = detail.isEmpty() ? nullptr : reg.source(detail);
    const QStringList mf = m->fieldNames();
    const QStringList df = d ? d->fieldNames() : QStringList();
    qint64 sink = 0;
    for (m->first(); !m->eof(); m->next()) {
        for (const QString &f : mf)
            sink += m->value(f).toString().size();
        if (d)
            for (d->first(); !d->eof(); d->next())
                for (const QString &f : df)
                    sink += d->value(f).toString().size();
    }
    return sink;
}

// The peak resident memory since the last reset, in MB.
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

double cpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double cpuOnce(const std::function<void()> &work)
{
    const double start = cpuSeconds();
    work();
    return cpuSeconds() - start;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString dir = args.isEmpty() ? QString() : args.first();
    const QStringList only = args.mid(1);
    const QString file = largeSample(dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral("KVL.DTA")));
    session().setAppDir(QFileInfo(file).absolutePath() + QLatin1Char('/'));
    TDataModKvl dm;
    if (!session().connected()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    if (scalar(dm, QStringLiteral("SELECT count(*) FROM report")) < 18) {
        std::fprintf(stderr, "%s holds no report templates (kvl-mkdata DIR --add-templates)\n", qPrintable(file));
        return 1;
    }
    dm.DataReport.open();
    const QString pdfDir = QFileInfo(file).absolutePath() + QStringLiteral("/report-pdf");
    QDir().mkpath(pdfDir);
    std::printf("%-34s %8s %7s %9s %9s %9s %9s %8s %8s %8s %8s %9s %10s\n", "report", "rows", "pages", "read cpu",
                "first", "first cpu", "last cpu", "base MB", "pages MB", "laid MB", "peak MB", "PDF cpu", "gap cpu ms");
    for (const Case &c : kCases) {
        const QString name = QString::fromUtf8(c.name);
        if (!only.isEmpty() && !only.contains(name))
            continue;
        ReportVariables variables;
        Dataset &data = load(dm, c.source, variables);
        if (*c.sort)
            data.setSortText(QString::fromUtf8(c.sort));
        variables.insert(QStringLiteral("ShowMX"), Value::boolean(true));
        variables.insert(QStringLiteral("公司名称"), Value(session().companyName()));
        LocateReport(dm.DataReport, name);
        const ReportTemplate tpl = ReportTemplate::fromJson(dm.DataReport.value(QStringLiteral("Template")).toBytes(), name);
        const ReportLinks links(dm);
        const double read = cpuOnce([&] { readRows(tpl, links.registry()); });

        resetPeak();
        const double base = peakMb();
        double first = 0, firstCpu = 0, last = 0, pdf = 0, laidOut = 0, pagesMb = 0, gap = 0;
        int pages = 0;
        {
            // As the runner shows it: the window first, the pages while it is shown.
            QElapsedTimer t;
            t.start();
            const double cpu0 = cpuSeconds();
            ReportPreview preview(tpl, links.registry(), variables, {}, nullptr, ReportPreview::Layout::WhileShown);
            QObject::connect(&preview, &ReportPreview::pagesReady, [&] {
                if (first == 0) {
                    first = double(t.nsecsElapsed()) / 1e9;
                    firstCpu = cpuSeconds() - cpu0;
                }
            });
            // The longest stretch of processor time in which the window took no event while
            // the pages were laid out: a timer due every millisecond notes each time it runs.
            QTimer tick;
            tick.setInterval(1);
            double lastTick = -1;
            QObject::connect(&tick, &QTimer::timeout, [&] {
                const double now = cpuSeconds();
                if (lastTick >= 0 && !preview.document().complete)
                    gap = std::max(gap, now - lastTick);
                lastTick = now;
            });
            tick.start();
            preview.show();
            while (!preview.document().complete)
                QCoreApplication::processEvents();
            tick.stop();
            last = cpuSeconds() - cpu0;
            pages = int(preview.document().pages.size());
            laidOut = peakMb();
            pagesMb = double(preview.document().pages.packedBytes()) / (1024 * 1024);
            const QString pdfFile = pdfDir + QLatin1Char('/') + name + QStringLiteral(".pdf");
            pdf = cpuOnce([&] { preview.writePdf(pdfFile); });
        }
        const double peak = peakMb();
        std::printf("%-34s %8d %7d %9.3f %9.3f %9.3f %9.3f %8.0f %8.1f %8.0f %8.0f %9.2f %10.1f\n", qPrintable(name),
                    data.recordCount(), pages, read, first, firstCpu, last, base, pagesMb, laidOut, peak, pdf,
                    gap * 1000);
        std::fflush(stdout);
        if (*c.sort)
            data.setSortText(QString());
    }
    return 0;
}
