// What the books' own rules cost, on the large sample: a shipment of ten lines and a
// settlement of three documents saved through the program's rules, in the books with their
// rules and in a copy with the rules set aside (the bare layout, as before them), the same
// run; and the consistency check that admits books coming in, beside the engine's own
// quick_check of the same file. Figures are processor time, best of several runs.
// Usage: bench_books_rules [DIR]   DIR holds KVL.DTA (written there when missing)
#include "LargeSample.h"
#include "Timing.h"

#include "BooksCheck.h"
#include "BooksRules.h"
#include "Connection.h"
#include "DataFilePassword.h"
#include "DocumentRules.h"
#include "Statement.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace kvl;

namespace {

struct Yes : Questions
{
    bool ask(const QString &) override { return true; }
};

// Saves in one run on `conn`: a shipment of ten lines, then a settlement of it and two more
// open documents of its partner. Returns the processor seconds of each (best of `runs`).
std::pair<double, double> saves(Connection &conn, int runs)
{
    Yes yes;
    qint64 partner = 0;
    {
        Statement st(conn,
                     QStringLiteral("SELECT dw_id FROM sfk WHERE 类别='出货' GROUP BY dw_id ORDER BY count(*) DESC "
                                    "LIMIT 1"));
        st.next();
        partner = st.int64(0);
    }
    int n = 0;
    qint64 last = 0;
    const double shipment = bench::bestCpuSeconds(
        [&] {
            DocumentDraft d;
            d.kind = DocumentKind::Shipment;
            d.partnerId = partner;
            d.date = QDate(2026, 12, 1);
            d.number = QStringLiteral("RB%1").arg(++n, 8, 10, QLatin1Char('0'));
            d.lines = bench::goodsLines(conn, 10, n % 40, 3, 12);
            last = SaveGoodsDocument(conn, d, yes).id;
        },
        runs);
    const double settlement = bench::bestCpuSeconds(
        [&] {
            DocumentDraft s;
            s.kind = DocumentKind::Settlement;
            s.partnerId = partner;
            s.date = QDate(2026, 12, 2);
            s.number = QStringLiteral("RJ%1").arg(++n, 8, 10, QLatin1Char('0'));
            Statement open(conn, QStringLiteral("SELECT d.id FROM sfk d JOIN 单据未结 o ON o.id = d.id WHERE "
                                                "d.dw_id = ? AND d.类别 = '出货' AND o.未结金额 > 0 ORDER BY d.id DESC "
                                                "LIMIT 3"));
            open.bind(1, Value::integer(partner));
            while (open.next())
                s.settles << open.int64(0);
            const DocumentResult r = SaveSettlementDocument(conn, s);
            if (r.outcome != DocumentResult::Done)
                std::printf("settlement not saved: %s\n", qPrintable(r.message));
        },
        runs);
    (void)last;
    return {shipment, settlement};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString sample = bench::largeSample(dir + QStringLiteral("/KVL.DTA"));
    const QString ruled = tmp.filePath(QStringLiteral("ruled.dta")), bare = tmp.filePath(QStringLiteral("bare.dta"));
    QFile::copy(sample, ruled);
    QFile::copy(sample, bare);
    {
        Connection c;
        c.connect(bare, DataFilePassword());
        // The triggers go; the numbers' index stays, which the program's own lookup of a
        // number uses either way.
        for (const QString &drop : BooksRules::dropStatements())
            if (drop.startsWith(QLatin1String("DROP TRIGGER")))
                c.exec(drop);
    }
    constexpr int runs = 15;
    Connection withRules, without;
    withRules.connect(ruled, DataFilePassword());
    without.connect(bare, DataFilePassword());
    const auto [ruledShipment, ruledSettlement] = saves(withRules, runs);
    const auto [bareShipment, bareSettlement] = saves(without, runs);
    std::printf("save a shipment of 10 lines:      %7.2f ms with the rules, %7.2f ms without (%.2fx)\n",
                ruledShipment * 1e3, bareShipment * 1e3, ruledShipment / bareShipment);
    std::printf("save a settlement of 3 documents: %7.2f ms with the rules, %7.2f ms without (%.2fx)\n",
                ruledSettlement * 1e3, bareSettlement * 1e3, ruledSettlement / bareSettlement);
    QString fault;
    const double check = bench::bestCpuSeconds([&] { fault = BooksCheck::firstFault(withRules); }, 3);
    const double quick = bench::bestCpuSeconds(
        [&] {
            Statement st(withRules, QStringLiteral("PRAGMA quick_check"));
            while (st.next()) {}
        },
        3);
    std::printf("consistency check of the whole books: %8.1f ms; the engine's quick_check: %8.1f ms (%.2fx)%s%s\n",
                check * 1e3, quick * 1e3, check / quick, fault.isEmpty() ? "" : "  FAULT: ", qPrintable(fault));
    return fault.isEmpty() ? 0 : 1;
}
