// kvl-mkdata as a user runs it: an empty folder, a folder that already holds a
// data file, both samples checked for consistency in the written file, and the
// report templates every fresh file carries.
#include "Connection.h"
#include "Schema.h"
#include "Statement.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;

// Runs the built tool as a separate process, each slot in its own subfolder of one temporary
// directory, then opens the written data file directly to check it.
class TestMkdata : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Starts the tool, waits up to five minutes, optionally keeps its standard error and returns
    // the exit code; the tests read 0 as done, 1 as a refusal and 2 as bad arguments.
    int run(const QStringList &args, QByteArray *err = nullptr)
    {
        QProcess p;
        p.start(KVL_MKDATA, args);
        p.waitForFinished(300000);
        if (err)
            *err = p.readAllStandardError();
        return p.exitCode();
    }

    // First column of the first row, or -1 when there is no row; no count compared here equals -1,
    // so a missing row fails the check.
    qint64 one(Connection &c, const QString &sql)
    {
        Statement st(c, sql);
        return st.next() ? st.int64(0) : -1;
    }

    // What every sample must hold: amounts equal their lines, settlements their
    // documents, counters the largest ids; a third of the documents settled.
    void checkConsistent(Connection &c)
    {
        // Counts shipments and purchases whose two amount columns added together differ from the
        // sum of their lines' je.
        QCOMPARE(one(c, "SELECT count(*) FROM sfk s WHERE 类别<>'结帐' AND "
                        "应收款金额（出货）+结帐、应付款金额（进货） <> (SELECT sum(je) FROM kcmx WHERE sf_id=s.id)"), 0);
        QCOMPARE(one(c, "SELECT count(*) FROM sfk s WHERE 类别='出货' AND 结帐、应付款金额（进货）<>0"), 0);
        // A settlement must equal its linked documents' receivable minus payable: linking a
        // shipment of 500 and a purchase of 200 requires 300.
        QCOMPARE(one(c, "SELECT count(*) FROM sfk s WHERE 类别='结帐' AND 结帐、应付款金额（进货） <> "
                        "(SELECT sum(d.应收款金额（出货）-d.结帐、应付款金额（进货）) FROM jzmx j JOIN sfk d ON d.id=j.sfid_mx WHERE j.sf_id=s.id)"), 0);
        QCOMPARE(one(c, "SELECT count(*) FROM (SELECT sfid_mx FROM jzmx GROUP BY sfid_mx HAVING count(*)>1)"), 0);
        // Exactly one PH row must hold counters equal to the largest partner, staff, goods and
        // document ids and to the shipment and settlement counts.
        QCOMPARE(one(c, "SELECT count(*) FROM PH WHERE dw=(SELECT max(id) FROM 往来单位) AND zg=(SELECT max(id) FROM 公司员工) "
                        "AND sp=(SELECT max(id) FROM 商品资料) AND sfk=(SELECT max(id) FROM sfk) "
                        "AND dh_ysk=(SELECT count(*) FROM sfk WHERE 类别='出货') AND dh_sk=(SELECT count(*) FROM sfk WHERE 类别='结帐')"), 1);
        const qint64 docs = one(c, "SELECT count(*) FROM sfk WHERE 类别<>'结帐'");
        // A partner with n documents settles (n+1)/3, within 2/3 of n/3, so three times the
        // settled total strays from the documents by at most 2 per partner; 4 documents settle 1,
        // and 3*1-4 is -1.
        const qint64 settled = one(c, "SELECT count(*) FROM jzmx");
        const qint64 partners = one(c, "SELECT count(*) FROM 往来单位");
        // Each partner's third is rounded on its own.
        QVERIFY2(qAbs(settled * 3 - docs) <= 3 * partners, qPrintable(QString("%1 of %2").arg(settled).arg(docs)));
        // Empty numbers and remarks must still be stored as values, not NULL.
        QCOMPARE(one(c, "SELECT count(*) FROM sfk WHERE 单号 IS NULL OR 备注 IS NULL"), 0);
    }

    // Table report holds every file of reports/ once, under its own "name", byte for
    // byte; a name comes before the longer names that begin with it, the order the
    // prefix search of the report runner relies on.
    void checkTemplates(Connection &c)
    {
        // Reads the templates from the source tree, not from the tool, so the stored bytes are
        // held against the files themselves.
        const QDir dir(QStringLiteral(KVL_SOURCE_DIR "/reports"));
        const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 20);
        QStringList names;
        QList<QByteArray> stored;
        {
            // Ordered by Id, the order the prefix rule below checks.
            Statement st(c, "SELECT Name, Template FROM report ORDER BY Id");
            while (st.next()) {
                names << st.text(0);
                stored << st.value(1).toBytes();
            }
        }
        QCOMPARE(names.size(), files.size());
        for (const QString &file : files) {
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            const QString name = QJsonDocument::fromJson(bytes).object().value("name").toString();
            // The file name less its first three characters and ".json" must equal the name:
            // 01_Foo.json has to hold the name Foo.
            QCOMPARE(name, file.mid(3).chopped(5));
            QCOMPARE(names.count(name), 1);
            QCOMPARE(stored[names.indexOf(name)], bytes);
            // Any longer name that starts with this one must sit at a later Id.
            for (int i = 0; i < names.size(); ++i)
                if (names[i] != name && names[i].startsWith(name))
                    QVERIFY2(names.indexOf(name) < i, qPrintable(names[i]));
        }
    }

private slots:
    // A new file in a folder not yet there gets the company and no documents; a second run refuses
    // and leaves the file's bytes as they were.
    void emptyFolderThenRefusal()
    {
        const QString dir = m_dir.filePath("plain");
        QCOMPARE(run({dir, "--company", "东方贸易"}), 0);
        Connection c;
        c.connect(dir + "/KVL.DTA", Schema::databasePassword());
        QCOMPARE(one(c, "SELECT count(*) FROM sfk"), 0);
        Statement st(c, "SELECT UserName FROM PH");
        QVERIFY(st.next());
        QCOMPARE(st.text(0), QStringLiteral("东方贸易"));
        checkTemplates(c);
        c.disconnect();

        QFile f(dir + "/KVL.DTA");
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Kept to show that the refused run wrote nothing.
        const QByteArray before = f.readAll();
        f.close();
        QByteArray err;
        QCOMPARE(run({dir, "--sample", "small"}, &err), 1);
        QVERIFY(err.contains("already exists"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // No arguments, an unknown size, and templates asked for together with a sample are each
        // usage errors.
        QCOMPARE(run({}), 2);
        QCOMPARE(run({dir, "--sample", "huge"}), 2);
        QCOMPARE(run({dir, "--add-templates", "--sample", "small"}), 2);
    }

    // A file made before the templates were built in gets them once; one that has
    // templates, or no file at all, is left alone.
    void templatesAddedToOlderFile()
    {
        const QString dir = m_dir.filePath("older");
        // Made here because the file is created in-process, not by the tool.
        QVERIFY(QDir().mkpath(dir));
        Schema::createDataFile(dir + "/KVL.DTA", QStringLiteral("旧公司"));
        // Run twice; checkTemplates then finds each name exactly once, so the second run added
        // none.
        QCOMPARE(run({dir, "--add-templates"}), 0);
        QCOMPARE(run({dir, "--add-templates"}), 0);
        {
            Connection c;
            c.connect(dir + "/KVL.DTA", Schema::databasePassword());
            checkTemplates(c);
        }
        QByteArray err;
        // A folder with no data file is refused with 1 and no file appears.
        QCOMPARE(run({m_dir.filePath("none"), "--add-templates"}, &err), 1);
        QVERIFY(err.contains("does not exist"));
        QVERIFY(!QFile::exists(m_dir.filePath("none/KVL.DTA")));
    }

    // The large row mirrors large() in the generator.
    void samples_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("partners");
        QTest::addColumn<int>("goods");
        QTest::addColumn<int>("staff");
        QTest::newRow("small") << "small" << 12 << 12 << 12;
        QTest::newRow("large") << "large" << 3000 << 5000 << 50;
    }
    void samples()
    {
        QFETCH(QString, size);
        QFETCH(int, partners);
        QFETCH(int, goods);
        QFETCH(int, staff);
        const QString dir = m_dir.filePath(size);
        QCOMPARE(run({dir, "--sample", size}), 0);
        Connection c;
        c.connect(dir + "/KVL.DTA", Schema::databasePassword());
        QCOMPARE(one(c, "SELECT count(*) FROM 往来单位"), partners);
        QCOMPARE(one(c, "SELECT count(*) FROM 商品资料"), goods);
        QCOMPARE(one(c, "SELECT count(*) FROM 公司员工"), staff);
        // The large sample checks totals and the busy partner instead, whose first 5000 documents
        // alone reach the bound.
        if (size == QLatin1String("small")) {
            QCOMPARE(one(c, "SELECT count(*) FROM 商品类别"), 12);
            checkTemplates(c);
            QVERIFY(one(c, "SELECT count(*) FROM sfk WHERE 类别='结帐'") > 0);
            QVERIFY(one(c, "SELECT count(*) FROM sfk WHERE 类别='进货'") > 0);
        } else {
            QCOMPARE(one(c, "SELECT count(*) FROM sfk WHERE 类别<>'结帐'"), 300000);
            QCOMPARE(one(c, "SELECT count(*) FROM kcmx"), 1000000);
            QVERIFY(one(c, "SELECT count(*) FROM sfk WHERE dw_id=1") >= 5000);
            // Ten years of dates.
            QVERIFY(one(c, "SELECT julianday(max(制单日期)) - julianday(min(制单日期)) FROM sfk") >= 3600);
        }
        checkConsistent(c);
    }
};

QTEST_GUILESS_MAIN(TestMkdata)
#include "test_mkdata.moc"
