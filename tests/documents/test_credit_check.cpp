// The credit limit question at the save of a shipment, against a real data file:
// asked for a new and for an edited shipment when the partner's open balance
// after the save would pass his limit (the edited shipment's old total replaced,
// not added), 是 saves and 否 leaves the data file and every counter as they
// were; never asked within the limit, without a limit, or for a purchase. Also
// through the editor's 保存 button with a real blocking box answered by a timer.
#include "DocumentsFixture.h"
#include "DocumentSave.h"
#include "MessageRecorder.h"
#include "yw_jch.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

namespace {

constexpr qint64 U = 10000; // one unit in ten-thousandths
constexpr qint64 kPartner = 900;

DocumentEntry entry(DocumentKind kind, const QString &number)
{
    DocumentEntry e;
    e.kind = kind;
    e.partnerId = kPartner;
    e.date = QDate(2026, 3, 4);
    e.number = number;
    return e;
}

// Everything a save may change: the PH row, the documents and lines.
QString fileState(DocumentsData &d)
{
    return d.text("SELECT group_concat(x, ';') FROM (SELECT printf('%d,%d,%d,%d,%d,%d,%d', dw, zg, sp, sfk, dh_ysk, "
                  "dh_yfk, dh_sk) AS x FROM PH UNION ALL SELECT printf('%d,%s,%d', id, 单号, 应收款金额（出货）) FROM sfk "
                  "UNION ALL SELECT printf('L%d,%d,%d', id, sf_id, je) FROM kcmx)");
}

// The partner of these tests, with no documents yet, his list open.
void newPartner(DocumentsData &d)
{
    d.conn().exec(QStringLiteral("INSERT INTO 往来单位(id, 单位编号, 单位名称) VALUES(%1, 'XE', '限额商行')").arg(kPartner));
    d.partner = kPartner;
    d.openPartner(kPartner);
}

void setLimit(DocumentsData &d, qint64 limit)
{
    d.conn().exec(QStringLiteral("INSERT INTO 信用额度(dw_id, 信用额度) VALUES(%1, %2)").arg(kPartner).arg(limit));
}

// A shipment of `total` saved without a question (no limit stands in the way).
qint64 savedShipment(DocumentsData &d, qint64 total, const QString &number)
{
    d.startNew(DocumentKind::Shipment);
    d.typeLine(1, U, total, total, false);
    MessageRecorder rec;
    if (SaveDocument(d.dm().DataSfk, d.dm().DataKcmx, entry(DocumentKind::Shipment, number)).outcome
        != DocumentSaveResult::Saved)
        qFatal("shipment not saved");
    return d.dm().DataSfk.value("id").toInt();
}

// Sets the only line of the document being edited to `total`.
void retotal(DocumentsData &d, qint64 total)
{
    Dataset &l = d.dm().DataKcmx;
    l.first();
    l.edit();
    l.setValue("dj", Value::money(total));
    l.setValue("je", Value::money(total));
    l.post();
    // As the editor marks a document whose lines changed.
    d.dm().DataSfk.setValue("单号", d.dm().DataSfk.value("单号"));
}

} // namespace

class TestCreditCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void question_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question"); // empty: none asked
        const QString over = "保存后［限额商行］的应收款余额将达到 %1 元，超过信用额度 5,000.00 元，仍然保存吗？";
        // Another open shipment of 1,000.00 counts; a settled one does not.
        QTest::newRow("new, over, 是") << false << 4500 * U << int(QMessageBox::Yes) << over.arg("5,500.00");
        QTest::newRow("new, over, 否") << false << 4500 * U << int(QMessageBox::No) << over.arg("5,500.00");
        QTest::newRow("new, exactly at the limit") << false << 4000 * U << 0 << QString();
        QTest::newRow("edited, over, 是") << true << 4000 * U + 1 << int(QMessageBox::Yes) << over.arg("5,000.00");
        QTest::newRow("edited, over, 否") << true << 4200 * U << int(QMessageBox::No) << over.arg("5,200.00");
        // 3,000 before, 4,000 now: the old total is replaced, so 5,000.00 in all.
        QTest::newRow("edited, within") << true << 4000 * U << 0 << QString();
    }
    void question()
    {
        QFETCH(bool, edit);
        QFETCH(qint64, total);
        QFETCH(int, answer);
        QFETCH(QString, question);
        DocumentsData d;
        newPartner(d);
        savedShipment(d, 1000 * U, "CH-OPEN");
        const qint64 settled = savedShipment(d, 9000 * U, "CH-PAID");
        d.conn().exec(QStringLiteral("INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id, 结帐、应付款金额（进货）) "
                                     "VALUES(800, '2026-03-05 00:00:00', '结帐', 'SK-1', %1, %2);"
                                     "INSERT INTO jzmx(sf_id, sfid_mx) VALUES(800, %3)").arg(kPartner).arg(9000 * U).arg(settled));
        qint64 editId = 0;
        if (edit)
            editId = savedShipment(d, 3000 * U, "CH-EDIT");
        setLimit(d, 5000 * U);
        if (edit) {
            d.openPartner(kPartner);
            d.startEdit(editId);
            retotal(d, total);
        } else {
            d.startNew(DocumentKind::Shipment);
            d.typeLine(1, U, total, total, false);
        }
        const QString before = fileState(d);
        MessageRecorder rec;
        if (answer)
            rec.queueAnswer(QMessageBox::StandardButton(answer));
        const DocumentSaveResult r = SaveDocument(d.dm().DataSfk, d.dm().DataKcmx,
                                                  entry(DocumentKind::Shipment, edit ? "CH-EDIT" : "CH-NEW"));
        QCOMPARE(rec.texts(), question.isEmpty() ? QStringList() : QStringList{question});
        if (!question.isEmpty())
            QCOMPARE(rec.transcript().first().kind, MessageKind::Question);
        if (answer == QMessageBox::No) {
            QCOMPARE(r.outcome, DocumentSaveResult::Refused);
            QCOMPARE(fileState(d), before);
            // Back in the editor with the document as typed, ready to be saved again.
            QCOMPARE(d.dm().DataSfk.state(), edit ? Dataset::State::Edit : Dataset::State::Insert);
            rec.queueAnswer(QMessageBox::Yes);
            QCOMPARE(SaveDocument(d.dm().DataSfk, d.dm().DataKcmx, entry(DocumentKind::Shipment, "CH-AGAIN")).outcome,
                     DocumentSaveResult::Saved);
        } else {
            QCOMPARE(r.outcome, DocumentSaveResult::Saved);
        }
        const QString where = edit ? QStringLiteral("id=%1").arg(editId) : QStringLiteral("单号 IN ('CH-NEW','CH-AGAIN')");
        QCOMPARE(d.scalar("SELECT 应收款金额（出货） FROM sfk WHERE " + where), total);
        QCOMPARE(d.scalar("SELECT count(*) FROM sfk WHERE " + where), 1);
    }

    void neverAsked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("limited");
        QTest::newRow("purchase over the limit") << int(DocumentKind::Purchase) << true;
        QTest::newRow("shipment of a partner without a limit") << int(DocumentKind::Shipment) << false;
    }
    void neverAsked()
    {
        QFETCH(int, kind);
        QFETCH(bool, limited);
        DocumentsData d;
        newPartner(d);
        if (limited)
            setLimit(d, U);
        d.startNew(DocumentKind(kind));
        d.typeLine(1, U, 100 * U, 100 * U, false);
        MessageRecorder rec;
        QCOMPARE(SaveDocument(d.dm().DataSfk, d.dm().DataKcmx, entry(DocumentKind(kind), "X-1")).outcome,
                 DocumentSaveResult::Saved);
        QCOMPARE(rec.texts(), QStringList());
    }

    // The editor's 保存 asks with a real box, which blocks until a timer answers it.
    void editorSaveButtonAsksWithARealBox_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("否 stays in the editor") << int(QMessageBox::No);
        QTest::newRow("是 saves") << int(QMessageBox::Yes);
    }
    void editorSaveButtonAsksWithARealBox()
    {
        QFETCH(int, answer);
        DocumentsData d;
        newPartner(d);
        setLimit(d, 50 * U);
        d.startNew(DocumentKind::Shipment);
        auto ed = std::make_unique<TFMyw_jch>(DocumentKind::Shipment, true, d.partner);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        d.typeLine(1, 2 * U, 30 * U, 60 * U, false);
        const QString before = fileState(d);
        QString asked;
        bool blocked = false;
        QTimer::singleShot(200, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            blocked = true;
            asked = box->text();
            box->button(QMessageBox::StandardButton(answer))->click();
        });
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QVERIFY(blocked);
        QCOMPARE(asked, QStringLiteral("保存后［限额商行］的应收款余额将达到 60.00 元，超过信用额度 50.00 元，仍然保存吗？"));
        if (answer == QMessageBox::No) {
            QVERIFY(ed->isVisible());
            QCOMPARE(fileState(d), before);
        } else {
            QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM sfk WHERE dw_id=%1 AND 应收款金额（出货）=%2")
                                  .arg(kPartner).arg(60 * U)), 1);
        }
    }
};

QTEST_MAIN(TestCreditCheck)
#include "test_credit_check.moc"
