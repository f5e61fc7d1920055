// Money: checked sums and differences at the int64 ends, products and quotients rounded
// half away from zero, running totals that stay lost, and the display formats read back.
#include "Formatter.h"
#include "Money.h"
#include "Value.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace kvl;

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
// Every row that expects no result uses this value, so it must differ from each real result in the
// tables; unitsOr turns an empty optional into it, so one comparison checks both the value and its
// absence.
constexpr qint64 kNone = 0x7eadbeefcafe; // marks "no result" in a table

// Builds from raw units, not whole amounts: in these rows 10000 units make one, as "max x 1"
// (times 10000 leaves kMax unchanged) shows.
Money m(qint64 units)
{
    return Money::fromUnits(units);
}

qint64 unitsOr(const std::optional<Money> &r)
{
    return r ? r->units() : kNone;
}

} // namespace

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    // Each row applies op to a and b as raw units; products and quotients are rescaled and rounded
    // half away from zero.
    void arithmetic_data()
    {
        QTest::addColumn<QChar>("op");
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("result");
        QTest::newRow("sum") << QChar('+') << qint64(12345) << qint64(-345) << qint64(12000);
        QTest::newRow("sum to max") << QChar('+') << kMax - 1 << qint64(1) << kMax;
        // The int64 ends are amounts too: results land exactly on kMax or kMin, and one unit
        // beyond either end gives no result.
        QTest::newRow("sum past max") << QChar('+') << kMax << qint64(1) << kNone;
        QTest::newRow("sum past min") << QChar('+') << kMin << qint64(-1) << kNone;
        QTest::newRow("max and min") << QChar('+') << kMax << kMin << qint64(-1);
        QTest::newRow("difference") << QChar('-') << qint64(10000) << qint64(25000) << qint64(-15000);
        QTest::newRow("difference past min") << QChar('-') << kMin << qint64(1) << kNone;
        QTest::newRow("difference past max") << QChar('-') << kMax << qint64(-1) << kNone;
        QTest::newRow("nothing less min") << QChar('-') << qint64(0) << kMin << kNone;
        QTest::newRow("3 x 3.3333") << QChar('*') << qint64(30000) << qint64(33333) << qint64(99999);
        QTest::newRow("half of 0.0001 rounds up") << QChar('*') << qint64(1) << qint64(5000) << qint64(1);
        QTest::newRow("just under a half rounds down") << QChar('*') << qint64(1) << qint64(4999) << qint64(0);
        QTest::newRow("negative half rounds away") << QChar('*') << qint64(-1) << qint64(5000) << qint64(-1);
        // 5 x 5000 is 25000, divided by 10000 that is 2.5 units, which rounds half away to 3; with
        // -5 it rounds to -3.
        QTest::newRow("0.0005 x 0.5 = 0.00025") << QChar('*') << qint64(5) << qint64(5000) << qint64(3);
        QTest::newRow("-0.0005 x 0.5") << QChar('*') << qint64(-5) << qint64(5000) << qint64(-3);
        QTest::newRow("two negatives") << QChar('*') << qint64(-5) << qint64(-5000) << qint64(3);
        // 1e15 x 9e7 is 9e22, past int64, yet divided by 10000 it is 9e18, under kMax; the row
        // passes only if times keeps the full product before rescaling.
        QTest::newRow("product wider than int64, result fits")
            << QChar('*') << qint64(1000000000000000) << qint64(90000000) << qint64(9000000000000000000);
        QTest::newRow("max x 1") << QChar('*') << kMax << qint64(10000) << kMax;
        QTest::newRow("min x 1") << QChar('*') << kMin << qint64(10000) << kMin;
        QTest::newRow("max x 1.0001") << QChar('*') << kMax << qint64(10001) << kNone;
        // -kMin is one past kMax, so even this exact product overflows.
        QTest::newRow("min x -1") << QChar('*') << kMin << qint64(-10000) << kNone;
        QTest::newRow("max x 2") << QChar('*') << kMax << qint64(20000) << kNone;
        // 100000 x 10000 / 30000 is 33333.33, so 33333; for 20 the quotient 66666.67 rounds to
        // 66667.
        QTest::newRow("10 / 3") << QChar('/') << qint64(100000) << qint64(30000) << qint64(33333);
        QTest::newRow("20 / 3 rounds up") << QChar('/') << qint64(200000) << qint64(30000) << qint64(66667);
        QTest::newRow("-20 / 3 rounds away") << QChar('/') << qint64(-200000) << qint64(30000) << qint64(-66667);
        QTest::newRow("20 / -3") << QChar('/') << qint64(200000) << qint64(-30000) << qint64(-66667);
        QTest::newRow("by nothing") << QChar('/') << qint64(10000) << qint64(0) << kNone;
        // Dividing by 0.5 doubles the amount, so kMax overflows; kMin / -1 below fails the same
        // way.
        QTest::newRow("max / 0.5") << QChar('/') << kMax << qint64(5000) << kNone;
        QTest::newRow("min / 1") << QChar('/') << kMin << qint64(10000) << kMin;
        QTest::newRow("min / -1") << QChar('/') << kMin << qint64(-10000) << kNone;
    }
    void arithmetic()
    {
        QFETCH(QChar, op);
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, result);
        std::optional<Money> r;
        if (op == u'+')
            r = m(a) + m(b);
        else if (op == u'-')
            r = m(a) - m(b);
        else if (op == u'*')
            r = m(a).times(m(b));
        else
            r = m(a).dividedBy(m(b));
        QCOMPARE(unitsOr(r), result);
        if (op == u'*') // a product does not depend on the order
            QCOMPARE(unitsOr(m(b).times(m(a))), result);
    }

    void conversions()
    {
        // Negating kMin has no int64 result, while negating kMax does.
        QCOMPARE(unitsOr(-m(kMin)), kNone);
        QCOMPARE(unitsOr(-m(kMax)), -kMax);
        // kMax / kMoneyScale is the largest whole amount that fits, its units truncated to a
        // multiple of the scale; one whole more, or one below the smallest, overflows.
        QCOMPARE(unitsOr(Money::fromWhole(kMax / kMoneyScale)), kMax / kMoneyScale * kMoneyScale);
        QCOMPARE(unitsOr(Money::fromWhole(kMax / kMoneyScale + 1)), kNone);
        QCOMPARE(unitsOr(Money::fromWhole(kMin / kMoneyScale - 1)), kNone);
        QCOMPARE(unitsOr(Money::fromDouble(2.5)), qint64(25000));
        // -0.00025 is -2.5 units, which rounds half away to -3, as the products do.
        QCOMPARE(unitsOr(Money::fromDouble(-0.00025)), qint64(-3));
        // 9.2e14 is 9.2e18 units, under kMax of about 9.22e18; 9.3e14 is past the range in either
        // sign, and NaN also gives no result.
        QCOMPARE(unitsOr(Money::fromDouble(9.2e14)), qint64(9200000000000000000));
        QCOMPARE(unitsOr(Money::fromDouble(9.3e14)), kNone);
        QCOMPARE(unitsOr(Money::fromDouble(-9.3e14)), kNone);
        QCOMPARE(unitsOr(Money::fromDouble(std::nan(""))), kNone);
        // whole() truncates toward zero, as int64 division does.
        QCOMPARE(m(kMin).whole(), kMin / kMoneyScale);
        QVERIFY(m(-30000).isWhole() && !m(-30001).isWhole());
        QVERIFY(m(kMin) < m(-1) && m(-1) < m(0) && m(kMax) > m(kMax - 1) && m(7) == m(7));

        // An integer beyond the range does not wrap into a small amount of the other sign.
        const Value huge = Value::integer(kMax / 1000);
        QVERIFY(!huge.toMoney().has_value());
        // kMax / 1000 as a whole amount is far beyond range in units: toMoney gives nothing, while
        // moneyUnits clamps to the end of the same sign, kMax or kMin.
        QCOMPARE(huge.moneyUnits(), kMax);
        QCOMPARE(Value::integer(kMin / 1000).moneyUnits(), kMin);
        QCOMPARE(unitsOr(Value::integer(-3).toMoney()), qint64(-30000));
        // An empty Value reads as zero money rather than as no result.
        QCOMPARE(unitsOr(Value().toMoney()), qint64(0));
    }

    void runningTotal()
    {
        // The total runs kMax - 5, kMax - 15, then kMax; one more unit overflows, and the sum
        // stays lost even once it would fit again.
        MoneySum sum;
        sum += m(kMax - 5);
        sum -= m(10);
        sum += m(15);
        QCOMPARE(unitsOr(sum.total()), kMax);
        sum += m(1);
        QVERIFY(!sum.total());
        // Coming back into range does not bring the lost total back.
        sum -= m(100);
        QVERIFY(!sum.total());

        MoneySum low;
        low -= m(kMax);
        low -= m(1);
        // Going down, -kMax - 1 is exactly kMin and still fits; one more unit is lost.
        QCOMPARE(unitsOr(low.total()), kMin);
        low -= m(1);
        QVERIFY(!low.total());
    }

    // Each row formats units, compares the text, then parses that text back; readBack differs from
    // units where the format drops digits.
    void formatAndParse_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("readBack");
        QTest::newRow("amount") << qint64(12345678900) << ",0.00;;#"
                                << "1,234,567.89" << qint64(12345678900);
        // -1250 units is -0.125, rounded half away to -0.13, which reads back as -1300 units.
        QTest::newRow("amount rounded to cents") << qint64(-1250) << ",0.00;;#"
                                                 << "-0.13" << qint64(-1300);
        // With this format zero shows as empty text, and parsing empty text gives no result and an
        // error.
        QTest::newRow("zero amount is an empty cell") << qint64(0) << ",0.00;;#"
                                                      << "" << kNone;
        QTest::newRow("quantity one half") << qint64(5000) << "#.####"
                                           << ".5" << qint64(5000);
        QTest::newRow("quantity 1.2345") << qint64(12345) << "#.####"
                                         << "1.2345" << qint64(12345);
        QTest::newRow("price") << qint64(12345678912) << ",0.00##"
                               << "1,234,567.8912" << qint64(12345678912);
        QTest::newRow("price two decimals") << qint64(25000) << ",0.00##"
                                            << "2.50" << qint64(25000);
        // The ends of int64 format with four decimals and parse back exactly, so parse covers the
        // full range.
        QTest::newRow("int64 max") << kMax << ",0.00##"
                                   << "922,337,203,685,477.5807" << kMax;
        QTest::newRow("int64 min") << kMin << ",0.00##"
                                   << "-922,337,203,685,477.5808" << kMin;
        QTest::newRow("currency") << qint64(12345000) << Formatter::currencyFormat() << "¥1,234.50" << qint64(12345000);
        QTest::newRow("currency negative")
            << qint64(-12345000) << Formatter::currencyFormat() << "¥-1,234.50" << qint64(-12345000);
    }
    void formatAndParse()
    {
        QFETCH(qint64, units);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(qint64, readBack);
        QCOMPARE(m(units).format(format), text);
        QString error;
        QCOMPARE(unitsOr(Money::parse(text, &error)), readBack);
        // Parse leaves error empty exactly when it returns an amount.
        QCOMPARE(error.isEmpty(), readBack != kNone);
    }

    void parseRefusesWhatDoesNotFit()
    {
        QString error;
        // This text is one unit past kMax; the message puts the label given as third argument
        // before the quoted text.
        QVERIFY(!Money::parse(QStringLiteral("922337203685477.5808"), &error, QStringLiteral("单价")));
        QCOMPARE(error, QStringLiteral("单价“922337203685477.5808”超出允许的范围。"));
        // Two decimal points make no valid amount; without a label the message starts at the
        // quoted text.
        QVERIFY(!Money::parse(QStringLiteral("1.2.3"), &error));
        QCOMPARE(error, QStringLiteral("“1.2.3”不是有效的金额。"));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
