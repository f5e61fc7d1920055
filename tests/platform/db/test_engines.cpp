// The same statements, refusals and dataset writes on either engine: a data file, or
// (KVL_TEST_ENGINE=server) a database on a server of the test's own whose layout is
// made from the very statements that made the file's. Every case expects the same
// answer from both; the table of cases is the one place they are written.
#include "Connection.h"
#include "Dataset.h"
#include "ServerDialect.h"
#include "Statement.h"
#include "TestServer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace kvl;

namespace {

// Used both to create each data file and to connect to it; the server path never reads it.
const QString kPassword = QStringLiteral("EngineTest|7");

// The file's layout in its own dialect, as the program writes one.
const char *const kLayout[] = {
    "CREATE TABLE 往来单位 (id INTEGER PRIMARY KEY, 单位名称 TEXT DEFAULT '',\n"
    "  CONSTRAINT \"{B}［往来单位］的［单位名称］最多只能录入6个字符，请缩短后再保存！{E}\" CHECK(length(单位名称) <= "
    "6)"
    ") STRICT",
    "CREATE TABLE sfk (id INTEGER PRIMARY KEY, dw_id INTEGER, 制单日期 TEXT, 应收款金额（出货） INTEGER DEFAULT 0,\n"
    "  CONSTRAINT \"{B}［sfk］的［制单日期］不是有效的日期！{E}\" CHECK(制单日期 GLOB "
    "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]')) STRICT",
    "CREATE TABLE kcmx (id INTEGER PRIMARY KEY AUTOINCREMENT, sf_id INTEGER, je INTEGER DEFAULT 0, "
    "备注 TEXT DEFAULT '') STRICT",
    "CREATE TABLE PH (dw INTEGER, UserName TEXT DEFAULT '', JPEG BLOB) STRICT",
    "CREATE TRIGGER link1_ins BEFORE INSERT ON sfk WHEN NEW.dw_id IS NOT NULL AND NOT EXISTS"
    "(SELECT 1 FROM 往来单位 WHERE id = NEW.dw_id) "
    "BEGIN SELECT RAISE(ABORT, 'KVL-MISSING:不能添加或修改记录。表［往来单位］中没有相关记录。'); END",
    "CREATE TRIGGER link1_del BEFORE DELETE ON 往来单位 WHEN EXISTS(SELECT 1 FROM sfk WHERE dw_id = OLD.id) "
    "BEGIN SELECT RAISE(ABORT, 'KVL-REFERENCED:不能删除或修改记录。表［sfk］中包含相关记录。'); END",
    "CREATE TRIGGER link1_key AFTER UPDATE OF id ON 往来单位 WHEN OLD.id IS NOT NEW.id "
    "BEGIN UPDATE sfk SET dw_id = NEW.id WHERE dw_id = OLD.id; END",
    "CREATE INDEX sfk_dw_id ON sfk(dw_id)",
};

// Several statements in one text, run by a single exec in init on both engines. sfk row 1 holds
// 4000000000000000000, near the signed 64-bit top, so sums and shares over it test exactness. Row
// 3 has a NULL dw_id, which the WHEN of link1_ins lets through.
const char kRows[] =
    "INSERT INTO 往来单位 (id, 单位名称) VALUES (1, '东方公司'), (2, 'Abc Co'), (3, 'a_b%c'), (4, 'Ａbc');"
    "INSERT INTO sfk (id, dw_id, 制单日期, 应收款金额（出货）) VALUES "
    "(1, 1, '2026-04-30 00:00:00', 4000000000000000000), (2, 1, '2026-05-06 00:00:00', 123456789),"
    "(3, NULL, '2026-05-07 00:00:00', 5);"
    "INSERT INTO PH (dw, UserName, JPEG) VALUES (3, '本公司', NULL), (4, '第二行', NULL)";

// Drains the statement into one string: columns joined by commas, rows by '|', NULL written as the
// word NULL. No rows gives an empty string, which is how a case expects nothing found; an empty
// text column also shows as nothing, as in "0,10,".
QString rowsOf(Statement &st)
{
    QStringList rows;
    while (st.next()) {
        QStringList cols;
        for (int c = 0; c < st.columnCount(); ++c)
            cols << (st.isNull(c) ? QStringLiteral("NULL") : st.text(c));
        rows << cols.join(u',');
    }
    return rows.join(u'|');
}

} // namespace

class TestEngines : public QObject
{
    Q_OBJECT

    bool m_onServer = qgetenv("KVL_TEST_ENGINE") == "server";
    // Made only in initTestCase when on the server and kept for the whole run; each case asks it
    // for a new database.
    std::unique_ptr<test::TestServer> m_server;
    QTemporaryDir m_dir;
    Connection m_conn;
    // Counts the data files made, so each case gets its own file: E1.DTA, E2.DTA and so on.
    int m_files = 0;

    QString run(const QString &sql, const QList<std::pair<QString, Value>> &binds = {})
    {
        Statement st(m_conn, sql);
        for (const auto &[name, v] : binds)
            st.bind(name, v);
        return rowsOf(st);
    }

    // Runs fn and returns the first native code of any DbError it throws, filling message if one
    // is asked for. A return of 0 means nothing was thrown, so a case expecting a refusal fails
    // its compare. Exceptions other than DbError pass through.
    qint32 nativeOf(const std::function<void()> &fn, QString *message = nullptr)
    {
        try {
            fn();
        } catch (const DbError &e) {
            if (message)
                *message = e.message();
            return e.firstNative();
        }
        return 0;
    }

private slots:
    void initTestCase()
    {
        if (m_onServer) {
            m_server = std::make_unique<test::TestServer>();
            QVERIFY2(m_server->started(), qPrintable(m_server->output()));
        }
    }

    // Every case starts on books holding the same rows.
    void init()
    {
        if (m_onServer) {
            // A new, empty database for each case, so no case sees another's writes.
            m_conn.connectServer(m_server->newDatabase());
            m_conn.execNative(ServerDialect::supportSql());
            for (const char *sql : kLayout) {
                const QString text = QString::fromUtf8(sql);
                QStringList names;
                if (text.contains(QLatin1String("TABLE PH")))
                    names = {QStringLiteral("dw"), QStringLiteral("UserName"), QStringLiteral("JPEG")};
                for (const QString &one : ServerDialect::layoutStatements(text, names))
                    m_conn.execNative(one);
            }
        } else {
            const QString path = m_dir.filePath(QStringLiteral("E%1.DTA").arg(++m_files));
            Connection::createDataFile(path, kPassword);
            m_conn.connect(path, kPassword);
            for (const char *sql : kLayout)
                m_conn.exec(QString::fromUtf8(sql));
        }
        m_conn.exec(QString::fromUtf8(kRows));
    }

    void cleanup() { m_conn.disconnect(); }

    void statements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");
        // :dw and :DW name one parameter, bound to 3, giving 3 + 3 = 6. The trailing ? is the
        // unnamed last parameter, which statements() binds to 本公司.
        QTest::newRow("named parameter twice, a positional one") << "SELECT :dw + :DW, ? FROM PH WHERE dw = :dw"
                                                                 << "6,本公司";
        // 4000000000000000000 + 123456789 = 4000000000123456789, more digits than a double holds
        // exactly.
        QTest::newRow("money sums exactly") << "SELECT sum(应收款金额（出货）) FROM sfk WHERE dw_id = 1"
                                            << "4000000000123456789";
        // 'abc%' matches 'Abc Co' (id 2) but not the fullwidth 'Ａbc' (id 4).
        QTest::newRow("LIKE without regard to ASCII case") << "SELECT id FROM 往来单位 WHERE 单位名称 LIKE 'abc%'"
                                                           << "2";
        QTest::newRow("LIKE regards the case of other letters") << "SELECT id FROM 往来单位 WHERE 单位名称 LIKE 'ａ%'"
                                                                << "";
        // By code, 'A' (0x41) comes before 'a' (0x61), then 东 (U+4E1C), then the fullwidth Ａ
        // (U+FF21), hence ids 2, 3, 1, 4.
        QTest::newRow("texts sort by their characters' codes") << "SELECT id FROM 往来单位 ORDER BY 单位名称"
                                                               << "2|3|1|4";
        // Backslash is an ordinary character here, so neither pattern matches 'a_b%c'.
        QTest::newRow("LIKE knows no escape of its own")
            << "SELECT id FROM 往来单位 WHERE 单位名称 LIKE 'a\\_b%' OR 单位名称 LIKE 'a_b\\%c'"
            << "";
        // :p is bound to a!_b!%%. Here !_ and !% stand for a literal _ and %, and the last % is a
        // wildcard, so only 'a_b%c' (id 3) matches.
        QTest::newRow("LIKE with a parameter and a named escape")
            << "SELECT id FROM 往来单位 WHERE 单位名称 LIKE :p ESCAPE '!' ORDER BY id"
            << "3";
        QTest::newRow("IIf and ifnull")
            << "SELECT id, IIf(dw_id IS NULL, '无', '有'), ifnull(dw_id, 0) FROM sfk ORDER BY id"
            << "1,有,1|2,有,1|3,无,0";
        // '2026-05-07 00:00:00' starts like '2026-05-07' but is longer, so it sorts after it and
        // falls outside the range; only the 05-06 row counts.
        QTest::newRow("dates compare as stored text")
            << "SELECT count(*) FROM sfk WHERE 制单日期 >= '2026-05-01' AND 制单日期 < '2026-05-07'"
            << "1";
        QTest::newRow("rowid of a table without a key") << "SELECT rowid, UserName FROM PH ORDER BY rowid"
                                                        << "1,本公司|2,第二行";
        QTest::newRow("rowid of a keyed table is its key") << "SELECT rowid FROM sfk WHERE id = 2"
                                                           << "2";
        QTest::newRow("a keyless table read whole shows no rowid") << "SELECT * FROM PH WHERE dw = :dw"
                                                                   << "3,本公司,NULL";
        QTest::newRow("the columns of a table") << "SELECT name, pk FROM pragma_table_info('PH')"
                                                << "dw,0|UserName,0|JPEG,0";
        // TRUE is 1 and FALSE is 0. Both rows with dw_id 1 equal TRUE, and the NULL row passes by
        // IS NULL.
        QTest::newRow("TRUE and FALSE are the numbers of flags, a condition stays")
            << "SELECT id FROM sfk WHERE True AND (dw_id=TRUE OR dw_id IS NULL OR dw_id<>FALSE) ORDER BY id"
            << "1|2|3";
        // With dw_id values 1, 1 and NULL: IS TRUE counts the two 1s, IS NOT FALSE adds the NULL
        // for 3, IS FALSE finds none, and IS NOT TRUE finds only the NULL.
        QTest::newRow("IS TRUE and IS NOT FALSE of a flag, NULL neither")
            << "SELECT (SELECT count(*) FROM sfk WHERE dw_id IS TRUE), (SELECT count(*) FROM sfk WHERE dw_id IS NOT "
               "FALSE), (SELECT count(*) FROM sfk WHERE dw_id IS FALSE), (SELECT count(*) FROM sfk WHERE dw_id IS NOT "
               "True)"
            << "2,3,0,1";
        // statements() binds ?1 = 10, ?2 = 25 and ?3 = 3, so the row with dw 3 gives 25 - 10 = 15,
        // and 25.
        QTest::newRow("numbered parameters, in any order") << "SELECT ?2 - ?1, ?2 FROM PH WHERE dw = ?3"
                                                           << "15,25";
        // The expected values are a*b/c floored. 4000000000000000000*6 overflows 64 bits before
        // dividing by 7 gives 3428571428571428571; -7/2 and 7/-2 both floor to -4. The sum of all
        // three sfk rows, 4000000000123456794, times 3/4 is 3000000000092592595.5, floored.
        QTest::newRow("a share floored exactly, past 64 bits in between")
            << "SELECT kvl_share(4000000000000000000, 6, 7), kvl_share(-7, 1, 2), kvl_share(7, 1, -2), "
               "kvl_share(6, 1, 3), kvl_share(sum(应收款金额（出货）), 3, 4) FROM sfk"
            << "3428571428571428571,-4,-4,2,3000000000092592595";
        QTest::newRow("settings the server keeps itself") << "PRAGMA foreign_keys=OFF"
                                                          << "";
    }
    // Binds only what the case's text uses: dw to 3, p to the escape pattern, the three numbered
    // values, or else a trailing unnamed parameter to 本公司.
    void statements()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        Statement st(m_conn, sql);
        if (st.hasParameter(QStringLiteral("dw")))
            st.bind(QStringLiteral("dw"), Value::integer(3));
        if (st.hasParameter(QStringLiteral("p")))
            st.bind(QStringLiteral("p"), Value(QStringLiteral("a!_b!%%")));
        if (sql.contains(QLatin1String("?3"))) {
            for (const int i : {1, 2, 3})
                st.bind(i, Value::integer(QList<int>{10, 25, 3}[i - 1]));
        } else if (st.parameterCount() > 1 && st.parameterName(st.parameterCount()).isEmpty()) {
            // Parameters count from 1, so parameterCount() is the last one. It is bound only when
            // it has no name and is not the only parameter.
            st.bind(st.parameterCount(), Value(QStringLiteral("本公司")));
        }
        QCOMPARE(rowsOf(st), rows);
    }

    void namesKeepTheirSpelling()
    {
        Statement st(m_conn, QStringLiteral("SELECT * FROM PH"));
        QVERIFY(st.next());
        QStringList names;
        for (int c = 0; c < st.columnCount(); ++c)
            names << st.columnName(c) + u'@' + st.columnTable(c) + u'.' + st.columnOrigin(c) + u':'
                         + st.columnDeclType(c);
        QCOMPARE(names.join(u' '), QStringLiteral("dw@PH.dw:INTEGER UserName@PH.UserName:TEXT JPEG@PH.JPEG:BLOB"));
        Statement alias(m_conn, QStringLiteral("SELECT count(*) AS Anzahl, max(id) AS 最大 FROM sfk"));
        QVERIFY(alias.next());
        QCOMPARE(alias.columnName(0) + alias.columnName(1), QStringLiteral("Anzahl最大"));
        QCOMPARE(alias.columnDeclType(0), QString());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint32>("native");
        QTest::addColumn<QString>("message");
        // Seven characters against a rule of six. Both check-rule cases expect native code 275,
        // and the message carries the rule's name.
        QTest::newRow("a text wider than its rule")
            << "INSERT INTO 往来单位 (id, 单位名称) VALUES (9, '一二三四五六七')" << 275
            << "{B}［往来单位］的［单位名称］最多只能录入6个字符，请缩短后再保存！{E}";
        // The slashes fail the GLOB on 制单日期, which wants dashes, a space and colons.
        QTest::newRow("a date not in the stored form") << "UPDATE sfk SET 制单日期 = '2026/05/06' WHERE id = 2" << 275
                                                       << "{B}［sfk］的［制单日期］不是有效的日期！{E}";
        // dw_id 77 has no 往来单位 row, so link1_ins raises. Only the text after the KVL-MISSING:
        // prefix is checked, by containment.
        QTest::newRow("a link to a missing master")
            << "INSERT INTO sfk (id, dw_id) VALUES (9, 77)" << NativeError::MissingMaster
            << "不能添加或修改记录。表［往来单位］中没有相关记录。";
        // Partner 1 is still named by sfk rows 1 and 2, so link1_del refuses.
        QTest::newRow("a master still named") << "DELETE FROM 往来单位 WHERE id = 1" << NativeError::Referenced
                                              << "不能删除或修改记录。表［sfk］中包含相关记录。";
        QTest::newRow("a key taken") << "INSERT INTO 往来单位 (id, 单位名称) VALUES (2, 'x')" << NativeError::Collision
                                     << "不能新建记录：已有相同关键字的记录";
    }
    void refusals()
    {
        QFETCH(QString, sql);
        QFETCH(qint32, native);
        QFETCH(QString, message);
        QString said;
        QCOMPARE(nativeOf([&] { m_conn.exec(sql); }, &said), native);
        QVERIFY2(said.contains(message), qPrintable(said));
        // The refusal is also kept as the first entry of the connection's error list.
        QCOMPARE(m_conn.errors().value(0).native, native);
        // Inside a transaction the refusal takes back the whole of it, on both engines.
        m_conn.beginTransaction();
        // A change made first inside the transaction, so the rollback's effect can be counted
        // afterwards.
        m_conn.exec(QStringLiteral("UPDATE PH SET dw = 99"));
        // Run through a Statement this time; the same native code must come back.
        QCOMPARE(nativeOf([&] { Statement(m_conn, sql).exec(); }), native);
        m_conn.rollback();
        QVERIFY(!m_conn.inTransaction());
        // No row left with dw 99 shows that the earlier update went with the rollback.
        QCOMPARE(run(QStringLiteral("SELECT count(*) FROM PH WHERE dw = 99")), QStringLiteral("0"));
    }

    void writesAndTriggers()
    {
        // A write that must find its row and finds none is the row changed away.
        Statement gone(m_conn, QStringLiteral("UPDATE sfk SET 应收款金额（出货） = 1 WHERE id = :id"));
        // No sfk row has id 404. execOnRow wants a row changed and reports RowChanged when none
        // is.
        gone.bind(QStringLiteral("id"), Value::integer(404));
        QCOMPARE(nativeOf([&] { gone.execOnRow(); }), NativeError::RowChanged);
        // A new line takes the next key, told as the last insert id.
        m_conn.exec(QStringLiteral("INSERT INTO kcmx (sf_id, je) VALUES (2, 10)"));
        // kcmx starts empty in fresh books, so the next insert must give first + 1.
        const qint64 first = m_conn.lastInsertId();
        Statement line(m_conn, QStringLiteral("INSERT INTO kcmx (sf_id, je, 备注) VALUES (?, ?, ?)"));
        line.bind(1, Value::integer(2));
        line.bind(2, Value::integer(25));
        line.bind(3, Value(QStringLiteral("第二行")));
        line.exec();
        QCOMPARE(m_conn.lastInsertId(), first + 1);
        // Subtracting first keeps the result independent of the actual keys; the first line's 备注
        // took its default ''.
        QCOMPARE(run(QStringLiteral("SELECT id - %1, je, 备注 FROM kcmx ORDER BY id").arg(first)),
                 QStringLiteral("0,10,|1,25,第二行"));
        m_conn.exec(QStringLiteral("UPDATE sfk SET 应收款金额（出货） = 应收款金额（出货） WHERE dw_id = 1"));
        // Setting a column to its own value still counts each matched row, here sfk rows 1 and 2
        // with dw_id 1.
        QCOMPARE(m_conn.changes(), 2);
        // A partner given another id takes his documents along.
        m_conn.exec(QStringLiteral("UPDATE 往来单位 SET id = 7 WHERE id = 1"));
        // link1_key moved both documents of partner 1 to 7; row 3, with no partner, stays NULL.
        QCOMPARE(run(QStringLiteral("SELECT id, dw_id FROM sfk ORDER BY id")), QStringLiteral("1,7|2,7|3,NULL"));
        // Bytes come back as written, the zero bytes too.
        // The layout's version, kept as the file keeps it.
        m_conn.exec(QStringLiteral("PRAGMA user_version=7"));
        QCOMPARE(run(QStringLiteral("PRAGMA user_version")), QStringLiteral("7"));
        // The length 8 is given because the text holds zero bytes, which would end a plain C
        // string early.
        const QByteArray picture("\x00\xff\x01JPEG\x00", 8);
        Statement pic(m_conn, QStringLiteral("UPDATE PH SET JPEG = :p WHERE dw = 3"));
        pic.bind(QStringLiteral("p"), Value::bytes(picture));
        pic.exec();
        Statement back(m_conn, QStringLiteral("SELECT JPEG FROM PH WHERE dw = 3"));
        QVERIFY(back.next());
        QCOMPARE(back.blob(0), picture);
    }

    void datasetWrites()
    {
        Dataset lines(m_conn);
        lines.setSql(QStringLiteral("SELECT * FROM kcmx ORDER BY id"));
        lines.open();
        lines.append();
        lines.setValue(QStringLiteral("sf_id"), Value::integer(1));
        lines.setValue(QStringLiteral("je"), Value::integer(7));
        lines.setValue(QStringLiteral("备注"), Value(QStringLiteral("新")));
        lines.post();
        // The key given on insert is read back through the dataset after post.
        const qint64 id = lines.value(QStringLiteral("id")).toInt();
        QVERIFY(id > 0);
        lines.edit();
        lines.setValue(QStringLiteral("je"), Value::integer(8));
        lines.post();
        QCOMPARE(run(QStringLiteral("SELECT sf_id, je, 备注 FROM kcmx WHERE id = %1").arg(id)),
                 QStringLiteral("1,8,新"));

        // A table without a key: the row written is found by its rowid.
        Dataset ph(m_conn);
        ph.setSql(QStringLiteral("SELECT * FROM PH ORDER BY dw"));
        ph.open();
        QCOMPARE(ph.fields().size(), 3);
        QCOMPARE(ph.fields().at(1).name, QStringLiteral("UserName"));
        // The current row is the first by dw, which is dw 3, so only that row is renamed.
        ph.edit();
        ph.setValue(QStringLiteral("UserName"), Value(QStringLiteral("改名")));
        ph.post();
        QCOMPARE(run(QStringLiteral("SELECT dw, UserName FROM PH ORDER BY dw")), QStringLiteral("3,改名|4,第二行"));

        // A refused write leaves the table as it was and the row in the dataset to mend.
        Dataset partners(m_conn);
        partners.setSql(QStringLiteral("SELECT * FROM 往来单位 ORDER BY id"));
        partners.open();
        partners.edit();
        partners.setValue(QStringLiteral("单位名称"), Value(QStringLiteral("一二三四五六七八")));
        // post throws with the check-rule code 275, since the eight characters break the rule of
        // six.
        QCOMPARE(nativeOf([&] { partners.post(); }), 275);
        QCOMPARE(run(QStringLiteral("SELECT 单位名称 FROM 往来单位 WHERE id = 1")), QStringLiteral("东方公司"));
        QVERIFY(!m_conn.inTransaction());
        // The fresh books hold only the line appended above, so deleting it leaves kcmx empty.
        lines.deleteRecord();
        QCOMPARE(run(QStringLiteral("SELECT count(*) FROM kcmx")), QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestEngines)
#include "test_engines.moc"
