// A clerk's day through the rules alone, on a data file kvl-mkdata made: no
// window, no widget library linked. Each step is checked with plain SQL on the
// file. Every call takes its connection and answers; nothing program-wide is
// used, so several clerks can later run the same steps side by side.
#include "Connection.h"
#include "CreditLimits.h"
#include "DataFilePassword.h"
#include "DocumentNumber.h"
#include "DocumentOpening.h"
#include "DocumentRules.h"
#include "MasterData.h"
#include "OneValue.h"
#include "Statement.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

namespace {

constexpr qint64 U = 10000; // one unit in ten-thousandths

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

// A fresh data file with one partner (limit 1,000.00) and two goods items.
class Day
{
public:
    Day()
    {
        QProcess mk;
        mk.start(QStringLiteral(KVL_MKDATA), {m_dir.path()});
        if (!mk.waitForFinished(60000) || mk.exitCode() != 0)
            qFatal("kvl-mkdata failed: %s", mk.readAllStandardError().constData());
        conn.connect(m_dir.filePath(QStringLiteral("KVL.DTA")), DataFilePassword());
        conn.exec(QStringLiteral("INSERT INTO 往来单位 (id, 单位编号, 单位名称) VALUES (1, 'A1', '华东商行')"));
        conn.exec(QStringLiteral(
            "INSERT INTO 商品资料 (id, 商品编号, 商品名称) VALUES (1, 'S1', '绿茶'), (2, 'S2', '红茶')"));
        CreditLimits::write(conn, 1, 1000 * U);
    }

    qint64 scalar(const QString &sql) { return test::scalar(conn, sql); }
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
        day.conn.exec(QStringLiteral(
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
};

QTEST_GUILESS_MAIN(TestDomainDay)
#include "test_domain_day.moc"
