// Amounts of a hundred million and ten-character numbers on the small sample, as the
// editors, the business window and the picker of open documents show them: every
// title, cell and footer whole; and the picker's dates in the format of every other list.
#include "DataGrid.h"
#include "DocumentsFixture.h"
#include "MasterListWindow.h"
#include "ModalHandlers.h"
#include "ShownWhole.h"
#include "WorkingWindows.h"
#include "yw.h"
#include "yw_jch.h"
#include "yw_jz.h"
#include "yw_jz_sfkd.h"

#include <QtTest>

using namespace kvl;
using namespace kvl::test;

namespace {

// 100,000,000.00 in ten-thousandths.
constexpr qint64 kHundredMillion = qint64(100000000) * 10000;

// Every shown title, every cell of every row and the footer show whole.
void verifyAllWhole(const DataGrid &g)
{
    const Dataset &ds = *g.dataset();
    for (int c : g.visibleColumns()) {
        QVERIFY2(titleShowsWhole(g, c), qPrintable(g.columnTitle(c)));
        for (int row = 0; row < g.footerRowCount(); ++row)
            QVERIFY2(footerShowsWhole(g, c, row), qPrintable(g.columnTitle(c) + ": " + g.footerText(row, c)));
        const int f = g.fieldIndexOf(c);
        for (int r = 0; f >= 0 && r < ds.recordCount(); ++r) {
            const QString text = ds.displayTextAt(r, f);
            QVERIFY2(cellShowsWhole(g, c, text), qPrintable(g.columnTitle(c) + ": " + text + " shown as "
                                                          + cellAsDrawn(g, c, text)));
        }
    }
}

// A document of partner 1 of the kind, its lines made worth a hundred million in all.
qint64 bigDocument(DocumentsData &d, const QString &kind)
{
    const qint64 id = d.scalar(QStringLiteral("SELECT id FROM sfk WHERE dw_id=1 AND 类别='%1' AND 结帐=0 "
                                              "AND id IN (SELECT sf_id FROM kcmx) ORDER BY id LIMIT 1").arg(kind));
    // Taken by no settlement, so its lines may change.
    d.conn().exec(QStringLiteral("DELETE FROM jzmx WHERE sfid_mx=%1").arg(id));
    const qint64 line = d.scalar(QStringLiteral("SELECT min(id) FROM kcmx WHERE sf_id=%1").arg(id));
    d.conn().exec(QStringLiteral("DELETE FROM kcmx WHERE sf_id=%1 AND id<>%2").arg(id).arg(line));
    d.conn().exec(QStringLiteral("UPDATE kcmx SET sl=%1, dj=%2, je=%3 WHERE id=%4")
                      .arg(qint64(99999999) * 10000)
                      .arg(qint64(1) * 10000)
                      .arg(qint64(99999999) * 10000)
                      .arg(line));
    // A second line lifts the total over the hundred million.
    d.conn().exec(QStringLiteral("INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je, 备注) "
                                 "SELECT sf_id, kcsp_id, 10000, %1, %1, '' FROM kcmx WHERE id=%2")
                      .arg(kHundredMillion)
                      .arg(line));
    const QString column = kind == QStringLiteral("出货") ? QStringLiteral("应收款金额（出货）")
                                                          : QStringLiteral("结帐、应付款金额（进货）");
    d.conn().exec(QStringLiteral("UPDATE sfk SET %1=(SELECT sum(je) FROM kcmx WHERE sf_id=%2) WHERE id=%2").arg(column).arg(id));
    d.openPartner(1);
    return id;
}

} // namespace

class TestDocumentWidths : public QObject
{
    Q_OBJECT

private slots:
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // The shipment and purchase editor opened on a document of more than a hundred million:
    // the quantity, price and amount of each line and the sums in the footer show whole.
    void editorHoldsAHundredMillion_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("出货") << QStringLiteral("出货");
        QTest::newRow("进货") << QStringLiteral("进货");
    }
    void editorHoldsAHundredMillion()
    {
        QFETCH(QString, kind);
        DocumentsData d;
        const qint64 id = bigDocument(d, kind);
        d.startEdit(id);
        TFMyw_jch ed(kind == QStringLiteral("出货") ? DocumentKind::Shipment : DocumentKind::Purchase, false, d.partner);
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        QCOMPARE(d.dm().DataKcmx.recordCount(), 2);
        qint64 total = 0;
        QVERIFY(ed.Grid->footerSum(0, ed.Grid->columnOfField(QStringLiteral("je")), &total));
        QVERIFY(total > kHundredMillion);
        verifyAllWhole(*ed.Grid);
        // The window itself is wide enough for the grid's columns.
        int columns = 0;
        for (int c : ed.Grid->visibleColumns())
            columns += ed.Grid->columnWidthOf(c);
        QVERIFY2(columns <= ed.Grid->viewport()->width(), qPrintable(QString::number(columns)));
    }

    // The settlement editor's amounts and their sum hold a hundred million.
    void settlementEditorHoldsAHundredMillion()
    {
        DocumentsData d;
        d.startNew(DocumentKind::Settlement);
        TFMyw_jz ed(true, d.partner);
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        const DataGrid &g = *ed.Grid;
        const QString widest = QStringLiteral("-100,000,000.00");
        int amounts = 0;
        for (int c : g.visibleColumns()) {
            QVERIFY2(titleShowsWhole(g, c), qPrintable(g.columnTitle(c)));
            const int f = g.fieldIndexOf(c);
            if (f >= 0 && g.dataset()->fields()[f].type == ValueType::Money) {
                ++amounts;
                QVERIFY2(cellShowsWhole(g, c, widest), qPrintable(g.columnTitle(c)));
                QVERIFY(QFontMetrics(g.font()).horizontalAdvance(widest) <= g.columnWidthOf(c) - 7);
            }
        }
        QCOMPARE(amounts, 5); // 出货, 进货, 未结金额, 本次结帐金额, 结帐净额
    }

    // The business window lists a partner's documents with ten-character numbers and a
    // hundred-million amount whole, the footer's sums included.
    void businessWindowHoldsLongNumbersAndBigAmounts()
    {
        DocumentsData d;
        const qint64 id = bigDocument(d, QStringLiteral("出货"));
        d.conn().exec(QStringLiteral("UPDATE sfk SET 单号='WXCH202612' WHERE id=%1").arg(id));
        QWidget panel;
        auto *w = openBusinessWindow(panel);
        panel.show();
        ModalHandlers h;
        h.enqueue([](QDialog &dlg) {
            auto &picker = static_cast<MasterListWindow &>(dlg);
            QVERIFY(picker.dataset()->locate(QStringLiteral("id"), Value::integer(1)));
            picker.BSelectClick();
        });
        w->dwButtonClick();
        QCOMPARE(h.unexpected(), 0);
        QVERIFY(d.dm().DataSfk.locate(QStringLiteral("id"), Value::integer(id)));
        verifyAllWhole(*w->Grid);
        w->close();
    }

    // The picker of open documents shows 制单日期 as every other list does.
    void openDocumentsPickerShowsDatesAsEverywhere()
    {
        DocumentsData d;
        d.startNew(DocumentKind::Settlement);
        Dataset &c = d.dm().DataSfk_jz;
        c.setFiltered(true);
        QVERIFY(c.recordCount() > 0);
        QWidget owner;
        TFMyw_jz_sfkd p(&owner);
        p.prepare();
        const int column = p.Grid->columnOfField(QStringLiteral("制单日期"));
        const QAbstractItemModel &m = *p.Grid->model();
        for (int r = 0; r < m.rowCount(); ++r) {
            const QDate day = c.valueAt(r, c.fieldIndex(QStringLiteral("制单日期"))).toDateTime().date();
            QCOMPARE(m.index(r, p.Grid->sectionOfColumn(column)).data().toString(), day.toString(QStringLiteral("yyyy/MM/dd")));
        }
        // As the business window's list shows the same document, once the new settlement is
        // given up (the list would otherwise store its header, without a kind, to move on).
        const qint64 id = c.valueAt(0, c.fieldIndex(QStringLiteral("id"))).toInt();
        d.dm().DataSfk.cancel();
        QVERIFY(d.dm().DataSfk.locate(QStringLiteral("id"), Value::integer(id)));
        QCOMPARE(c.displayTextAt(0, c.fieldIndex(QStringLiteral("制单日期"))),
                 d.dm().DataSfk.displayText(QStringLiteral("制单日期")));
        c.setFiltered(false);
    }
};

QTEST_MAIN(TestDocumentWidths)
#include "test_document_widths.moc"
