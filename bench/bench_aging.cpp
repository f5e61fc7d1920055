// Benchmark of the aging analysis (账龄分析) and the statement of account on the
// large sample (ten years, 3,000 partners, 200,000 open documents): the window's
// refresh as it runs on every change of a filter, beside the bare engine stepping
// the same statement on the same connection in the same run; at today's date, at
// an as-of date two years back and with a partner name typed. Before the figures
// the results are checked against plain SQL that reckons each open document's
// age with the engine's date arithmetic, and each partner's statement over the
// whole history against his open balance in the business window's statement.
// The window sums from every shipment and purchase held in memory, read again
// only after a write; the refresh that reads them is timed apart.
// Figures are the best of five runs, in this thread's processor time and in wall
// clock (on a shared machine the wall clock mostly measures the wait for a processor).
// Usage: bench_aging [DIR]   (DIR/KVL.DTA is used, or written there first)
#include "AgingFilter.h"
#include "BaseQueries.h"
#include "Connection.h"
#include "DataGrid.h"
#include "LargeSample.h"
#include "ProgramSession.h"
#include "Statement.h"
#include "StatementOfAccount.h"
#include "Timing.h"
#include "WorkingWindows.h"
#include "datakvl.h"
#include "yw_tj_zl.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>

#include <cstdio>

using namespace kvl;

namespace {

qint64 one(Connection &c, const QString &sql)
{
    Statement st(c, sql);
    return st.next() ? st.int64(0) : 0;
}

// The bare engine: the same statement, every row stepped and every column read.
qint64 bareRun(Connection &c, const StatisticsQuery &q)
{
    Statement st(c, q.text());
    for (const auto &[name, value] : q.params())
        st.bind(name, value);
    qint64 rows = 0;
    while (st.next()) {
        for (int i = 0; i < st.columnCount(); ++i)
            (void)st.value(i);
        ++rows;
    }
    return rows;
}

bool check(bool ok, const char *what)
{
    std::printf("  %-66s %s\n", what, ok ? "ok" : "FAILED");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    const QString file = bench::largeSample(dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral("KVL.DTA")));
    session().setAppDir(QFileInfo(file).absolutePath() + u'/');
    TDataModKvl dm;
    if (!session().connected())
        return 1;
    Connection &c = dm.ConKVL;
    const QDate today = QDate::currentDate();
    std::printf("%lld partners, %lld documents, %lld open shipments and purchases\n", one(c, "SELECT count(*) FROM 往来单位"),
                one(c, "SELECT count(*) FROM sfk"),
                one(c, "SELECT count(*) FROM sfk WHERE 类别<>'结帐' AND id NOT IN (SELECT sfid_mx FROM jzmx)"));

    QWidget panel;
    panel.resize(1200, 700);
    auto *w = new TFMyw_tj_zl(&panel);
    WorkingWindows::placeIn(w, &panel);
    w->openWithDefaults(today);

    bool ok = true;
    std::printf("checks against plain SQL:\n");
    for (const QDate &asOf : {today, today.addYears(-2)}) {
        w->endDate()->setDate(asOf);
        w->flushRefresh();
        const QString d = asOf.toString(QStringLiteral("yyyy-MM-dd"));
        const QString open = QStringLiteral(
            "FROM sfk s WHERE s.类别 IN ('出货','进货') AND date(s.制单日期)<='%1' AND s.id NOT IN "
            "(SELECT j.sfid_mx FROM jzmx j, sfk t WHERE t.id=j.sf_id AND date(t.制单日期)<='%1')").arg(d);
        const qint64 total = one(c, "SELECT sum(s.应收款金额（出货）-s.结帐、应付款金额（进货）) " + open);
        const qint64 old = one(c, "SELECT sum(s.应收款金额（出货）-s.结帐、应付款金额（进货）) " + open +
                                      QStringLiteral(" AND julianday('%1')-julianday(date(s.制单日期))>365").arg(d));
        const qint64 partners = one(c, "SELECT count(DISTINCT s.dw_id) " + open);
        qint64 units = 0;
        w->grid()->footerSum(0, w->grid()->columnOfField(QStringLiteral("合计")), &units);
        ok = check(units == total, qPrintable(QStringLiteral("%1: footer 合计 = open amount (%2)").arg(d).arg(total / 10000))) && ok;
        w->grid()->footerSum(0, w->grid()->columnOfField(AgingFilter::rangeField(5)), &units);
        ok = check(units == old, qPrintable(QStringLiteral("%1: footer 超过365天 = amount aged over 365 days").arg(d))) && ok;
        ok = check(dm.DataTJ_zl.recordCount() == partners, qPrintable(QStringLiteral("%1: one row per partner (%2)").arg(d).arg(partners))) && ok;
    }
    {
        int equal = 0, partners = 0;
        Statement ids(c, QStringLiteral("SELECT id FROM 往来单位 ORDER BY id"));
        QList<qint64> all;
        while (ids.next())
            all << ids.int64(0);
        for (qint64 p : all) {
            ++partners;
            const StatementOfAccount s{p, QDate(1900, 1, 1), today};
            s.open(dm.DataDzd, 0);
            const qint64 open = one(c, QStringLiteral("SELECT ifnull(sum(应收款余额),0) FROM (%1 WHERE sfk.dw_id=%2)")
                                           .arg(BaseQueries::dataSfk())
                                           .arg(p));
            equal += StatementOfAccount::closing(dm.DataDzd) == open;
        }
        ok = check(equal == partners, qPrintable(QStringLiteral("whole-history statement = open balance, %1 of %2 partners")
                                                     .arg(equal)
                                                     .arg(partners))) && ok;
    }

    std::printf("\nrefresh (best of 5, ms)             window cpu  bare engine cpu   window wall  bare wall   rows\n");
    struct Case
    {
        const char *name;
        QDate asOf;
        QString partnerName;
    };
    const Case cases[] = {{"today", today, {}},
                          {"as of two years back", today.addYears(-2), {}},
                          {"today, a name typed", today, QStringLiteral("贸易")}};
    auto *name = w->findChild<QLineEdit *>(QStringLiteral("dw"));
    for (const Case &cs : cases) {
        w->endDate()->setDate(cs.asOf);
        name->setText(cs.partnerName);
        w->flushRefresh();
        auto refresh = [&] {
            w->qshrqChange();
            w->flushRefresh();
        };
        qint64 rows = 0;
        const StatisticsQuery q = w->filter().query(w->ranges());
        auto bareWork = [&] { rows = bareRun(c, q); };
        const double window = bench::bestCpuSeconds(refresh, 5) * 1000, bare = bench::bestCpuSeconds(bareWork, 5) * 1000;
        const double windowWall = bench::bestSeconds(refresh, 5) * 1000, bareWall = bench::bestSeconds(bareWork, 5) * 1000;
        std::printf("%-32s %12.1f %16.1f %13.1f %10.1f %6lld\n", cs.name, window, bare, windowWall, bareWall, rows);
    }
    name->clear();

    // After any write to the file the first refresh reads every shipment and purchase
    // into memory again; the refreshes after it sum from there.
    {
        w->endDate()->setDate(today);
        w->flushRefresh();
        auto rereadRefresh = [&] {
            c.exec(QStringLiteral("UPDATE PH SET dw=dw"));
            w->qshrqChange();
            w->flushRefresh();
        };
        const double cpu = bench::bestCpuSeconds(rereadRefresh, 3) * 1000, wall = bench::bestSeconds(rereadRefresh, 3) * 1000;
        std::printf("%-32s %12.1f %16s %13.1f\n", "after a write (documents re-read)", cpu, "", wall);
        std::printf("documents held in memory: %d rows, %.1f MB\n", dm.DataTJ_zlmx.recordCount(),
                    double(dm.DataTJ_zlmx.memoryBytes() + dm.DataTJ_zlmx.textBytes()) / (1024.0 * 1024.0));
    }

    const qint64 busy = one(c, "SELECT dw_id FROM sfk GROUP BY dw_id ORDER BY count(*) DESC LIMIT 1");
    const double statement = bench::bestCpuSeconds(
                                 [&] {
                                     ReportVariables variables;
                                     StatementOfAccount{busy, QDate(today.year(), 1, 1), today}.prepare(dm, variables);
                                 },
                                 5)
                             * 1000;
    std::printf("\nstatement of the busiest partner (%lld documents in all), this year: %.1f ms cpu, %d lines\n",
                one(c, QStringLiteral("SELECT count(*) FROM sfk WHERE dw_id=%1").arg(busy)), statement, dm.DataDzd.recordCount());
    w->close();
    return ok ? 0 : 1;
}
