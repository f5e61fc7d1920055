// Amounts settled as the clerk sees them: the books keep four decimals, the windows show
// fens. A part or a payment typed as shown settles the exact amount, and no advance below a
// fen is ever made; a fen more is still refused.
#include "Connection.h"
#include "DataFilePassword.h"
#include "DocumentRules.h"
#include "OneValue.h"
#include "Schema.h"
#include "SmallBooks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;

namespace {

constexpr qint64 U = test::kUnit;
constexpr qint64 kShown = 5135991000;  // 513,599.10 as shown and typed
constexpr qint64 kStored = 5135990995; // 513,599.0995 as the books keep it

} // namespace

class TestSettledAsShown : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_books;
    qint64 m_shipment = 0;

private slots:
    void initTestCase()
    {
        m_books = m_dir.filePath(QStringLiteral("books.dta"));
        Schema::createDataFile(m_books, QStringLiteral("分厘商行"));
        Connection c;
        c.connect(m_books, DataFilePassword());
        test::writeSmallBooks(c);
        test::AnswerYes yes;
        DocumentDraft d = test::smallDraft(DocumentKind::Shipment, 1, {test::goodsLine(U, kStored, kStored)});
        d.number = QStringLiteral("CH分厘");
        const DocumentResult r = SaveGoodsDocument(c, d, yes);
        QCOMPARE(r.outcome, DocumentResult::Done);
        m_shipment = r.id;
    }

    void settled_data()
    {
        QTest::addColumn<qint64>("part");  // 0: none typed, the open amount taken
        QTest::addColumn<qint64>("money"); // -1: none typed, the net of the documents
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<qint64>("taken");   // what the link takes
        QTest::addColumn<qint64>("advance"); // the settlement's own open amount
        QTest::newRow("the part typed as shown") << kShown << qint64(-1) << QString() << kStored << qint64(0);
        QTest::newRow("the money typed as shown") << qint64(0) << kShown << QString() << kStored << qint64(0);
        QTest::newRow("both typed as shown") << kShown << kShown << QString() << kStored << qint64(0);
        QTest::newRow("a fen less of money: a short payment refused")
            << qint64(0) << kShown - 200
            << QStringLiteral("实收/实付金额 513,599.08 元不足以结清本次结帐金额合计 513,599.10 元，请改正！")
            << qint64(0) << qint64(0);
        QTest::newRow("a fen more of money: an advance of 0.0105")
            << qint64(0) << kShown + 100 << QString() << kStored << qint64(105);
        QTest::newRow("a fen more of the part: refused")
            << kShown + 100 << qint64(-1) << QStringLiteral("单据CH分厘的本次结帐金额不能超过未结金额 513,599.10 元！")
            << qint64(0) << qint64(0);
    }
    void settled()
    {
        QFETCH(qint64, part);
        QFETCH(qint64, money);
        QFETCH(QString, refusal);
        QFETCH(qint64, taken);
        QFETCH(qint64, advance);
        const QString copy = m_dir.filePath(QStringLiteral("copy.dta"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_books, copy));
        Connection c;
        c.connect(copy, DataFilePassword());
        DocumentDraft s = test::smallDraft(DocumentKind::Settlement, 1, {});
        s.number = QStringLiteral("结分厘");
        s.settles = {m_shipment};
        if (part)
            s.settleAmounts.insert(m_shipment, part);
        if (money >= 0)
            s.money = money;
        const DocumentResult r = SaveSettlementDocument(c, s);
        QCOMPARE(r.message, refusal);
        if (!refusal.isEmpty())
            return;
        QCOMPARE(test::scalar(c, QStringLiteral("SELECT 结帐金额 FROM jzmx WHERE sf_id=%1").arg(r.id)), taken);
        QCOMPARE(test::scalar(c, QStringLiteral("SELECT 未结金额 FROM 单据未结 WHERE id=%1").arg(m_shipment)),
                 kStored - taken);
        QCOMPARE(test::scalar(c, QStringLiteral("SELECT 未结金额 FROM 单据未结 WHERE id=%1").arg(r.id)), advance);
    }
};

QTEST_GUILESS_MAIN(TestSettledAsShown)
#include "test_settled_as_shown.moc"
