// Proposed document numbers, without a data file.
#include "DocumentNumber.h"

#include <QtTest>

using namespace kvl;

class TestDocumentNumbers : public QObject
{
    Q_OBJECT
private slots:
    void proposal_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("fits");
        // The proposal is the counter plus one, zero-padded to eight digits: counter 11 becomes
        // JH00000012.
        QTest::newRow("first shipment") << "CH" << qint64(0) << "CH00000001" << true;
        QTest::newRow("counter 11") << "JH" << qint64(11) << "JH00000012" << true;
        QTest::newRow("eight digits") << "CH" << qint64(99999998) << "CH99999999" << true;
        // A ninth digit gets no padding: 123456789 + 1 gives 结123456790.
        QTest::newRow("nine digits, no zeros") << "结" << qint64(123456789) << "结123456790" << true;
        // 99999999 + 1 needs nine digits. The accepted proposals here have at most ten characters;
        // the refused ones have eleven.
        QTest::newRow("past the range of CH") << "CH" << qint64(99999999) << "CH100000000" << false;
        QTest::newRow("past the range of 结") << "结" << qint64(999999999) << "结1000000000" << false;
    }
    void proposal()
    {
        QFETCH(QString, prefix);
        QFETCH(qint64, counter);
        QFETCH(QString, number);
        QFETCH(bool, fits);
        QCOMPARE(ProposedNumber(prefix, counter), number);
        // A number fits when DocumentNumberProblem returns an empty text.
        QCOMPARE(DocumentNumberProblem(number).isEmpty(), fits);
    }
};

QTEST_MAIN(TestDocumentNumbers)
#include "test_document_numbers.moc"
