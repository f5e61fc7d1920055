// A goods line's arithmetic on plain figures: the product and the quotient with their
// rounding and range, and which stored figures agree as the editor makes them.
#include "LineRules.h"

#include <QtTest>

#include <limits>

using namespace kvl;

namespace {

// Figures are fixed point with four decimals, so 3 * U stands for 3.0000 and 25000 for 2.5000.
constexpr qint64 U = 10000;
// The largest figure, used to push the product and the quotient past the 64-bit range.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

} // namespace

class TestLineRules : public QObject
{
    Q_OBJECT
private slots:
    void arithmetic_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("product");
        QTest::addColumn<qint64>("quotient");
        // 3.0000 x 2.5000 gives 75000 (7.5000), and 3.0000 / 2.5000 gives 12000 (1.2000).
        QTest::newRow("3 x 2.5") << 3 * U << qint64(25000) << qint64(75000) << qint64(12000);
        QTest::newRow("10 / 3") << 10 * U << 3 * U << 30 * U << qint64(33333);
        // 0.0005 x 0.5000 = 0.00025 lands on a half and goes up to 0.0003, while 0.0005 / 0.5000 =
        // 0.0010 is exact.
        QTest::newRow("half rounds up") << qint64(5) << qint64(5000) << qint64(3) << qint64(10);
        QTest::newRow("negative half rounds away from zero") << qint64(-5) << qint64(5000) << qint64(-3) << qint64(-10);
        // 2 / 3 = 0.66666… is rounded to the nearest fourth decimal, 6667.
        QTest::newRow("2 / 3") << 2 * U << 3 * U << 6 * U << qint64(6667);
    }
    void arithmetic()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, product);
        QFETCH(qint64, quotient);
        QCOMPARE(LineRules::amountOf(a, b), std::optional<qint64>(product));
        // priceOf divides its first argument by its second, so each row checks both directions on
        // the same pair.
        QCOMPARE(LineRules::priceOf(a, b), std::optional<qint64>(quotient));
    }

    void outOfRange()
    {
        // kMax x 2.0000 and kMax / 0.0001 both overflow, and a zero divisor has no quotient: each
        // yields nullopt rather than a wrapped figure.
        QCOMPARE(LineRules::amountOf(kMax, 2 * U), std::nullopt);
        QCOMPARE(LineRules::priceOf(kMax, 1), std::nullopt);
        QCOMPARE(LineRules::priceOf(U, 0), std::nullopt);
    }

    void figuresAgree_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<bool>("agree");
        QTest::newRow("2 x 10 = 20") << 2 * U << 10 * U << 20 * U << true;
        QTest::newRow("2 x 10 = 5") << 2 * U << 10 * U << 5 * U << false;
        QTest::newRow("2 x 10 = 20.0001") << 2 * U << 10 * U << 20 * U + 1 << false;
        // 10.00 typed as the amount of 3: the price 3.3333 figured from it, 3 x 3.3333 = 9.9999.
        QTest::newRow("amount typed, price its quotient") << 3 * U << qint64(33333) << 10 * U << true;
        // 3 x 3.3334 = 10.0002, and 10 / 3 rounds to 3.3333, not 3.3334, so neither direction
        // matches.
        QTest::newRow("amount typed, price one off") << 3 * U << qint64(33334) << 10 * U << false;
        QTest::newRow("0.0005 x 0.5 rounds to 0.0003") << qint64(5) << qint64(5000) << qint64(3) << true;
        QTest::newRow("0.0005 x 0.5 is not 0.0002") << qint64(5) << qint64(5000) << qint64(2) << false;
        QTest::newRow("0.0001 x 0.0001 = 0") << qint64(1) << qint64(1) << qint64(0) << true;
        QTest::newRow("quantity 0, amount 0") << qint64(0) << 5 * U << qint64(0) << true;
        // With quantity 0 no price can be figured from the amount, so only amount 0 agrees.
        QTest::newRow("quantity 0, amount typed") << qint64(0) << 5 * U << 5 * U << false;
        // An overflowing product makes the figures disagree; it does not throw.
        QTest::newRow("product beyond the range") << kMax << 2 * U << kMax << false;
        // 1.0000 x kMax is exactly kMax, still in range.
        QTest::newRow("the largest amount") << U << kMax << kMax << true;
    }
    void figuresAgree()
    {
        QFETCH(qint64, quantity);
        QFETCH(qint64, price);
        QFETCH(qint64, amount);
        QFETCH(bool, agree);
        QCOMPARE(LineRules::figuresAgree(quantity, price, amount), agree);
    }
};

QTEST_MAIN(TestLineRules)
#include "test_line_rules.moc"
