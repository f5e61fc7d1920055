// From the aging analysis to the business: a double click on a partner's row in
// 账龄分析 closes it and opens 办理业务 on that partner's open documents, after the
// click's event (the aging window must not be freed under its own grid's handler).
#include "ButtonEdit.h"
#include "DataGrid.h"
#include "DocumentsFixture.h"
#include "DocumentsWindows.h"
#include "StatisticsWindows.h"
#include "WorkingWindows.h"
#include "yw.h"
#include "yw_tj_zl.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

class TestAgingToBusiness : public QObject
{
    Q_OBJECT

private slots:
    void doubleClickOpensThePartnersBusiness()
    {
        DocumentsData data;
        RegisterDocumentsWindows();
        RegisterStatisticsWindows();
        QWidget panel;
        panel.resize(1100, 650);
        panel.show();
        WorkingWindows::dispatch(3, &panel);
        auto *aging = qobject_cast<TFMyw_tj_zl *>(WorkingWindows::window(3));
        QVERIFY(aging);
        Dataset &rows = data.dm().DataTJ_zl;
        QVERIFY(rows.recordCount() > 2);
        rows.moveTo(2);
        const qint64 partner = rows.value(QStringLiteral("dw_id")).toInt();
        const QPointer<QWidget> agingAlive(aging);

        // A real double click on the grid's current row.
        DataGrid *g = aging->grid();
        const QRect cell = g->visualRect(g->model()->index(2, 1));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        // Still there until the event is over.
        QVERIFY(agingAlive);
        QTRY_VERIFY(!agingAlive);

        auto *business = qobject_cast<TFMyw *>(WorkingWindows::window(0));
        QVERIFY(business);
        QCOMPARE(business->partnerId(), partner);
        QCOMPARE(business->dw->text(), data.text(QStringLiteral("SELECT 单位名称 FROM 往来单位 WHERE id=%1").arg(partner)));
        QVERIFY(!business->CheckJZ->isChecked());
        QVERIFY(!business->startDateApplies());
        QList<qint64> listed, open;
        Dataset &docs = data.dm().DataSfk;
        for (int i = 0; i < docs.recordCount(); ++i)
            listed << docs.valueAt(i, docs.fieldIndex(QStringLiteral("id"))).toInt();
        Statement st(data.conn(), QStringLiteral("SELECT id FROM sfk WHERE dw_id=%1 AND 类别<>'结帐' AND id NOT IN "
                                                 "(SELECT sfid_mx FROM jzmx) ORDER BY id").arg(partner));
        while (st.next())
            open << st.int64(0);
        QVERIFY(!open.isEmpty());
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, open);
        WorkingWindows::closeAll();
        for (int tag : {0, 1, 2, 3})
            WorkingWindows::remove(tag);
    }
};

QTEST_MAIN(TestAgingToBusiness)
#include "test_aging_to_business.moc"
