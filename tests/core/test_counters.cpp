// Ids and numbers from PH inside the writer's transaction, and the repair of
// the id counters at start-up.
#include "Connection.h"
#include "PhCounters.h"
#include "Schema.h"
#include "Statement.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;

// Each test gets a data file of its own: init numbers the files KVL1.DTA, KVL2.DTA, and so on in
// one temporary folder, so no counter value carries over from one test or data row to the next.
class TestCounters : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // One connection serves every test: init connects it to the new file and cleanup disconnects
    // it.
    Connection m_conn;
    // Pre-incremented in init, so the first file is KVL1.DTA.
    int m_file = 0;

    // Returns the seven counters in a fixed order: dw, zg, sp, sfk, dh_ysk, dh_yfk, dh_sk. The
    // expected lists below use the same order, so index 0 is dw, 2 is sp and 3 is sfk.
    QList<qint64> counters()
    {
        Statement st(m_conn, "SELECT dw, zg, sp, sfk, dh_ysk, dh_yfk, dh_sk FROM PH");
        // Only PH's first row is read.
        st.next();
        QList<qint64> r;
        for (int i = 0; i < 7; ++i)
            r << st.int64(i);
        return r;
    }

private slots:
    void init()
    {
        const QString path = m_dir.filePath(QStringLiteral("KVL%1.DTA").arg(++m_file));
        Schema::createDataFile(path, "公司");
        m_conn.connect(path, Schema::databasePassword());
    }
    // Disconnecting here lets the next init connect the same object to a new file.
    void cleanup() { m_conn.disconnect(); }

    // Shipment, purchase and settlement share the sfk id counter and each moves one number counter
    // of its own. Shipment, for example, takes sfk 7→8 as the id and moves dh_ysk 10→11. Partner,
    // staff and goods move only dw, zg or sp and get the new value as the id.
    void eachKindMovesItsCounters_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<qint64>("id");
        // Counters start at dw 4, zg 5, sp 6, sfk 7, dh_ysk 10, dh_yfk 20, dh_sk 30.
        QTest::newRow("partner") << int(NumberedRow::Partner) << QList<qint64>{5, 5, 6, 7, 10, 20, 30} << qint64(5);
        QTest::newRow("staff") << int(NumberedRow::Staff) << QList<qint64>{4, 6, 6, 7, 10, 20, 30} << qint64(6);
        QTest::newRow("goods") << int(NumberedRow::Goods) << QList<qint64>{4, 5, 7, 7, 10, 20, 30} << qint64(7);
        QTest::newRow("shipment") << int(NumberedRow::Shipment) << QList<qint64>{4, 5, 6, 8, 11, 20, 30} << qint64(8);
        QTest::newRow("purchase") << int(NumberedRow::Purchase) << QList<qint64>{4, 5, 6, 8, 10, 21, 30} << qint64(8);
        QTest::newRow("settlement") << int(NumberedRow::Settlement) << QList<qint64>{4, 5, 6, 8, 10, 20, 31} << qint64(8);
    }
    void eachKindMovesItsCounters()
    {
        QFETCH(int, kind);
        QFETCH(QList<qint64>, after);
        QFETCH(qint64, id);
        // Distinct starting values make it visible which counter moved.
        m_conn.exec("UPDATE PH SET dw=4, zg=5, sp=6, sfk=7, dh_ysk=10, dh_yfk=20, dh_sk=30");
        // AllocateId is refused outside a transaction (see outsideATransactionIsRefused).
        Transaction tr(m_conn);
        QCOMPARE(AllocateId(m_conn, NumberedRow(kind)), id);
        // Committed before the read, so the values compared are the ones kept in the file.
        tr.commit();
        QCOMPARE(counters(), after);
    }

    void failedSaveLeavesTheCounter()
    {
        m_conn.exec("INSERT INTO 往来单位(id, 单位名称) VALUES(1, '甲'); UPDATE PH SET dw=0");
        // The first save takes id 1, which is already there: the insert fails and rolls back.
        try {
            // An exception leaves this scope without commit. The test expects the counter's
            // increment to be undone along with the failed insert.
            Transaction tr(m_conn);
            const qint64 id = AllocateId(m_conn, NumberedRow::Partner);
            QCOMPARE(id, 1);
            m_conn.exec(QString("INSERT INTO 往来单位(id, 单位编号) VALUES(%1, '%2')").arg(id).arg(QString(31, 'x')));
            tr.commit();
            QFAIL("over-long code saved");
        } catch (const DbError &) {
        }
        // dw is back at 0, so the id 1 handed out above was not used up.
        QCOMPARE(counters()[0], 0);
        // The next save gets the same id.
        Transaction tr(m_conn);
        QCOMPARE(AllocateId(m_conn, NumberedRow::Partner), 1);
        tr.commit();
        // After the commit, dw holds 1, the id just handed out.
        QCOMPARE(counters()[0], 1);
    }

    void outsideATransactionIsRefused()
    {
        // Nothing may change when the call is refused: sp, at index 2, stays 0.
        QVERIFY_THROWS_EXCEPTION(DbError, AllocateId(m_conn, NumberedRow::Goods));
        QCOMPARE(counters()[2], 0);
    }

    // The fixture has partners 1, 2 and 5, staff 3, no goods and shipment 9. With every counter
    // zero, the repair sets dw 5, zg 3, sp 0 and sfk 9, the largest id in each table. One non-zero
    // id counter (dw 7 in one row, sfk 1 in another) is enough for the repair to leave every
    // counter as it was. The dh_ counters stay 0 in each row.
    void repair_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QList<qint64>>("after");
        const QString rows = "INSERT INTO 往来单位(id) VALUES(1), (2), (5); INSERT INTO 公司员工(id) VALUES(3);"
                             "INSERT INTO sfk(id, 类别, dw_id) VALUES(9, '出货', 1);"
                             // An older file's counters: the books move them on as a row comes in.
                             "UPDATE PH SET sfk=0;";
        QTest::newRow("all zero: the largest ids") << rows << QList<qint64>{5, 3, 0, 9, 0, 0, 0};
        QTest::newRow("dw set: nothing changes") << rows + "UPDATE PH SET dw=7;" << QList<qint64>{7, 0, 0, 0, 0, 0, 0};
        QTest::newRow("sfk set: nothing changes") << rows + "UPDATE PH SET sfk=1;" << QList<qint64>{0, 0, 0, 1, 0, 0, 0};
        QTest::newRow("empty tables") << "" << QList<qint64>{0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("number counters are not repaired") << rows + "UPDATE PH SET dh_ysk=0;" << QList<qint64>{5, 3, 0, 9, 0, 0, 0};
    }
    void repair()
    {
        QFETCH(QString, setup);
        QFETCH(QList<qint64>, after);
        // The "empty tables" row has no SQL to run.
        if (!setup.isEmpty())
            m_conn.exec(setup);
        RepairCounters(m_conn);
        // The repair must not leave a transaction open on the connection.
        QVERIFY(!m_conn.inTransaction());
        QCOMPARE(counters(), after);
    }
};

QTEST_GUILESS_MAIN(TestCounters)
#include "test_counters.moc"
