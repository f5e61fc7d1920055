// Closing the document editor without 保存: the questions, and what each answer
// leaves in the datasets and the data file.
#include "DocumentLeave.h"
#include "DocumentsFixture.h"
#include "LineRules.h"
#include "MessageRecorder.h"

#include <QtTest>

using namespace kvl;
using namespace kvl::test;

// Each test answers CanLeaveDocument's question through a MessageRecorder queued with one button,
// then checks three things: whether leaving is allowed, how many times the saver ran, and what the
// datasets and the data file hold afterwards.
class TestDocumentLeave : public QObject
{
    Q_OBJECT

    static constexpr qint64 U = 10000;

    // The first line's quantity of the document being left: its statement, and what the file
    // held before the edit.
    struct FirstLine
    {
        // The text of an SQL query, not a value, so the same query can be run again after the
        // leave to read what the file then holds.
        QString quantity;
        qint64 before = 0;
    };

    // An existing shipment of partner 1 with one line's amount changed and the line posted.
    FirstLine editWithChangedLine(DocumentsData &d)
    {
        // Takes the lowest id among partner 1's shipments that have 结帐=0 and are not listed in
        // jzmx.
        const qint64 id = d.scalar("SELECT min(id) FROM sfk WHERE dw_id=1 AND 类别='出货' AND 结帐=0 "
                                   "AND id NOT IN (SELECT sfid_mx FROM jzmx)");
        // The query is built once with the chosen id, so the before and after readings come from
        // the same line.
        FirstLine first{QStringLiteral("SELECT sl FROM kcmx WHERE sf_id=%1 ORDER BY id LIMIT 1").arg(id), 0};
        first.before = d.scalar(first.quantity);
        d.startEdit(id);
        Dataset &l = d.dm().DataKcmx;
        l.first();
        l.edit();
        l.setValue("sl", Value::money(777 * U));
        // The amount as the editor makes it from the new quantity.
        l.setValue("je", Value::money(*LineRules::amountOf(777 * U, l.value("dj").toMoney()->units())));
        l.post();
        // Writes the header's number back, trimmed, so the header also records a change, as it
        // does when lines are edited in the editor.
        d.dm().DataSfk.setValue("单号", d.dm().DataSfk.value("单号").toString().trimmed());
        return first;
    }

    // Each call of the returned closure adds one to *calls, then saves with the number and date
    // the header holds now and a fixed staff name. It captures d by reference, so d must outlive
    // the closure.
    std::function<DocumentSaveResult()> saver(DocumentsData &d, int *calls)
    {
        return [&d, calls] {
            ++*calls;
            DocumentEntry e;
            e.number = d.dm().DataSfk.value("单号").toString();
            e.date = d.dm().DataSfk.value("制单日期").toDateTime().date();
            e.staffName = QStringLiteral("有人");
            return SaveDocument(d.dm().DataSfk, d.dm().DataKcmx, e);
        };
    }

private slots:
    void newDocument_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("No keeps the editor") << int(QMessageBox::No) << false;
        QTest::newRow("Yes discards") << int(QMessageBox::Yes) << true;
    }
    void newDocument()
    {
        QFETCH(int, answer);
        QFETCH(bool, leaves);
        DocumentsData d;
        // Counted before startNew, because the insert adds a row to DataSfk: after No the count is
        // rows + 1, and after Yes the row is gone again.
        const int rows = d.dm().DataSfk.recordCount();
        // The PH document counter must stay the same whether the new document is abandoned or kept
        // open.
        const qint64 sfk = d.scalar("SELECT sfk FROM PH");
        d.startNew(DocumentKind::Shipment);
        d.typeLine(1, U, U, U, false);
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::StandardButton(answer));
        int saves = 0;
        QCOMPARE(CanLeaveDocument(d.dm().DataSfk, d.dm().DataKcmx, false, saver(d, &saves)), leaves);
        // A new document only gets the abandon question, which has no save answer, so the saver is
        // never called.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("正在添加记录，确定放弃吗？")});
        QCOMPARE(saves, 0);
        QCOMPARE(d.dm().DataSfk.state(), leaves ? Dataset::State::Browse : Dataset::State::Insert);
        QCOMPARE(d.dm().DataSfk.recordCount(), leaves ? rows : rows + 1);
        QCOMPARE(d.dm().DataKcmx.isActive(), !leaves);
        QCOMPARE(d.scalar("SELECT sfk FROM PH"), sfk);
    }

    void changedDocument_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<int>("saves");
        // -1 stands for the value the file held before the edit.
        QTest::addColumn<qint64>("storedQuantity"); // -1: as it was
        QTest::newRow("Cancel keeps the editor") << int(QMessageBox::Cancel) << false << 0 << qint64(-1);
        QTest::newRow("No drops the changes") << int(QMessageBox::No) << true << 0 << qint64(-1);
        QTest::newRow("Yes saves") << int(QMessageBox::Yes) << true << 1 << 777 * U;
    }
    void changedDocument()
    {
        QFETCH(int, answer);
        QFETCH(bool, leaves);
        QFETCH(int, saves);
        QFETCH(qint64, storedQuantity);
        DocumentsData d;
        const FirstLine first = editWithChangedLine(d);
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::StandardButton(answer));
        int calls = 0;
        QCOMPARE(CanLeaveDocument(d.dm().DataSfk, d.dm().DataKcmx, false, saver(d, &calls)), leaves);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("当前数据已经更改，保存吗？")});
        QCOMPARE(calls, saves);
        // With No or Cancel the file keeps the pre-edit quantity; only Yes stores 777.
        QCOMPARE(d.scalar(first.quantity), storedQuantity < 0 ? first.before : storedQuantity);
        // The lines dataset is closed exactly when the editor is left.
        QCOMPARE(d.dm().DataKcmx.isActive(), !leaves);
    }

    void settledDocumentDropsWithoutQuestion()
    {
        DocumentsData d;
        const FirstLine first = editWithChangedLine(d);
        MessageRecorder rec;
        int calls = 0;
        // With true as the third argument the changes are dropped with no question, the saver is
        // never called, and the file keeps the old quantity.
        QVERIFY(CanLeaveDocument(d.dm().DataSfk, d.dm().DataKcmx, true, saver(d, &calls)));
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(calls, 0);
        QCOMPARE(d.scalar(first.quantity), first.before);
    }

    void unchangedDocumentLeavesQuietly()
    {
        DocumentsData d;
        d.startEdit(d.scalar("SELECT min(id) FROM sfk WHERE dw_id=1"));
        MessageRecorder rec;
        int calls = 0;
        QVERIFY(CanLeaveDocument(d.dm().DataSfk, d.dm().DataKcmx, false, saver(d, &calls)));
        QCOMPARE(rec.texts(), QStringList());
        // With nothing changed, leaving asks nothing and returns the header from editing to
        // Browse.
        QCOMPARE(d.dm().DataSfk.state(), Dataset::State::Browse);
    }
};

QTEST_MAIN(TestDocumentLeave)
#include "test_document_leave.moc"
