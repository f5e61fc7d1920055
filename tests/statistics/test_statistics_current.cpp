// The statistics lists stay what their statements give after every kind of
// change the program makes to the data file: a document saved, a line changed,
// a document deleted, a settlement saved or deleted, tidy, rebuild and import.
// Each case refreshes both lists first (so their rows are held in memory), makes
// the change through the program's own routine, refreshes again and compares
// every row with the original joined statement run on the file. The aging table
// likewise, against its own statement, today and on a day before the change.
#include "AgingRanges.h"
#include "DocumentsFixture.h"
#include "StatisticsFixture.h"

#include "DataPurge.h"
#include "DocumentDelete.h"
#include "DocumentSave.h"
#include "ImportOlderData.h"
#include "JoinedQueries.h"
#include "MessageRecorder.h"
#include "SettlementLinks.h"
#include "SettlementSave.h"
#include "StatisticsRefresh.h"
#include "StatisticsSnapshot.h"

#include <functional>

using namespace kvl;
using namespace kvl::test;

namespace {

constexpr qint64 U = 10000;

using Change = std::function<void(DocumentsData &)>;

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

} // namespace

class TestStatisticsCurrent : public QObject
{
    Q_OBJECT

    // Both lists as the windows refresh them, each against its original statement.
    void bothListsAsWritten(TDataModKvl &dm)
    {
        refreshGoodsStats(allGoods());
        const StatisticsQuery goods = joinedQuery(allGoods(), BlankFilters::SkipBlank);
        compareRows(dm.DataTJ_sp, openedQuery(dm, goods.text(), goods.params()));
        refreshUnsettled(allOpen());
        const StatisticsQuery open = joinedQuery(allOpen(), BlankFilters::SkipBlank);
        compareRows(dm.DataTJ_ysk, openedQuery(dm, open.text(), open.params()));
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
        QTest::newRow("new shipment saved") << Change([](DocumentsData &d) {
            d.startNew(DocumentKind::Shipment);
            d.typeLine(1, 3 * U, 25000, 75000);
            d.typeLine(2, 2 * U, 10 * U, 20 * U, false);
            saved(SaveDocument(d.dm().DataSfk, d.dm().DataKcmx, entry(d, DocumentKind::Shipment)));
        });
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
        });
        QTest::newRow("document deleted") << Change([](DocumentsData &d) {
            QVERIFY(d.dm().DataSfk.locate(QStringLiteral("id"), Value::integer(openDocumentOf(d))));
            MessageRecorder rec;
            rec.queueAnswer(QMessageBox::Yes);
            QCOMPARE(DeleteCurrentDocument(d.dm().DataSfk), DeleteOutcome::Deleted);
        });
        QTest::newRow("settlement saved") << Change([](DocumentsData &d) {
            d.startNew(DocumentKind::Settlement);
            QVERIFY(d.dm().DataSfk_jz.locate(QStringLiteral("id"), Value::integer(openDocumentOf(d))));
            LinkCandidate(d.dm().DataSfk_jz, d.dm().DataJzmx);
            MessageRecorder rec;
            saved(SaveSettlement(d.dm().DataSfk, d.dm().DataJzmx, entry(d, DocumentKind::Settlement)));
        });
        QTest::newRow("settlement deleted") << Change([](DocumentsData &d) {
            const qint64 settlement = d.scalar(QStringLiteral("SELECT max(id) FROM sfk WHERE 类别='结帐' AND dw_id=%1 "
                                                              "AND id IN (SELECT sf_id FROM jzmx)").arg(d.partner));
            QVERIFY(settlement > 0);
            QVERIFY(d.dm().DataSfk.locate(QStringLiteral("id"), Value::integer(settlement)));
            MessageRecorder rec;
            rec.queueAnswer(QMessageBox::Yes);
            QCOMPARE(DeleteCurrentDocument(d.dm().DataSfk), DeleteOutcome::Deleted);
        });
        QTest::newRow("tidy: settled business up to a day") << Change([](DocumentsData &d) {
            const QString day = d.text(QStringLiteral("SELECT 制单日期 FROM sfk WHERE 类别='结帐' ORDER BY 制单日期 "
                                                      "LIMIT 1 OFFSET 5"));
            DataPurge::purgeSettledUpTo(d.conn(), QDate::fromString(day.left(10), Qt::ISODate));
        });
        QTest::newRow("tidy: all settled business") << Change([](DocumentsData &d) {
            DataPurge::purgeAllSettled(d.conn());
        });
        QTest::newRow("rebuild, then import of an older file") << Change([](DocumentsData &d) {
            DataPurge::rebuild(d.conn());
            refreshGoodsStats(allGoods());
            QCOMPARE(d.dm().DataTJ_sp.recordCount(), 0);
            QTemporaryDir dir;
            Connection older;
            older.connectReadOnly(olderFile(dir.path()), Schema::databasePassword());
            ImportOlderData::copy(older, d.conn());
        });
    }

    void listsFollowEveryChange()
    {
        QFETCH(Change, change);
        DocumentsData d;
        bothListsAsWritten(d.dm());
        const int goodsReads = StatisticsSnapshot::readCount(d.dm().DataTJ_sp);
        const qint64 linesBefore = d.scalar("SELECT count(*) FROM kcmx"), jzBefore = d.scalar("SELECT count(*) FROM jzmx");
        const QString sumBefore = d.text("SELECT total(je) FROM kcmx");

        // Unchanged, the file is not read again.
        refreshGoodsStats(allGoods());
        QCOMPARE(StatisticsSnapshot::readCount(d.dm().DataTJ_sp), goodsReads);

        change(d);
        if (QTest::currentTestFailed())
            return;
        // The change reached the file (otherwise the case would show nothing).
        QVERIFY(d.scalar("SELECT count(*) FROM kcmx") != linesBefore || d.scalar("SELECT count(*) FROM jzmx") != jzBefore
                || d.text("SELECT total(je) FROM kcmx") != sumBefore);
        bothListsAsWritten(d.dm());
        QVERIFY(StatisticsSnapshot::readCount(d.dm().DataTJ_sp) > goodsReads);
    }

    void agingFollowsEveryChange_data() { listsFollowEveryChange_data(); }
    // The changes are dated 4 March 2026: the day before, what they settle was still open.
    void agingFollowsEveryChange()
    {
        QFETCH(Change, change);
        DocumentsData d;
        const QDate today = QDate::currentDate(), before(2026, 3, 3);
        agingAsWritten(d.dm(), today);
        const int reads = StatisticsSnapshot::readCount(d.dm().DataTJ_zlmx);
        QCOMPARE(reads, 1);
        // Unchanged, the file is not read again, whatever the date asked.
        agingAsWritten(d.dm(), before);
        QCOMPARE(StatisticsSnapshot::readCount(d.dm().DataTJ_zlmx), reads);
        const QString before1 = d.text("SELECT total(应收款金额（出货）-结帐、应付款金额（进货）) FROM sfk")
                                + d.text("SELECT count(*) FROM jzmx");

        change(d);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(d.text("SELECT total(应收款金额（出货）-结帐、应付款金额（进货）) FROM sfk") + d.text("SELECT count(*) FROM jzmx")
                != before1);
        agingAsWritten(d.dm(), today);
        QVERIFY(StatisticsSnapshot::readCount(d.dm().DataTJ_zlmx) > reads);
        agingAsWritten(d.dm(), before);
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
