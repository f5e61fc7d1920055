// The goods statistics window (进出商品统计) over ten years of the large sample,
// as a clerk uses it: the process's resident memory with ten years shown, and
// typing replayed at 8 keys a second into each filter box. For each box: the
// worst delay from a key's moment to the box holding it (the event loop busy with
// a refresh is what delays a key), and the time from the last key to the rows of
// the final text; each also in this thread's processor time, which is what an idle
// machine's clock shows (the benchmark's machine is shared). A fresh process, so
// the memory figure is the window's alone.
// Usage: bench_statistics_window [DIR]  (DIR holds KVL.DTA, as for bench_statistics;
// without one the large sample is written there first).
#include "DataGrid.h"
#include "FitColumnWidths.h"
#include "LargeSample.h"
#include "ProgramSession.h"
#include "datakvl.h"
#include "yw_tj_sp.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QKeyEvent>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace kvl;

namespace {

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString firstText(const QString &sql)
{
    Dataset &q = session().data()->query(sql);
    q.open();
    QString s = q.isEmpty() ? QString() : q.value(0).toString();
    q.close();
    return s;
}

double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Typed
{
    double worstKey = 0;   // ms from a key's moment to the box holding it
    double worstKeyCpu = 0; // the same in this thread's processor time (the machine is shared)
    double finalRows = -1; // ms from the last key to the rows of the whole text
    double finalRowsCpu = -1;
    int rows = 0;
};

// Types `text` into `box` at 8 keys a second, as the window system delivers keys:
// each at its moment, or as soon as the event loop is free again.
Typed typeInto(QLineEdit *box, const QString &text, Dataset &ds)
{
    constexpr double kEvery = 125.0;
    box->setFocus();
    QElapsedTimer clock;
    double lastKeyAt = -1, openedAt = -1;
    double lastKeyCpu = 0, openedCpu = -1;
    const auto link = QObject::connect(&ds, &Dataset::opened, [&] {
        if (lastKeyAt >= 0) {
            openedAt = double(clock.nsecsElapsed()) / 1e6;
            openedCpu = cpuNow();
        }
    });
    Typed r;
    clock.start();
    for (int i = 0; i < text.size(); ++i) {
        const double due = i * kEvery;
        // The processor time when the event loop last looked before the key's moment:
        // what the thread spends from then on (a refresh) is what keeps the key waiting.
        double cpuBefore = cpuNow();
        while (double(clock.nsecsElapsed()) / 1e6 < due) {
            cpuBefore = cpuNow();
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        // A key with its text, as the window system (or an input method's commit) delivers it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(text[i]));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(text[i]));
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
        const double shown = double(clock.nsecsElapsed()) / 1e6;
        r.worstKey = std::max(r.worstKey, shown - due);
        r.worstKeyCpu = std::max(r.worstKeyCpu, cpuNow() - cpuBefore);
        if (i == text.size() - 1) {
            lastKeyAt = shown;
            lastKeyCpu = cpuNow();
        }
    }
    while (openedAt < 0 && double(clock.nsecsElapsed()) / 1e6 < lastKeyAt + 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(link);
    r.finalRows = openedAt < 0 ? -1 : openedAt - lastKeyAt;
    r.finalRowsCpu = openedAt < 0 ? -1 : openedCpu - lastKeyCpu;
    r.rows = ds.recordCount();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("kvl_bench_statistics"));
    QDir().mkpath(dir);
    session().setAppDir(QDir(dir).absolutePath() + u'/');
    bench::largeSample(session().appDir() + QStringLiteral("KVL.DTA"));

    TDataModKvl dm;
    if (!session().connected())
        return 1;
    settle(200);
    const double before = residentMb();
    const QDate today = QDate::currentDate();
    TFMyw_tj_sp w;
    w.resize(1200, 760);
    QElapsedTimer opened;
    opened.start();
    w.openWithDefaults(today);
    const double firstOpen = double(opened.nsecsElapsed()) / 1e6;
    opened.restart();
    w.startDate()->setDate(today.addYears(-10));
    w.flushRefresh();
    const double tenYears = double(opened.nsecsElapsed()) / 1e6;
    settle(500);
    const double shown = residentMb();
    std::printf("进出商品统计: window opened on this year in %.0f ms, ten years in %.0f ms (%d lines)\n", firstOpen, tenYears,
                dm.DataTJ_sp.recordCount());
    std::printf("  resident memory: %.0f MB with ten years shown (%.0f MB before the window opened)   target 200 MB: %s\n",
                shown, before, shown <= 200 ? "met" : "NOT MET");
    std::printf("  of which the lines' values %.0f MB and texts %.0f MB, the engine's caches %.0f MB\n",
                double(dm.DataTJ_sp.memoryBytes()) / 1048576.0, double(dm.DataTJ_sp.textBytes()) / 1048576.0,
                double(sqlite3_memory_used()) / 1048576.0);

    // What a clerk would type: the start of real texts of the data file.
    const struct
    {
        const char *box;
        QString text;
    } boxes[] = {
        {"dh", firstText(QStringLiteral("SELECT substr(单号, 1, 6) FROM sfk WHERE 类别='出货' LIMIT 1 OFFSET 5000"))},
        {"dwbh", firstText(QStringLiteral("SELECT substr(单位编号, 1, 6) FROM 往来单位 LIMIT 1 OFFSET 12"))},
        {"dw", firstText(QStringLiteral("SELECT substr(单位名称, 1, 4) FROM 往来单位 LIMIT 1 OFFSET 12"))},
        {"yw", firstText(QStringLiteral("SELECT substr(员工姓名, 1, 3) FROM 公司员工 LIMIT 1 OFFSET 3"))},
        {"spbh", QStringLiteral("SP0012")},
        {"spmc", firstText(QStringLiteral("SELECT substr(商品名称, 1, 5) FROM 商品资料 LIMIT 1 OFFSET 40"))},
        {"splb", firstText(QStringLiteral("SELECT 商品类别 FROM 商品资料 LIMIT 1 OFFSET 40"))},
        {"spcd", firstText(QStringLiteral("SELECT 商品产地 FROM 商品资料 LIMIT 1 OFFSET 40"))},
    };
    std::printf("typing at 8 keys a second into each filter box, ten years shown:\n");
    double worst = 0, worstFinal = 0, worstCpu = 0, worstFinalCpu = 0;
    for (const auto &b : boxes) {
        auto *box = w.findChild<QLineEdit *>(QString::fromLatin1(b.box));
        if (!box || b.text.isEmpty())
            continue;
        const Typed t = typeInto(box, b.text, dm.DataTJ_sp);
        std::printf("  %-5s \"%s\"%*s worst key-to-box %6.1f ms (processor %5.1f)   last key to final rows %6.1f ms "
                    "(processor %5.1f)   %d lines\n",
                    b.box, qPrintable(b.text), int(10 - b.text.size() * (b.text.at(0).unicode() > 127 ? 2 : 1)), "",
                    t.worstKey, t.worstKeyCpu, t.finalRows, t.finalRowsCpu, t.rows);
        worst = std::max(worst, t.worstKey);
        worstFinal = std::max(worstFinal, t.finalRows);
        worstCpu = std::max(worstCpu, t.worstKeyCpu);
        worstFinalCpu = std::max(worstFinalCpu, t.finalRowsCpu);
        box->clear();
        w.flushRefresh();
        settle(100);
    }
    std::printf("  worst key-to-box %.1f ms, in processor time %.1f ms (target 50: %s); worst last key to final rows "
                "%.1f ms, in processor time %.1f ms\n",
                worst, worstCpu, worstCpu <= 50 ? "met" : "NOT MET", worstFinal, worstFinalCpu);

    // A click on each column title, as the grid's header sorts (ten years shown), and
    // 表格 → 最佳宽度 over the same rows; processor time of this thread.
    DataGrid &grid = *w.grid();
    const auto sortEveryColumn = [&](const char *when, bool each) {
        double worstSort = 0;
        QString worstSortColumn;
        for (int c : grid.visibleColumns()) {
            const double t0 = cpuNow();
            grid.setSortMarks({{c, false}});
            const double t1 = cpuNow();
            QApplication::processEvents();
            const double took = cpuNow() - t0;
            if (each)
                std::printf("    %s: %.1f ms sorting, %.1f ms after\n", qPrintable(grid.fieldNameOf(c)), t1 - t0,
                            cpuNow() - t1);
            if (took > worstSort) {
                worstSort = took;
                worstSortColumn = grid.fieldNameOf(c);
            }
        }
        grid.clearSortMarks();
        QApplication::processEvents();
        std::printf("a click on a column title over %d lines%s: worst %.1f ms of processor time (%s)   target 50: %s\n",
                    dm.DataTJ_sp.recordCount(), when, worstSort, qPrintable(worstSortColumn),
                    worstSort <= 50 ? "met" : "NOT MET");
    };
    sortEveryColumn("", true);
    const double fit0 = cpuNow();
    FitColumnWidths(grid);
    const double fit = cpuNow() - fit0;
    std::printf("best width over %d lines: %.0f ms of processor time   target 1000: %s\n", dm.DataTJ_sp.recordCount(),
                fit, fit <= 1000 ? "met" : "NOT MET");
    // A shipment saved, then the window's first refresh (a date moved by a day and
    // back, as the clerk would), and typing into a filter box right after a save; the
    // same after a grid layout stored. Processor time of this thread.
    {
        std::printf("after a save, ten years shown:\n");
        QDateEdit *from = w.startDate();
        const QDate tenYears = from->date();
        std::vector<double> refreshes;
        for (int i = 0; i < 5; ++i) {
            bench::saveShipment(dm.ConKVL);
            const double t0 = cpuNow();
            from->setDate(i % 2 ? tenYears : tenYears.addDays(1));
            w.flushRefresh();
            refreshes.push_back(cpuNow() - t0);
        }
        from->setDate(tenYears);
        w.flushRefresh();
        std::sort(refreshes.begin(), refreshes.end());
        std::printf("  进出商品统计 window: first refresh after a save: %.1f ms (median of 5; worst %.1f)   %d lines\n",
                    refreshes[2], refreshes.back(), dm.DataTJ_sp.recordCount());
        const double t0 = cpuNow();
        from->setDate(tenYears.addDays(1));
        w.flushRefresh();
        std::printf("  %-52s %.1f ms\n", "the same refresh with nothing changed:", cpuNow() - t0);
        from->setDate(tenYears);
        w.flushRefresh();
        auto *dwBox = w.findChild<QLineEdit *>(QStringLiteral("dw"));
        const QString name = firstText(QStringLiteral("SELECT substr(单位名称, 1, 4) FROM 往来单位 LIMIT 1 OFFSET 12"));
        if (dwBox && !name.isEmpty()) {
            bench::saveShipment(dm.ConKVL);
            const Typed t = typeInto(dwBox, name, dm.DataTJ_sp);
            std::printf(
                "  typing 单位名称 right after a save: worst key-to-box %.1f ms (processor %.1f)   target 50: %s\n",
                t.worstKey, t.worstKeyCpu, t.worstKeyCpu <= 50 ? "met" : "NOT MET");
            dwBox->clear();
            w.flushRefresh();
            settle(100);
        }
        dm.ConKVL.exec(QStringLiteral("INSERT INTO GridColSelect (Fname,UserID,TitleCaption,ColWidth,ColIndex) "
                                      "VALUES ('bench.Grid',1,'单号',80,0)"));
        const double l0 = cpuNow();
        from->setDate(tenYears.addDays(1));
        w.flushRefresh();
        std::printf("  %-52s %.1f ms\n", "first refresh after a layout stored:", cpuNow() - l0);
        from->setDate(tenYears);
        w.flushRefresh();
    }

    // The rows put in place after the saves sort as fast as those read whole.
    sortEveryColumn(", after the saves", false);
    std::printf("  resident memory at the end: %.0f MB\n", residentMb());
    return 0;
}
