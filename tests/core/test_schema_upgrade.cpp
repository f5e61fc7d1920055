// Upgrading a data file of an older layout at connect, on real files: the
// tables of later versions are added and the version raised in one step, the
// user's rows and the older objects stay exactly as they were, and a file the
// steps cannot upgrade is refused with the data module's message, unchanged.
#include "AgingRanges.h"
#include "BooksRules.h"
#include "Connection.h"
#include "DbError.h"
#include "DbErrorText.h"
#include "MessageRecorder.h"
#include "PasswordHash.h"
#include "ProgramSession.h"
#include "ReportTemplates.h"
#include "SampleData.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "Statement.h"
#include "datakvl.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_n = 0;

    // A data file as the first layout made it: the twelve tables, the PH row,
    // version 1, the small sample's rows and the templates of that time. `extra` runs on it last.
    QString olderFile(const QString &extra = QString())
    {
        const QString dir = m_dir.filePath(QString::number(++m_n)) + QLatin1Char('/');
        QDir().mkpath(dir);
        QString path = dir + "KVL.DTA";
        Connection::createDataFile(path, Schema::databasePassword());
        Connection c;
        c.connect(path, Schema::databasePassword());
        {
            Transaction tr(c);
            Schema::create(c);
            // PH as that layout had it: room for a password of 50 characters as typed.
            c.exec(QStringLiteral("DROP TABLE PH;") + widthOfPass(Schema::createTableSql("PH"), 127, 50));
            c.exec("INSERT INTO PH(dw, zg, sp, sfk, dh_ysk, dh_yfk, dh_sk, UserName, pass, JPEG, BBH36) "
                   "VALUES(0, 0, 0, 0, 0, 0, 0, '老公司', '', X'', '3.6')");
            tr.commit();
        }
        SampleData::write(c, SampleData::small());
        // The templates of that time: all but the two a later layout brings.
        ReportTemplates::store(c);
        c.exec("DELETE FROM report WHERE Name IN ('往来单位对账单', '账龄分析表')");
        if (!extra.isEmpty())
            c.exec(extra);
        session().setAppDir(dir);
        return path;
    }

    // The data module opens the file in the program's folder, upgrading it, with no message.
    static void openedAsTheProgramDoes()
    {
        MessageRecorder rec;
        {
            TDataModKvl dm;
            QVERIFY(session().connected());
        }
        QVERIFY(rec.texts().isEmpty());
    }

    static QString widthOfPass(QString sql, int from, int to)
    {
        return sql
            .replace(QStringLiteral("［pass］最多只能录入%1个字符").arg(from),
                     QStringLiteral("［pass］最多只能录入%1个字符").arg(to))
            .replace(QStringLiteral("length(pass) <= %1").arg(from), QStringLiteral("length(pass) <= %1").arg(to));
    }

    // Every object's definition and every row of every table, in a fixed order.
    static QStringList contents(Connection &c)
    {
        QStringList out;
        QStringList tables;
        {
            Statement st(c, "SELECT type, name, ifnull(sql,'') FROM sqlite_master ORDER BY type, name");
            while (st.next()) {
                out << st.text(0) + ' ' + st.text(1) + ' ' + st.text(2);
                if (st.text(0) == "table" && !st.text(1).startsWith("sqlite_"))
                    tables << st.text(1);
            }
        }
        for (const QString &t : tables) {
            Statement st(c, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
            while (st.next()) {
                QStringList row;
                for (int i = 0; i < st.columnCount(); ++i)
                    row << st.value(i).toString();
                out << t + ": " + row.join('|');
            }
        }
        return out;
    }

    static QStringList contentsOf(const QString &path)
    {
        Connection c;
        c.connect(path, Schema::databasePassword());
        return contents(c);
    }

    static QMap<QString, QByteArray> templates(Connection &c)
    {
        QMap<QString, QByteArray> out;
        Statement st(c, "SELECT Name, Template FROM report ORDER BY Id");
        while (st.next())
            out.insert(st.text(0), st.value(1).toBytes());
        return out;
    }

    static QByteArray reportFile(const QString &name)
    {
        QFile f(QStringLiteral(KVL_SOURCE_DIR "/reports/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QByteArray digest(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

private slots:
    void olderFileIsUpgradedAtConnect()
    {
        const QString path = olderFile();
        const QStringList before = contentsOf(path);
        {
            Connection c;
            c.connect(path, Schema::databasePassword());
            QCOMPARE(SchemaUpgrade::fileVersion(c), 1);
        }
        QVERIFY(SchemaUpgrade::currentVersion() > 1);

        MessageRecorder rec;
        {
            TDataModKvl dm;
            QVERIFY(session().connected());
            QVERIFY(rec.transcript().isEmpty());
            QCOMPARE(session().companyName(), QStringLiteral("老公司"));
        }
        Connection c;
        c.connect(path, Schema::databasePassword());
        QCOMPARE(SchemaUpgrade::fileVersion(c), SchemaUpgrade::currentVersion());
        const QStringList after = contents(c);
        // Nothing of the older file is gone or changed but its stored templates, which
        // take the built-in bands (checked below), and the rule of PH's password column,
        // wide enough now for a hash; what is new is the later versions' objects alone,
        // with no rows.
        // The settlement links gain the amount each takes (checked in
        // olderSettlementsKeepTheirMeaning), so jzmx's definition and rows change too.
        const auto isTemplate = [](const QString &line) { return line.startsWith(QStringLiteral("report:")); };
        const auto isPhTable = [](const QString &line) { return line.startsWith(QStringLiteral("table PH ")); };
        const auto isLinks = [](const QString &line) {
            return line.startsWith(QStringLiteral("table jzmx ")) || line.startsWith(QStringLiteral("jzmx: "));
        };
        for (const QString &line : before)
            QVERIFY2(isTemplate(line) || isPhTable(line) || isLinks(line) || after.contains(line), qPrintable(line));
        QCOMPARE(after.filter(QRegularExpression(QStringLiteral("^jzmx: "))).size(),
                 before.filter(QRegularExpression(QStringLiteral("^jzmx: "))).size());
        QStringList added, addedRows;
        for (const QString &line : after)
            if (!isTemplate(line) && !isPhTable(line) && !isLinks(line) && !before.contains(line))
                (line.contains(QStringLiteral(": ")) ? addedRows : added) << line.section(' ', 0, 1);
        const QStringList phBefore = before.filter(QRegularExpression(QStringLiteral("^table PH ")));
        const QStringList phAfter = after.filter(QRegularExpression(QStringLiteral("^table PH ")));
        QCOMPARE(phAfter.size(), 1);
        QCOMPARE(phBefore.size(), 1);
        QVERIFY(phAfter.first() != phBefore.first());
        QCOMPARE(phAfter.first(), widthOfPass(phBefore.first(), 50, 127));
        added.sort();
        // The books' own rules, named by their statements.
        QStringList rules;
        for (const QString &sql : BooksRules::statements())
            rules << sql.section(' ', 1, 1).toLower() + u' ' + sql.section(' ', 2, 2);
        QStringList expected({"index sfk_zl",
                              "index sqlite_autoindex_系统设置_1",
                              "table 信用额度",
                              "table 变更记录",
                              "table 系统设置",
                              "table 账龄区间",
                              "trigger gsyg_journal_del",
                              "trigger gsyg_journal_ins",
                              "trigger gsyg_journal_key",
                              "trigger gsyg_journal_upd",
                              "trigger jzmx_journal_del",
                              "trigger jzmx_journal_ins",
                              "trigger jzmx_journal_key",
                              "trigger jzmx_journal_upd",
                              "trigger jzmx_open_all",
                              "trigger jzmx_open_ins",
                              "trigger jzmx_open_upd",
                              "trigger kcmx_journal_del",
                              "trigger kcmx_journal_ins",
                              "trigger kcmx_journal_key",
                              "trigger kcmx_journal_upd",
                              "trigger sfk_journal_del",
                              "trigger sfk_journal_ins",
                              "trigger sfk_journal_key",
                              "trigger sfk_journal_upd",
                              "trigger sfk_open_amount",
                              "trigger spzl_journal_del",
                              "trigger spzl_journal_ins",
                              "trigger spzl_journal_key",
                              "trigger spzl_journal_upd",
                              "trigger wldw_journal_del",
                              "trigger wldw_journal_ins",
                              "trigger wldw_journal_key",
                              "trigger wldw_journal_upd",
                              "trigger xyed_dw_del",
                              "trigger xyed_dw_ins",
                              "trigger xyed_dw_key",
                              "trigger xyed_dw_upd",
                              "view 单据未结"});
        expected << rules;
        expected.sort();
        QCOMPARE(added, expected);
        // The rows added are the default age ranges and the two templates of the later layouts.
        QCOMPARE(addedRows.size(), 6);
        QCOMPARE(AgingRanges::load(c), AgingRanges::defaults());
        {
            Statement st(c, "SELECT count(*) FROM 账龄区间");
            QVERIFY(st.next());
            QCOMPARE(st.int64(0), 6);
        }
        QCOMPARE(templates(c).size(), 20);
        for (const char *name : {"往来单位对账单", "账龄分析表"}) {
            const QString file = QString::fromUtf8(name) == QStringLiteral("往来单位对账单") ? QStringLiteral("19_往来单位对账单.json")
                                                                                            : QStringLiteral("20_账龄分析表.json");
            QCOMPARE(QJsonDocument::fromJson(templates(c).value(QString::fromUtf8(name))).object(),
                     QJsonDocument::fromJson(reportFile(file)).object());
        }
        // A new file and an upgraded one have the same layout.
        const QString fresh = m_dir.filePath("fresh.DTA");
        Schema::createDataFile(fresh, "新公司");
        QStringList freshObjects, upgradedObjects;
        for (const QString &line : contentsOf(fresh))
            if (!line.contains(':'))
                freshObjects << line;
        for (const QString &line : after)
            if (!line.contains(':'))
                upgradedObjects << line;
        QCOMPARE(upgradedObjects, freshObjects);
    }

    // An older file settled whole documents: upgraded, each link takes the whole document,
    // so every document's balance, number of its settlement and every partner's balance
    // are what the older layout's own statement computed; and from then on the engine
    // itself refuses a link that takes more than is open.
    void olderSettlementsKeepTheirMeaning()
    {
        const QString path = olderFile();
        const QString olderBalances =
            QStringLiteral("SELECT group_concat(sfk.id || ':' || IIf((sfk_1.单号 IS NULL) And sfk.类别<>'结帐',"
                           "(sfk.应收款金额（出货）-sfk.结帐、应付款金额（进货）),0) || ':' || "
                           "ifnull(IIf(sfk.类别='结帐',sfk.单号,sfk_1.单号),''), ' ') FROM (sfk LEFT JOIN jzmx ON "
                           "sfk.id = jzmx.sfid_mx) LEFT JOIN sfk AS sfk_1 ON jzmx.sf_id = sfk_1.id ORDER BY sfk.id");
        const QString nowBalances =
            QStringLiteral("SELECT group_concat(id || ':' || 应收款余额 || ':' || ifnull(结帐单号,''), ' ') FROM "
                           "(SELECT * FROM 单据未结 ORDER BY id)");
        QString before;
        qint64 links = 0, settledDocuments = 0;
        {
            Connection c;
            c.connect(path, Schema::databasePassword());
            Statement st(c, olderBalances);
            QVERIFY(st.next());
            before = st.text(0);
            Statement n(c, "SELECT count(*), count(DISTINCT sfid_mx) FROM jzmx");
            QVERIFY(n.next());
            links = n.int64(0);
            settledDocuments = n.int64(1);
        }
        QVERIFY(links > 5);
        QCOMPARE(links, settledDocuments);
        openedAsTheProgramDoes();
        Connection c;
        c.connect(path, Schema::databasePassword());
        Statement st(c, nowBalances);
        QVERIFY(st.next());
        QCOMPARE(st.text(0), before);
        {
            Statement whole(c, "SELECT count(*) FROM jzmx JOIN sfk ON sfk.id = jzmx.sfid_mx WHERE jzmx.结帐金额 = "
                               "abs(sfk.应收款金额（出货）-sfk.结帐、应付款金额（进货）) AND jzmx.结帐金额 > 0");
            QVERIFY(whole.next());
            QCOMPARE(whole.int64(0), links);
        }
        // Plain SQL, no rule of the program between: a part of an open shipment is taken,
        // more than the rest is refused with the program's text, the rest is taken.
        // Two settlements of the shipment's partner, each receiving its whole amount.
        qint64 shipment = 0, amount = 0, settlement = 0;
        {
            Statement open(c,
                           "SELECT sfk.id, sfk.应收款金额（出货）, sfk.dw_id FROM sfk JOIN 单据未结 o ON o.id = sfk.id "
                           "WHERE sfk.类别='出货' AND o.已结金额=0 ORDER BY sfk.id LIMIT 1");
            QVERIFY(open.next());
            shipment = open.int64(0);
            amount = open.int64(1);
            Statement last(c, "SELECT max(id) FROM sfk");
            QVERIFY(last.next());
            settlement = last.int64(0) + 1;
            c.exec(QStringLiteral(
                       "INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id, 应收款金额（出货）, "
                       "结帐、应付款金额（进货）) VALUES (%1, '2030-01-01 00:00:00', '结帐', '结T1', %3, 0, %4),"
                       "(%2, '2030-01-02 00:00:00', '结帐', '结T2', %3, 0, %4)")
                       .arg(settlement)
                       .arg(settlement + 1)
                       .arg(open.int64(2))
                       .arg(amount));
        }
        QVERIFY(amount > 2);
        const auto take = [&](qint64 by, qint64 part) {
            c.exec(QStringLiteral("INSERT INTO jzmx (sf_id, sfid_mx, 结帐金额) VALUES (%1, %2, %3)")
                       .arg(by)
                       .arg(shipment)
                       .arg(part));
        };
        take(settlement, amount / 2);
        try {
            take(settlement + 1, amount - amount / 2 + 1);
            QFAIL("a link taking more than is open was stored");
        } catch (const DbError &e) {
            QCOMPARE(DbErrorText(e.message(), QStringLiteral("业务"), e.errors()), SchemaUpgrade::overTakingText());
        }
        try {
            // Its lines emptied: the header follows them, below what is settled.
            c.exec(QStringLiteral("UPDATE kcmx SET sl=0, je=0 WHERE sf_id=%1").arg(shipment));
            QFAIL("a shipment was made smaller than what is settled of it");
        } catch (const DbError &e) {
            QCOMPARE(DbErrorText(e.message(), QStringLiteral("业务"), e.errors()), SchemaUpgrade::belowSettledText());
        }
        take(settlement + 1, amount - amount / 2);
        Statement closed(
            c, QStringLiteral("SELECT 未结金额, 结帐单号 IS NOT NULL FROM 单据未结 WHERE id=%1").arg(shipment));
        QVERIFY(closed.next());
        QCOMPARE(closed.int64(0), 0);
        QCOMPARE(closed.int64(1), 1);
    }

    // Templates stored by an older program, one with the user's own page setup, take
    // the built-in bands (headings on every page, goods grouped by item) and keep their
    // page setups; a template the program does not ship is left alone.
    void storedTemplatesTakeTheBuiltInBands()
    {
        const QString own = R"({"version": 1, "name": "自用报表", "bands": []})";
        const QString path = olderFile();
        {
            Connection c;
            c.connect(path, Schema::databasePassword());
            c.exec("DELETE FROM report");
            for (const ReportTemplates::Entry &e : ReportTemplates::all()) {
                QJsonObject t = QJsonDocument::fromJson(e.bytes).object();
                QJsonArray bands;
                for (const QJsonValue &b : t.value("bands").toArray())
                    if (b.toObject().value("type").toString() != "pageHeader")
                        bands << b;
                t.insert("bands", bands);
                if (e.name == "未结帐汇总表－往来单位") {
                    QJsonObject page = t.value("page").toObject();
                    page.insert("orientation", "portrait");
                    page.insert("margins", QJsonObject{{"left", 30}, {"top", 12}, {"right", 12}, {"bottom", 10}});
                    t.insert("page", page);
                }
                Statement st(c, "INSERT INTO report (Name, Template) VALUES (?, ?)");
                st.bind(1, Value(e.name));
                st.bind(2, Value::bytes(QJsonDocument(t).toJson()));
                st.exec();
            }
            Statement st(c, "INSERT INTO report (Name, Template) VALUES ('自用报表', ?)");
            st.bind(1, Value::bytes(own.toUtf8()));
            st.exec();
        }
        {
            TDataModKvl dm;
            QVERIFY(session().connected());
        }
        Connection c;
        c.connect(path, Schema::databasePassword());
        QHash<QString, QJsonObject> stored;
        Statement st(c, "SELECT Name, Template FROM report ORDER BY Id");
        QStringList names;
        while (st.next()) {
            names << st.text(0);
            stored.insert(st.text(0), QJsonDocument::fromJson(st.value(1).toBytes()).object());
        }
        QCOMPARE(names.size(), int(ReportTemplates::all().size()) + 1);
        for (const ReportTemplates::Entry &e : ReportTemplates::all()) {
            const QJsonObject shipped = QJsonDocument::fromJson(e.bytes).object();
            const QJsonObject now = stored.value(e.name);
            QCOMPARE(now.value("bands"), shipped.value("bands"));
            bool heading = false;
            for (const QJsonValue &b : now.value("bands").toArray())
                heading |= b.toObject().value("type").toString() == "pageHeader";
            QVERIFY2(heading, qPrintable(e.name));
            if (e.name == "未结帐汇总表－往来单位") {
                QCOMPARE(now.value("page").toObject().value("orientation").toString(), QStringLiteral("portrait"));
                QCOMPARE(now.value("page").toObject().value("margins").toObject().value("left").toDouble(), 30.0);
            } else {
                QCOMPARE(now.value("page"), shipped.value("page"));
            }
        }
        QCOMPARE(QString::fromUtf8(QJsonDocument(stored.value("自用报表")).toJson(QJsonDocument::Compact)),
                 QString::fromUtf8(QJsonDocument::fromJson(own.toUtf8()).toJson(QJsonDocument::Compact)));
    }

    void currentFileIsLeftAsItIs()
    {
        const QString dir = m_dir.filePath("current") + QLatin1Char('/');
        QDir().mkpath(dir);
        Schema::createDataFile(dir + "KVL.DTA", "新公司");
        session().setAppDir(dir);
        const QByteArray before = digest(dir + "KVL.DTA");
        {
            TDataModKvl dm;
            QVERIFY(session().connected());
        }
        QCOMPARE(digest(dir + "KVL.DTA"), before);
    }

    // A file made before the statement and the aging analysis, with the templates
    // of its time: the missing new template is added, and every stored template of a
    // name the program ships, the new ones included, carries the built-in bands.
    void olderTemplatesStayNewOnesAdded()
    {
        const QString path = olderFile();
        QMap<QString, QByteArray> older;
        {
            Connection c;
            c.connect(path, Schema::databasePassword());
            ReportTemplates::store(c);
            c.exec("DELETE FROM report WHERE Name='往来单位对账单';"
                   "UPDATE report SET Template=CAST('{\"version\": 1, \"name\": \"账龄分析表\", \"bands\": []}' AS BLOB) WHERE Name='账龄分析表';"
                   "UPDATE report SET Template=CAST(Template || ' ' AS BLOB) WHERE Name='往来单位业务明细表'");
            older = templates(c);
            QCOMPARE(older.size(), 19);
        }
        openedAsTheProgramDoes();
        Connection c;
        c.connect(path, Schema::databasePassword());
        QCOMPARE(SchemaUpgrade::fileVersion(c), SchemaUpgrade::currentVersion());
        const QMap<QString, QByteArray> now = templates(c);
        QCOMPARE(now.size(), 20);
        for (const ReportTemplates::Entry &e : ReportTemplates::all())
            QCOMPARE(QJsonDocument::fromJson(now.value(e.name)).object().value("bands"),
                     QJsonDocument::fromJson(e.bytes).object().value("bands"));
    }

    void fileOfALaterVersionIsRefusedUnchanged()
    {
        // A later version may keep what this one does not know of: it is neither read nor written.
        const QString path = olderFile(QStringLiteral("PRAGMA user_version=99"));
        const QByteArray before = digest(path);
        MessageRecorder rec;
        {
            TDataModKvl dm;
            QVERIFY(!session().connected());
            QVERIFY(!dm.ConKVL.isConnected());
        }
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("这个数据文件来自更新的版本，请先升级本程序。")});
        QCOMPARE(digest(path), before);
    }

    // A password the older file kept as typed is kept as its hash from the upgrade on:
    // the same password opens the program, the text itself is gone from the file.
    void olderFilesPasswordBecomesItsHash_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("latin") << QStringLiteral("kvl2004");
        QTest::newRow("chinese, as long as the column took") << QStringLiteral("旧口令").repeated(16).left(50);
        QTest::newRow("none") << QString();
    }
    void olderFilesPasswordBecomesItsHash()
    {
        QFETCH(QString, password);
        const QString path = olderFile();
        {
            Connection c;
            c.connect(path, Schema::databasePassword());
            Statement st(c, "UPDATE PH SET pass=?");
            st.bind(1, Value(password));
            st.exec();
        }
        openedAsTheProgramDoes();
        Connection c;
        c.connect(path, Schema::databasePassword());
        Statement st(c, "SELECT pass FROM PH");
        QVERIFY(st.next());
        const QString stored = st.text(0);
        QCOMPARE(session().loginPassword(), stored);
        if (password.isEmpty()) {
            QCOMPARE(stored, QString());
            return;
        }
        QVERIFY(stored != password);
        QVERIFY(PasswordHash::matches(stored, password));
        QVERIFY(!PasswordHash::matches(stored, password.left(password.size() - 1)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(password.toUtf8()));
    }

    void fileThatCannotBeUpgradedIsRefusedUnchanged_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("credit limits") << "CREATE VIEW 信用额度 AS SELECT id AS dw_id FROM 往来单位";
        QTest::newRow("age ranges") << "CREATE VIEW 账龄区间 AS SELECT 1 AS 序号";
    }
    void fileThatCannotBeUpgradedIsRefusedUnchanged()
    {
        // Someone's own view under the name a later version's table takes:
        // the step fails, and nothing of it may stay behind.
        QFETCH(QString, obstacle);
        const QString path = olderFile(obstacle);
        const QByteArray before = digest(path);
        MessageRecorder rec;
        {
            TDataModKvl dm;
            QVERIFY(!session().connected());
            QVERIFY(!dm.ConKVL.isConnected());
        }
        QCOMPARE(rec.texts(), QStringList{QString::fromUtf8(TDataModKvl::kConnectFailed)});
        QCOMPARE(digest(path), before);
        Connection c;
        c.connect(path, Schema::databasePassword());
        QCOMPARE(SchemaUpgrade::fileVersion(c), 1);
    }
};

QTEST_MAIN(TestSchemaUpgrade)
#include "test_schema_upgrade.moc"
