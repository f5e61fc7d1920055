// A clerk's day through the rules alone, on a data file kvl-mkdata made: no
// window, no widget library linked. Each step is checked with plain SQL on the
// file. Every call takes its connection and answers; nothing program-wide is
// used, so several clerks can later run the same steps side by side.
#include "AccountStatement.h"
#include "AgingRanges.h"
#include "AutoBackupSettings.h"
#include "Connection.h"
#include "CreditLimits.h"
#include "DataFilePassword.h"
#include "DbError.h"
#include "DocumentNumber.h"
#include "DocumentOpening.h"
#include "DocumentRules.h"
#include "FileBytes.h"
#include "IndependentFigures.h"
#include "MaintenanceOperations.h"
#include "MaintenanceTexts.h"
#include "MasterData.h"
#include "OneValue.h"
#include "OpenAmountsSql.h"
#include "PasswordHash.h"
#include "ProgramParameters.h"
#include "RecordStamp.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "ServerBooks.h"
#include "ServerDialect.h"
#include "Session.h"
#include "Statement.h"
#include "Statistics.h"
#include "StatisticsSnapshot.h"
#include "Tables.h"
#include "TestServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>
#include <numeric>
#include <thread>

using namespace kvl;
using namespace kvl::test;

namespace {

constexpr qint64 U = 10000; // one unit in ten-thousandths

// The day runs on a data file, or (KVL_TEST_ENGINE=server) on the same books moved into a
// database on a server of the test's own, one server for every case.
bool onServer()
{
    return qgetenv("KVL_TEST_ENGINE") == "server";
}

test::TestServer &server()
{
    static test::TestServer s;
    if (!s.started())
        qFatal("no test server: %s", qPrintable(s.output()));
    return s;
}

// The clerk's answers, in order; every question asked is kept.
struct Answers : Questions
{
    QList<bool> queued;
    QStringList asked;
    bool ask(const QString &text) override
    {
        asked << text;
        return !queued.isEmpty() && queued.takeFirst();
    }
};

// The caller of a maintenance operation: questions answered from a queue, the file let
// go by closing the day's connection, everything shown kept in order.
struct Host : MaintenanceHost
{
    explicit Host(Connection &held) : held(held) {}
    Connection &held;
    QList<bool> answers;
    QStringList shown; // questions, progress texts and warnings told, each marked
    int released = 0;
    bool ask(const QString &text) override
    {
        shown << QStringLiteral("? ") + text;
        return !answers.isEmpty() && answers.takeFirst();
    }
    void releaseDataFile() override
    {
        ++released;
        held.disconnect();
    }
    void progress(const QString &text) override
    {
        if (!text.isEmpty())
            shown << QStringLiteral("… ") + text;
    }
    void tell(const QString &text) override { shown << QStringLiteral("! ") + text; }
};

// Every table of the file with its row count and, per column, the sum of its numbers and
// of the lengths of its values: equal for two files that hold the same rows, whatever
// order or pages the engine keeps them in.
QStringList tableSums(Connection &c)
{
    QStringList tables;
    {
        Statement st(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
        while (st.next())
            tables << st.text(0);
    }
    QStringList sums;
    for (const QString &table : tables) {
        QStringList terms{QStringLiteral("count(*)")};
        Statement cols(c, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        cols.bind(1, Value(table));
        while (cols.next()) {
            if (c.isServer()) {
                // The server keeps each column's type: its values and their text lengths.
                terms << QStringLiteral("count(\"%1\")").arg(cols.text(0))
                      << QStringLiteral("sum(length(CAST(\"%1\" AS TEXT)))").arg(cols.text(0));
                continue;
            }
            terms << QStringLiteral("total(CASE WHEN typeof(\"%1\") IN ('integer','real') THEN \"%1\" END)")
                         .arg(cols.text(0))
                  << QStringLiteral("total(length(quote(\"%1\")))").arg(cols.text(0));
        }
        Statement st(c, QStringLiteral("SELECT %1 FROM \"%2\"").arg(terms.join(QLatin1Char(',')), table));
        st.next();
        QStringList row{table};
        for (int i = 0; i < st.columnCount(); ++i)
            row << st.text(i);
        sums << row.join(QLatin1Char(' '));
    }
    return sums;
}

QStringList tableSums(const QString &path)
{
    Connection c;
    c.connectReadOnly(path, DataFilePassword());
    return tableSums(c);
}

DraftLine line(qint64 goods, qint64 sl, qint64 dj, qint64 je, qint64 id = 0)
{
    DraftLine l;
    l.id = id;
    l.goodsId = goods;
    l.goodsName = QStringLiteral("茶");
    l.quantity = sl;
    l.price = dj;
    l.amount = je;
    return l;
}

DocumentDraft draft(DocumentKind kind, const QString &number, QList<DraftLine> lines)
{
    DocumentDraft d;
    d.kind = kind;
    d.partnerId = 1;
    d.date = QDate(2026, 5, 6);
    d.number = number;
    d.remark = QStringLiteral(" 月结 ");
    d.lines = std::move(lines);
    return d;
}

// The day of the statistics: two partners, one staff member; shipments and
// purchases over half a year, and a settlement in March of the first partner's
// oldest shipment against his purchase.
struct Ledger
{
    qint64 oldShipment = 0, marchPurchase = 0, settlement = 0;
};

// The statistics' rows held by datasets of the caller's own, as a server would.
struct OwnSources
{
    explicit OwnSources(Connection &conn)
        : unsettled(conn), lines(conn), aging(conn), partners(conn), staff(conn), goods(conn)
    {
        sources().define();
    }
    StatisticsSources sources() { return {unsettled, lines, aging, {partners, staff, goods}}; }
    Dataset unsettled, lines, aging, partners, staff, goods;
};

// A fresh data file made by kvl-mkdata in `dir`; its path.
QString freshDataFile(const QTemporaryDir &dir)
{
    QProcess mk;
    mk.start(QStringLiteral(KVL_MKDATA), {dir.path()});
    if (!mk.waitForFinished(60000) || mk.exitCode() != 0)
        qFatal("kvl-mkdata failed: %s", mk.readAllStandardError().constData());
    return dir.filePath(QStringLiteral("KVL.DTA"));
}

// Runs clerk 0 and clerk 1 at the same moment, each on a thread of his own; the one whose
// result is done (the first when neither is).
int twoClerksAtOnce(const std::function<void(int)> &clerk, const DocumentResult (&results)[2])
{
    std::thread a(clerk, 0), b(clerk, 1);
    a.join();
    b.join();
    return results[0].outcome == DocumentResult::Done ? 0 : 1;
}

// A fresh data file with one partner (limit 1,000.00) and two goods items.
class Day
{
public:
    Day()
    {
        const QString path = freshDataFile(m_dir);
        if (onServer()) {
            Connection file;
            file.connect(path, DataFilePassword());
            conn.connectServer(server().newDatabase());
            const MaintenanceResult moved = MoveBooksToServer(file, conn);
            if (moved.outcome != MaintenanceResult::Done)
                qFatal("the books did not move to the server: %s", qPrintable(moved.message));
        } else {
            conn.connect(path, DataFilePassword());
        }
        conn.exec(QStringLiteral("INSERT INTO 往来单位 (id, 单位编号, 单位名称) VALUES (1, 'A1', '华东商行')"));
        conn.exec(QStringLiteral(
            "INSERT INTO 商品资料 (id, 商品编号, 商品名称) VALUES (1, 'S1', '绿茶'), (2, 'S2', '红茶')"));
        CreditLimits::write(conn, 1, 1000 * U);
    }

    qint64 scalar(const QString &sql) { return test::scalar(conn, sql); }
    // A table, trigger or index of the file's dialect made on the day's books.
    void layout(const QString &sql)
    {
        for (const QString &one : conn.isServer() ? ServerDialect::layoutStatements(sql) : QStringList{sql})
            conn.execNative(one);
    }
    QString text(const QString &sql) { return textOf(conn, sql); }
    QString counters() { return text(QStringLiteral("SELECT sfk||'/'||dh_ysk||'/'||dh_yfk||'/'||dh_sk FROM PH")); }
    qint64 rows()
    {
        return scalar(QStringLiteral("SELECT (SELECT count(*) FROM sfk)*1000+(SELECT count(*) FROM kcmx)"
                                     "+(SELECT count(*) FROM jzmx)*100"));
    }

    DocumentResult save(const DocumentDraft &d, QList<bool> answers = {})
    {
        Answers a;
        a.queued = std::move(answers);
        DocumentResult r = SaveGoodsDocument(conn, d, a);
        asked = a.asked;
        return r;
    }

    Connection conn;
    QStringList asked;

private:
    QTemporaryDir m_dir;
};

// Saves the statistics' day (see Ledger) and returns the ids it needs.
Ledger keepLedger(Day &day)
{
    day.conn.exec(QStringLiteral("INSERT INTO 往来单位 (id, 单位编号, 单位名称) VALUES (2, 'B2', '华南贸易')"));
    day.conn.exec(QStringLiteral("INSERT INTO 公司员工 (id, 员工编号, 员工姓名) VALUES (1, 'Y1', '王明')"));
    Ledger l;
    auto save = [&](DocumentKind kind, qint64 partner, const QDate &date, QList<DraftLine> lines,
                    std::optional<qint64> staff = std::nullopt) {
        DocumentDraft d = draft(kind, QString(), std::move(lines));
        d.partnerId = partner;
        d.date = date;
        d.staffId = staff;
        d.number = ProposeDocumentNumber(day.conn, kind);
        const DocumentResult r = day.save(d);
        if (r.outcome != DocumentResult::Done)
            qFatal("not saved: %s", qPrintable(r.message));
        return r.id;
    };
    using K = DocumentKind;
    l.oldShipment = save(K::Shipment, 1, QDate(2025, 10, 1), {line(1, 2 * U, 50 * U, 100 * U)});
    save(K::Shipment, 1, QDate(2026, 1, 15), {line(1, U, 120 * U, 120 * U), line(2, 4 * U, 20 * U, 80 * U)});
    l.marchPurchase = save(K::Purchase, 1, QDate(2026, 3, 1), {line(2, 5 * U, 10 * U, 50 * U)});
    save(K::Shipment, 1, QDate(2026, 4, 20), {line(2, 3 * U, 100 * U, 300 * U)}, 1);
    save(K::Shipment, 2, QDate(2026, 2, 10), {line(1, 8 * U, 50 * U, 400 * U)}, 1);
    save(K::Purchase, 2, QDate(2026, 5, 1), {line(1, U, 70 * U, 70 * U)});
    DocumentDraft jz = draft(K::Settlement, ProposeDocumentNumber(day.conn, K::Settlement), {});
    jz.date = QDate(2026, 3, 15);
    jz.settles = {l.oldShipment, l.marchPurchase};
    const DocumentResult settled = SaveSettlementDocument(day.conn, jz);
    if (settled.outcome != DocumentResult::Done)
        qFatal("settlement not saved: %s", qPrintable(settled.message));
    l.settlement = settled.id;
    return l;
}

} // namespace

class TestDomainDay : public QObject
{
    Q_OBJECT

private slots:
    void shipmentAndPurchaseStored()
    {
        Day day;
        QCOMPARE(ProposeDocumentNumber(day.conn, DocumentKind::Shipment), QStringLiteral("CH00000001"));
        const DocumentResult ch = day.save(draft(DocumentKind::Shipment, QStringLiteral(" CH00000001 "),
                                                 {line(1, 3 * U, 25000, 75000), line(2, 2 * U, 10 * U, 20 * U)}));
        QCOMPARE(ch.outcome, DocumentResult::Done);
        QCOMPARE(ch.number, QStringLiteral("CH00000001"));
        const DocumentResult jh =
            day.save(draft(DocumentKind::Purchase, QStringLiteral("JH1"), {line(2, U, 4 * U, 4 * U)}));
        QCOMPARE(jh.outcome, DocumentResult::Done);
        QCOMPARE(day.asked, QStringList());
        QCOMPARE(day.counters(), QStringLiteral("2/1/1/0"));
        QCOMPARE(ProposeDocumentNumber(day.conn, DocumentKind::Shipment), QStringLiteral("CH00000002"));

        Statement h(day.conn,
                    QStringLiteral("SELECT id, 类别, 单号, dw_id, 应收款金额（出货）, 结帐、应付款金额（进货）, 备注, "
                                   "substr(制单日期,1,10), 结帐 FROM sfk ORDER BY id"));
        const QStringList expected[] = {
            {"1", "出货", "CH00000001", "1", "275000", "0", "月结", "2026-05-06", "0"},
            {"2", "进货", "JH1", "1", "0", "40000", "月结", "2026-05-06", "0"},
        };
        for (const QStringList &row : expected) {
            QVERIFY(h.next());
            for (int c = 0; c < row.size(); ++c)
                QCOMPARE(h.text(c), row[c]);
        }
        QVERIFY(!h.next());
        QCOMPARE(day.text(QStringLiteral("SELECT group_concat(sf_id||':'||kcsp_id||':'||sl||':'||dj||':'||je, ' ') "
                                         "FROM (SELECT * FROM kcmx ORDER BY id)")),
                 QStringLiteral("1:1:30000:25000:75000 1:2:20000:100000:200000 2:2:10000:40000:40000"));

        // Edited: the first line changed, the second gone, one added; the total follows.
        const qint64 first = day.scalar(QStringLiteral("SELECT min(id) FROM kcmx WHERE sf_id=1"));
        DocumentDraft edit = draft(DocumentKind::Shipment, QStringLiteral("CH00000001"),
                                   {line(1, U, 5 * U, 5 * U, first), line(2, U, U, U)});
        edit.id = 1;
        QCOMPARE(day.save(edit).outcome, DocumentResult::Done);
        QCOMPARE(day.counters(), QStringLiteral("2/1/1/0"));
        QCOMPARE(day.text(QStringLiteral("SELECT group_concat(id||':'||kcsp_id||':'||je, ' ') FROM "
                                         "(SELECT * FROM kcmx WHERE sf_id=1 ORDER BY id)")),
                 QStringLiteral("%1:1:50000 4:2:10000").arg(first));
        QCOMPARE(day.scalar(QStringLiteral("SELECT 应收款金额（出货） FROM sfk WHERE id=1")), 6 * U);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("line");
        QTest::newRow("second line without goods") << 0 << "请选择商品资料！"
                                                   << "kcsp_spmc" << 1;
        QTest::newRow("goods without a name") << 1 << "请选择商品资料！"
                                              << "kcsp_spmc" << 1;
        QTest::newRow("quantity not typed") << 2 << "数量要大于０，请录入正确的数量！"
                                            << "sl" << 1;
        QTest::newRow("no date") << 3 << "请录入制单日期！"
                                 << "制单日期" << -1;
        QTest::newRow("number too long") << 4
                                         << "单号“CH-2026-0001”有 12 个字符，最多只能有 10 个字符，请改短单号后再保存！"
                                         << "单号" << -1;
        QTest::newRow("no lines") << 5 << "请添加商品明细！"
                                  << "kcsp_spmc" << -1;
    }
    void refusals()
    {
        QFETCH(int, change);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, line);
        Day day;
        DocumentDraft d =
            draft(DocumentKind::Shipment, QStringLiteral("CH1"), {::line(1, U, U, U), ::line(2, U, U, U)});
        switch (change) {
        case 0:
            d.lines[1].goodsId = 0;
            break;
        case 1:
            d.lines[1].goodsName = QStringLiteral(" ");
            break;
        case 2:
            d.lines[1].quantity.reset();
            break;
        case 3:
            d.date = QDate();
            break;
        case 4:
            d.number = QStringLiteral("CH-2026-0001");
            break;
        case 5:
            d.lines.clear();
            break;
        }
        const QString counters = day.counters();
        const DocumentResult r = day.save(d);
        QCOMPARE(r.outcome, DocumentResult::Refused);
        QCOMPARE(r.message, message);
        QCOMPARE(r.field, field);
        QCOMPARE(r.line, line);
        QCOMPARE(day.rows(), qint64(0));
        QCOMPARE(day.counters(), counters);
    }

    // A second line's figures as some writer other than the editor may send them: refused
    // with the editor's text, the cursor on the figure; what the editor itself makes goes in.
    void lineFigures_data()
    {
        QTest::addColumn<std::optional<qint64>>("quantity");
        QTest::addColumn<std::optional<qint64>>("price");
        QTest::addColumn<std::optional<qint64>>("amount");
        QTest::addColumn<QString>("message"); // empty: stored
        QTest::addColumn<QString>("field");
        using F = std::optional<qint64>;
        QTest::newRow("2 x 10 stored as 5")
            << F(2 * U) << F(10 * U) << F(5 * U) << "第2行的金额与数量×单价不符，请改正！"
            << "je";
        QTest::newRow("one ten-thousandth off")
            << F(2 * U) << F(10 * U) << F(20 * U + 1) << "第2行的金额与数量×单价不符，请改正！"
            << "je";
        QTest::newRow("negative amount") << F(U) << F(50 * U) << F(-50 * U) << "金额不能为负数，请录入正确的金额！"
                                         << "je";
        QTest::newRow("negative quantity") << F(-U) << F(50 * U) << F(-50 * U) << "数量不能为负数，请录入正确的数量！"
                                           << "sl";
        QTest::newRow("negative price") << F(U) << F(-50 * U) << F(-50 * U) << "单价不能为负数，请录入正确的单价！"
                                        << "dj";
        QTest::newRow("price 0") << F(U) << F(0) << F(0) << "商品单价要大于０，请录入正确的单价！"
                                 << "dj";
        QTest::newRow("amount not typed") << F(U) << F(U) << F() << "请录入金额！"
                                          << "je";
        QTest::newRow("quantity x price beyond the range") << F(1000000 * U) << F(10000000000 * U) << F(U)
                                                           << "计算结果超出系统充许范围，请录入正确的数量、单价和金额！"
                                                           << "je";
        QTest::newRow("quantity x price") << F(3 * U) << F(25000) << F(75000) << ""
                                          << "";
        QTest::newRow("price figured from the amount typed") << F(3 * U) << F(33333) << F(10 * U) << ""
                                                             << "";
        QTest::newRow("half a ten-thousandth rounded up") << F(5) << F(5000) << F(3) << ""
                                                          << "";
    }
    void lineFigures()
    {
        QFETCH(std::optional<qint64>, quantity);
        QFETCH(std::optional<qint64>, price);
        QFETCH(std::optional<qint64>, amount);
        QFETCH(QString, message);
        QFETCH(QString, field);
        Day day;
        DraftLine second = ::line(2, 0, 0, 0);
        second.quantity = quantity;
        second.price = price;
        second.amount = amount;
        const QString counters = day.counters();
        const DocumentResult r =
            day.save(draft(DocumentKind::Shipment, QStringLiteral("CH1"), {::line(1, U, U, U), second}));
        if (message.isEmpty()) {
            QCOMPARE(r.outcome, DocumentResult::Done);
            QCOMPARE(day.scalar(QStringLiteral("SELECT je FROM kcmx WHERE sf_id=%1 AND kcsp_id=2").arg(r.id)), *amount);
            return;
        }
        QCOMPARE(r.outcome, DocumentResult::Refused);
        QCOMPARE(r.message, message);
        QCOMPARE(r.field, field);
        QCOMPARE(r.line, 1);
        QCOMPARE(day.rows(), qint64(0));
        QCOMPARE(day.counters(), counters);
    }

    // The partner owes 900.00 on an open shipment; 200.00 more passes his 1,000.00.
    void creditQuestionAnsweredBothWays()
    {
        Day day;
        QCOMPARE(day.save(draft(DocumentKind::Shipment, QStringLiteral("CH1"), {line(1, U, 900 * U, 900 * U)})).outcome,
                 DocumentResult::Done);
        const qint64 before = day.rows();
        const DocumentDraft more = draft(DocumentKind::Shipment, QStringLiteral("CH2"), {line(2, U, 200 * U, 200 * U)});
        QCOMPARE(day.save(more, {false}).outcome, DocumentResult::Declined);
        QCOMPARE(day.asked, QStringList{QStringLiteral("保存后［华东商行］的应收款余额将达到 1,100.00 元，"
                                                       "超过信用额度 1,000.00 元，仍然保存吗？")});
        QCOMPARE(day.rows(), before);
        QCOMPARE(day.counters(), QStringLiteral("1/1/0/0"));
        QCOMPARE(day.save(more, {true}).outcome, DocumentResult::Done);
        QCOMPARE(day.asked.size(), 1);
        QCOMPARE(day.scalar(QStringLiteral("SELECT sum(应收款金额（出货）) FROM sfk")), 1100 * U);
        // A purchase is never asked about.
        QCOMPARE(
            day.save(draft(DocumentKind::Purchase, QStringLiteral("JH1"), {line(2, U, 5000 * U, 5000 * U)})).outcome,
            DocumentResult::Done);
        QCOMPARE(day.asked, QStringList());
    }

    void settlementSavedAndDeletedWithDocuments()
    {
        Day day;
        const qint64 ch = day.save(draft(DocumentKind::Shipment, "CH1", {line(1, U, 300 * U, 300 * U)})).id;
        const qint64 jh = day.save(draft(DocumentKind::Purchase, "JH1", {line(2, U, 100 * U, 100 * U)})).id;
        DocumentDraft jz = draft(DocumentKind::Settlement, QStringLiteral("JZ1"), {});
        jz.settles = {ch, jh};
        const DocumentResult saved = SaveSettlementDocument(day.conn, jz);
        QCOMPARE(saved.outcome, DocumentResult::Done);
        QCOMPARE(
            day.text(QStringLiteral(
                         "SELECT 类别||' '||应收款金额（出货）||' '||结帐、应付款金额（进货） FROM sfk WHERE id=%1")
                         .arg(saved.id)),
            QStringLiteral("结帐 0 %1").arg(200 * U));
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM jzmx WHERE sf_id=%1").arg(saved.id)), qint64(2));
        QCOMPARE(day.counters(), QStringLiteral("3/1/1/1"));

        Answers yes;
        yes.queued = {true, true, true};
        const DocumentResult settled = DeleteDocument(day.conn, ch, yes);
        QCOMPARE(settled.outcome, DocumentResult::Refused);
        QCOMPARE(settled.message, QStringLiteral("此单已经结帐，不能删除！"));
        QCOMPARE(yes.asked, QStringList());

        Answers no;
        QCOMPARE(DeleteDocument(day.conn, saved.id, no).outcome, DocumentResult::Declined);
        QCOMPARE(no.asked, QStringList{QStringLiteral("删除结帐单：JZ1\r\r记录删除后不能恢复，删除吗？")});
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM jzmx")), qint64(2));

        QCOMPARE(DeleteDocument(day.conn, saved.id, yes).outcome, DocumentResult::Done);
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM jzmx")), qint64(0));
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM sfk WHERE id=%1").arg(saved.id)), qint64(0));
        // Open again, the shipment goes with its line.
        QCOMPARE(DeleteDocument(day.conn, ch, yes).outcome, DocumentResult::Done);
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM kcmx WHERE sf_id=%1").arg(ch)), qint64(0));
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM sfk")), qint64(1));

        DocumentDraft empty = draft(DocumentKind::Settlement, QStringLiteral("JZ2"), {});
        const DocumentResult none = SaveSettlementDocument(day.conn, empty);
        QCOMPARE(none.outcome, DocumentResult::Refused);
        QCOMPARE(none.message, QStringLiteral("请添加未结帐单据！"));
    }

    // What the file refuses, or a document another clerk removed meanwhile, comes back
    // as a failure with the program's text; nothing is half stored, no counter moves.
    void failuresRollBack()
    {
        Day day;
        day.layout(QStringLiteral(
            "CREATE TRIGGER full BEFORE INSERT ON kcmx BEGIN SELECT RAISE(ABORT, '{B}磁盘已满{E}'); END"));
        const DocumentResult full = day.save(draft(DocumentKind::Purchase, "JH1", {line(1, U, U, U)}));
        QCOMPARE(full.outcome, DocumentResult::Failed);
        QCOMPARE(full.message, QStringLiteral("磁盘已满"));
        QCOMPARE(day.rows(), qint64(0));
        QCOMPARE(day.counters(), QStringLiteral("0/0/0/0"));
        day.conn.exec(QStringLiteral("DROP TRIGGER full"));
        // Goods the clerk chose, gone from the file before the save.
        const DocumentResult missing = day.save(draft(DocumentKind::Purchase, "JH1", {line(99, U, U, U)}));
        QCOMPARE(missing.outcome, DocumentResult::Failed);
        QCOMPARE(missing.message, QStringLiteral("［商品资料］中没有对应的记录！\r\r记录引用失败，请重新选择！"));
        QCOMPARE(day.rows(), qint64(0));
        QCOMPARE(day.counters(), QStringLiteral("0/0/0/0"));

        DocumentDraft d = draft(DocumentKind::Purchase, "JH1", {line(1, U, U, U)});
        d.id = day.save(d).id;
        day.conn.exec(QStringLiteral("DELETE FROM kcmx"));
        day.conn.exec(QStringLiteral("DELETE FROM sfk"));
        const DocumentResult gone = day.save(d);
        QCOMPARE(gone.outcome, DocumentResult::Failed);
        QVERIFY2(gone.message.endsWith(QStringLiteral("请取消修改，并重新查询相关数据。")), qPrintable(gone.message));
        QCOMPARE(day.rows(), qint64(0));
    }

    // The day's file backed up through the domain and restored into a fresh folder: the
    // restored file holds every row of the original, table by table.
    void backupAndRestoreKeepEveryRow()
    {
        Day day;
        const qint64 ch = day.save(draft(DocumentKind::Shipment, "CH1", {line(1, 3 * U, 25000, 75000)})).id;
        const qint64 jh = day.save(draft(DocumentKind::Purchase, "JH1", {line(2, U, 4 * U, 4 * U)})).id;
        DocumentDraft jz = draft(DocumentKind::Settlement, QStringLiteral("JZ1"), {});
        jz.settles = {ch, jh};
        QCOMPARE(SaveSettlementDocument(day.conn, jz).outcome, DocumentResult::Done);
        QTemporaryDir place;
        // On a server, its books written out as a data file are what a backup is made of.
        Connection none;
        const bool remote = day.conn.isServer();
        const QString data = remote ? place.filePath(QStringLiteral("服务器.DTA")) : day.conn.path();
        if (remote)
            QCOMPARE(WriteServerBooksToFile(day.conn, data).outcome, MaintenanceResult::Done);
        const QStringList before = remote ? tableSums(data) : tableSums(day.conn);
        QVERIFY2(before.filter(QRegularExpression(QStringLiteral("^(sfk|kcmx|jzmx) [1-9]"))).size() == 3,
                 qPrintable(before.join(QLatin1Char('\n'))));

        const QString backup = place.filePath(QStringLiteral("20260506.kvl"));
        Host host(remote ? none : day.conn);
        const MaintenanceResult made = BackupDataFile(data, backup, host);
        QCOMPARE(made.outcome, MaintenanceResult::Done);
        QCOMPARE(made.message, QStringLiteral("数据库备份成功！"));
        QCOMPARE(host.shown, QStringList{QStringLiteral("… 正在备份，请稍候......")});
        QCOMPARE(host.released, 1);
        QCOMPARE(tableSums(data), before);

        const QString fresh = place.filePath(QStringLiteral("新/KVL.DTA"));
        QVERIFY(QDir().mkpath(QFileInfo(fresh).path()));
        Host restoring(none);
        const MaintenanceResult restored = RestoreDataFile(backup, fresh, restoring);
        QCOMPARE(restored.outcome, MaintenanceResult::Done);
        QCOMPARE(restored.message, QStringLiteral("恢复成功！"));
        QCOMPARE(restoring.shown, QStringList{QStringLiteral("… 正在恢复，请稍候......")});
        QVERIFY(QFileInfo::exists(fresh));
        QCOMPARE(tableSums(fresh), before);
        if (!remote)
            return;
        // The restored file moved onto the server again and written out once more: the same rows.
        Connection restoredFile, again;
        restoredFile.connect(fresh, DataFilePassword());
        again.connectServer(server().newDatabase());
        QCOMPARE(MoveBooksToServer(restoredFile, again).outcome, MaintenanceResult::Done);
        restoredFile.disconnect();
        const QString back = place.filePath(QStringLiteral("再次.DTA"));
        QCOMPARE(WriteServerBooksToFile(again, back).outcome, MaintenanceResult::Done);
        QCOMPARE(tableSums(back), before);
    }

    // A restore refused leaves the data file as it was, byte for byte; a name that is the
    // data file's own is refused before the file is let go.
    void badBackupRefusedAndFileUntouched_data()
    {
        QTest::addColumn<QByteArray>("backup"); // empty: the data file's own name; "half": half a sound backup
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("released");
        const QString failed = QStringLiteral("操作过程中出错，没有恢复成功！");
        QTest::newRow("not a backup") << QByteArray("这不是备份文件") << int(MaintenanceResult::Failed) << failed << 1;
        QTest::newRow("a length and no stream")
            << QByteArray("\x00\x10\x00\x00xyz", 7) << int(MaintenanceResult::Failed) << failed << 1;
        QTest::newRow("half a sound backup") << QByteArray("half") << int(MaintenanceResult::Failed) << failed << 1;
        QTest::newRow("the data file itself")
            << QByteArray() << int(MaintenanceResult::Refused)
            << QStringLiteral("您所录入的文件与系统默认数据库名称相同，请重新录入！") << 0;
    }
    void badBackupRefusedAndFileUntouched()
    {
        QFETCH(QByteArray, backup);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(int, released);
        if (onServer())
            QSKIP("a restore into a server's books comes with the maintenance page");
        Day day;
        QCOMPARE(day.save(draft(DocumentKind::Shipment, "CH1", {line(1, U, 9 * U, 9 * U)})).outcome,
                 DocumentResult::Done);
        const QString data = day.conn.path();
        QTemporaryDir place;
        QString chosen = data.toLower();
        if (backup == "half") {
            Host maker(day.conn);
            QCOMPARE(BackupDataFile(data, place.filePath(QStringLiteral("好.kvl")), maker).outcome,
                     MaintenanceResult::Done);
            day.conn.connect(data, DataFilePassword());
            backup = test::fileBytes(place.filePath(QStringLiteral("好.kvl")));
            backup.chop(backup.size() / 2);
        }
        if (!backup.isEmpty()) {
            chosen = place.filePath(QStringLiteral("坏.kvl"));
            test::writeBytes(chosen, backup);
        }
        Host host(day.conn);
        const QByteArray bytes = test::fileBytes(data);
        const MaintenanceResult r = RestoreDataFile(chosen, data, host);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.message, message);
        QCOMPARE(host.released, released);
        QCOMPARE(test::fileBytes(data), bytes);
    }

    // 未结帐统计 and 进出商品统计 through the rules alone, on the day's file: rows
    // and totals as plain SQL on the file counts them, for the whole year and for
    // typed filters.
    void statisticsFiguresMatchTheFile_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("where");
        QTest::newRow("everything") << ""
                                    << ""
                                    << ""
                                    << "1=1";
        QTest::newRow("partner typed") << "华东"
                                       << ""
                                       << ""
                                       << "sfk.dw_id=1";
        QTest::newRow("staff typed") << ""
                                     << "王"
                                     << ""
                                     << "sfk.xszg_id=1";
        QTest::newRow("goods typed") << ""
                                     << ""
                                     << "绿"
                                     << "kcmx.kcsp_id=1";
    }
    void statisticsFiguresMatchTheFile()
    {
        QFETCH(QString, partner);
        QFETCH(QString, staff);
        QFETCH(QString, goods);
        QFETCH(QString, where);
        Day day;
        keepLedger(day);
        OwnSources own(day.conn);

        UnsettledFilter open = UnsettledFilter::defaults(QDate(2026, 12, 31));
        open.qshrq = QDate(2025, 1, 1);
        open.dw = partner;
        open.yw = staff;
        const bool byGoods = !goods.isEmpty();
        if (!byGoods) {
            const StatisticsRows rows = Statistics::unsettled(own.sources(), open);
            const UnsettledTotals t = Statistics::unsettledTotals(rows);
            Statement sql(day.conn, unsettledSql(where));
            QVERIFY(sql.next());
            QCOMPARE(
                figures(t.count, {t.receivable, t.payable, t.balance}),
                QStringLiteral("%1 %2 %3 %4").arg(sql.int64(0)).arg(sql.int64(1)).arg(sql.int64(2)).arg(sql.int64(3)));
            QVERIFY(t.count > 0);
            // The rows are the documents' own, in document order.
            QStringList ids;
            for (const quint32 r : rows.picked)
                ids << QString::number(rows.all->column(Sfk::id)->intAt(r));
            QCOMPARE(ids.join(u','), day.text(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM sfk WHERE "
                                                             "类别<>'结帐' AND id NOT IN (SELECT sfid_mx FROM jzmx) "
                                                             "AND %1 ORDER BY id)")
                                                  .arg(where)));
        }

        GoodsStatsFilter lines = GoodsStatsFilter::defaults(QDate(2026, 12, 31));
        lines.qshrq = QDate(2025, 1, 1);
        lines.dw = partner;
        lines.yw = staff;
        lines.spmc = goods;
        for (const bool openOnly : {false, true}) {
            lines.checkJZ = openOnly;
            const GoodsTotals t = Statistics::goodsTotals(Statistics::goodsLines(own.sources(), lines));
            Statement sql(day.conn, goodsSql(where, openOnly));
            QVERIFY(sql.next());
            QCOMPARE(figures(t.count, {t.quantity, t.shipped, t.purchased, t.balance}), QStringLiteral("%1 %2 %3 %4 %5")
                                                                                            .arg(sql.int64(0))
                                                                                            .arg(sql.int64(1))
                                                                                            .arg(sql.int64(2))
                                                                                            .arg(sql.int64(3))
                                                                                            .arg(sql.int64(4)));
            QVERIFY(t.count > 0);
        }
    }

    // 账龄分析 as of the day after the settlement and as of a day before it, when the
    // settled shipment and purchase were still open: each partner's buckets equal the
    // amounts plain SQL ages by days on the file.
    void agingBucketsMatchTheFile_data()
    {
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<int>("kind");
        QTest::newRow("after the settlement") << QDate(2026, 5, 6) << int(AgingFilter::All);
        QTest::newRow("before the settlement") << QDate(2026, 3, 10) << int(AgingFilter::All);
        QTest::newRow("receivables before the settlement") << QDate(2026, 3, 10) << int(AgingFilter::Receivable);
    }
    void agingBucketsMatchTheFile()
    {
        QFETCH(QDate, asOf);
        QFETCH(int, kind);
        Day day;
        keepLedger(day);
        OwnSources own(day.conn);
        const QList<AgingRange> ranges = AgingRanges::load(day.conn);
        AgingFilter f;
        f.jzhrq = asOf;
        f.lb = kind;
        const QList<AgingRow> rows = Statistics::agingRows(Statistics::aging(own.sources(), f, ranges), ranges.size());
        const QStringList got = agingCells(rows);
        const QStringList expected = agingBySql(day.conn, ranges, asOf, kind);
        QCOMPARE(got, expected);
        QCOMPARE(got.size(), 2);
    }

    // The first partner's statement over the first quarter: the balance brought
    // forward, each document of the period with what it adds, and the closing
    // balance, as plain SQL reckons them on the file.
    void statementOfAccountMatchesTheFile()
    {
        Day day;
        const Ledger l = keepLedger(day);
        const AccountStatement s{1, QDate(2026, 1, 1), QDate(2026, 3, 31)};
        const StatementFigures got = s.figures(day.conn);

        // What a document adds to the balance: a shipment its amount, a purchase less its
        // amount, a settlement less what it settled.
        const QString adds =
            QStringLiteral("CASE 类别 WHEN '出货' THEN 应收款金额（出货） WHEN '进货' THEN -结帐、应付款金额（进货） "
                           "ELSE 应收款金额（出货）-结帐、应付款金额（进货） END");
        const qint64 opening = day.scalar(
            QStringLiteral("SELECT ifnull(sum(%1),0) FROM sfk WHERE dw_id=1 AND 制单日期<'2026-01-01'").arg(adds));
        QCOMPARE(got.opening.units(), opening);
        QCOMPARE(opening, 100 * U);

        Statement sql(day.conn,
                      QStringLiteral("SELECT id, 类别, 单号, %1 FROM sfk WHERE dw_id=1 AND 制单日期>='2026-01-01' "
                                     "AND 制单日期<'2026-04-01' ORDER BY 制单日期, 单号, id")
                          .arg(adds));
        qint64 balance = opening;
        QStringList expected, lines;
        while (sql.next()) {
            balance += sql.int64(3);
            expected << QStringLiteral("%1 %2 %3 %4").arg(sql.text(0), sql.text(1), sql.text(2)).arg(balance);
        }
        for (const StatementLine &line : got.lines) {
            const qint64 change = line.increase.units() - line.decrease.units() - line.settled.units();
            lines << QStringLiteral("%1 %2 %3 %4").arg(line.id).arg(line.kind, line.number).arg(line.balance.units());
            QCOMPARE(change, day.scalar(QStringLiteral("SELECT %1 FROM sfk WHERE id=%2").arg(adds).arg(line.id)));
        }
        QCOMPARE(lines, expected);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(got.lines.last().id, l.settlement);
        QCOMPARE(got.closing.units(), balance);
        QCOMPARE(
            got.closing.units(),
            day.scalar(QStringLiteral("SELECT sum(%1) FROM sfk WHERE dw_id=1 AND 制单日期<'2026-04-01'").arg(adds)));
        QCOMPARE(AccountStatement::partner(day.conn, 1).name, QStringLiteral("华东商行"));
    }

    // A caller without the program's data module keeps its own session over its own
    // connection, with PH's values read through it as the program reads them at start.
    void sessionOverOwnConnection()
    {
        Day day;
        day.conn.exec(QStringLiteral("UPDATE PH SET UserName='华东贸易', pass='hash', BBH36='36', JPEG=X'FFD8FF'"));
        Session s(day.conn);
        QCOMPARE(s.connection(), &day.conn);
        QVERIFY(!s.connected());
        s.setAppDir(QStringLiteral("/opt/kvl/"));
        QCOMPARE(s.dataDir(), QStringLiteral("/opt/kvl/"));
        s.setDataDir(QStringLiteral("/home/clerk/.local/share/Kavelo/"));
        QCOMPARE(s.dataDir(), QStringLiteral("/home/clerk/.local/share/Kavelo/"));

        s.readProgramValues(*s.connection());
        QCOMPARE(s.companyName(), QStringLiteral("华东贸易"));
        QCOMPARE(s.loginPassword(), QStringLiteral("hash"));
        QCOMPARE(s.bbh36(), QStringLiteral("36"));
        QCOMPARE(s.takeBackgroundPicture(), QByteArray("\xFF\xD8\xFF"));
        QVERIFY(s.backgroundPicture().isEmpty());

        // A read that fails leaves every value as it was.
        day.conn.exec(QStringLiteral("UPDATE PH SET UserName='改名'"));
        day.conn.exec(QStringLiteral("ALTER TABLE PH RENAME TO PH_gone"));
        QVERIFY_THROWS_EXCEPTION(DbError, s.readProgramValues(day.conn));
        QCOMPARE(s.companyName(), QStringLiteral("华东贸易"));
        QCOMPARE(s.loginPassword(), QStringLiteral("hash"));
    }

    // Partner, staff and goods added through the rules: blanks trimmed where the dialogs
    // trim them, the id from PH, the credit limit in the same transaction. A code the
    // file cannot hold is refused by it, and the counter stays.
    void masterDataAdded_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("codeColumn");
        QTest::addColumn<QString>("tooLong");
        QTest::newRow("partner") << int(MasterTable::Partners) << "dw"
                                 << "单位编号"
                                 << "［往来单位］的［单位编号］最多只能录入30个字符，请缩短后再保存！";
        QTest::newRow("staff") << int(MasterTable::Staff) << "zg"
                               << "员工编号"
                               << "［公司员工］的［员工编号］最多只能录入10个字符，请缩短后再保存！";
        QTest::newRow("goods") << int(MasterTable::Goods) << "sp"
                               << "商品编号"
                               << "［商品资料］的［商品编号］最多只能录入30个字符，请缩短后再保存！";
    }
    void masterDataAdded()
    {
        QFETCH(int, table);
        QFETCH(QString, counter);
        QFETCH(QString, codeColumn);
        QFETCH(QString, tooLong);
        Day day;
        const MasterTable t = MasterTable(table);
        const QString name = MasterNameColumn(t);
        // Past the rows the fixture wrote without the counters.
        day.conn.exec(QStringLiteral("UPDATE PH SET dw=10, zg=10, sp=10"));
        const qint64 before = day.scalar(QStringLiteral("SELECT %1 FROM PH").arg(counter));
        bool sideWritten = false;
        const MasterResult added = AddMasterRecord(day.conn, t, {{codeColumn, Value(" X9 ")}, {name, Value(" 李四 ")}},
                                                   [&](Connection &c, qint64 id) {
                                                       sideWritten = true;
                                                       QCOMPARE(c.inTransaction(), true);
                                                       QCOMPARE(id, before + 1);
                                                   });
        QVERIFY2(added.outcome == MasterResult::Done, qPrintable(added.message));
        QVERIFY(sideWritten);
        QCOMPARE(added.id, before + 1);
        QCOMPARE(day.scalar(QStringLiteral("SELECT %1 FROM PH").arg(counter)), before + 1);
        QCOMPARE(day.text(QStringLiteral("SELECT %1||'|'||%2||'|'||暂停 FROM %3 WHERE id=%4")
                              .arg(codeColumn, name, MasterTableName(t))
                              .arg(added.id)),
                 QStringLiteral("X9|李四|0"));
        QCOMPARE(MasterName(day.conn, t, added.id), std::optional(QStringLiteral("李四")));

        // The file sets no rule on codes being unique, and the dialogs check none.
        QCOMPARE(AddMasterRecord(day.conn, t, {{codeColumn, Value("X9")}, {name, Value("王五")}}).outcome,
                 MasterResult::Done);
        const qint64 rows = day.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(MasterTableName(t)));
        const MasterResult refused =
            AddMasterRecord(day.conn, t, {{codeColumn, Value(QString(31, QLatin1Char('9')))}, {name, Value("赵六")}});
        QCOMPARE(refused.outcome, MasterResult::Failed);
        QCOMPARE(refused.message, tooLong);
        QCOMPARE(day.scalar(QStringLiteral("SELECT %1 FROM PH").arg(counter)), before + 2);
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(MasterTableName(t))), rows);

        // Changed: only what differs is written; a record gone meanwhile is a failure.
        const MasterValues stored = {
            {QStringLiteral("id"), Value::integer(added.id)}, {codeColumn, Value("X9")}, {name, Value("李四")}};
        QCOMPARE(
            ChangeMasterRecord(day.conn, t, stored, {{codeColumn, Value("X9")}, {name, Value(" 李四四 ")}}).outcome,
            MasterResult::Done);
        QCOMPARE(day.text(QStringLiteral("SELECT %1 FROM %2 WHERE id=%3").arg(name, MasterTableName(t)).arg(added.id)),
                 QStringLiteral("李四四"));
        // Changed by another clerk since `stored` was read: refused, nothing written.
        const MasterResult stale = ChangeMasterRecord(day.conn, t, stored, {{codeColumn, Value("X8")}});
        QCOMPARE(stale.outcome, MasterResult::Refused);
        QCOMPARE(stale.message, QStringLiteral("该记录已被其他用户修改，请关闭后重新打开。"));
        QCOMPARE(day.text(QStringLiteral("SELECT %1||%2 FROM %3 WHERE id=%4")
                              .arg(codeColumn, name, MasterTableName(t))
                              .arg(added.id)),
                 QStringLiteral("X9李四四"));
        day.conn.exec(QStringLiteral("DELETE FROM %1 WHERE id=%2").arg(MasterTableName(t)).arg(added.id));
        const MasterResult gone = ChangeMasterRecord(day.conn, t, stored, {{name, Value("钱七")}});
        QCOMPARE(gone.outcome, MasterResult::Failed);
        QVERIFY2(gone.message.endsWith(QStringLiteral("请取消修改，并重新查询相关数据。")), qPrintable(gone.message));
    }

    // A partner, staff member or goods item that a document names stays, after the
    // question; one no document names goes (a partner with his credit limit).
    void usedMasterDataNotDeleted()
    {
        Day day;
        day.conn.exec(QStringLiteral("INSERT INTO 往来单位 (id, 单位编号, 单位名称) VALUES (2, 'B2', '空行')"));
        day.conn.exec(QStringLiteral("INSERT INTO 公司员工 (id, 员工编号, 员工姓名) VALUES (1, 'Z1', '张三')"));
        CreditLimits::write(day.conn, 2, 50 * U);
        DocumentDraft d = draft(DocumentKind::Shipment, "CH1", {line(1, U, U, U)});
        d.staffId = 1;
        QCOMPARE(day.save(d).outcome, DocumentResult::Done);

        const auto row = [](qint64 id, const QString &nameColumn, const QString &name) {
            return MasterValues{{QStringLiteral("id"), Value::integer(id)}, {nameColumn, Value(name)}};
        };
        struct Case
        {
            MasterTable table;
            MasterValues stored;
            QString asked;
        };
        const Case used[] = {
            {MasterTable::Partners, row(1, QStringLiteral("单位名称"), QStringLiteral("华东商行")), "删除：华东商行"},
            {MasterTable::Staff, row(1, QStringLiteral("员工姓名"), QStringLiteral("张三")), "删除：张三"},
            {MasterTable::Goods, row(1, QStringLiteral("商品名称"), QStringLiteral("绿茶")), "删除：绿茶"},
        };
        for (const Case &c : used) {
            Answers yes;
            yes.queued = {true};
            const MasterResult r = DeleteMasterRecord(day.conn, c.table, c.stored, yes);
            QCOMPARE(r.outcome, MasterResult::Refused);
            QCOMPARE(r.message, QStringLiteral("已被业务单据引用过了，不能删除！"));
            QCOMPARE(yes.asked, QStringList{c.asked + QStringLiteral("\r\r记录删除后不能恢复，删除吗？")});
        }
        QCOMPARE(
            day.scalar(QStringLiteral("SELECT (SELECT count(*) FROM 往来单位)*100+(SELECT count(*) FROM 公司员工)*10"
                                      "+(SELECT count(*) FROM 商品资料)")),
            qint64(212));

        Answers no;
        const MasterValues idle = row(2, QStringLiteral("单位名称"), QStringLiteral("空行"));
        QCOMPARE(DeleteMasterRecord(day.conn, MasterTable::Partners, idle, no).outcome, MasterResult::Declined);
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM 往来单位 WHERE id=2")), qint64(1));
        Answers yes;
        yes.queued = {true, true};
        QCOMPARE(DeleteMasterRecord(day.conn, MasterTable::Partners, idle, yes).outcome, MasterResult::Done);
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM 往来单位 WHERE id=2")), qint64(0));
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM 信用额度 WHERE dw_id=2")), qint64(0));
        // A code-table entry has no id: the first row holding its values goes, the twin stays.
        day.conn.exec(
            QStringLiteral("INSERT INTO 计量单位 (拼音简码, 计量单位) VALUES ('GJ', '公斤'), ('GJ', '公斤')"));
        QCOMPARE(DeleteMasterRecord(
                     day.conn, MasterTable::Units,
                     {{QStringLiteral("拼音简码"), Value("GJ")}, {QStringLiteral("计量单位"), Value("公斤")}}, yes)
                     .outcome,
                 MasterResult::Done);
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM 计量单位 WHERE 计量单位='公斤'")), qint64(1));
    }

    // The documents a settlement may take are the partner's open shipments and
    // purchases, as plain SQL on the file finds them; saving one takes them out,
    // deleting it gives them back.
    void settlementCandidatesAsTheFileHasThem()
    {
        Day day;
        day.conn.exec(QStringLiteral("INSERT INTO 往来单位 (id, 单位编号, 单位名称) VALUES (2, 'B2', '华南商行')"));
        QList<qint64> ids;
        for (const auto &[kind, partner, amount] :
             {std::tuple{DocumentKind::Shipment, 1, 300}, std::tuple{DocumentKind::Purchase, 1, 120},
              std::tuple{DocumentKind::Shipment, 2, 70}, std::tuple{DocumentKind::Shipment, 1, 45}}) {
            DocumentDraft d = draft(kind, QStringLiteral("D%1").arg(ids.size()), {line(1, U, amount * U, amount * U)});
            d.partnerId = partner;
            ids << day.save(d, {true}).id;
        }
        const QString openSql = QStringLiteral(
            "SELECT group_concat(id, ' ') FROM (SELECT id FROM sfk WHERE dw_id=1 AND 类别<>'结帐' AND 结帐=0 AND "
            "NOT EXISTS(SELECT 1 FROM jzmx JOIN sfk AS s ON s.id=jzmx.sf_id WHERE jzmx.sfid_mx=sfk.id AND s.单号 IS "
            "NOT NULL) ORDER BY id)");
        const auto offered = [&](qint64 settlement) {
            QStringList out;
            for (const SettlementCandidate &c : SettlementCandidates(day.conn, 1, settlement))
                if (c.offered())
                    out << QString::number(c.id);
            return out.join(u' ');
        };
        QCOMPARE(offered(0), day.text(openSql));
        QCOMPARE(offered(0), QStringLiteral("%1 %2 %3").arg(ids[0]).arg(ids[1]).arg(ids[3]));
        const QList<SettlementCandidate> all = SettlementCandidates(day.conn, 1);
        QCOMPARE(
            SettlementCandidatesTotal(all, {ids[0], ids[1]}),
            std::optional(Money::fromUnits(day.scalar(
                QStringLiteral("SELECT sum(应收款金额（出货）-结帐、应付款金额（进货）) FROM sfk WHERE id IN (%1,%2)")
                    .arg(ids[0])
                    .arg(ids[1])))));
        QCOMPARE(all.first().kind, QStringLiteral("出货"));
        QCOMPARE(all.first().date.date(), QDate(2026, 5, 6));

        DocumentDraft jz =
            draft(DocumentKind::Settlement, StartDocument(day.conn, DocumentKind::Settlement).number, {});
        jz.settles = {ids[0], ids[1]};
        const DocumentResult saved = SaveSettlementDocument(day.conn, jz);
        QCOMPARE(saved.outcome, DocumentResult::Done);
        QCOMPARE(day.scalar(QStringLiteral("SELECT 结帐、应付款金额（进货） FROM sfk WHERE id=%1").arg(saved.id)),
                 180 * U);
        QCOMPARE(offered(0), day.text(openSql));
        QCOMPARE(offered(0), QString::number(ids[3]));
        // Editing the settlement: its own documents are among the rows, held by it, not offered again.
        QStringList held;
        for (const SettlementCandidate &c : SettlementCandidates(day.conn, 1, saved.id))
            if (c.settlementNumber == jz.number)
                held << QString::number(c.id);
        QCOMPARE(held, (QStringList{QString::number(ids[0]), QString::number(ids[1])}));
        QCOMPARE(offered(saved.id), QString::number(ids[3]));

        Answers yes;
        yes.queued = {true};
        QCOMPARE(DeleteDocument(day.conn, saved.id, yes).outcome, DocumentResult::Done);
        QCOMPARE(offered(0), QStringLiteral("%1 %2 %3").arg(ids[0]).arg(ids[1]).arg(ids[3]));
    }

    // A document starts with the number its kind's counter proposes and today's date;
    // starting moves no counter, saving does.
    void documentStartedWithTheNextNumber()
    {
        Day day;
        const QDate today(2026, 7, 1);
        const DocumentStartValues ch = StartDocument(day.conn, DocumentKind::Shipment, today);
        QCOMPARE(ch.number, QStringLiteral("CH00000001"));
        QCOMPARE(ch.date, today);
        QCOMPARE(StartDocument(day.conn, DocumentKind::Purchase, today).number, QStringLiteral("JH00000001"));
        QCOMPARE(StartDocument(day.conn, DocumentKind::Settlement, today).number, QStringLiteral("结00000001"));
        QCOMPARE(day.counters(), QStringLiteral("0/0/0/0"));
        DocumentDraft d = draft(DocumentKind::Shipment, ch.number, {line(1, U, U, U)});
        d.date = ch.date;
        QCOMPARE(day.save(d).number, QStringLiteral("CH00000001"));
        QCOMPARE(StartDocument(day.conn, DocumentKind::Shipment, today).number, QStringLiteral("CH00000002"));
        QCOMPARE(StartDocument(day.conn, DocumentKind::Purchase, today).number, QStringLiteral("JH00000001"));
        QCOMPARE(day.counters(), QStringLiteral("1/1/0/0"));
    }

    // 数据库维护's parameters: each refusal names its field and stores nothing, and a
    // failure half way leaves the file as it was.
    void parametersRefusedOrStoredWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<bool>("folderIsFile");
        QTest::addColumn<QString>("message"); // %1: the folder
        QTest::addColumn<int>("field");
        using F = ParameterField;
        QTest::newRow("no name") << "  "
                                 << ""
                                 << ""
                                 << "10" << false << "请录入公司名称！" << int(F::CompanyName);
        QTest::newRow("long name") << QString(101, QChar(0x5546)) << ""
                                   << ""
                                   << "10" << false << "公司名称最多只能录入100个字符，请缩短后再保存！"
                                   << int(F::CompanyName);
        QTest::newRow("login without password") << "华东商行"
                                                << " "
                                                << " "
                                                << "10" << false << "请录入系统密码！" << int(F::Password);
        QTest::newRow("passwords differ") << "华东商行"
                                          << "abc"
                                          << "abd"
                                          << "10" << false << "录入的密码不一样，请重新录入！" << int(F::Password);
        const QString copies = QStringLiteral("自动备份的份数只能是 1 到 99，请重新录入！");
        for (const char *typed : {"0", "100", "十", ""})
            QTest::newRow(qPrintable(QStringLiteral("copies '%1'").arg(QString::fromUtf8(typed))))
                << "华东商行"
                << "abc"
                << "abc" << QString::fromUtf8(typed) << false << copies << int(F::AutoBackupCopies);
        QTest::newRow("folder is a file")
            << "华东商行"
            << "abc"
            << "abc"
            << "5" << true << "自动备份的文件夹不能使用：“%1”不是文件夹。" << int(F::AutoBackupFolder);
        // A trigger refuses the name, written last: nothing before it stays.
        QTest::newRow("failure half way") << "拒收商行"
                                          << "abc"
                                          << "abc"
                                          << "5" << false << "名称被拒绝" << -1;
        QTest::newRow("stored") << " 华东商行 "
                                << " abc "
                                << "abc"
                                << " 7 " << false << "" << int(F::None);
    }
    void parametersRefusedOrStoredWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, copies);
        QFETCH(bool, folderIsFile);
        QFETCH(QString, message);
        QFETCH(int, field);
        Day day;
        QTemporaryDir dir;
        const QString dataPath = dir.filePath(QStringLiteral("KVL.DTA"));
        QString folder = dir.filePath(QStringLiteral("备份"));
        if (folderIsFile) {
            folder = dir.filePath(QStringLiteral("一个文件"));
            writeBytes(folder, "x");
        }
        day.layout(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF UserName ON PH WHEN "
                                  "NEW.UserName='拒收商行' BEGIN SELECT RAISE(ABORT, '名称被拒绝'); END"));
        const QString before = tableSums(day.conn).join(u'\n');

        ProgramParameters p;
        p.companyName = name;
        p.loginRequired = true;
        p.password = password;
        p.passwordAgain = again;
        p.nextShipment = 12;
        p.nextPurchase = 1;
        p.nextSettlement = 300;
        p.autoBackupOnExit = true;
        p.autoBackupCopies = copies;
        p.autoBackupFolder = folder;
        const ParametersResult r = SaveProgramParameters(&day.conn, p, dataPath);
        if (message.isEmpty()) {
            QCOMPARE(r.outcome, ParametersResult::Done);
            QCOMPARE(r.companyName, QStringLiteral("华东商行"));
            QCOMPARE(day.text(QStringLiteral("SELECT UserName FROM PH")), QStringLiteral("华东商行"));
            QCOMPARE(day.counters(), QStringLiteral("0/11/0/299"));
            // Kept only as the hash of what was typed, blanks around it left out.
            QCOMPARE(day.text(QStringLiteral("SELECT pass FROM PH")), r.password);
            QVERIFY(PasswordHash::matches(r.password, QStringLiteral("abc")));
            AutoBackupSettings expected;
            expected.onExit = true;
            expected.copies = 7;
            expected.folder = folder;
            QCOMPARE(AutoBackupSettings::read(day.conn), expected);
            // Unchanged boxes keep the password in use, as stored.
            p.password = p.passwordAgain = QStringLiteral("mark");
            p.keptPassword = r.password;
            QCOMPARE(SaveProgramParameters(&day.conn, p, dataPath).password, r.password);
            QCOMPARE(day.text(QStringLiteral("SELECT pass FROM PH")), r.password);
            return;
        }
        if (field < 0) {
            QCOMPARE(r.outcome, ParametersResult::Failed);
            QVERIFY2(r.message.contains(message), qPrintable(r.message));
        } else {
            QCOMPARE(r.outcome, ParametersResult::Refused);
            QCOMPARE(r.message, message.contains(u'%') ? message.arg(folder) : message);
            QCOMPARE(int(r.field), field);
        }
        QCOMPARE(tableSums(day.conn).join(u'\n'), before);
    }

    // No connection (the file could not be opened): the program's own text, nothing else tried.
    void parametersWithoutDataFile()
    {
        ProgramParameters p;
        p.companyName = QStringLiteral("华东商行");
        p.autoBackupCopies = QStringLiteral("10");
        const ParametersResult r = SaveProgramParameters(nullptr, p, QStringLiteral("/nonexistent/KVL.DTA"));
        QCOMPARE(r.outcome, ParametersResult::Failed);
        QCOMPARE(r.message, MaintenanceTexts::dataFileNotConnected());
    }

    // A shipment of 8,000.00 paid 5,000.00 and then 3,000.00; a deposit of 2,000.00 received
    // before a shipment of 5,000.00 and used against it; over-taking refused with the
    // document named; a settlement changed and deleted gives back exactly what it took. At
    // every step the business list, 未结帐统计, aging and the statement all give the
    // partner's balance as plain SQL sums the ledger, and the open amount of each document
    // is its amount less what the links take of it.
    void partialPaymentsAndAdvances()
    {
        Day day;
        const auto shipment = [&](const QDate &date, qint64 amount) {
            DocumentDraft d = draft(DocumentKind::Shipment, ProposeDocumentNumber(day.conn, DocumentKind::Shipment),
                                    {line(1, U, amount, amount)});
            d.date = date;
            return day.save(d, {true}).id;
        };
        const auto settle = [&](const QDate &date, QList<qint64> docs, QHash<qint64, qint64> amounts,
                                std::optional<qint64> money, qint64 id = 0) {
            DocumentDraft d = draft(DocumentKind::Settlement, QString(), {});
            d.id = id;
            d.number = id ? day.text(QStringLiteral("SELECT 单号 FROM sfk WHERE id=%1").arg(id))
                          : ProposeDocumentNumber(day.conn, DocumentKind::Settlement);
            d.date = date;
            d.settles = std::move(docs);
            d.settleAmounts = std::move(amounts);
            d.money = money;
            return SaveSettlementDocument(day.conn, d);
        };
        // What is open of a document by plain SQL: a shipment's amount less what links take.
        const auto openOf = [&](qint64 id) {
            return day.scalar(QStringLiteral("SELECT 应收款金额（出货）-ifnull((SELECT sum(结帐金额) FROM jzmx WHERE "
                                             "sfid_mx=sfk.id),0) FROM sfk WHERE id=%1")
                                  .arg(id));
        };
        // The partner's balance as each view of the program gives it, and the ledger's.
        const auto balances = [&]() {
            qint64 list = 0;
            {
                const DatasetQuery q = PartnerDocumentsQuery(1, false);
                Statement st(day.conn, q.sql);
                for (const auto &[name, value] : q.params)
                    st.bind(name, value);
                int at = -1;
                for (int c = 0; c < st.columnCount(); ++c)
                    if (st.columnName(c) == Computed::balance)
                        at = c;
                while (st.next())
                    list += st.int64(at);
            }
            OwnSources own(day.conn);
            UnsettledFilter open = UnsettledFilter::defaults(QDate(2026, 12, 31));
            open.qshrq = QDate(2020, 1, 1);
            const UnsettledTotals t = Statistics::unsettledTotals(Statistics::unsettled(own.sources(), open));
            AgingFilter f;
            f.jzhrq = QDate(2026, 12, 31);
            const QList<AgingRange> ranges = AgingRanges::load(day.conn);
            const QList<AgingRow> aging =
                Statistics::agingRows(Statistics::aging(own.sources(), f, ranges), ranges.size());
            const qint64 aged = aging.isEmpty() ? 0 : aging.first().total.value_or(Money()).units();
            const AccountStatement s{1, QDate(2026, 1, 1), QDate(2026, 12, 31)};
            return QStringLiteral("%1 %2 %3 %4")
                .arg(list)
                .arg(t.balance ? t.balance->units() : -1)
                .arg(aged)
                .arg(s.figures(day.conn).closing.units());
        };
        const auto ledger = [&]() {
            const QString v = QString::number(
                day.scalar(QStringLiteral("SELECT ifnull(sum(应收款金额（出货）-结帐、应付款金额（进货）),0) FROM sfk "
                                          "WHERE dw_id=1")));
            return QStringList{v, v, v, v}.join(u' ');
        };
        const auto closedBy = [&](qint64 id) {
            const DatasetQuery q = PartnerDocumentsQuery(1, true);
            return day.text(QStringLiteral("SELECT ifnull(结帐单号,'') FROM (%1) WHERE id=%2")
                                .arg(QString(q.sql).replace(QStringLiteral(":Vdw_id"), QStringLiteral("1")))
                                .arg(id));
        };

        const qint64 ch = shipment(QDate(2026, 5, 1), 8000 * U);
        const DocumentResult first = settle(QDate(2026, 5, 10), {ch}, {{ch, 5000 * U}}, std::nullopt);
        QCOMPARE(first.outcome, DocumentResult::Done);
        QCOMPARE(openOf(ch), 3000 * U);
        QCOMPARE(balances(), ledger());
        QCOMPARE(balances().section(u' ', 0, 0), QString::number(3000 * U));
        QCOMPARE(closedBy(ch), QString());
        // The candidate offers what is open; taking more is refused, naming the document.
        const QString number = day.text(QStringLiteral("SELECT 单号 FROM sfk WHERE id=%1").arg(ch));
        QCOMPARE(SettlementCandidates(day.conn, 1).first().open, 3000 * U);
        const DocumentResult over = settle(QDate(2026, 5, 20), {ch}, {{ch, 3000 * U + 100}}, std::nullopt);
        QCOMPARE(over.outcome, DocumentResult::Refused);
        QCOMPARE(over.message, QStringLiteral("单据%1的本次结帐金额不能超过未结金额 3,000.00 元！").arg(number));
        QCOMPARE(over.line, 0);
        const DocumentResult zero = settle(QDate(2026, 5, 20), {ch}, {{ch, 0}}, std::nullopt);
        QCOMPARE(zero.message, QStringLiteral("单据%1的本次结帐金额要大于０！").arg(number));
        const DocumentResult second = settle(QDate(2026, 5, 20), {ch}, {}, std::nullopt);
        QCOMPARE(second.outcome, DocumentResult::Done);
        QCOMPARE(openOf(ch), 0);
        QCOMPARE(closedBy(ch), second.number);
        QCOMPARE(balances(), ledger());
        QCOMPARE(SettlementCandidates(day.conn, 1).size(), 0);

        // A deposit: money with no document stays open as the partner's advance.
        const DocumentResult deposit = settle(QDate(2026, 6, 1), {}, {}, 2000 * U);
        QCOMPARE(deposit.outcome, DocumentResult::Done);
        QCOMPARE(balances(), ledger());
        QCOMPARE(balances().section(u' ', 0, 0), QString::number(-2000 * U));
        const qint64 ch2 = shipment(QDate(2026, 6, 5), 5000 * U);
        // Money short of what the documents take is refused; nothing is stored.
        const qint64 rows = day.rows();
        const DocumentResult shortMoney = settle(QDate(2026, 6, 10), {ch2}, {}, 1000 * U);
        QCOMPARE(shortMoney.outcome, DocumentResult::Refused);
        QCOMPARE(shortMoney.message,
                 QStringLiteral("实收/实付金额 1,000.00 元不足以结清本次结帐金额合计 5,000.00 元，请改正！"));
        QCOMPARE(day.rows(), rows);
        // The deposit is a candidate and offsets the shipment as a purchase would.
        QList<qint64> offered;
        for (const SettlementCandidate &c : SettlementCandidates(day.conn, 1))
            offered << c.id;
        QCOMPARE(offered, (QList<qint64>{deposit.id, ch2}));
        QCOMPARE(SettlementCandidatesTotal(SettlementCandidates(day.conn, 1), {deposit.id, ch2}),
                 std::optional(Money::fromUnits(3000 * U)));
        // A part named counts instead of all that is open: 4,000.00 of the shipment less the deposit.
        QCOMPARE(SettlementCandidatesTotal(SettlementCandidates(day.conn, 1), {deposit.id, ch2},
                                           {{ch2, Money::fromUnits(4000 * U)}}),
                 std::optional(Money::fromUnits(2000 * U)));
        const DocumentResult used = settle(QDate(2026, 6, 10), {ch2, deposit.id}, {}, 3000 * U);
        QCOMPARE(used.outcome, DocumentResult::Done);
        QCOMPARE(openOf(ch2), 0);
        QCOMPARE(balances(), ledger());
        QCOMPARE(balances().section(u' ', 0, 0), QStringLiteral("0"));
        Answers yes;
        yes.queued = {true, true, true};
        // A deposit another settlement used stays, as a settled shipment does.
        QCOMPARE(DeleteDocument(day.conn, deposit.id, yes).message, QStringLiteral("此单已经结帐，不能删除！"));

        // Changing the first settlement to 4,000.00 gives 1,000.00 back; deleting the
        // second gives back its 3,000.00.
        const DocumentResult changed = settle(QDate(2026, 5, 10), {ch}, {{ch, 4000 * U}}, std::nullopt, first.id);
        QVERIFY2(changed.outcome == DocumentResult::Done, qPrintable(changed.message));
        QCOMPARE(openOf(ch), 1000 * U);
        QCOMPARE(closedBy(ch), QString());
        QCOMPARE(balances(), ledger());
        QCOMPARE(DeleteDocument(day.conn, second.id, yes).outcome, DocumentResult::Done);
        QCOMPARE(openOf(ch), 4000 * U);
        QCOMPARE(balances(), ledger());
        QCOMPARE(balances().section(u' ', 0, 0), QString::number(4000 * U));
        // Every stored settlement is what its links take plus its advance.
        QCOMPARE(day.scalar(QStringLiteral(
                     "SELECT count(*) FROM sfk s JOIN 单据未结 o ON o.id=s.id WHERE s.类别='结帐' AND "
                     "s.结帐、应付款金额（进货） <> (SELECT ifnull(sum(CASE WHEN "
                     "d.应收款金额（出货）>d.结帐、应付款金额（进货） "
                     "THEN j.结帐金额 ELSE -j.结帐金额 END),0) FROM jzmx j JOIN sfk d ON d.id=j.sfid_mx WHERE "
                     "j.sf_id=s.id) + CASE WHEN s.结帐、应付款金额（进货）>=0 THEN 1 ELSE -1 END * o.单据金额")),
                 qint64(0));
    }

    // The money of a settlement leaves as advance what its lines do not take; an advance is
    // carried in the partner's balance like a document's amount and is bounded like one
    // (100,000,000.00): beyond that, money typed is refused and nothing is stored, so no sum
    // over his documents can leave the range of money.
    void advanceBeyondTheLimitRefused_data()
    {
        QTest::addColumn<bool>("withShipment"); // a shipment of 8,000.00 taken whole
        QTest::addColumn<qint64>("money");
        QTest::addColumn<bool>("stored");
        constexpr qint64 limit = qint64(100000000) * U;
        const qint64 top = std::numeric_limits<qint64>::max();
        QTest::newRow("pure advance at the limit") << false << limit << true;
        QTest::newRow("pure advance past the limit") << false << limit + 1 << false;
        QTest::newRow("paid ahead past the limit") << false << -limit - 1 << false;
        QTest::newRow("the largest money") << false << top << false;
        QTest::newRow("the smallest money") << false << -top << false;
        QTest::newRow("a shipment and an advance at the limit") << true << limit + 8000 * U << true;
        QTest::newRow("a shipment and an advance past it") << true << limit + 8000 * U + 1 << false;
        QTest::newRow("a shipment and the largest money") << true << top << false;
    }

    void advanceBeyondTheLimitRefused()
    {
        QFETCH(bool, withShipment);
        QFETCH(qint64, money);
        QFETCH(bool, stored);
        Day day;
        DocumentDraft d =
            draft(DocumentKind::Settlement, ProposeDocumentNumber(day.conn, DocumentKind::Settlement), {});
        if (withShipment) {
            DocumentDraft ch = draft(DocumentKind::Shipment, ProposeDocumentNumber(day.conn, DocumentKind::Shipment),
                                     {line(1, U, 8000 * U, 8000 * U)});
            const qint64 id = day.save(ch, {true}).id;
            QVERIFY(id);
            d.settles = {id};
        }
        d.money = money;
        const qint64 rows = day.rows();
        const DocumentResult r = SaveSettlementDocument(day.conn, d);
        if (stored) {
            QCOMPARE(r.outcome, DocumentResult::Done);
            QCOMPARE(day.scalar(QStringLiteral("SELECT sum(应收款金额（出货）-结帐、应付款金额（进货）) FROM sfk")),
                     (withShipment ? 8000 * U : 0) - money);
            return;
        }
        QCOMPARE(r.outcome, DocumentResult::Refused);
        QCOMPARE(r.message, QStringLiteral("实收/实付金额超出系统充许范围，请录入正确的金额！"));
        QCOMPARE(r.field, QStringLiteral("实收金额"));
        QCOMPARE(day.rows(), rows);
    }

    // Every place that shows a balance, for one partner's documents in each state a document
    // can be in, against sums of the stored rows alone: the business window (balance and
    // 已结金额 per document), 未结帐统计 (its rows and total), the goods lines (per document,
    // and each line's share of a partly settled one), aging and the statement. Amounts with
    // odd ten-thousandths, and a document so large that a line's amount times what is open
    // passes 64 bits.
    void openBalancesEverywhere_data()
    {
        QTest::addColumn<int>("kind"); // 0 shipment, 1 purchase
        QTest::addColumn<QList<qint64>>("lines");
        QTest::addColumn<QList<qint64>>("parts"); // one settlement each; 0 takes all that is open
        QTest::addColumn<qint64>("money");        // the first settlement's money; 0 the net of its lines
        QTest::addColumn<qint64>("deposit");      // an advance received first, used by the first settlement
        QTest::addColumn<bool>("deleteFirst");
        const QList<qint64> three{10000100, 33333300, 36666600}; // 1,000.01 + 3,333.33 + 3,666.66
        QTest::newRow("unsettled") << 0 << three << QList<qint64>{} << qint64(0) << qint64(0) << false;
        QTest::newRow("partly settled") << 0 << three << QList<qint64>{50000000} << qint64(0) << qint64(0) << false;
        QTest::newRow("partly settled in three steps, large")
            << 0 << QList<qint64>{1, 29999999, 333333333333, 555555555555} << QList<qint64>{12345678901, 3, 99999999999}
            << qint64(0) << qint64(0) << false;
        // 271,394,819,141 x 307,052,783,587 is one short of a multiple of the lines' sum:
        // a product carried as a real rounds the first line's share up.
        QTest::newRow("a share at a rounding edge") << 0 << QList<qint64>{271394819141, 397675231385}
                                                    << QList<qint64>{362017266939} << qint64(0) << qint64(0) << false;
        QTest::newRow("partly settled purchase")
            << 1 << QList<qint64>{12000000, 7, 8000000} << QList<qint64>{3333333} << qint64(0) << qint64(0) << false;
        QTest::newRow("fully settled in two steps")
            << 0 << three << QList<qint64>{50000000, 0} << qint64(0) << qint64(0) << false;
        QTest::newRow("part paid with an advance left open")
            << 0 << QList<qint64>{80000000} << QList<qint64>{50000000} << qint64(60000000) << qint64(0) << false;
        QTest::newRow("deposit used against part of a shipment")
            << 0 << three << QList<qint64>{50000000} << qint64(30000000) << qint64(20000000) << false;
        QTest::newRow("settlement deleted")
            << 0 << three << QList<qint64>{50000000, 10000000} << qint64(0) << qint64(0) << true;
    }

    void openBalancesEverywhere()
    {
        QFETCH(int, kind);
        QFETCH(QList<qint64>, lines);
        QFETCH(QList<qint64>, parts);
        QFETCH(qint64, money);
        QFETCH(qint64, deposit);
        QFETCH(bool, deleteFirst);

        Day day;
        const auto settle = [&](const QDate &date, QList<qint64> docs, QHash<qint64, qint64> amounts,
                                std::optional<qint64> paid) {
            DocumentDraft d =
                draft(DocumentKind::Settlement, ProposeDocumentNumber(day.conn, DocumentKind::Settlement), {});
            d.date = date;
            d.settles = std::move(docs);
            d.settleAmounts = std::move(amounts);
            d.money = paid;
            DocumentResult r = SaveSettlementDocument(day.conn, d);
            if (r.outcome != DocumentResult::Done)
                qWarning("%s", qPrintable(r.message));
            return r;
        };
        qint64 depositId = 0;
        if (deposit) {
            depositId = settle(QDate(2026, 4, 1), {}, {}, deposit).id;
            QVERIFY(depositId);
        }
        const DocumentKind k = kind ? DocumentKind::Purchase : DocumentKind::Shipment;
        QList<DraftLine> drafted;
        for (const qint64 je : lines)
            drafted << line(1 + drafted.size() % 2, U, je, je);
        DocumentDraft doc = draft(k, ProposeDocumentNumber(day.conn, k), drafted);
        doc.date = QDate(2026, 5, 1);
        const DocumentResult saved = day.save(doc, {true});
        QVERIFY2(saved.id, qPrintable(saved.message));
        const qint64 id = saved.id;
        // A shipment nobody settles beside it: its lines keep their whole amounts.
        DocumentDraft other = draft(DocumentKind::Shipment, ProposeDocumentNumber(day.conn, DocumentKind::Shipment),
                                    {line(2, U, 1234567, 1234567)});
        other.date = QDate(2026, 5, 2);
        const qint64 otherId = day.save(other, {true}).id;
        QVERIFY(otherId);
        QList<qint64> settlements;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QList<qint64> docs{id};
            QHash<qint64, qint64> amounts;
            if (parts[i])
                amounts.insert(id, parts[i]);
            std::optional<qint64> paid;
            if (i == 0 && deposit)
                docs << depositId;
            if (i == 0 && money)
                paid = kind ? -money : money;
            const DocumentResult r = settle(QDate(2026, 5, 10).addDays(i), docs, amounts, paid);
            QCOMPARE(r.outcome, DocumentResult::Done);
            settlements << r.id;
        }
        if (deleteFirst) {
            Answers yes;
            yes.queued = {true, true, true};
            QCOMPARE(DeleteDocument(day.conn, settlements.first(), yes).outcome, DocumentResult::Done);
        }

        // What is open of each shipment and purchase, from sfk and jzmx alone: its amount less
        // what links take, with the document's direction; the partner's whole balance is the
        // ledger's sum, settlements and advances included.
        QHash<qint64, qint64> expected, taken;
        {
            Statement st(
                day.conn,
                QStringLiteral("SELECT id, 应收款金额（出货）-结帐、应付款金额（进货）, ifnull((SELECT sum(结帐金额) "
                               "FROM jzmx WHERE sfid_mx=sfk.id),0) FROM sfk WHERE 类别<>'结帐' AND dw_id=1"));
            while (st.next()) {
                const qint64 net = st.int64(1), settled = st.int64(2);
                taken.insert(st.int64(0), settled);
                expected.insert(st.int64(0), net >= 0 ? net - settled : net + settled);
            }
        }
        QCOMPARE(expected.size(), 2);
        const qint64 ledger = day.scalar(
            QStringLiteral("SELECT sum(应收款金额（出货）-结帐、应付款金额（进货）) FROM sfk WHERE dw_id=1"));
        QHash<qint64, qint64> advances; // what the settlements leave open: the ledger less the documents
        qint64 documentsOpen = 0;
        for (const qint64 v : std::as_const(expected))
            documentsOpen += v;

        // The business window, every document of the partner.
        {
            const DatasetQuery q = PartnerDocumentsQuery(1, true);
            Statement st(day.conn, q.sql);
            for (const auto &[name, value] : q.params)
                st.bind(name, value);
            QHash<QString, int> at;
            for (int c = 0; c < st.columnCount(); ++c)
                at.insert(st.columnName(c), c);
            qint64 total = 0;
            while (st.next()) {
                const qint64 doc = st.int64(at.value(Sfk::id));
                const qint64 balance = st.int64(at.value(Computed::balance));
                total += balance;
                if (expected.contains(doc)) {
                    QCOMPARE(balance, expected.value(doc));
                    QCOMPARE(st.int64(at.value(OpenAmount::settled)), taken.value(doc));
                } else {
                    advances.insert(doc, balance);
                }
            }
            QCOMPARE(total, ledger);
        }

        OwnSources own(day.conn);
        // 未结帐统计: every open document once with its open balance; its total the ledger's.
        {
            UnsettledFilter open = UnsettledFilter::defaults(QDate(2026, 12, 31));
            open.qshrq = QDate(2020, 1, 1);
            const StatisticsRows rows = Statistics::unsettled(own.sources(), open);
            const Column *ids = rows.all->column(Sfk::id);
            const Column *balances = rows.all->column(Computed::balance);
            QHash<qint64, qint64> listed;
            for (const quint32 r : rows.picked)
                listed.insert(ids->intAt(r), balances->intAt(r));
            QHash<qint64, qint64> shouldList = advances;
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                if (it.value() != 0 || taken.value(it.key()) == 0)
                    shouldList.insert(it.key(), it.value());
            for (auto it = advances.cbegin(); it != advances.cend(); ++it)
                if (it.value() == 0)
                    shouldList.remove(it.key());
            QCOMPARE(listed, shouldList);
            QCOMPARE(Statistics::unsettledTotals(rows).balance, std::optional(Money::fromUnits(ledger)));
            // Read the whole books at once, the sums grouped over the links are the view's.
            QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM 单据未结 v LEFT JOIN %1 AS w ON w.id = v.id "
                                               "WHERE w.id IS NULL OR w.方向 <> v.方向 OR w.单据金额 <> v.单据金额 "
                                               "OR w.已结金额 <> v.已结金额 OR w.应收款余额 <> v.应收款余额")
                                    .arg(OpenAmountsSql::wholeBooks())),
                     0);
        }

        // The goods lines: a document's lines add up to its open balance; each line of a
        // partly settled one is within 0.0001 of its amount's proportion of it.
        {
            GoodsStatsFilter all = GoodsStatsFilter::defaults(QDate(2026, 12, 31));
            all.qshrq = QDate(2020, 1, 1);
            const StatisticsRows rows = Statistics::goodsLines(own.sources(), all);
            const Column *ids = rows.all->column(Sfk::id);
            const Column *balances = rows.all->column(Computed::balance);
            const Column *shipped = rows.all->column(Computed::shippedAmount);
            const Column *purchased = rows.all->column(Computed::purchasedAmount);
            QHash<qint64, qint64> sums;
            QHash<qint64, int> count;
            // The rule as documented: the open balance R apportioned over the running sums C
            // of the lines' amounts (T in all), floor(C*R/T) less the same at the line before.
            const qint64 sumOfLines = std::accumulate(lines.cbegin(), lines.cend(), qint64(0));
            const auto floorShare = [&](__int128 running) {
                const __int128 n = running * expected.value(id);
                __int128 q = n / sumOfLines;
                if (n % sumOfLines != 0 && n < 0)
                    --q;
                return q;
            };
            __int128 running = 0;
            for (const quint32 r : rows.picked) {
                const qint64 doc = ids->intAt(r);
                QVERIFY(!balances->isNull(r));
                const qint64 b = balances->intAt(r);
                sums[doc] += b;
                ++count[doc];
                const qint64 je = shipped->intAt(r) + purchased->intAt(r);
                qint64 whole = 1234567;
                if (doc == id)
                    whole = std::accumulate(lines.cbegin(), lines.cend(), qint64(0));
                // |b - je*R/T| < 0.0001 (R the open balance, T the sum of the lines),
                // cross-multiplied in 128 bits.
                const __int128 off = __int128(b) * whole - __int128(je) * expected.value(doc);
                const __int128 mag = off < 0 ? -off : off;
                QVERIFY2(mag < whole, qPrintable(QStringLiteral("line of %1: %2").arg(doc).arg(b)));
                if (doc == id) {
                    const __int128 before = floorShare(running);
                    running += lines.value(count.value(id) - 1);
                    QCOMPARE(b, qint64(floorShare(running) - before));
                }
            }
            QCOMPARE(count.value(id), int(lines.size()));
            QCOMPARE(count.value(otherId), 1);
            QCOMPARE(sums.value(id), expected.value(id));
            QCOMPARE(sums.value(otherId), expected.value(otherId));
            // 不含已结帐单据 keeps the lines of a document with something open.
            all.checkJZ = true;
            const StatisticsRows open = Statistics::goodsLines(own.sources(), all);
            int openLines = 0;
            for (const quint32 r : open.picked)
                openLines += rows.all->column(Sfk::id)->intAt(r) == id;
            QCOMPARE(openLines, expected.value(id) != 0 ? int(lines.size()) : 0);
        }

        // Aging and the statement: the partner's whole balance.
        {
            AgingFilter f;
            f.jzhrq = QDate(2026, 12, 31);
            const QList<AgingRange> ranges = AgingRanges::load(day.conn);
            const QList<AgingRow> aging =
                Statistics::agingRows(Statistics::aging(own.sources(), f, ranges), ranges.size());
            qint64 aged = 0;
            for (const AgingRow &row : aging)
                if (row.partnerId == 1)
                    aged += row.total.value_or(Money()).units();
            QCOMPARE(aged, ledger);
            const AccountStatement st{1, QDate(2026, 1, 1), QDate(2026, 12, 31)};
            QCOMPARE(st.figures(day.conn).closing.units(), ledger);
        }
        qint64 advanceSum = 0;
        for (const qint64 v : std::as_const(advances))
            advanceSum += v;
        QCOMPARE(documentsOpen + advanceSum, ledger);
    }

    // The books moved whole onto a server and written back as a data file. A database that
    // holds tables already is refused and left as it was; a row the server refuses halfway
    // leaves the database empty; keys the file's engine handed out to lines since deleted
    // are not handed out again, on the server nor in the file written back.
    void booksMovedToTheServerAndBack()
    {
        if (!onServer())
            QSKIP("moving the books needs the test's server (KVL_TEST_ENGINE=server)");
        QTemporaryDir dir;
        Connection file;
        file.connect(freshDataFile(dir), DataFilePassword());
        file.exec(QStringLiteral("INSERT INTO 往来单位 (id, 单位编号, 单位名称) VALUES (1, 'A1', '华东商行');"
                                 "INSERT INTO 商品资料 (id, 商品编号, 商品名称) VALUES (1, 'S1', '绿茶');"
                                 "INSERT INTO kcmx (sf_id, kcsp_id) VALUES (0, 1), (0, 1), (0, 1);"
                                 "DELETE FROM kcmx"));
        auto tables = [](Connection &c) {
            return scalar(c, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"));
        };

        Connection taken;
        taken.connectServer(server().newDatabase());
        taken.exec(QStringLiteral("CREATE TABLE 别人的表 (x bigint)"));
        MaintenanceResult r = MoveBooksToServer(file, taken);
        QCOMPARE(r.outcome, MaintenanceResult::Refused);
        QVERIFY2(r.message.contains(QStringLiteral("不是空的")), qPrintable(r.message));
        QCOMPARE(tables(taken), qint64(1));

        file.exec(QStringLiteral("PRAGMA ignore_check_constraints=ON; UPDATE 往来单位 SET 单位名称 = '%1'; "
                                 "PRAGMA ignore_check_constraints=OFF")
                      .arg(QString(61, u'长')));
        Connection empty;
        empty.connectServer(server().newDatabase());
        r = MoveBooksToServer(file, empty);
        QCOMPARE(r.outcome, MaintenanceResult::Failed);
        QVERIFY2(r.message.contains(QStringLiteral("［往来单位］的［单位名称］最多只能录入60个字符")),
                 qPrintable(r.message));
        QCOMPARE(tables(empty), qint64(0));
        file.exec(QStringLiteral("UPDATE 往来单位 SET 单位名称 = '华东商行'"));

        Connection books;
        books.connectServer(server().newDatabase());
        r = MoveBooksToServer(file, books);
        QCOMPARE(r.outcome, MaintenanceResult::Done);
        QVERIFY2(r.message.endsWith(QStringLiteral("逐表核对无误。")), qPrintable(r.message));
        QVERIFY(Schema::layoutProblem(books).isEmpty());
        QCOMPARE(SchemaUpgrade::fileVersion(books), SchemaUpgrade::currentVersion());
        books.exec(QStringLiteral("INSERT INTO kcmx (sf_id, kcsp_id) VALUES (0, 1)"));
        QCOMPARE(books.lastInsertId(), qint64(4));
        books.exec(QStringLiteral("DELETE FROM kcmx"));

        const QString back = dir.filePath(QStringLiteral("回来.DTA"));
        r = WriteServerBooksToFile(books, back);
        QCOMPARE(r.outcome, MaintenanceResult::Done);
        QCOMPARE(WriteServerBooksToFile(books, back).outcome, MaintenanceResult::Refused);
        Connection written;
        written.connect(back, DataFilePassword());
        QVERIFY(Schema::layoutProblem(written).isEmpty());
        QCOMPARE(SchemaUpgrade::fileVersion(written), SchemaUpgrade::currentVersion());
        written.exec(QStringLiteral("INSERT INTO kcmx (sf_id, kcsp_id) VALUES (0, 1)"));
        QCOMPARE(written.lastInsertId(), qint64(5));
        QCOMPARE(textOf(written, QStringLiteral("SELECT 单位名称 FROM 往来单位")), QStringLiteral("华东商行"));
    }

    // A clerk edits a stored shipment while another clerk (on the server a connection of his
    // own) changes it: the later save is refused with the text below and writes nothing; a
    // document unchanged since the editor read it saves, and the editor's stamp is renewed.
    void documentChangedMeanwhileIsRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        const QString changed = QStringLiteral("该单据已被其他用户修改，请关闭后重新打开。");
        QTest::newRow("nothing") << QString() << QString();
        QTest::newRow("remark") << QStringLiteral("UPDATE sfk SET 备注='改过' WHERE id=:doc") << changed;
        QTest::newRow("line") << QStringLiteral("UPDATE kcmx SET 备注='改过' WHERE sf_id=:doc") << changed;
        QTest::newRow("line added") << QStringLiteral("INSERT INTO kcmx (sf_id, kcsp_id, sl, dj, je) "
                                                      "VALUES (:doc, 2, 10000, 10000, 10000)")
                                    << changed;
        QTest::newRow("settled") << QStringLiteral("UPDATE sfk SET 结帐=True WHERE id=:doc") << changed;
        QTest::newRow("deleted") << QStringLiteral("DELETE FROM kcmx WHERE sf_id=:doc; DELETE FROM sfk WHERE id=:doc")
                                 << QStringLiteral("请取消修改，并重新查询相关数据。");
    }

    void documentChangedMeanwhileIsRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        Day day;
        DocumentDraft d = draft(DocumentKind::Shipment, QStringLiteral("CH00000001"), {line(1, U, 100 * U, 100 * U)});
        const DocumentResult first = day.save(d);
        QCOMPARE(first.outcome, DocumentResult::Done);
        QCOMPARE(first.stamp, RecordStamp::ofDocument(day.conn, first.id));
        d.id = first.id;
        d.stamp = first.stamp;
        d.lines[0].id = day.scalar(QStringLiteral("SELECT id FROM kcmx"));
        d.lines[0].amount = 90 * U;
        d.lines[0].price = 90 * U;

        Connection second;
        if (onServer())
            second.connectServer(day.conn.server()->settings());
        Connection &other = onServer() ? second : day.conn;
        for (const QString &one : meanwhile.split(u';', Qt::SkipEmptyParts))
            other.exec(QString(one).replace(QStringLiteral(":doc"), QString::number(first.id)));
        const QString before = day.text(QStringLiteral("SELECT group_concat(je) FROM kcmx")) + u'/'
                               + QString::number(day.scalar(QStringLiteral("SELECT count(*) FROM sfk")));

        const DocumentResult again = day.save(d);
        if (refusal.isEmpty()) {
            QCOMPARE(again.outcome, DocumentResult::Done);
            QCOMPARE(day.scalar(QStringLiteral("SELECT je FROM kcmx")), 90 * U);
            QCOMPARE(again.stamp, RecordStamp::ofDocument(day.conn, first.id));
            QVERIFY(again.stamp != first.stamp);
            // The renewed stamp lets the same editor save once more.
            d.stamp = again.stamp;
            QCOMPARE(day.save(d).outcome, DocumentResult::Done);
            return;
        }
        // Deleted meanwhile: its write fails, as it always has.
        QCOMPARE(again.outcome,
                 meanwhile.startsWith(QLatin1String("DELETE")) ? DocumentResult::Failed : DocumentResult::Refused);
        QVERIFY2(again.message.endsWith(refusal), qPrintable(again.message));
        const QString after = day.text(QStringLiteral("SELECT group_concat(je) FROM kcmx")) + u'/'
                              + QString::number(day.scalar(QStringLiteral("SELECT count(*) FROM sfk")));
        QCOMPARE(after, before);
    }

    // A clerk asked whether to delete a shipment while another clerk settles it: once he
    // answers 是 the deletion is refused as for any settled document, and the shipment, its
    // lines and the settlement's link stay (the settlement still equals its net).
    void documentSettledWhileItsDeletionIsAsked()
    {
        Day day;
        const DocumentResult ch =
            day.save(draft(DocumentKind::Shipment, QStringLiteral("CH00000001"), {line(1, U, 100 * U, 100 * U)}));
        QCOMPARE(ch.outcome, DocumentResult::Done);
        Connection second;
        if (onServer())
            second.connectServer(day.conn.server()->settings());
        Connection &other = onServer() ? second : day.conn;
        struct SettledMeanwhile : Questions
        {
            Connection &other;
            qint64 shipment;
            DocumentResult settled;
            SettledMeanwhile(Connection &o, qint64 id) : other(o), shipment(id) {}
            bool ask(const QString &) override
            {
                DocumentDraft jz = draft(DocumentKind::Settlement, QStringLiteral("结00000001"), {});
                jz.settles = {shipment};
                settled = SaveSettlementDocument(other, jz);
                return true;
            }
        } meanwhile(other, ch.id);
        const DocumentResult r = DeleteDocument(day.conn, ch.id, meanwhile);
        QCOMPARE(meanwhile.settled.outcome, DocumentResult::Done);
        QCOMPARE(r.outcome, DocumentResult::Refused);
        QCOMPARE(r.message, QStringLiteral("此单已经结帐，不能删除！"));
        QCOMPARE(day.text(QStringLiteral("SELECT (SELECT count(*) FROM sfk)||'/'||(SELECT count(*) FROM kcmx)||'/'||"
                                         "(SELECT count(*) FROM jzmx WHERE sfid_mx=%1)||'/'||"
                                         "(SELECT 结帐、应付款金额（进货） FROM sfk WHERE 类别='结帐')")
                              .arg(ch.id)),
                 QStringLiteral("2/1/1/%1").arg(100 * U));
    }

    // Two clerks save the same document from the same reading at the same moment: one save
    // wins, the other is refused, never both written (the first holds the row until it ends).
    void sameDocumentSavedByTwoClerksAtOnce()
    {
        if (!onServer())
            QSKIP("two clerks need the books on the test's server (KVL_TEST_ENGINE=server)");
        Day day;
        DocumentDraft d = draft(DocumentKind::Shipment, QStringLiteral("CH00000001"), {line(1, U, 100 * U, 100 * U)});
        const DocumentResult first = day.save(d);
        QCOMPARE(first.outcome, DocumentResult::Done);
        d.id = first.id;
        d.lines[0].id = day.scalar(QStringLiteral("SELECT id FROM kcmx"));
        const ServerSettings books = day.conn.server()->settings();
        QByteArray stamp = first.stamp;
        for (int round = 0; round < 8; ++round) {
            DocumentResult results[2];
            auto clerk = [&](int who) {
                Connection c;
                c.connectServer(books);
                DocumentDraft mine = d;
                mine.stamp = stamp;
                mine.remark = QStringLiteral("第%1轮 %2").arg(round).arg(who);
                Answers none;
                results[who] = SaveGoodsDocument(c, mine, none);
            };
            const int won = twoClerksAtOnce(clerk, results);
            QCOMPARE(results[won].outcome, DocumentResult::Done);
            QCOMPARE(results[1 - won].outcome, DocumentResult::Refused);
            QCOMPARE(results[1 - won].message, QStringLiteral("该单据已被其他用户修改，请关闭后重新打开。"));
            QCOMPARE(day.text(QStringLiteral("SELECT 备注 FROM sfk")), QStringLiteral("第%1轮 %2").arg(round).arg(won));
            stamp = results[won].stamp;
        }
    }

    // Two clerks settle the same shipment at the same moment: one settlement takes it, the
    // other is refused naming it, and the shipment is never linked twice.
    void sameDocumentSettledByTwoClerksAtOnce()
    {
        if (!onServer())
            QSKIP("two clerks need the books on the test's server (KVL_TEST_ENGINE=server)");
        Day day;
        const ServerSettings books = day.conn.server()->settings();
        for (int round = 0; round < 6; ++round) {
            const DocumentResult shipment = day.save(draft(
                DocumentKind::Shipment, ProposeDocumentNumber(day.conn, DocumentKind::Shipment), {line(1, U, U, U)}));
            QCOMPARE(shipment.outcome, DocumentResult::Done);
            DocumentResult results[2];
            auto clerk = [&](int who) {
                Connection c;
                c.connectServer(books);
                DocumentDraft jz =
                    draft(DocumentKind::Settlement, ProposeDocumentNumber(c, DocumentKind::Settlement), {});
                jz.settles = {shipment.id};
                results[who] = SaveSettlementDocument(c, jz);
            };
            const int won = twoClerksAtOnce(clerk, results);
            QCOMPARE(results[won].outcome, DocumentResult::Done);
            QCOMPARE(results[1 - won].outcome, DocumentResult::Refused);
            QCOMPARE(results[1 - won].message, QStringLiteral("单据%1已经结清，不能再结帐！").arg(shipment.number));
            QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM jzmx WHERE sfid_mx=%1").arg(shipment.id)), 1);
        }
    }

    // Two clerks on one server's books, each starting and saving shipments as fast as the
    // rules go: every save is kept, under numbers that are distinct and consecutive, and
    // the counters end where the documents do.
    void twoClerksSaveAtOnce()
    {
        if (!onServer())
            QSKIP("two clerks need the books on the test's server (KVL_TEST_ENGINE=server)");
        Day day;
        day.conn.exec(QStringLiteral("INSERT INTO 往来单位 (id, 单位编号, 单位名称) VALUES (2, 'B2', '华南贸易')"));
        const ServerSettings books = day.conn.server()->settings();
        constexpr int kEach = 15;
        QStringList outcomes[2];
        auto clerk = [&](int who) {
            Connection c;
            c.connectServer(books);
            for (int i = 0; i < kEach; ++i) {
                DocumentDraft d = draft(DocumentKind::Shipment, ProposeDocumentNumber(c, DocumentKind::Shipment),
                                        {line(1, U, U, U), line(2, U, 2 * U, 2 * U)});
                d.partnerId = 2;
                Answers none;
                const DocumentResult r = SaveGoodsDocument(c, d, none);
                outcomes[who] << (r.outcome == DocumentResult::Done ? r.number : r.message);
            }
        };
        std::thread first(clerk, 0), second(clerk, 1);
        first.join();
        second.join();
        QStringList numbers = outcomes[0] + outcomes[1];
        numbers.sort();
        QStringList expected;
        for (int n = 0; n < 2 * kEach; ++n)
            expected << ProposedNumber(QStringLiteral("CH"), n);
        QCOMPARE(numbers, expected);
        QCOMPARE(
            day.text(QStringLiteral("SELECT count(DISTINCT 单号)||'/'||count(DISTINCT id)||'/'||count(*) FROM sfk")),
            QStringLiteral("30/30/30"));
        QCOMPARE(day.scalar(QStringLiteral("SELECT count(*) FROM kcmx")), qint64(4 * kEach));
        QCOMPARE(day.counters(), QStringLiteral("30/30/0/0"));
    }

    // A clerk's statistics and aging follow what other clerks commit on the server by the
    // change journal alone: after each change below his figures equal plain SQL, while his
    // rows are read whole once at the start and once more only when a followed table was
    // emptied whole; each change re-reads a few rows. One change is committed after a later
    // one by another clerk: its entries must still be seen, not passed by the later serial.
    void othersChangesFollowedOnTheServer()
    {
        if (!onServer())
            QSKIP("other clerks need the books on the test's server (KVL_TEST_ENGINE=server)");
        Day day;
        const Ledger l = keepLedger(day);
        Connection &a = day.conn;
        const ServerSettings books = a.server()->settings();
        Connection b, c;
        b.connectServer(books);
        c.connectServer(books);
        OwnSources own(b);
        const QList<AgingRange> ranges = AgingRanges::load(b);
        const QDate asOf(2026, 5, 6);

        const QDate from(2025, 1, 1), to(2026, 12, 31);
        auto views = [&] { return figuresByRules(own.sources(), from, to, asOf, ranges); };
        auto bySql = [&] { return figuresBySql(b, from, to, asOf, ranges); };
        auto wholeReads = [&] {
            return QStringLiteral("%1 %2 %3")
                .arg(StatisticsSnapshot::readCount(own.unsettled))
                .arg(StatisticsSnapshot::readCount(own.lines))
                .arg(StatisticsSnapshot::readCount(own.aging));
        };
        auto rowsRead = [&] {
            return StatisticsSnapshot::rowsRead(own.unsettled) + StatisticsSnapshot::rowsRead(own.lines)
                   + StatisticsSnapshot::rowsRead(own.aging);
        };
        QCOMPARE(views(), bySql());
        QCOMPARE(wholeReads(), QStringLiteral("1 1 1"));

        Answers yes;
        yes.queued = {true, true, true, true};
        auto saved = [](const DocumentResult &r) {
            if (r.outcome != DocumentResult::Done)
                qFatal("not saved: %s", qPrintable(r.message));
            return r.id;
        };
        auto shipment = [&](Connection &by, qint64 partner, qint64 amount) {
            DocumentDraft d = draft(DocumentKind::Shipment, ProposeDocumentNumber(by, DocumentKind::Shipment),
                                    {line(1, U, amount, amount), line(2, 2 * U, amount, 2 * amount)});
            d.partnerId = partner;
            Answers none;
            return saved(SaveGoodsDocument(by, d, none));
        };
        qint64 added = 0;
        const struct
        {
            const char *name;
            std::function<void()> change;
            QString reads; // whole reads of the three row sets after it
        } changes[] = {
            {"shipment saved", [&] { added = shipment(a, 2, 30 * U); }, QStringLiteral("1 1 1")},
            {"line changed",
             [&] {
                 DocumentDraft d = draft(DocumentKind::Shipment, QString(), {line(1, 3 * U, 7 * U, 21 * U)});
                 d.id = added;
                 d.partnerId = 2;
                 d.number = textOf(a, QStringLiteral("SELECT 单号 FROM sfk WHERE id=%1").arg(added));
                 d.lines[0].id = scalar(a, QStringLiteral("SELECT min(id) FROM kcmx WHERE sf_id=%1").arg(added));
                 saved(SaveGoodsDocument(a, d, yes));
             },
             QStringLiteral("1 1 1")},
            {"document deleted",
             [&] {
                 const DocumentResult r = DeleteDocument(a, added, yes);
                 QCOMPARE(r.outcome, DocumentResult::Done);
             },
             QStringLiteral("1 1 1")},
            {"settlement saved",
             [&] {
                 DocumentDraft jz =
                     draft(DocumentKind::Settlement, ProposeDocumentNumber(a, DocumentKind::Settlement), {});
                 jz.partnerId = 2;
                 jz.date = QDate(2026, 5, 2);
                 jz.settles = {scalar(a, QStringLiteral("SELECT id FROM sfk WHERE dw_id=2 AND 类别='出货'")),
                               scalar(a, QStringLiteral("SELECT id FROM sfk WHERE dw_id=2 AND 类别='进货'"))};
                 saved(SaveSettlementDocument(a, jz));
             },
             QStringLiteral("1 1 1")},
            {"settlement deleted",
             [&] {
                 const DocumentResult r = DeleteDocument(a, l.settlement, yes);
                 QCOMPARE(r.outcome, DocumentResult::Done);
             },
             QStringLiteral("1 1 1")},
            {"partner renamed",
             [&] { a.exec(QStringLiteral("UPDATE 往来单位 SET 单位名称='华南贸易（新）' WHERE id=2")); },
             QStringLiteral("1 1 1")},
            {"committed after another clerk's later save",
             [&] {
                 // A's change takes its place in the journal first and commits last.
                 a.beginTransaction();
                 // A line of 5.00 more: the books' header follows it.
                 a.exec(QStringLiteral("INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je) SELECT sf_id, kcsp_id, %1, %2, %2 "
                                       "FROM kcmx WHERE sf_id=%3 LIMIT 1")
                            .arg(U)
                            .arg(5 * U)
                            .arg(l.oldShipment));
                 shipment(c, 1, 11 * U);
                 QCOMPARE(views(), bySql());
                 a.commit();
             },
             QStringLiteral("1 1 1")},
            {"a followed table emptied whole",
             [&] {
                 // Every link gone at once, and with them the settlements (none left as an advance).
                 Transaction t(a);
                 a.execNative(QStringLiteral("TRUNCATE jzmx"));
                 a.exec(QStringLiteral("DELETE FROM sfk WHERE 类别='结帐'"));
                 t.commit();
             },
             QStringLiteral("2 2 2")},
        };
        for (const auto &step : changes) {
            const qint64 before = rowsRead();
            step.change();
            const QStringList got = views(), expected = bySql();
            if (got != expected)
                qWarning("after \"%s\":", step.name);
            QCOMPARE(got, expected);
            QCOMPARE(wholeReads(), step.reads);
            if (step.reads == QLatin1String("1 1 1"))
                QVERIFY2(
                    rowsRead() - before <= 12,
                    qPrintable(
                        QStringLiteral("%1: %2 rows read").arg(QLatin1String(step.name)).arg(rowsRead() - before)));
        }
        // Nothing written since: nothing read again.
        const qint64 settledRows = rowsRead();
        QCOMPARE(views(), bySql());
        QCOMPARE(rowsRead(), settledRows);
        QCOMPARE(wholeReads(), QStringLiteral("2 2 2"));
    }
};

QTEST_GUILESS_MAIN(TestDomainDay)
#include "test_domain_day.moc"
