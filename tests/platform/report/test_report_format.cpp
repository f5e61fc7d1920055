// Number and date formats of printed values, and amounts in Chinese capital numerals.
#include "ChineseAmount.h"
#include "ReportExpression.h"
#include "ReportFormatter.h"

#include <QTest>

#include <limits>

using namespace kvl;

// Declaring Value as a metatype lets it serve as a QTest data column type.
Q_DECLARE_METATYPE(kvl::Value)

class TestReportFormat : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // Values are in ten-thousandths. Format sections separated by ";" are positive, negative
        // and zero, and an empty section prints nothing.
        auto m = [](qint64 units) { return Value::money(units); };
        QTest::newRow("thousands") << m(12345678900) << ",0.00;;#" << "1,234,567.89";
        QTest::newRow("zero is blank") << m(0) << ",0.00;;#" << "";
        QTest::newRow("negative keeps sign") << m(-12345600) << ",0.00;;#" << "-1,234.56";
        // 12345 is 1.2345, which rounds to 1.23 at two places; 12350 is 1.235, which rounds up to
        // 1.24.
        QTest::newRow("half rounds away from zero") << m(12345) << ",0.00;;#" << "1.23";
        QTest::newRow("half up") << m(12350) << ",0.00;;#" << "1.24";
        QTest::newRow("negative half") << m(-12350) << ",0.00;;#" << "-1.24";
        // -40 is -0.004, which rounds to 0.00 and so takes the blank zero section instead of
        // printing "-0.00".
        QTest::newRow("rounds to zero: zero section") << m(-40) << ",0.00;;#" << "";
        // 9999999950 is 999,999.995, which rounds up and carries through every digit group.
        QTest::newRow("carry into thousands") << m(9999999950) << ",0.00" << "1,000,000.00";
        QTest::newRow("quantity whole") << m(30000) << "#.####" << "3";
        QTest::newRow("quantity fraction") << m(25000) << "#.####" << "2.5";
        // With "#" before the point, a zero integer part prints nothing, giving ".5".
        QTest::newRow("quantity below one") << m(5000) << "#.####" << ".5";
        QTest::newRow("quantity zero") << m(0) << "#.####" << "";
        QTest::newRow("price two places") << m(125000) << ",0.00##" << "12.50";
        QTest::newRow("price four places") << m(123456) << ",0.00##" << "12.3456";
        QTest::newRow("price three places") << m(123450) << ",0.00##" << "12.345";
        // The int64 extremes are ±922,337,203,685,477.5807/.5808, which round to .58. The minimum
        // must not overflow when its sign is taken off.
        QTest::newRow("int64 max") << m(std::numeric_limits<qint64>::max()) << ",0.00"
                                   << "922,337,203,685,477.58";
        QTest::newRow("int64 min") << m(std::numeric_limits<qint64>::min()) << ",0.00"
                                   << "-922,337,203,685,477.58";
        QTest::newRow("integer") << Value::integer(1234567) << ",0" << "1,234,567";
        QTest::newRow("float") << Value::real(0.125) << "0.00" << "0.13";
        QTest::newRow("text number") << Value("1234.5") << ",0.00" << "1,234.50";
        QTest::newRow("text stays text") << Value("甲") << ",0.00" << "甲";
        QTest::newRow("null") << Value() << ",0.00" << "";
        QTest::newRow("literal prefix") << m(10000) << "\"¥\",0.00" << "¥1.00";
        QTest::newRow("negative section") << m(-10000) << "0.00;(0.00)" << "(1.00)";
        QTest::newRow("no format") << m(12500) << "" << "1.25";
    }
    void numbers()
    {
        QFETCH(Value, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(ReportFormatter::format(value, format), expected);
    }

    void dates_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const Value dt = Value::dateTime(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)));
        QTest::newRow("slashes") << dt << "yyyy/mm/dd" << "2026/03/07";
        QTest::newRow("dashes") << dt << "yyyy-mm-dd" << "2026-03-07";
        // After "hh", "mm" means minutes; elsewhere it means the month.
        QTest::newRow("minutes after hour") << dt << "yyyy-mm-dd hh:mm" << "2026-03-07 14:05";
        QTest::newRow("chinese") << dt << "yyyy年m月d日" << "2026年3月7日";
        // The program hands dates to reports as floating-point day counts.
        QTest::newRow("day count") << Value::real(46088.0) << "yyyy/mm/dd" << "2026/03/07";
        QTest::newRow("null") << Value() << "yyyy/mm/dd" << "";
        QTest::newRow("text that is no date") << Value("全部往来单位") << "yyyy/mm/dd" << "全部往来单位";
        QTest::newRow("date as text") << Value("2026-03-07") << "yyyy/mm/dd" << "2026/03/07";
        // An empty format on a midnight time prints the date alone.
        QTest::newRow("plain midnight") << Value::dateTime(QDateTime(QDate(2026, 1, 2), QTime(0, 0))) << "" << "2026-01-02";
    }
    void dates()
    {
        QFETCH(Value, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(ReportFormatter::format(value, format), expected);
    }

    // Exact arithmetic in printed expressions: products rounded as the line arithmetic
    // rounds them, and a result beyond the int64 range prints as nothing, never wrapped.
    void arithmetic_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<Value>("value");
        // Results are in ten-thousandths: 1.5 − 2 = −0.5 gives −5000; 0.0005 × 0.5 = 0.00025
        // rounds to 3; 3 × 3.3333 = 9.9999 gives 99999.
        QTest::newRow("difference") << "1.5 - 2" << Value::money(-5000);
        QTest::newRow("product rounds half away") << "0.0005 * 0.5" << Value::money(3);
        QTest::newRow("whole times money") << "3 * 3.3333" << Value::money(99999);
        QTest::newRow("largest literal") << "922337203685477.5807 + 0"
                                         << Value::money(std::numeric_limits<qint64>::max());
        // A result beyond the int64 range is a null Value, which the formatter prints as an empty
        // string.
        QTest::newRow("money past the largest") << "922337203685477.5807 + 0.0001" << Value();
        QTest::newRow("literal past the largest") << "922337203685478.0" << Value();
        QTest::newRow("money product too large") << "922337203685477.0 * 1.5" << Value();
        QTest::newRow("whole sum too large") << "9223372036854775807 + 1" << Value();
        // 3037000500² is about 9.2234e18, just above the int64 maximum of about 9.2234e18.
        QTest::newRow("whole product too large") << "3037000500 * 3037000500" << Value();
    }
    void arithmetic()
    {
        QFETCH(QString, expression);
        QFETCH(Value, value);
        // Every field, name and aggregate lookup returns null, so only the literals in the
        // expression decide the result.
        struct NoData : ReportExpressionContext
        {
            Value field(const QString &, const QString &) const override { return {}; }
            Value name(const QString &) const override { return {}; }
            Value aggregate(const ReportExpression::Node &) const override { return {}; }
        } none;
        const ReportExpression e = ReportExpression::parse(expression);
        // The parse must succeed; otherwise its error text is shown.
        QVERIFY2(e.isValid(), qPrintable(e.error()));
        const Value got = e.evaluate(none);
        QVERIFY2(got == value, qPrintable(got.toString()));
    }

    void capitalAmounts_data()
    {
        // The rows give amounts in fen (yuan × 100), and the check multiplies by 100 into the
        // ten-thousandths the function takes.
        QTest::addColumn<qint64>("yuanTimes100");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.00") << qint64(0) << "零元整";
        QTest::newRow("0.05") << qint64(5) << "伍分";
        QTest::newRow("0.50") << qint64(50) << "伍角整";
        QTest::newRow("0.56") << qint64(56) << "伍角陆分";
        QTest::newRow("10.00") << qint64(1000) << "壹拾元整";
        QTest::newRow("15.00") << qint64(1500) << "壹拾伍元整";
        QTest::newRow("105.00") << qint64(10500) << "壹佰零伍元整";
        QTest::newRow("1,234.56") << qint64(123456) << "壹仟贰佰叁拾肆元伍角陆分";
        QTest::newRow("1,234.50") << qint64(123450) << "壹仟贰佰叁拾肆元伍角整";
        // 10,005.07 reads with 零 where zeros fall between nonzero digits, both within the yuan and
        // before the fen.
        QTest::newRow("10,005.07") << qint64(1000507) << "壹万零伍元零柒分";
        QTest::newRow("1,000,000.00") << qint64(100000000) << "壹佰万元整";
        QTest::newRow("100,000,000.00") << qint64(10000000000) << "壹亿元整";
        QTest::newRow("100,005,000.00") << qint64(10000500000) << "壹亿零伍仟元整";
        QTest::newRow("110,000,000.00") << qint64(11000000000) << "壹亿壹仟万元整";
        QTest::newRow("1,000,000,000,000.00") << qint64(100000000000000) << "壹万亿元整";
        QTest::newRow("-1,234.56") << qint64(-123456) << "负壹仟贰佰叁拾肆元伍角陆分";
    }
    void capitalAmounts()
    {
        QFETCH(qint64, yuanTimes100);
        QFETCH(QString, expected);
        QCOMPARE(chineseCapitalAmount(yuanTimes100 * 100), expected);
    }

    // Ten-thousandths below a fen round half away from zero before the numerals are read.
    void capitalRounding()
    {
        // 1234549 is 123.4549, which rounds to 123.45; 1234550 rounds to 123.46; -49 rounds to
        // zero and prints without 负.
        QCOMPARE(chineseCapitalAmount(1234549), QStringLiteral("壹佰贰拾叁元肆角伍分"));
        QCOMPARE(chineseCapitalAmount(1234550), QStringLiteral("壹佰贰拾叁元肆角陆分"));
        QCOMPARE(chineseCapitalAmount(-49), QStringLiteral("零元整"));
        // The int64 minimum is read in full without overflow, its .5808 rounding to 伍角捌分.
        QCOMPARE(chineseCapitalAmount(std::numeric_limits<qint64>::min()),
                 QStringLiteral("负玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"));
    }
};

QTEST_MAIN(TestReportFormat)
#include "test_report_format.moc"
