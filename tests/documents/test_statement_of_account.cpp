// The statement of account (往来单位对账单) on the small sample, checked against
// plain SQL sums written independently of its statement: the balance brought
// forward, every line's running balance and amounts, the column totals, the
// closing balance; over the whole history the closing balance is each partner's
// open balance as the business window lists it. Then the window's way to it:
// the 打印 menu and its mirror, the period dialog, the printed pages.
#include "BaseQueries.h"
#include "DocumentsFixture.h"
#include "Formatter.h"
#include "ChineseAmount.h"
#include "ModalHandlers.h"
#include "ModalResult.h"
#include "ReportPreview.h"
#include "ReportTemplates.h"
#include "ReportVariables.h"
#include "StatementOfAccount.h"
#include "StatementPeriodDialog.h"
#include "WorkingWindows.h"
#include "yw.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

namespace {

QString day(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString money(qint64 units)
{
    return Formatter::formatMoney(units, QStringLiteral(",0.00"));
}

} // namespace

class TestStatementOfAccount : public QObject
{
    Q_OBJECT

    DocumentsData *m_data = nullptr;

    qint64 scalar(const QString &sql) { return m_data->scalar(sql); }

    // Shipments less purchases less settlements of `partner` in [from, until), three sums of their own.
    qint64 balanceSql(qint64 partner, const QString &from, const QString &until)
    {
        // The period is half-open, [from, until), compared as text on 制单日期; this works because
        // dates are stored as "yyyy-MM-dd hh:mm:ss" and sort by character, so passing "0000" as
        // `from` takes in every document before `until`.
        const QString where = QStringLiteral(" WHERE dw_id=%1 AND 制单日期>='%2' AND 制单日期<'%3'").arg(partner).arg(from, until);
        // The balance is shipments minus purchases minus settlements. Purchases and settlements
        // both keep their money in 结帐、应付款金额（进货）, so only 类别 tells them apart; ifnull turns an
        // empty sum into 0.
        return scalar("SELECT ifnull(sum(应收款金额（出货）),0) FROM sfk" + where + " AND 类别='出货'")
             - scalar("SELECT ifnull(sum(结帐、应付款金额（进货）),0) FROM sfk" + where + " AND 类别='进货'")
             - scalar("SELECT ifnull(sum(结帐、应付款金额（进货）),0) FROM sfk" + where + " AND 类别='结帐'");
    }

    qint64 busyPartner()
    {
        // This is the partner with the most settlements, with ties going to the lowest dw_id, so
        // every run picks the same partner.
        return scalar("SELECT dw_id FROM sfk WHERE 类别='结帐' GROUP BY dw_id ORDER BY count(*) DESC, dw_id LIMIT 1");
    }

private slots:
    // Each test gets fresh sample data. The report templates are stored so the preview can find
    // the one named 往来单位对账单.
    void init()
    {
        m_data = new DocumentsData;
        ReportTemplates::store(m_data->conn());
        // The sample's settlements carry what they settled, as the settlement editor writes it.
        QCOMPARE(scalar("SELECT count(*) FROM sfk s WHERE 类别='结帐' AND 结帐、应付款金额（进货） <> "
                        "(SELECT sum(d.应收款金额（出货）-d.结帐、应付款金额（进货）) FROM jzmx j JOIN sfk d ON d.id=j.sfid_mx WHERE j.sf_id=s.id)"),
                 0);
    }
    // Deleting the data after each test keeps one test's inserted partners (7001, 7002) out of the
    // next.
    void cleanup()
    {
        delete m_data;
        m_data = nullptr;
    }

    void linesAndBalances_data()
    {
        // Partner 0 is replaced by busyPartner(); -1 becomes the inserted partner 7001.
        QTest::addColumn<int>("partner"); // 0: the busiest partner, -1: a new one without documents
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // When `around` is 30, the period runs from 30 days before the third document to 30 days
        // after it. When it is 0, the period is that single day.
        QTest::addColumn<int>("around"); // >= 0: the period is that many days either side of the partner's third document
        const QDate today = QDate::currentDate();
        QTest::newRow("this year") << 0 << QDate(today.year(), 1, 1) << today << -1;
        QTest::newRow("whole history") << 0 << QDate(1990, 1, 1) << today << -1;
        // The invalid dates here stand only until linesAndBalances replaces them around the third
        // document.
        QTest::newRow("two months in the middle") << 0 << QDate() << QDate() << 30;
        QTest::newRow("one day") << 0 << QDate() << QDate() << 0;
        // With to before from, the period is empty, so the closing balance must equal the opening
        // balance.
        QTest::newRow("end before start") << 0 << today.addDays(-30) << today.addDays(-200) << -1;
        QTest::newRow("after the last document") << 0 << today.addDays(1) << today.addDays(60) << -1;
        QTest::newRow("partner without documents") << -1 << QDate(today.year(), 1, 1) << today << -1;
    }
    void linesAndBalances()
    {
        QFETCH(int, partner);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, around);
        qint64 id = partner == 0 ? busyPartner() : 0;
        if (around >= 0) {
            // OFFSET 2 after ordering by 制单日期 takes the partner's third document. substr keeps
            // only the date part for parsing.
            const QDate third = QDate::fromString(
                m_data->text(QStringLiteral("SELECT substr(制单日期,1,10) FROM sfk WHERE dw_id=%1 ORDER BY 制单日期 LIMIT 1 OFFSET 2").arg(id)),
                QStringLiteral("yyyy-MM-dd"));
            QVERIFY(third.isValid());
            from = third.addDays(-around);
            to = third.addDays(around);
        }
        if (partner < 0) {
            // This partner has no rows in sfk, so every sum must come out 0 rather than NULL.
            m_data->conn().exec("INSERT INTO 往来单位(id, 单位编号, 单位名称) VALUES (7001, 'N-1', '新客户')");
            id = 7001;
        }
        const StatementOfAccount s{id, from, to};
        const qint64 opening = s.opening(m_data->conn());
        // The opening balance is everything strictly before midnight at the start of `from`.
        QCOMPARE(opening, balanceSql(id, "0000", day(from)));

        Dataset &lines = m_data->dm().DataDzd;
        s.open(lines, opening);
        // An empty period uses `from` as the upper bound, so [from, from) selects nothing.
        // Otherwise the bound is midnight after `to`, so documents made during `to` still count.
        const QString until = to < from ? day(from) : day(to.addDays(1));
        QList<qint64> expectedIds;
        {
            // The statement is expected to list documents in this order: date, then number, then
            // id for equal numbers.
            Statement st(m_data->conn(), QStringLiteral("SELECT id FROM sfk WHERE dw_id=%1 AND 制单日期>='%2' AND 制单日期<'%3' "
                                                        "ORDER BY 制单日期, 单号, id").arg(id).arg(day(from), until));
            while (st.next())
                expectedIds << st.int64(0);
        }
        // If a case that centres on a document lists nothing, the per-line checks below would pass
        // vacuously, so this guards against that.
        if (around >= 0)
            QVERIFY2(!expectedIds.isEmpty(), "the case should list documents");

        auto at = [&](int row, const char *field) { return lines.valueAt(row, lines.fieldIndex(QString::fromUtf8(field))); };
        // The statement has one row per document plus a leading 上期结余 row carrying the opening
        // balance.
        QCOMPARE(lines.recordCount(), expectedIds.size() + 1);
        QCOMPARE(at(0, "类别").toString(), QStringLiteral("上期结余"));
        QCOMPARE(at(0, "余额").moneyUnits(), opening);
        // The running balance starts at the opening balance; each line adds 应收增加 and subtracts
        // 应收减少 and 结帐金额. Example: opening 100, then a shipment of 30 gives 130, then a settlement
        // of 50 gives 80.
        qint64 running = opening, plus = 0, minus = 0, settled = 0;
        for (int r = 1; r < lines.recordCount(); ++r) {
            const qint64 doc = expectedIds[r - 1];
            QCOMPARE(at(r, "id").toInt(), doc);
            const QString kind = m_data->text(QStringLiteral("SELECT 类别 FROM sfk WHERE id=%1").arg(doc));
            QCOMPARE(at(r, "类别").toString(), kind);
            QCOMPARE(at(r, "单号").toString(), m_data->text(QStringLiteral("SELECT 单号 FROM sfk WHERE id=%1").arg(doc)));
            const qint64 shipped = scalar(QStringLiteral("SELECT 应收款金额（出货） FROM sfk WHERE id=%1").arg(doc));
            const qint64 other = scalar(QStringLiteral("SELECT 结帐、应付款金额（进货） FROM sfk WHERE id=%1").arg(doc));
            // Each kind fills exactly one of the three amount columns and leaves the other two at
            // 0.
            QCOMPARE(at(r, "应收增加").moneyUnits(), kind == "出货" ? shipped : 0);
            QCOMPARE(at(r, "应收减少").moneyUnits(), kind == "进货" ? other : 0);
            QCOMPARE(at(r, "结帐金额").moneyUnits(), kind == "结帐" ? other : 0);
            running += at(r, "应收增加").moneyUnits() - at(r, "应收减少").moneyUnits() - at(r, "结帐金额").moneyUnits();
            QCOMPARE(at(r, "余额").moneyUnits(), running);
            plus += at(r, "应收增加").moneyUnits();
            minus += at(r, "应收减少").moneyUnits();
            settled += at(r, "结帐金额").moneyUnits();
        }
        const QString period = QStringLiteral(" WHERE dw_id=%1 AND 制单日期>='%2' AND 制单日期<'%3'").arg(id).arg(day(from), until);
        QCOMPARE(plus, scalar("SELECT ifnull(sum(应收款金额（出货）),0) FROM sfk" + period + " AND 类别='出货'"));
        QCOMPARE(minus, scalar("SELECT ifnull(sum(结帐、应付款金额（进货）),0) FROM sfk" + period + " AND 类别='进货'"));
        QCOMPARE(settled, scalar("SELECT ifnull(sum(结帐、应付款金额（进货）),0) FROM sfk" + period + " AND 类别='结帐'"));
        // The closing balance is checked against the independent period sum, not against the
        // running total computed above.
        QCOMPARE(StatementOfAccount::closing(lines), opening + balanceSql(id, day(from), until));
        if (to < from)
            QCOMPARE(StatementOfAccount::closing(lines), opening);
    }

    // Over the whole history a partner's closing balance is what he owes on his open
    // documents: the sum of 应收款余额 of the business window's list (open shipments
    // positive, open purchases negative, settled documents and settlements nothing).
    void wholeHistoryEqualsOpenBalance()
    {
        QList<qint64> partners;
        {
            Statement st(m_data->conn(), QStringLiteral("SELECT id FROM 往来单位 ORDER BY id"));
            while (st.next())
                partners << st.int64(0);
        }
        // At least ten partners and, below, at least five with something open keep this check from
        // passing on all zeros.
        QVERIFY(partners.size() >= 10);
        int withOpen = 0;
        for (qint64 p : partners) {
            // A WHERE clause for the partner is appended to the business window's list query,
            // which is used as a subquery, and its 应收款余额 column is summed.
            const qint64 open = scalar(QStringLiteral("SELECT ifnull(sum(应收款余额),0) FROM (%1 WHERE sfk.dw_id=%2)")
                                           .arg(BaseQueries::dataSfk())
                                           .arg(p));
            withOpen += open != 0;
            // Starting the period before any document forces the opening balance to 0, so the
            // closing balance covers the whole history.
            const StatementOfAccount s{p, QDate(1900, 1, 1), QDate::currentDate()};
            QCOMPARE(s.opening(m_data->conn()), 0);
            s.open(m_data->dm().DataDzd, 0);
            QCOMPARE(StatementOfAccount::closing(m_data->dm().DataDzd), open);
        }
        QVERIFY(withOpen >= 5);
    }

    // 打印 → 往来单位对账单: the period asked with its defaults, the template of that
    // name shown with the partner, both balances, the totals, the words and the signature line.
    void printedFromTheBusinessWindow()
    {
        // The panel parents the business window for the length of this test.
        QWidget panel;
        auto *w = openBusinessWindow(panel);
        auto *item = w->findChild<QAction *>(QStringLiteral("Ndzd"));
        auto *mirrored = w->findChild<QAction *>(QStringLiteral("NNdzd"));
        QVERIFY(item && mirrored);
        QVERIFY(w->PMPrint->actions().contains(item));
        QVERIFY(w->PopupMenu2->actions().contains(mirrored));
        QCOMPARE(item->text(), QStringLiteral("往来单位对账单"));
        // Both menu entries stay disabled until a partner is shown.
        QVERIFY(!item->isEnabled() && !mirrored->isEnabled());

        const qint64 partner = busyPartner();
        w->showPartner(partner);
        QVERIFY(item->isEnabled() && mirrored->isEnabled() && w->Bprint->isEnabled());
        const QDate today = QDate::currentDate();
        // This period differs from the dialog's defaults, so the later checks show the chosen
        // dates, not the defaults, reached the report.
        const QDate from = today.addMonths(-5), to = today.addDays(-3);

        // The handlers take modal dialogs in the order they appear: first the period dialog, then
        // the preview.
        ModalHandlers h;
        QDate shownFrom, shownTo;
        QString title, templateName;
        QStringList texts;
        ReportVariables vars;
        h.enqueue([&](QDialog &d) {
            auto &period = static_cast<StatementPeriodDialog &>(d);
            title = d.windowTitle();
            shownFrom = period.qshrq->date();
            shownTo = period.jzhrq->date();
            period.qshrq->setDate(from);
            period.jzhrq->setDate(to);
            // RzBitBtn1 confirms the period and leads on to the preview.
            period.RzBitBtn1->click();
        });
        h.enqueue([&](QDialog &d) {
            auto *preview = qobject_cast<ReportPreview *>(&d);
            templateName = preview->reportTemplate().name;
            vars = preview->variables();
            // The page texts can only be read once layout has finished, after the preview is
            // shown.
            QTRY_VERIFY(preview->document().complete); // laid out once shown
            for (int p = 0; p < preview->document().pages.size(); ++p)
                texts << preview->document().pageTexts(p);
            d.accept();
        });
        // The mirrored entry is triggered here; the PMPrint entry is triggered later, so both
        // paths are exercised.
        mirrored->trigger();
        QCOMPARE(h.unexpected(), 0);
        QCOMPARE(title, QStringLiteral("往来单位对账单"));
        // Without the window's start date ticked, the year so far.
        QCOMPARE(shownFrom, QDate(today.year(), 1, 1));
        QCOMPARE(shownTo, today);
        QCOMPARE(templateName, QStringLiteral("往来单位对账单"));

        // The expected balances come from SQL sums, not from StatementOfAccount. The closing bound
        // is midnight after `to`.
        const qint64 opening = balanceSql(partner, "0000", day(from));
        const qint64 closing = opening + balanceSql(partner, day(from), day(to.addDays(1)));
        QCOMPARE(vars.value(QStringLiteral("上期结余")).moneyUnits(), opening);
        QCOMPARE(vars.value(QStringLiteral("期末余额")).moneyUnits(), closing);
        const QString all = texts.join(u'\n');
        const QString name = m_data->text(QStringLiteral("SELECT 单位名称 FROM 往来单位 WHERE id=%1").arg(partner));
        for (const QString &expected : {QStringLiteral("示例商贸"), QStringLiteral("往来单位：") + name, QStringLiteral("上期结余"),
                                        money(opening), QStringLiteral("期末余额：") + money(closing),
                                        QStringLiteral("期末余额（大写）：") + chineseCapitalAmount(closing),
                                        QStringLiteral("对账无误请签字盖章"),
                                        QStringLiteral("对账期间：") + from.toString("yyyy/MM/dd") + QStringLiteral(" 至 ") + to.toString("yyyy/MM/dd")})
            QVERIFY2(all.contains(expected), qPrintable(expected));

        // With the start date ticked, the period starts there; 取消 prints nothing.
        w->qshrq->setDate(QDate(2021, 3, 1));
        // Once the start date applies, the dialog's start comes from the window's qshrq instead of
        // 1 January.
        w->setStartDateApplies(true);
        h.enqueue([&](QDialog &d) {
            shownFrom = static_cast<StatementPeriodDialog &>(d).qshrq->date();
            // RzBitBtn2 cancels, so no preview follows.
            static_cast<StatementPeriodDialog &>(d).RzBitBtn2->click();
        });
        item->trigger();
        QCOMPARE(shownFrom, QDate(2021, 3, 1));
        QCOMPARE(h.unexpected(), 0);
        // Exactly three dialogs were shown: the period dialog, the preview, and the cancelled
        // period dialog.
        QCOMPARE(h.shown().size(), 3);
        w->close();
    }

    // A partner with nothing open still gets his statement; the two lists need rows.
    void partnerWithEmptyListCanBeStated()
    {
        m_data->conn().exec("INSERT INTO 往来单位(id, 单位编号, 单位名称) VALUES (7002, 'N-2', '新供应商')");
        QWidget panel;
        auto *w = new TFMyw(&panel);
        // The window deletes itself when closed, so close() at the end is enough.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->openWithDefaults(QDate::currentDate());
        w->showPartner(7002);
        // The partner's list is empty, yet printing stays enabled while N5 and N27, checked below,
        // are disabled.
        QCOMPARE(m_data->dm().DataSfk.recordCount(), 0);
        QVERIFY(w->Bprint->isEnabled());
        QVERIFY(w->findChild<QAction *>(QStringLiteral("Ndzd"))->isEnabled());
        QVERIFY(!w->N5->isEnabled());
        QVERIFY(!w->N27->isEnabled());
        ModalHandlers h;
        QStringList texts;
        // This accepts the default period unchanged.
        h.enqueue([](QDialog &d) { static_cast<StatementPeriodDialog &>(d).RzBitBtn1->click(); });
        h.enqueue([&](QDialog &d) {
            auto *preview = qobject_cast<ReportPreview *>(&d);
            QTRY_VERIFY(preview->document().complete); // laid out once shown
            texts = preview->document().pageTexts(0);
            d.accept();
        });
        // The click handler is called directly rather than through a menu action.
        w->NdzdClick();
        QCOMPARE(h.unexpected(), 0);
        // With no documents, the closing balance prints as 0.00 in the ",0.00" money format.
        QVERIFY(texts.join(u'\n').contains(QStringLiteral("期末余额：0.00")));
        QVERIFY(texts.join(u'\n').contains(QStringLiteral("上期结余")));
        w->close();
    }
};

// QTEST_MAIN creates the application object and runs every private slot, with init and cleanup
// around each one.
QTEST_MAIN(TestStatementOfAccount)
#include "test_statement_of_account.moc"
