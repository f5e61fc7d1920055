// Partners' credit limits on a real sample data file: typed in the partner
// dialog when adding and when changing, removed by an empty box, refused when
// not a positive amount of at most four decimals (nothing written, the dialog
// open on the box), shown in the partner list, and gone with their partner.
#include "MasterDataFixture.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ModalResult.h"
#include "OneValue.h"
#include "ProgramSession.h"
#include "SampleFolder.h"
#include "Statement.h"
#include "TypeText.h"
#include "datakvl.h"
#include "dm_dw_edit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace kvl;
using kvl::testing::typeInto;

namespace {

QLineEdit *limitBox(QWidget &d)
{
    auto *e = d.findChild<QLineEdit *>(QStringLiteral("xyed"));
    if (!e)
        qFatal("no limit box");
    return e;
}

} // namespace

class TestCreditLimits : public test::MasterDataFixture
{
    Q_OBJECT

    // The stored limit of a partner; -1: none.
    qint64 limitOf(qint64 id)
    {
        Statement st(m_dm->ConKVL, QStringLiteral("SELECT 信用额度 FROM 信用额度 WHERE dw_id=%1").arg(id));
        return st.next() ? st.int64(0) : -1;
    }
    // Moves the partner list to the row of `id`.
    void goTo(qint64 id)
    {
        Dataset &ds = m_dm->DataDm_dw;
        for (ds.first(); !ds.eof(); ds.next())
            if (ds.value("id").toInt() == id)
                return;
        QFAIL("partner not in the list");
    }

private slots:
    void init() { QVERIFY(openFolder()); }
    void cleanup() { closeFolder(); }

    void addedWithItsLimitInOneSave()
    {
        const qint64 id = scalar("SELECT dw FROM PH") + 1;
        TFMdm_wldw_edit d;
        MessageRecorder rec;
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            QCOMPARE(limitBox(d)->text(), QString());
            typeInto(d.findChild<QLineEdit *>("RzDBEdit1"), "X01");
            typeInto(d.findChild<QLineEdit *>("RzDBEdit2"), "限额公司");
            typeInto(limitBox(d), "12,345.6789");
            QTest::mouseClick(d.RzBitBtn1, Qt::LeftButton);
            // The series goes on with an empty box for the next partner.
            QCOMPARE(limitBox(d)->text(), QString());
            QTest::mouseClick(d.RzBitBtn2, Qt::LeftButton);
        });
        QCOMPARE(d.runAdding(), int(mrAbort));
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(limitOf(id), 123456789);
        // The list shows it as money, looked up by the partner's id.
        goTo(id);
        QCOMPARE(m_dm->DataDm_dw.value("信用额度").moneyUnits(), 123456789);
        QCOMPARE(m_dm->DataDm_dw.displayText("信用额度"), "12,345.68");
    }

    void changedAndRemoved()
    {
        const qint64 id = 3;
        for (const QString &typed : {QStringLiteral("800"), QString()}) {
            goTo(id);
            TFMdm_wldw_edit d;
            MessageRecorder rec;
            ModalHandlers h;
            h.enqueue([&](QDialog &) {
                QCOMPARE(limitBox(d)->text(), typed.isEmpty() ? "800.00" : "");
                typeInto(limitBox(d), typed);
                if (typed.isEmpty())
                    QTest::keyClick(limitBox(d), Qt::Key_Delete);
                QTest::mouseClick(d.RzBitBtn1, Qt::LeftButton);
            });
            QCOMPARE(d.runChanging(true), int(mrOk));
            QCOMPARE(rec.texts(), QStringList());
            QCOMPARE(limitOf(id), typed.isEmpty() ? -1 : 8000000);
        }
    }

    void changedLimitAsksBeforeLeaving()
    {
        goTo(2);
        TFMdm_wldw_edit d;
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Yes);
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            typeInto(limitBox(d), "50");
            QTest::mouseClick(d.RzBitBtn2, Qt::LeftButton);
        });
        QCOMPARE(d.runChanging(true), int(mrAbort));
        QCOMPARE(rec.texts(), QStringList{"当前数据已经更改，保存吗？"});
        QCOMPARE(limitOf(2), 500000);
    }

    void refusedLimits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString notPositive = "信用额度必须大于零！不限额度时请不要填写。";
        QTest::newRow("zero") << "0" << notPositive;
        QTest::newRow("negative") << "-100" << notPositive;
        QTest::newRow("letters") << "1万" << "“1万”不是有效的金额。";
        QTest::newRow("five decimals") << "1.00001" << "信用额度最多只能有四位小数！";
    }
    void refusedLimits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const QList<qint64> stored = counterAndRows("dw", "往来单位");
        TFMdm_wldw_edit d;
        MessageRecorder rec;
        ModalHandlers h;
        h.enqueue([&](QDialog &) {
            typeInto(d.findChild<QLineEdit *>("RzDBEdit1"), "X02");
            typeInto(d.findChild<QLineEdit *>("RzDBEdit2"), "错额公司");
            typeInto(limitBox(d), typed);
            QTest::mouseClick(d.RzBitBtn1, Qt::LeftButton);
            QCOMPARE(rec.texts(), QStringList{message});
            QCOMPARE(rec.transcript().first().kind, MessageKind::Warning);
            QVERIFY(d.isVisible());
            QVERIFY(limitBox(d)->hasFocus());
            QCOMPARE(counterAndRows("dw", "往来单位"), stored);
            rec.queueAnswer(QMessageBox::Yes);
            QTest::mouseClick(d.RzBitBtn2, Qt::LeftButton);
        });
        QCOMPARE(d.runAdding(), int(mrAbort));
        QCOMPARE(scalar("SELECT count(*) FROM 信用额度"), 0);
    }

    void goneWithItsPartner()
    {
        // A partner no document names can be deleted; his limit goes in the same statement.
        m_dm->ConKVL.exec("INSERT INTO 往来单位(id, 单位编号, 单位名称) VALUES(900, 'D1', '待删公司');"
                          "INSERT INTO 信用额度(dw_id, 信用额度) VALUES(900, 10000), (1, 20000)");
        m_dm->DataDm_dw.close();
        m_dm->DataDm_dw.open();
        goTo(900);
        m_dm->DataDm_dw.deleteRecord();
        QCOMPARE(limitOf(900), -1);
        QCOMPARE(limitOf(1), 20000);
        // No limit for a partner who is not there.
        bool refused = false;
        try {
            m_dm->ConKVL.exec("INSERT INTO 信用额度(dw_id, 信用额度) VALUES(901, 10000)");
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
    }
};

QTEST_MAIN(TestCreditLimits)
#include "test_credit_limits.moc"
