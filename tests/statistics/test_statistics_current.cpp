// The statistics lists stay what their statements give after every kind of
// change the program makes to the data file: a document saved, a line changed,
// a document deleted, a settlement saved or deleted, a part of a document settled
// with an advance, a partner renamed, a grid layout stored, tidy, rebuild and import.
// Each case refreshes both lists first (so their rows are held in memory), makes
// the change through the program's own routine, refreshes again and compares
// every row with the original joined statement run on the file. The aging table
// likewise, against its own statement, today and on a day before the change.
// The rows read from the file are counted: a change of a few documents reads
// their rows alone, a change the lists do not show reads nothing.
#include "AgingRanges.h"
#include "ChangeJournal.h"
#include "DocumentsFixture.h"
#include "StatisticsFixture.h"

#include "DataPurge.h"
#include "DocumentDelete.h"
#include "DocumentRules.h"
#include "DocumentSave.h"
#include "ImportOlderData.h"
#include "JoinedQueries.h"
#include "MasterData.h"
#include "MessageRecorder.h"
#include "SettlementLinks.h"
#include "SettlementSave.h"
#include "Statistics.h"
#include "StatisticsNames.h"
#include "StatisticsRefresh.h"
#include "StatisticsSnapshot.h"

#include <functional>

using namespace kvl;
using namespace kvl::test;

namespace {

constexpr qint64 U = 10000;

using Change = std::function<void(DocumentsData &)>;

// What the lists read from the file after a change: the rows of the documents it
// wrote alone, nothing at all, or (a file changed all over) whatever they must.
enum class Reads { Documents, Nothing, Any };

GoodsStatsFilter allGoods()
{
    GoodsStatsFilter f;
    f.qshrq = QDate(2000, 1, 1);
    f.jzhrq = QDate(2100, 1, 1);
    return f;
}

UnsettledFilter allOpen()
{
    UnsettledFilter f;
    f.qshrq = QDate(2000, 1, 1);
    f.jzhrq = QDate(2100, 1, 1);
    return f;
}

DocumentEntry entry(DocumentsData &d, DocumentKind kind)
{
    DocumentEntry e;
    e.kind = kind;
    e.partnerId = d.partner;
    e.date = QDate(2026, 3, 4);
    e.number = d.dm().DataSfk.value(QStringLiteral("单号")).toString();
    e.remark = QStringLiteral("月结");
    if (kind == DocumentKind::Settlement) {
        e.staffName = QStringLiteral("员工");
        e.staffId = 3;
    }
    return e;
}

void saved(const DocumentSaveResult &r) { QCOMPARE(r.outcome, DocumentSaveResult::Saved); }

qint64 openDocumentOf(DocumentsData &d)
{
    return d.scalar(QStringLiteral("SELECT min(sfk.id) FROM sfk LEFT JOIN jzmx ON jzmx.sfid_mx=sfk.id "
                                   "WHERE jzmx.id IS NULL AND 类别='出货' AND dw_id=%1").arg(d.partner));
}

// An older data file of another shape, for the import.
QString olderFile(const QString &dir)
{
    QString path = dir + QStringLiteral("/OLD.DTA");
    Schema::createDataFile(path, QStringLiteral("旧账商行"));
    Connection c;
    c.connect(path, Schema::databasePassword());
    SampleData::Shape s = SampleData::small();
    s.documents /= 2;
    s.lines /= 2;
    SampleData::write(c, s);
    return path;
}

// A partner renamed as its edit dialog does it.
void renamePartner(DocumentsData &d, const QString &name)
{
    MasterValues stored;
    {
        Statement st(d.conn(), QStringLiteral("SELECT * FROM 往来单位 WHERE id=%1").arg(d.partner));
        QVERIFY(st.next());
        for (int c = 0; c < st.columnCount(); ++c)
            stored.append({st.columnName(c), st.value(c)});
    }
    const MasterResult r =
        ChangeMasterRecord(d.conn(), MasterTable::Partners, stored, {{QStringLiteral("单位名称"), Value(name)}});
    QCOMPARE(r.outcome, MasterResult::Done);
    QCOMPARE(d.text(QStringLiteral("SELECT 单位名称 FROM 往来单位 WHERE id=%1").arg(d.partner)), name);
}

// A grid layout stored as 表格 → 确定 stores it.
void storeLayout(DocumentsData &d)
{
    Dataset &del = d.dm().query(QStringLiteral("DELETE FROM GridColSelect where Fname=:PPP1 AND UserID=:PPP2"));
    del.setParam(QStringLiteral("PPP1"), Value(QStringLiteral("TFMyw_tj_sp.Grid")));
    del.setParam(QStringLiteral("PPP2"), Value::integer(1));
    del.execSql();
    Dataset &ins =
        d.dm().query(QStringLiteral("INSERT INTO GridColSelect (Fname,UserID,TitleCaption,ColWidth,ColIndex) "
                                    "VALUES (:PPP1,:PPP2,:PPP3,:PPP4,:PPP5)"));
    ins.setParam(QStringLiteral("PPP1"), Value(QStringLiteral("TFMyw_tj_sp.Grid")));
    ins.setParam(QStringLiteral("PPP2"), Value::integer(1));
    ins.setParam(QStringLiteral("PPP3"), Value(QStringLiteral("单号")));
    ins.setParam(QStringLiteral("PPP4"), Value::integer(120));
    ins.setParam(QStringLiteral("PPP5"), Value::integer(0));
    QCOMPARE(ins.execSql(), 1);
}

} // namespace

class TestStatisticsCurrent : public QObject
{
    Q_OBJECT

    // Both lists as the windows refresh them, each against the program's statement run
    // on the file and, while no document is settled in part (which the original
    // statements knew nothing of), against its original statement too.
    void bothListsAsWritten(TDataModKvl &dm)
    {
        Dataset goodsRef(dm.ConKVL), openRef(dm.ConKVL), aging(dm.ConKVL), partners(dm.ConKVL), staff(dm.ConKVL),
            goodsNames(dm.ConKVL);
        const StatisticsSources refs = {openRef, goodsRef, aging, StatisticsNames{partners, staff, goodsNames}};
        refs.define();
        const bool partly = scalar(dm.ConKVL, QStringLiteral("SELECT count(*) FROM 单据未结 u WHERE u.未结金额<>0 AND "
                                                             "(u.已结金额<>0 OR u.id IN (SELECT sf_id FROM jzmx))"))
                            > 0;
        refreshGoodsStats(allGoods());
        refreshStatistics(goodsRef, allGoods().query());
        compareFields(dm.DataTJ_sp, goodsRef);
        const StatisticsQuery goods = joinedQuery(allGoods(), BlankFilters::SkipBlank);
        if (!partly)
            compareRows(dm.DataTJ_sp, openedQuery(dm, goods.text(), goods.params()));
        refreshUnsettled(allOpen());
        refreshStatistics(openRef, allOpen().query());
        compareFields(dm.DataTJ_ysk, openRef);
        const StatisticsQuery open = joinedQuery(allOpen(), BlankFilters::SkipBlank);
        if (!partly)
            compareRows(dm.DataTJ_ysk, openedQuery(dm, open.text(), open.params()));
    }

    // Every field both have (the stored ones: `ref` looks no name up), row by row.
    static void compareFields(const Dataset &shown, const Dataset &ref)
    {
        QCOMPARE(shown.recordCount(), ref.recordCount());
        int compared = 0;
        for (const FieldDef &f : ref.fields()) {
            const int a = shown.fieldIndex(f.name), b = ref.fieldIndex(f.name);
            if (a < 0)
                continue;
            ++compared;
            // A flag the module shows as a check box the plain statement gives as 0 or 1.
            const bool flag = shown.fields()[a].type == ValueType::Boolean && f.type != ValueType::Boolean;
            for (int i = 0; i < shown.recordCount(); ++i)
                if (flag ? shown.valueAt(i, a).toInt() != ref.valueAt(i, b).toInt()
                         : shown.valueAt(i, a) != ref.valueAt(i, b))
                    QFAIL(qPrintable(QStringLiteral("row %1, %2: %3 / %4")
                                         .arg(i)
                                         .arg(f.name, shown.valueAt(i, a).toString(), ref.valueAt(i, b).toString())));
        }
        QVERIFY(compared > 10);
    }

    // The aging table as the window refreshes it (from the documents held in
    // memory) at `asOf`, against its statement run on the file.
    void agingAsWritten(TDataModKvl &dm, const QDate &asOf)
    {
        const QList<AgingRange> ranges = AgingRanges::defaults();
        AgingFilter f;
        f.jzhrq = asOf;
        dm.DataTJ_zl.close();
        AgingFilter::defineFields(dm.DataTJ_zl, ranges);
        refreshAging(f, ranges);
        Dataset byStatement(dm.ConKVL);
        AgingFilter::defineFields(byStatement, ranges);
        refreshStatistics(byStatement, f.query(ranges));
        QVERIFY(byStatement.recordCount() > 0);
        compareRows(dm.DataTJ_zl, byStatement);
        QCOMPARE(columnOf(dm.DataTJ_zl, QStringLiteral("dw_id")), columnOf(byStatement, QStringLiteral("dw_id")));
    }

private slots:
    void listsFollowEveryChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<Reads>("reads");
        QTest::newRow("new shipment saved") << Change([](DocumentsData &d) {
            d.startNew(DocumentKind::Shipment);
            d.typeLine(1, 3 * U, 25000, 75000);
            d.typeLine(2, 2 * U, 10 * U, 20 * U, false);
            saved(SaveDocument(d.dm().DataSfk, d.dm().DataKcmx, entry(d, DocumentKind::Shipment)));
        }) << Reads::Documents;
        QTest::newRow("line of a document changed") << Change([](DocumentsData &d) {
            d.startEdit(openDocumentOf(d));
            Dataset &l = d.dm().DataKcmx;
            l.last();
            l.edit();
            l.setValue(QStringLiteral("je"), Value::money(21 * U));
            l.setValue(QStringLiteral("dj"), Value::money(3 * U));
            l.setValue(QStringLiteral("sl"), Value::money(7 * U));
            l.post();
            d.dm().DataSfk.setValue(QStringLiteral("单号"), d.dm().DataSfk.value(QStringLiteral("单号")));
            saved(SaveDocument(d.dm().DataSfk, l, entry(d, DocumentKind::Shipment)));
        }) << Reads::Documents;
        QTest::newRow("document deleted") << Change([](DocumentsData &d) {
            QVERIFY(d.dm().DataSfk.locate(QStringLiteral("id"), Value::integer(openDocumentOf(d))));
            MessageRecorder rec;
            rec.queueAnswer(QMessageBox::Yes);
            QCOMPARE(DeleteCurrentDocument(d.dm().DataSfk), DeleteOutcome::Deleted);
        }) << Reads::Documents;
        QTest::newRow("settlement saved") << Change([](DocumentsData &d) {
            d.startNew(DocumentKind::Settlement);
            QVERIFY(d.dm().DataSfk_jz.locate(QStringLiteral("id"), Value::integer(openDocumentOf(d))));
            LinkCandidate(d.dm().DataSfk_jz, d.dm().DataJzmx);
            MessageRecorder rec;
            saved(SaveSettlement(d.dm().DataSfk, d.dm().DataJzmx, entry(d, DocumentKind::Settlement)));
        }) << Reads::Documents;
        QTest::newRow("settlement deleted") << Change([](DocumentsData &d) {
            const qint64 settlement = d.scalar(QStringLiteral("SELECT max(id) FROM sfk WHERE 类别='结帐' AND dw_id=%1 "
                                                              "AND id IN (SELECT sf_id FROM jzmx)").arg(d.partner));
            QVERIFY(settlement > 0);
            QVERIFY(d.dm().DataSfk.locate(QStringLiteral("id"), Value::integer(settlement)));
            MessageRecorder rec;
            rec.queueAnswer(QMessageBox::Yes);
            QCOMPARE(DeleteCurrentDocument(d.dm().DataSfk), DeleteOutcome::Deleted);
        }) << Reads::Documents;
        QTest::newRow("tidy: settled business up to a day") << Change([](DocumentsData &d) {
            const QString day = d.text(QStringLiteral("SELECT 制单日期 FROM sfk WHERE 类别='结帐' ORDER BY 制单日期 "
                                                      "LIMIT 1 OFFSET 5"));
            DataPurge::purgeSettledUpTo(d.conn(), QDate::fromString(day.left(10), Qt::ISODate));
        }) << Reads::Any;
        QTest::newRow("tidy: all settled business")
            << Change([](DocumentsData &d) { DataPurge::purgeAllSettled(d.conn()); }) << Reads::Any;
        QTest::newRow("rebuild, then import of an older file") << Change([](DocumentsData &d) {
            DataPurge::rebuild(d.conn());
            refreshGoodsStats(allGoods());
            QCOMPARE(d.dm().DataTJ_sp.recordCount(), 0);
            QTemporaryDir dir;
            Connection older;
            older.connectReadOnly(olderFile(dir.path()), Schema::databasePassword());
            ImportOlderData::copy(older, d.conn());
        }) << Reads::Any;
        QTest::newRow("part of a shipment settled, money beyond it kept ahead") << Change([](DocumentsData &d) {
            const qint64 shipment = openDocumentOf(d);
            const qint64 open = d.scalar(QStringLiteral("SELECT 未结金额 FROM 单据未结 WHERE id=%1").arg(shipment));
            QVERIFY(open > 2);
            DocumentDraft draft;
            draft.kind = DocumentKind::Settlement;
            draft.partnerId = d.partner;
            draft.date = QDate(2026, 3, 4);
            draft.number = QStringLiteral("结P0000001");
            draft.staffId = 3;
            draft.settles = {shipment};
            draft.settleAmounts.insert(shipment, open / 2);
            draft.money = open / 2 + 100 * U;
            const DocumentResult r = SaveSettlementDocument(d.conn(), draft);
            QCOMPARE(r.outcome, DocumentResult::Done);
            QCOMPARE(d.scalar(QStringLiteral("SELECT 未结金额 FROM 单据未结 WHERE id=%1").arg(shipment)),
                     open - open / 2);
            QCOMPARE(d.scalar(QStringLiteral("SELECT 未结金额 FROM 单据未结 WHERE id=%1").arg(r.id)), 100 * U);
        }) << Reads::Documents;
        QTest::newRow("partner renamed") << Change([](DocumentsData &d) {
            renamePartner(d, QStringLiteral("新名商行"));
        }) << Reads::Nothing;
        QTest::newRow("grid layout stored") << Change([](DocumentsData &d) { storeLayout(d); }) << Reads::Nothing;
    }

    void listsFollowEveryChange()
    {
        QFETCH(Change, change);
        QFETCH(Reads, reads);
        DocumentsData d;
        bothListsAsWritten(d.dm());
        Dataset *const lists[] = {&d.dm().DataTJ_sp, &d.dm().DataTJ_ysk};
        const int goodsReads = StatisticsSnapshot::readCount(d.dm().DataTJ_sp),
                  openReads = StatisticsSnapshot::readCount(d.dm().DataTJ_ysk);
        const qint64 goodsRows = StatisticsSnapshot::rowsRead(d.dm().DataTJ_sp),
                     openRows = StatisticsSnapshot::rowsRead(d.dm().DataTJ_ysk);
        QVERIFY(goodsRows > 100);
        const int namesRead = StatisticsNames::readCount(d.dm().DataTJ_dw);
        const qint64 linesBefore = d.scalar("SELECT count(*) FROM kcmx"), jzBefore = d.scalar("SELECT count(*) FROM jzmx");
        const QString sumBefore = d.text("SELECT total(je) FROM kcmx");

        // Unchanged, the file is not read again.
        refreshGoodsStats(allGoods());
        QCOMPARE(StatisticsSnapshot::readCount(d.dm().DataTJ_sp), goodsReads);

        change(d);
        if (QTest::currentTestFailed())
            return;
        // The change reached the file (otherwise the case would show nothing).
        if (reads != Reads::Nothing)
            QVERIFY(d.scalar("SELECT count(*) FROM kcmx") != linesBefore
                    || d.scalar("SELECT count(*) FROM jzmx") != jzBefore
                    || d.text("SELECT total(je) FROM kcmx") != sumBefore);
        bothListsAsWritten(d.dm());
        const qint64 goodsRead = StatisticsSnapshot::rowsRead(d.dm().DataTJ_sp) - goodsRows,
                     openRead = StatisticsSnapshot::rowsRead(d.dm().DataTJ_ysk) - openRows;
        qInfo("rows read again: goods %lld of %lld, open documents %lld of %lld", goodsRead, goodsRows, openRead,
              openRows);
        if (reads != Reads::Any) {
            // Neither list is read whole; a change of documents reads the rows of a few of them.
            QCOMPARE(StatisticsSnapshot::readCount(d.dm().DataTJ_sp), goodsReads);
            QCOMPARE(StatisticsSnapshot::readCount(d.dm().DataTJ_ysk), openReads);
            QVERIFY(goodsRead <= 20);
            QVERIFY(openRead <= 6);
        }
        if (reads == Reads::Nothing) {
            QCOMPARE(goodsRead, 0);
            QCOMPARE(openRead, 0);
        }
        // The names are read again for a record of their own tables alone.
        if (QByteArray(QTest::currentDataTag()) == "partner renamed")
            QCOMPARE(StatisticsNames::readCount(d.dm().DataTJ_dw), namesRead + 1);
        else if (reads != Reads::Any)
            QCOMPARE(StatisticsNames::readCount(d.dm().DataTJ_dw), namesRead);
        for (Dataset *list : lists)
            QVERIFY(list->recordCount() > 0 || reads == Reads::Any);
    }

    void agingFollowsEveryChange_data() { listsFollowEveryChange_data(); }
    // The changes are dated 4 March 2026: the day before, what they settle was still open.
    void agingFollowsEveryChange()
    {
        QFETCH(Change, change);
        QFETCH(Reads, reads);
        DocumentsData d;
        const QDate today = QDate::currentDate(), before(2026, 3, 3);
        agingAsWritten(d.dm(), today);
        const int wholeReads = StatisticsSnapshot::readCount(d.dm().DataTJ_zlmx);
        QCOMPARE(wholeReads, 1);
        // Unchanged, the file is not read again, whatever the date asked.
        agingAsWritten(d.dm(), before);
        QCOMPARE(StatisticsSnapshot::readCount(d.dm().DataTJ_zlmx), wholeReads);
        const QString before1 = d.text("SELECT total(应收款金额（出货）-结帐、应付款金额（进货）) FROM sfk")
                                + d.text("SELECT count(*) FROM jzmx") + d.text("SELECT total(结帐金额) FROM jzmx");
        const qint64 rows = StatisticsSnapshot::rowsRead(d.dm().DataTJ_zlmx);
        QVERIFY(rows > 40);

        change(d);
        if (QTest::currentTestFailed())
            return;
        if (reads != Reads::Nothing)
            QVERIFY(d.text("SELECT total(应收款金额（出货）-结帐、应付款金额（进货）) FROM sfk")
                        + d.text("SELECT count(*) FROM jzmx") + d.text("SELECT total(结帐金额) FROM jzmx")
                    != before1);
        agingAsWritten(d.dm(), today);
        const qint64 read = StatisticsSnapshot::rowsRead(d.dm().DataTJ_zlmx) - rows;
        qInfo("aging rows read again: %lld of %lld", read, rows);
        if (reads != Reads::Any)
            QCOMPARE(StatisticsSnapshot::readCount(d.dm().DataTJ_zlmx), wholeReads);
        if (reads == Reads::Documents)
            QVERIFY(read <= 12);
        if (reads == Reads::Nothing)
            QCOMPARE(read, 0);
        agingAsWritten(d.dm(), before);
    }

    // The journal notes the rows the lists read and nothing else; a row moved to
    // another document is noted where it was and where it went.
    void journalNotesWhatTheListsRead_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<qint64>("entries");
        QTest::addColumn<QString>("documents"); // a statement giving the documents written, before the write
        const QString first = QStringLiteral("(SELECT min(id) FROM sfk WHERE 类别='出货')"),
                      last = QStringLiteral("(SELECT max(id) FROM sfk WHERE 类别='出货')");
        QTest::newRow("document header") << QStringLiteral("UPDATE sfk SET 备注='改' WHERE id=") + first << qint64(1)
                                         << QStringLiteral("SELECT ") + first;
        // Between shipments no settlement took, the first keeping a line: both headers follow their lines.
        const QString open =
            QStringLiteral("SELECT id FROM sfk WHERE 类别='出货' AND id NOT IN (SELECT sfid_mx FROM jzmx)");
        const QString from = QStringLiteral("(SELECT min(sf_id) FROM (SELECT sf_id FROM kcmx GROUP BY sf_id HAVING "
                                            "count(*) > 1) WHERE sf_id IN (%1))")
                                 .arg(open),
                      to = QStringLiteral("(SELECT max(id) FROM (%1))").arg(open);
        QTest::newRow("line moved to another document")
            << QStringLiteral("UPDATE kcmx SET sf_id=%2 WHERE id=(SELECT min(id) FROM kcmx WHERE sf_id=%1)")
                   .arg(from, to)
            << qint64(4) << QStringLiteral("SELECT %1 UNION SELECT %2").arg(from, to);
        QTest::newRow("goods renamed") << QStringLiteral("UPDATE 商品资料 SET 商品名称='新名' WHERE id=1") << qint64(1)
                                       << QString();
        QTest::newRow("staff member added")
            << QStringLiteral("INSERT INTO 公司员工(id, 员工编号, 员工姓名) VALUES (8001, 'Y8001', '新员工')")
            << qint64(1) << QString();
        QTest::newRow("grid layout") << QStringLiteral("INSERT INTO GridColSelect (Fname,UserID,TitleCaption,ColWidth,"
                                                       "ColIndex) VALUES ('TFMyw_tj_sp.Grid',1,'单号',80,0)")
                                     << qint64(0) << QString();
        QTest::newRow("parameters") << QStringLiteral("UPDATE PH SET UserName='别名商行'") << qint64(0) << QString();
        QTest::newRow("settings") << QStringLiteral("INSERT INTO 系统设置(名称, 值) VALUES ('测试', '1')") << qint64(0)
                                  << QString();
        QTest::newRow("report templates")
            << QStringLiteral("INSERT INTO report(Name, Template) VALUES ('测试表', X'7B7D')") << qint64(0)
            << QString();
        QTest::newRow("age ranges") << QStringLiteral("UPDATE 账龄区间 SET 截止天数=截止天数") << qint64(0)
                                    << QString();
    }

    void journalNotesWhatTheListsRead()
    {
        QFETCH(QString, statement);
        QFETCH(qint64, entries);
        QFETCH(QString, documents);
        DocumentsData d;
        QList<qint64> expected;
        if (!documents.isEmpty()) {
            Statement st(d.conn(), documents);
            while (st.next())
                expected << st.int64(0);
        }
        // With the documents their links reach.
        for (const qint64 doc : QList<qint64>(expected)) {
            Statement st(d.conn(), QStringLiteral("SELECT sf_id FROM jzmx WHERE sfid_mx=%1 UNION "
                                                  "SELECT sfid_mx FROM jzmx WHERE sf_id=%1")
                                       .arg(doc));
            while (st.next())
                expected << st.int64(0);
        }
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        const qint64 serial = ChangeJournal::lastSerial(d.conn());
        QVERIFY(serial >= 0);
        d.conn().exec(statement);
        QVERIFY(d.conn().changes() > 0);
        const ChangeJournal::Since since = ChangeJournal::since(d.conn(), serial);
        QVERIFY(since.complete);
        QCOMPARE(since.entries, entries);
        QCOMPARE(since.last, serial + entries);
        QCOMPARE(QList<qint64>(since.documents.begin(), since.documents.end()), expected);
        QCOMPARE(since.touchesMasters(), QByteArray(QTest::currentDataTag()).startsWith("goods")
                                             || QByteArray(QTest::currentDataTag()).startsWith("staff"));
    }

    // Caught up, the journal is trimmed to its newest entries; a reader that fell
    // behind what was trimmed reads everything once, and every figure stays right.
    void journalIsTrimmedAsTheListsCatchUp()
    {
        DocumentsData d;
        bothListsAsWritten(d.dm());
        agingAsWritten(d.dm(), QDate::currentDate());
        const int goodsReads = StatisticsSnapshot::readCount(d.dm().DataTJ_sp),
                  agingReads = StatisticsSnapshot::readCount(d.dm().DataTJ_zlmx);
        const qint64 documents = d.scalar("SELECT count(*) FROM sfk");
        const qint64 rounds = 3 * ChangeJournal::kKept / documents + 1;
        for (qint64 i = 0; i < rounds; ++i)
            d.conn().exec(QStringLiteral("UPDATE sfk SET 备注=备注"));
        QVERIFY(d.scalar("SELECT count(*) FROM 变更记录") > 3 * ChangeJournal::kKept);
        bothListsAsWritten(d.dm());
        QCOMPARE(StatisticsSnapshot::readCount(d.dm().DataTJ_sp), goodsReads);
        QVERIFY(d.scalar("SELECT count(*) FROM 变更记录") <= ChangeJournal::kKept + 1);
        QCOMPARE(d.scalar("SELECT max(序号) FROM 变更记录"), ChangeJournal::lastSerial(d.conn()));
        agingAsWritten(d.dm(), QDate::currentDate());
        QCOMPARE(StatisticsSnapshot::readCount(d.dm().DataTJ_zlmx), agingReads + 1);
        // A later entry goes on from the newest serial.
        const qint64 last = ChangeJournal::lastSerial(d.conn());
        d.conn().exec(QStringLiteral("UPDATE sfk SET 备注='又改' WHERE id=2"));
        QCOMPARE(ChangeJournal::lastSerial(d.conn()), last + 1);
        bothListsAsWritten(d.dm());
        QCOMPARE(StatisticsSnapshot::readCount(d.dm().DataTJ_sp), goodsReads);
    }

    void aChangeInsideATransactionIsNotKept()
    {
        // Rows read while a transaction is open may be rolled back: what the list
        // showed then is read again after the rollback.
        DocumentsData d;
        bothListsAsWritten(d.dm());
        d.conn().beginTransaction();
        d.conn().exec(QStringLiteral("DELETE FROM kcmx WHERE sf_id IN (SELECT id FROM sfk WHERE 类别='出货')"));
        refreshGoodsStats(allGoods());
        const int during = d.dm().DataTJ_sp.recordCount();
        d.conn().rollback();
        bothListsAsWritten(d.dm());
        QVERIFY(d.dm().DataTJ_sp.recordCount() > during);
    }
};

QTEST_MAIN(TestStatisticsCurrent)
#include "test_statistics_current.moc"
