// The in-memory sort's order against a plain stable comparison sort of the same keys:
// ties keep their order, descending parts, nulls (the smallest key), keys over the whole
// range of 64 bits, and more rows than one digit has buckets. And the ranks of a column's
// texts against the Chinese desktop's collation itself.
#include "SortOrder.h"
#include "StringPool.h"

#include <QCollator>

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <numeric>

using namespace kvl;

Q_DECLARE_METATYPE(QList<qint64>)

class TestSortOrder : public QObject
{
    Q_OBJECT

private slots:
    void sameOrderAsAStableComparisonSort_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("parts");       // one letter a part: a ascending, d descending
        QTest::addColumn<QList<qint64>>("range"); // keys drawn from [lo, hi], or these few values
        constexpr qint64 kMin = std::numeric_limits<qint64>::min(), kMax = std::numeric_limits<qint64>::max();
        QTest::newRow("none") << 0 << "a" << QList<qint64>{0, 9};
        QTest::newRow("one") << 1 << "d" << QList<qint64>{0, 9};
        QTest::newRow("all equal") << 500 << "a" << QList<qint64>{7, 7};
        QTest::newRow("few values, many ties") << 5000 << "a" << QList<qint64>{-3, 3};
        QTest::newRow("descending ties") << 5000 << "d" << QList<qint64>{-3, 3};
        QTest::newRow("two parts") << 20000 << "ad" << QList<qint64>{0, 40};
        QTest::newRow("three parts") << 20000 << "dad" << QList<qint64>{-5, 5};
        QTest::newRow("ranks, two passes of ten bits") << 50000 << "a" << QList<qint64>{0, 330000};
        QTest::newRow("money-sized") << 100000 << "d" << QList<qint64>{-2000000000000, 9000000000000};
        QTest::newRow("whole range") << 100000 << "a" << QList<qint64>{kMin, kMax};
        QTest::newRow("nulls among values") << 70000 << "da" << QList<qint64>{kMin, kMin, 0, 1, kMax};
    }
    void sameOrderAsAStableComparisonSort()
    {
        QFETCH(int, rows);
        QFETCH(QString, parts);
        QFETCH(QList<qint64>, range);
        QRandomGenerator rng(20261214u + quint32(rows));
        std::vector<SortOrder::Keys> keys(size_t(parts.size()));
        for (int p = 0; p < parts.size(); ++p) {
            keys[size_t(p)].descending = parts[p] == u'd';
            for (int r = 0; r < rows; ++r) {
                qint64 v;
                if (range.size() > 2)
                    v = range[int(rng.bounded(quint32(range.size())))];
                else if (range[0] == std::numeric_limits<qint64>::min())
                    v = qint64(rng.generate64());
                else
                    v = range[0] + qint64(rng.bounded(quint64(range[1] - range[0]) + 1));
                keys[size_t(p)].values.push_back(v);
            }
        }
        // Rows numbered out of order, as a filtered view's are.
        std::vector<quint32> view(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r)
            view[size_t(r)] = quint32(rows - r) * 3;
        std::vector<quint32> order(static_cast<size_t>(rows));
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&keys](quint32 a, quint32 b) {
            for (const SortOrder::Keys &k : keys)
                if (k.values[a] != k.values[b])
                    return k.descending ? k.values[a] > k.values[b] : k.values[a] < k.values[b];
            return false;
        });
        std::vector<quint32> expected;
        for (quint32 i : order)
            expected.push_back(view[i]);
        SortOrder::sort(view, keys);
        QVERIFY(view == expected);
    }

    // A column of codes and numbers ranks without the collator's keys: the same ranks as
    // the collator gives, case variants, prefixes and digits among letters included; and a
    // column with one Chinese text among them goes by the collator. Ranked once, then grown
    // by a few texts (rows put in place after a save), the new texts take their places
    // among the old; a column of codes that gains a Chinese text, or grows by many, is
    // ranked again whole.
    void textRanksAsTheCollationOrders_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QStringList>("later");
        const QStringList codes{QStringLiteral("CH00005"), QStringLiteral("a"), QStringLiteral("zz9"),
                                QStringLiteral("0"), QStringLiteral("Ch0001x")};
        QTest::newRow("codes only") << QString() << QStringList();
        QTest::newRow("with Chinese") << QStringLiteral("张三") << QStringList();
        QTest::newRow("codes, then a few codes") << QString() << codes;
        QTest::newRow("Chinese, then a few texts")
            << QStringLiteral("张三")
            << codes + QStringList{QStringLiteral("李四"), QStringLiteral("2026-12-14 09:30:00")};
        QTest::newRow("codes, then a Chinese text")
            << QString() << QStringList{QStringLiteral("王五"), QStringLiteral("b")};
        QStringList many;
        for (int i = 0; i < 400; ++i)
            many << QStringLiteral("N%1").arg(i * 7919 % 1000);
        QTest::newRow("codes, then many") << QString() << many;
    }
    void textRanksAsTheCollationOrders()
    {
        QFETCH(QString, extra);
        QFETCH(QStringList, later);
        QRandomGenerator rng(7);
        const QString alphabet = QStringLiteral("0129aAbBzZcC");
        StringPool pool;
        QStringList texts{QString(""),
                          QStringLiteral("CH0001"),
                          QStringLiteral("ch0001"),
                          QStringLiteral("Ch0001"),
                          QStringLiteral("CH00010"),
                          QStringLiteral("CH000"),
                          QStringLiteral("DW9"),
                          QStringLiteral("dw10")};
        for (int i = 0; i < 3000; ++i) {
            QString t;
            for (int k = int(rng.bounded(6u)); k >= 0; --k)
                t += alphabet[int(rng.bounded(quint32(alphabet.size())))];
            texts << t;
        }
        if (!extra.isEmpty())
            texts << extra;
        for (const QString &t : std::as_const(texts))
            pool.intern(t);
        pool.ranks();
        for (const QString &t : std::as_const(later))
            pool.intern(t);
        const std::vector<quint32> &ranks = pool.ranks();
        QCOMPARE(ranks.size(), size_t(pool.size()));

        QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
        std::vector<quint32> order(pool.size() - 1);
        std::iota(order.begin(), order.end(), 1u);
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            const int c = collator.compare(pool.text(a), pool.text(b));
            return c != 0 ? c < 0 : pool.bytes(a) < pool.bytes(b);
        });
        QCOMPARE(ranks[StringPool::kNull], 0u);
        for (size_t i = 1; i < order.size(); ++i)
            QVERIFY2(ranks[order[i - 1]] < ranks[order[i]],
                     qPrintable(pool.text(order[i - 1]) + u' ' + pool.text(order[i])));
    }
};

QTEST_GUILESS_MAIN(TestSortOrder)
#include "test_sort_order.moc"
