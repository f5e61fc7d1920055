// The client dataset on real data files: sort texts, filters, locate, bookmarks,
// navigation, refusals at post, write-through with re-read, batch apply and
// cancel (also failing), lookups sized in GBK bytes, master/detail and freezing.
#include "Connection.h"
#include "Dataset.h"
#include "DatasetFreeze.h"
#include "Statement.h"
#include "TestDataFile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

class TestDataset : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Made anew in init() and reset in cleanup(), so each test's connection, and any lock it
    // holds, ends before the next test's file is created.
    std::unique_ptr<Connection> m_conn;
    // Counts files so each test function opens a sample file of its own.
    int m_fileNo = 0;

    // Opens the sample query over sfk ordered by id, with writes going to table sfk keyed by id.
    // After each post the re-read statement fetches that one row by id again, which is how joined
    // columns such as partner name and settlement number refresh. One read-only money field is
    // declared with a display format; that format renders the settled row's balance as an empty
    // cell in typedFieldsFromTheFile.
    std::unique_ptr<Dataset> sfk()
    {
        auto ds = std::make_unique<Dataset>(*m_conn);
        ds->setSql(kSfkQuery + QStringLiteral(" order by sfk.id"));
        ds->setUpdateTable(QStringLiteral("sfk"));
        ds->setKeyFields({QStringLiteral("id")});
        ds->setRereadSql(kSfkQuery + QStringLiteral(" where sfk.id=?"));
        FieldDef balance;
        balance.name = QStringLiteral("应收款余额");
        balance.type = ValueType::Money;
        balance.readOnly = true;
        balance.displayFormat = QStringLiteral(",0.00;;#");
        ds->setFieldDefs({balance});
        ds->open();
        return ds;
    }

    // Reads one field of every row as text by index, in the dataset's present sort and filter.
    QStringList column(Dataset &ds, const QString &field)
    {
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i)
            out << ds.valueAt(i, ds.fieldIndex(field)).toString();
        return out;
    }

    QString fileDigest()
    {
        // Concatenates every stored sfk row, with NULL written as '~', plus every jzmx link, read
        // straight from the file through statements of their own. Tests compare it before and
        // after an operation to show that nothing was written.
        Statement st(*m_conn, QStringLiteral(
            "SELECT group_concat(id||'|'||ifnull(单号,'~')||'|'||ifnull(dw_id,'~')||'|'||ifnull(备注,'~'), ';') FROM sfk"));
        QString s = st.next() ? st.text(0) : QString();
        Statement jz(*m_conn, QStringLiteral("SELECT group_concat(sf_id||'>'||sfid_mx, ';') FROM jzmx"));
        return s + QStringLiteral(" / ") + (jz.next() ? jz.text(0) : QString());
    }

private slots:
    void init()
    {
        m_conn = std::make_unique<Connection>();
        // The resolver is installed before the sample file is made and any dataset opens, so field
        // types such as Money and Boolean come from the file's schema rather than the engine's
        // storage classes.
        Dataset::setDefaultFieldResolver(schemaResolver());
        createSample(*m_conn, m_dir.filePath(QStringLiteral("KVL%1.DTA").arg(++m_fileNo)));
    }
    void cleanup() { m_conn.reset(); }

    void typedFieldsFromTheFile()
    {
        auto ds = sfk();
        QCOMPARE(ds->recordCount(), 6);
        QCOMPARE(ds->field(QStringLiteral("应收款金额（出货）")).type, ValueType::Money);
        QCOMPARE(ds->value(QStringLiteral("应收款金额（出货）")), Value::money(1000000));
        QCOMPARE(ds->value(QStringLiteral("结帐")), Value::boolean(false));
        // A date column reads back as a date-time at midnight.
        QCOMPARE(ds->value(QStringLiteral("制单日期")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(ds->displayText(QStringLiteral("应收款余额")), QStringLiteral("100.00"));
        ds->next(); // the settled purchase: no balance, shown as an empty cell
        QCOMPARE(ds->displayText(QStringLiteral("应收款余额")), QString());
        QCOMPARE(ds->value(QStringLiteral("结帐单号")).toString(), QStringLiteral("结00000001"));
    }

    void sortText_data()
    {
        // Sort texts name fields, each with an optional DESC, and may carry a trailing blank. NULL
        // sorts first, and ties keep the query order. The last row separates fields with the
        // ideographic enumeration comma instead of an ASCII comma.
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("query order") << "" << QStringList{"1", "2", "3", "4", "5", "6"};
        QTest::newRow("number descending, trailing blank") << "单号 DESC " << QStringList{"6", "2", "5", "4", "1", "3"};
        QTest::newRow("date with NULL first, ties in query order") << "制单日期"
                                                                  << QStringList{"5", "2", "4", "6", "1", "3"};
        QTest::newRow("two fields as the grid writes them") << "制单日期, 单号 DESC "
                                                            << QStringList{"5", "2", "6", "4", "1", "3"};
        QTest::newRow("partner names in pinyin order") << "单位名称, id DESC"
                                                       << QStringList{"3", "2", "1", "6", "4", "5"};
        QTest::newRow("money by value") << "结帐、应付款金额（进货） DESC, id"
                                        << QStringList{"2", "3", "6", "1", "4", "5"};
    }
    void sortText()
    {
        QFETCH(QString, sort);
        QFETCH(QStringList, ids);
        auto ds = sfk();
        ds->setSortText(sort);
        QCOMPARE(column(*ds, QStringLiteral("id")), ids);
        // sortText returns the text exactly as set, trailing blank included.
        QCOMPARE(ds->sortText(), sort);
        // An empty sort text restores the query order.
        ds->setSortText(QString());
        QCOMPARE(column(*ds, QStringLiteral("id")), (QStringList{"1", "2", "3", "4", "5", "6"}));
    }

    void sortKeepsCurrentRowAndRefusesUnknownField()
    {
        auto ds = sfk();
        QVERIFY(ds->locate(QStringLiteral("id"), Value::integer(4)));
        ds->setSortText(QStringLiteral("单号 DESC"));
        // Sorting keeps the same row current, found by identity rather than position.
        QCOMPARE(ds->value(QStringLiteral("id")), Value::integer(4));
        // An unknown field is refused, and the earlier sort text and row order stay in force.
        QVERIFY_THROWS_EXCEPTION(DbError, ds->setSortText(QStringLiteral("没有的字段")));
        QCOMPARE(ds->sortText(), QStringLiteral("单号 DESC"));
        QCOMPARE(column(*ds, QStringLiteral("id")).first(), QStringLiteral("6"));
    }

    void filter_data()
    {
        // The filter syntax checked here: * as the wildcard in like, which ignores case; =NULL and
        // <>NULL as null tests; True and False as literals; parentheses, and, or, not; a quote
        // doubled inside a quoted text. '' matches only the empty remark of row 2, not NULL
        // remarks, and no sample row has 结帐 true.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("like, case-blind") << "备注 like '*abc*'" << QStringList{"4", "6"};
        QTest::newRow("like prefix") << "单号 like 'CH*'" << QStringList{"1", "4", "5"};
        QTest::newRow("NULL and False") << "(结帐=False) and (结帐单号=NULL)" << QStringList{"1", "4", "5", "6"};
        QTest::newRow("not NULL") << "结帐单号<>NULL" << QStringList{"2", "3"};
        QTest::newRow("True matches none") << "结帐=True" << QStringList{};
        QTest::newRow("or, parentheses, quotes") << "(类别='结帐') or (单位名称='Abc Trading')"
                                                 << QStringList{"3", "5"};
        QTest::newRow("money against a number") << "应收款金额（出货）>=5.5 and not 类别='进货'"
                                                << QStringList{"1", "4"};
        QTest::newRow("empty text against NULL") << "备注=''" << QStringList{"2"};
        QTest::newRow("quote escaped") << "单位名称 like '*O''Neil*'" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, expression);
        QFETCH(QStringList, ids);
        auto ds = sfk();
        // Setting the text alone does not filter; only setFiltered(true) applies it.
        ds->setFilterText(expression);
        QCOMPARE(ds->recordCount(), 6); // not filtered yet
        ds->setFiltered(true);
        QCOMPARE(column(*ds, QStringLiteral("id")), ids);
        // recNo counts from 1 and is 0 when the filter leaves no rows.
        QCOMPARE(ds->recNo(), ids.isEmpty() ? 0 : 1);
        ds->setFiltered(false);
        QCOMPARE(ds->recordCount(), 6);
    }

    void badFilter_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("unclosed quote") << "单位名称 like '*abc";
        QTest::newRow("missing parenthesis") << "(结帐=False and 类别='出货'";
        QTest::newRow("dangling and") << "结帐=False and";
        QTest::newRow("operator only") << "=";
        QTest::newRow("unknown field") << "没有的字段=1";
        QTest::newRow("text into money") << "应收款金额（出货）='很多'";
    }
    // Each malformed or ill-typed expression is refused when it is set, with a message starting
    // with the fixed prefix. The filter already in force stays, still showing its 3 rows.
    void badFilter()
    {
        QFETCH(QString, expression);
        auto ds = sfk();
        ds->setFilterText(QStringLiteral("类别='出货'"));
        ds->setFiltered(true);
        try {
            ds->setFilterText(expression);
            QFAIL("accepted");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("过滤条件")), qPrintable(e.message()));
        }
        QCOMPARE(ds->filterText(), QStringLiteral("类别='出货'"));
        QCOMPARE(ds->recordCount(), 3);
    }

    void locate_data()
    {
        // options combines PartialKey, a prefix match, and CaseInsensitive; id 0 means not found.
        // Number and money fields take the search text and compare by value, so "5.5" finds the
        // row whose money is 5.5.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("id"); // 0: not found
        const int p = Dataset::PartialKey, c = Dataset::CaseInsensitive;
        QTest::newRow("exact") << "单位名称" << "Abc Trading" << 0 << 5;
        QTest::newRow("exact needs the whole text") << "单位名称" << "Abc" << 0 << 0;
        QTest::newRow("exact minds case") << "单位名称" << "abc trading" << 0 << 0;
        QTest::newRow("partial") << "单位名称" << "上海" << p << 4;
        QTest::newRow("partial minds case") << "单位名称" << "abc" << p << 0;
        QTest::newRow("case-insensitive") << "单位名称" << "ABC TRADING" << c << 5;
        QTest::newRow("both") << "单位名称" << "aBc" << (p | c) << 5;
        QTest::newRow("number field") << "dw_id" << "2" << 0 << 4;
        QTest::newRow("money field") << "应收款金额（出货）" << "5.5" << 0 << 4;
    }
    void locate()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, options);
        QFETCH(int, id);
        auto ds = sfk();
        // Starting from the last row shows that a failed locate leaves the cursor where it was, on
        // id 6.
        ds->last();
        const bool found = ds->locate(field, Value(text), Dataset::LocateOptions(options));
        QCOMPARE(found, id != 0);
        QCOMPARE(ds->value(QStringLiteral("id")).toInt(), id != 0 ? id : 6);
    }

    // A bookmark names a row, not a position: it survives a resort, fails while its row is
    // filtered out, and works again once the filter is off. freeBookmark invalidates it, and a
    // bookmark taken before close and open no longer resolves.
    void bookmarksSurviveSortAndFilter()
    {
        auto ds = sfk();
        QVERIFY(ds->locate(QStringLiteral("id"), Value::integer(4)));
        Dataset::Bookmark b = ds->bookmark();
        ds->setSortText(QStringLiteral("单号 DESC"));
        ds->first();
        QVERIFY(ds->gotoBookmark(b));
        QCOMPARE(ds->value(QStringLiteral("id")), Value::integer(4));
        ds->setFilterText(QStringLiteral("类别='进货'"));
        ds->setFiltered(true);
        QVERIFY(!ds->gotoBookmark(b)); // filtered out
        ds->setFiltered(false);
        QVERIFY(ds->gotoBookmark(b));
        QCOMPARE(ds->value(QStringLiteral("id")), Value::integer(4));
        ds->freeBookmark(b);
        QVERIFY(!b.isValid());
        Dataset::Bookmark stale = ds->bookmark();
        ds->close();
        ds->open();
        QVERIFY(!ds->gotoBookmark(stale));
    }

    void navigationBofEof()
    {
        auto ds = sfk();
        QVERIFY(ds->bof());
        QVERIFY(!ds->eof());
        ds->last();
        QVERIFY(ds->eof()); // Last itself stands at the end
        ds->first();
        // moveTo takes a record number counted from 1: after moveTo(5) the cursor is not yet at
        // the end, and next() reaches record 6. A further next() there stays on 6, since prior()
        // gives 5.
        ds->moveTo(5);
        QVERIFY(!ds->eof());
        ds->next();
        QVERIFY(ds->eof());
        QCOMPARE(ds->recNo(), 6);
        ds->prior();
        QCOMPARE(ds->recNo(), 5);

        Dataset empty(*m_conn);
        empty.setSql(QStringLiteral("select * from kcmx where sf_id=:id"));
        empty.setParam(QStringLiteral(":ID"), Value::integer(99)); // names match without regard to case
        empty.open();
        // With no rows the cursor stands at both ends at once, and next() does nothing.
        QVERIFY(empty.bof() && empty.eof());
        empty.next();
        QVERIFY(empty.eof());
        QCOMPARE(empty.recordCount(), 0);
        empty.edit(); // editing an empty dataset starts a new row
        QCOMPARE(empty.state(), Dataset::State::Insert);
        QCOMPARE(empty.recordCount(), 1);
        empty.cancel();
        QCOMPARE(empty.recordCount(), 0);
        QCOMPARE(empty.state(), Dataset::State::Browse);
    }

    void refusedAtPost_data()
    {
        // Values set as text are checked only at post. Each row gives the exact message; text
        // length is counted in characters, here 12 against a size of 10.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("12 characters into 10") << "单号" << "CH0000000012"
                                                << "字段“单号”最多 10 个字符，现在是 12 个字符，请缩短后再保存。";
        QTest::newRow("text into money") << "应收款金额（出货）" << "一百元"
                                         << "字段“应收款金额（出货）”的值不正确：“一百元”不是有效的金额。";
        QTest::newRow("bad date") << "制单日期" << "2024/02/30" << "字段“制单日期”的值不正确：“2024/02/30”不是有效的日期。";
    }
    void refusedAtPost()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        auto ds = sfk();
        const QString before = fileDigest();
        ds->edit();
        ds->setValue(field, Value(typed));
        try {
            ds->post();
            QFAIL("post accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
        }
        // A refused post keeps the Edit state, the modified flag and the typed value, and writes
        // nothing; only cancel returns to Browse.
        QCOMPARE(ds->state(), Dataset::State::Edit);
        QVERIFY(ds->modified());
        QCOMPARE(ds->value(field), Value(typed)); // the row stays as typed
        QCOMPARE(fileDigest(), before);
        ds->cancel();
        QCOMPARE(ds->state(), Dataset::State::Browse);
    }

    void writeThroughRereadsJoinedColumns()
    {
        auto ds = sfk();
        QVERIFY(ds->locate(QStringLiteral("id"), Value::integer(4)));
        QCOMPARE(ds->value(QStringLiteral("单位名称")).toString(), QStringLiteral("上海南方商行"));
        ds->edit();
        ds->setValue(QStringLiteral("dw_id"), Value::integer(1));
        // An empty text is stored as '', as the count below shows.
        ds->setValue(QStringLiteral("备注"), Value(QString()));
        ds->post();
        QCOMPARE(ds->value(QStringLiteral("单位名称")).toString(), QStringLiteral("北京东方公司"));
        QCOMPARE(count(*m_conn, QStringLiteral("select count(*) from sfk where id=4 and dw_id=1 and 备注=''")), 1);

        // Settling document 4 elsewhere: posting its row shows the settlement's number at once.
        m_conn->exec(QStringLiteral("INSERT INTO jzmx(sf_id,sfid_mx) VALUES(3,4)"));
        ds->edit();
        ds->setValue(QStringLiteral("备注"), Value(QStringLiteral("已结")));
        ds->post();
        QCOMPARE(ds->value(QStringLiteral("结帐单号")).toString(), QStringLiteral("结00000001"));
        QCOMPARE(ds->value(QStringLiteral("应收款余额")), Value::money(0));
    }

    void writeThroughInsertAndDelete()
    {
        auto ds = sfk();
        ds->append();
        ds->setValue(QStringLiteral("id"), Value::integer(7));
        ds->setValue(QStringLiteral("类别"), Value(QStringLiteral("出货")));
        ds->setValue(QStringLiteral("单号"), Value(QStringLiteral("CH00000009")));
        ds->setValue(QStringLiteral("dw_id"), Value::integer(2));
        ds->setValue(QStringLiteral("结帐"), Value::boolean(false));
        // Outside batch mode a post writes at once, and the re-read fills in the partner name for
        // dw_id 2.
        ds->post();
        QCOMPARE(ds->value(QStringLiteral("单位名称")).toString(), QStringLiteral("上海南方商行"));
        // Texts left empty are stored as '' and never as NULL.
        QCOMPARE(count(*m_conn, QStringLiteral("select count(*) from sfk where id=7 and 备注='' and 单号='CH00000009'")), 1);
        // Deleting writes at once too; the dataset is back to its 6 sample rows.
        ds->deleteRecord();
        QCOMPARE(count(*m_conn, QStringLiteral("select count(*) from sfk where id=7")), 0);
        QCOMPARE(ds->recordCount(), 6);
    }

    void failedWriteLeavesDatasetAndFile()
    {
        auto ds = sfk();
        QVERIFY(ds->locate(QStringLiteral("id"), Value::integer(6)));
        // The update of the vanished row then matches nothing, which post reports as RowChanged.
        m_conn->exec(QStringLiteral("DELETE FROM sfk WHERE id=6")); // the row vanishes behind the dataset
        const QString before = fileDigest();
        ds->edit();
        ds->setValue(QStringLiteral("备注"), Value(QStringLiteral("改")));
        try {
            ds->post();
            QFAIL("post of a vanished row accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.firstNative(), NativeError::RowChanged);
        }
        QCOMPARE(ds->state(), Dataset::State::Edit);
        ds->cancel();
        // Deleting the vanished row is refused as well, and the dataset keeps that row as current;
        // the digest and the absence of an open transaction show nothing was left half done.
        QVERIFY_THROWS_EXCEPTION(DbError, ds->deleteRecord());
        QCOMPARE(ds->recordCount(), 6);
        QCOMPARE(ds->value(QStringLiteral("id")), Value::integer(6));
        QCOMPARE(fileDigest(), before);
        QVERIFY(!m_conn->inTransaction());
    }

    void batchApplyAndCancel()
    {
        Dataset links(*m_conn);
        links.setSql(QStringLiteral("select * from jzmx"));
        // In batch mode post and deleteRecord only queue changes; the file stays untouched until
        // applyUpdates.
        links.setBatchMode(true);
        links.open();
        const QString before = fileDigest();
        links.append();
        links.setValue(QStringLiteral("sf_id"), Value::integer(3));
        links.setValue(QStringLiteral("sfid_mx"), Value::integer(1));
        links.post();
        links.first();
        links.deleteRecord(); // the stored link 3>2
        QCOMPARE(links.pendingChangeCount(), 2);
        QCOMPARE(fileDigest(), before);

        // cancelUpdates drops both queued changes: the appended link disappears and the deleted
        // stored link 3>2 returns.
        links.cancelUpdates();
        QCOMPARE(links.recordCount(), 1);
        QCOMPARE(links.value(QStringLiteral("sfid_mx")), Value::integer(2));
        QVERIFY(!links.hasPendingChanges());

        links.append();
        links.setValue(QStringLiteral("sf_id"), Value::integer(3));
        links.setValue(QStringLiteral("sfid_mx"), Value::integer(4));
        links.post();
        links.first();
        links.edit();
        links.setValue(QStringLiteral("sfid_mx"), Value::integer(6));
        links.post();
        // The second batch holds a new link 3>4 and the stored link edited from 3>2 to 3>6.
        // applyUpdates runs them inside the caller's transaction and leaves it open for the caller
        // to commit, so afterwards exactly the two links 3>4 and 3>6 remain.
        m_conn->beginTransaction();
        links.applyUpdates(); // inside the caller's transaction
        QVERIFY(m_conn->inTransaction());
        m_conn->commit();
        QCOMPARE(count(*m_conn, QStringLiteral("select count(*) from jzmx where sf_id=3 and sfid_mx in (4,6)")), 2);
        QCOMPARE(count(*m_conn, QStringLiteral("select count(*) from jzmx")), 2);
        links.last();
        QVERIFY(!links.value(QStringLiteral("id")).isNull()); // the engine's id came back
    }

    void rowsOpenedFromASnapshotChangeApart()
    {
        // Two datasets over one set of stored rows: a change made in either, kept
        // or cancelled, never shows in the other nor in the rows as read.
        auto all = sfk();
        // The snapshot holds the rows as read; openRows takes it plus a list of its row numbers in
        // any order, here the rows of ids 5, 2 and 3.
        const Dataset::Snapshot read = all->snapshot();
        const QStringList remarks = column(*all, QStringLiteral("备注"));
        Dataset some(*m_conn);
        some.setSql(all->sql());
        some.setBatchMode(true);
        some.openRows(read, {read.rows()[4], read.rows()[1], read.rows()[2]});
        QCOMPARE(column(some, QStringLiteral("id")), (QStringList{"5", "2", "3"}));
        QCOMPARE(column(some, QStringLiteral("备注")),
                 (QStringList{remarks[4], remarks[1], remarks[2]}));

        some.first();
        some.edit();
        some.setValue(QStringLiteral("备注"), Value(QStringLiteral("改过")));
        some.post();
        some.append();
        some.setValue(QStringLiteral("单号"), Value(QStringLiteral("NEW")));
        some.post();
        all->first();
        all->edit();
        all->setValue(QStringLiteral("备注"), Value(QStringLiteral("也改过")));
        all->post();
        // Only the first three rows are compared because some now also holds its appended row.
        QCOMPARE(column(some, QStringLiteral("备注")).mid(0, 3), (QStringList{"改过", remarks[1], remarks[2]}));
        QCOMPARE(column(*all, QStringLiteral("备注")).mid(1), remarks.mid(1));

        // A third dataset opened from the same snapshot still sees the original remarks, so
        // neither dataset's change reached the snapshot's rows.
        Dataset again(*m_conn);
        again.openRows(read, read.rows());
        QCOMPARE(column(again, QStringLiteral("备注")), remarks);
        QCOMPARE(again.recordCount(), int(read.rows().size()));
        some.cancelUpdates();
        QCOMPARE(column(some, QStringLiteral("备注")), (QStringList{remarks[4], remarks[1], remarks[2]}));
    }

    // Rows held in memory made current by key: after a change to the rows of some
    // keys, those keys' rows read again and put in place give what a whole read gives,
    // in its order; a row given out before still reads as it was read.
    void rowsReplacedByKey_data()
    {
        // Each row gives a change statement and every key whose rows it touches; a row moved to
        // another key touches both its old and new keys.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<qint64>>("keys");
        QTest::newRow("a row changed in the middle") << "UPDATE t SET s='改' WHERE k=3 AND n=2" << QList<qint64>{3};
        QTest::newRow("a row added to the first key") << "INSERT INTO t VALUES (1, 9, '加')" << QList<qint64>{1};
        QTest::newRow("the last key gone") << "DELETE FROM t WHERE k=5" << QList<qint64>{5};
        QTest::newRow("a key new between two") << "INSERT INTO t VALUES (4, 1, '新')" << QList<qint64>{4};
        QTest::newRow("keys new before and after all")
            << "INSERT INTO t VALUES (0, 1, '前'), (9, 1, '后')" << QList<qint64>{0, 9};
        QTest::newRow("a row moved to another key, a null text")
            << "UPDATE t SET k=5, n=3, s=NULL WHERE k=2 AND n=1" << QList<qint64>{2, 5};
        QTest::newRow("every key gone") << "DELETE FROM t" << QList<qint64>{1, 2, 3, 5};
        QTest::newRow("nothing changed") << "UPDATE t SET s=s WHERE k=2" << QList<qint64>{2};
    }

    void rowsReplacedByKey()
    {
        QFETCH(QString, change);
        QFETCH(QList<qint64>, keys);
        m_conn->exec(
            QStringLiteral("CREATE TEMP TABLE t(k INTEGER NOT NULL, n INTEGER, s TEXT);"
                           "INSERT INTO t VALUES (1,1,'甲'),(1,2,'乙'),(2,1,'丙'),(3,1,'丁'),(3,2,'戊'),(3,3,NULL),"
                           "(5,1,'己'),(5,2,'庚')"));
        // Returns the snapshot of a dataset that is destroyed on return; the snapshot stays usable
        // afterwards.
        const auto read = [&](const QString &where) {
            Dataset ds(*m_conn);
            ds.setSql(QStringLiteral("SELECT k, n, s FROM t %1 ORDER BY k, n").arg(where));
            ds.open();
            return ds.snapshot();
        };
        // Renders each row as "k n s" with '-' for NULL, so held and freshly read rows compare as
        // text.
        const auto rowsOf = [](const Dataset::Snapshot &s) {
            QStringList out;
            for (const quint32 r : s.rows()) {
                QStringList row;
                for (const char *f : {"k", "n", "s"})
                    row << (s.column(QString::fromLatin1(f))->isNull(r)
                                ? QStringLiteral("-")
                                : s.column(QString::fromLatin1(f))->value(r).toString());
                out << row.join(u' ');
            }
            return out;
        };
        Dataset::Snapshot held = read(QString());
        // Remembers the first held row's number and text to show afterwards that a row number
        // given out before still reads its old value, even when its key was replaced or deleted.
        const quint32 firstRow = held.rows().front();
        const QString firstText = held.column(QStringLiteral("s"))->value(firstRow).toString();
        m_conn->exec(change);
        QStringList list;
        for (const qint64 k : keys)
            list << QString::number(k);
        // Re-reads only the listed keys; for "every key gone" this snapshot has no rows.
        const Dataset::Snapshot fresh = read(QStringLiteral("WHERE k IN (%1)").arg(list.join(u',')));
        const qsizetype before = qsizetype(held.rows().size());
        const qsizetype left =
            held.replaceByKey(QStringLiteral("k"), std::vector<qint64>(keys.begin(), keys.end()), fresh);
        QCOMPARE(rowsOf(held), rowsOf(read(QString())));
        // The return value is the number of held rows taken out. For example, updating key 3 gives
        // 8 rows before, 3 taken out and 3 fresh, so 8 after.
        QCOMPARE(before - left + qsizetype(fresh.rows().size()), qsizetype(held.rows().size()));
        QCOMPARE(held.column(QStringLiteral("s"))->value(firstRow).toString(), firstText);
    }

    // replaceByKey returns -1 and changes nothing when the fresh rows lack a held field, give n as
    // text instead of a number, or when the key field is the text column s.
    void rowsThatDoNotFitAreNotPutInPlace()
    {
        // Fresh rows without the held fields, or with a value of another type, change nothing.
        m_conn->exec(QStringLiteral("CREATE TEMP TABLE t(k INTEGER NOT NULL, n INTEGER, s TEXT);"
                                    "INSERT INTO t VALUES (1,1,'甲'),(2,1,'乙')"));
        Dataset ds(*m_conn);
        ds.setSql(QStringLiteral("SELECT k, n, s FROM t ORDER BY k, n"));
        ds.open();
        Dataset::Snapshot held = ds.snapshot();
        Dataset narrow(*m_conn), other(*m_conn);
        narrow.setSql(QStringLiteral("SELECT k, n FROM t WHERE k=2"));
        narrow.open();
        other.setSql(QStringLiteral("SELECT k, 'x' AS n, s FROM t WHERE k=2"));
        other.open();
        QCOMPARE(held.replaceByKey(QStringLiteral("k"), {2}, narrow.snapshot()), qsizetype(-1));
        QCOMPARE(held.replaceByKey(QStringLiteral("k"), {2}, other.snapshot()), qsizetype(-1));
        QCOMPARE(held.replaceByKey(QStringLiteral("s"), {2}, ds.snapshot()), qsizetype(-1));
        QCOMPARE(held.rows().size(), size_t(2));
    }

    void rowsOpenedFromColumnsReckonedInMemory()
    {
        // Rows summed in memory shown under declared fields, with a lookup added;
        // the statement stays for requery(); columns that do not match the fields
        // are refused and leave the dataset closed.
        Dataset partners(*m_conn);
        partners.setSql(QStringLiteral("select id, 单位名称 from 往来单位"));
        partners.open();
        Dataset sums(*m_conn);
        sums.setSql(QStringLiteral("select dw_id, sum(应收款金额（出货）) AS 金额 from sfk group by dw_id order by dw_id desc"));
        FieldDef id, amount, name;
        id.name = QStringLiteral("dw_id");
        id.type = ValueType::Integer;
        amount.name = QStringLiteral("金额");
        amount.type = ValueType::Money;
        amount.displayFormat = QStringLiteral(",0.00;;#");
        name.name = QStringLiteral("单位名称");
        name.lookup = {QStringLiteral("dw_id"), &partners, QStringLiteral("id"), QStringLiteral("单位名称")};
        sums.setFieldDefs({id, name, amount});

        // Builds an Integer and a Money column. openColumns matches them in order to the declared
        // fields that are not lookups, dw_id and 金额, while the 单位名称 lookup is filled from partners
        // by dw_id.
        auto columns = [](const QList<Value> &ids, const QList<Value> &amounts) {
            std::vector<Column> c;
            c.emplace_back(ValueType::Integer);
            c.emplace_back(ValueType::Money);
            for (const Value &v : ids)
                c[0].append(v);
            for (const Value &v : amounts)
                c[1].append(v);
            return c;
        };
        QSignalSpy opened(&sums, &Dataset::opened);
        sums.openColumns(columns({Value::integer(2), Value::integer(1), Value()},
                                 {Value::money(125000), Value::money(-5000), Value()}));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(sums.recordCount(), 3);
        QCOMPARE(column(sums, QStringLiteral("单位名称")), (QStringList{"上海南方商行", "北京东方公司", ""}));
        // Money counts ten-thousandths: 125000 is shown as 12.50.
        QCOMPARE(sums.displayTextAt(0, sums.fieldIndex(QStringLiteral("金额"))), QStringLiteral("12.50"));
        QVERIFY(sums.valueAt(2, sums.fieldIndex(QStringLiteral("金额"))).isNull());
        // The sum skips the NULL amount: 125000 - 5000 = 120000.
        QCOMPARE(sums.moneySum(sums.fieldIndex(QStringLiteral("金额"))), std::optional(Money::fromUnits(120000)));
        sums.setSortText(QStringLiteral("金额"));
        // By amount ascending: the NULL row first, then -5000 for dw_id 1, then 125000 for dw_id
        // 2.
        QCOMPARE(column(sums, QStringLiteral("dw_id")), (QStringList{"", "1", "2"}));

        // The engine's own rows again, under the same fields.
        const QStringList fromEngine = [&] {
            Dataset plain(*m_conn);
            plain.setSql(sums.sql());
            plain.open();
            return column(plain, QStringLiteral("dw_id"));
        }();
        // requery runs the statement set earlier and replaces the columns held in memory with the
        // engine's rows, keeping the three declared fields.
        sums.requery();
        QCOMPARE(column(sums, QStringLiteral("dw_id")), fromEngine);
        QCOMPARE(sums.fields().size(), 3);

        // Column sets openColumns must refuse: one column too few, columns of unequal length, text
        // where money is declared, and one column too many.
        const struct
        {
            const char *what;
            std::vector<Column> columns;
        } refused[] = {{"a column short", [] {
                            std::vector<Column> c(1, Column(ValueType::Integer));
                            return c;
                        }()},
                       {"rows of unequal number", columns({Value::integer(1)}, {})},
                       {"text for money", [] {
                            std::vector<Column> c{Column(ValueType::Integer), Column(ValueType::Text)};
                            c[0].append(Value::integer(1));
                            c[1].append(Value(QStringLiteral("12")));
                            return c;
                        }()},
                       {"a column more", [&] {
                            std::vector<Column> c = columns({Value::integer(1)}, {Value::money(1)});
                            c.emplace_back(ValueType::Integer);
                            c.back().append(Value::integer(1));
                            return c;
                        }()}};
        for (const auto &r : refused) {
            // Closing first means the inactive state checked below comes from the refused open
            // itself.
            sums.close();
            try {
                sums.openColumns(r.columns);
                QFAIL(r.what);
            } catch (const DbError &) {
            }
            QVERIFY2(!sums.isActive(), r.what);
        }
    }

    void failedApplyKeepsPendingChanges()
    {
        Dataset links(*m_conn);
        links.setSql(QStringLiteral("select * from jzmx"));
        links.setBatchMode(true);
        links.open();
        links.append();
        links.setValue(QStringLiteral("sf_id"), Value::integer(3));
        links.setValue(QStringLiteral("sfid_mx"), Value::integer(1));
        links.post();
        links.append();
        links.setValue(QStringLiteral("sf_id"), Value::integer(3));
        // The second appended link repeats the stored 3>2, so applying the batch runs into a
        // collision.
        links.setValue(QStringLiteral("sfid_mx"), Value::integer(2)); // collides with the stored link
        links.post();
        const QString before = fileDigest();

        m_conn->beginTransaction();
        m_conn->exec(QStringLiteral("UPDATE sfk SET 备注='表头' WHERE id=3")); // the caller's own write
        try {
            links.applyUpdates();
            QFAIL("apply accepted a collision");
        } catch (const DbError &e) {
            QCOMPARE(e.firstNative(), NativeError::Collision);
        }
        // After the failed apply the caller's transaction stays open and its own update remains,
        // yet jzmx still holds only its one stored link: the batch's first insert, queued ahead of
        // the collision, is not left behind either.
        QVERIFY(m_conn->inTransaction()); // the caller still decides
        QCOMPARE(count(*m_conn, QStringLiteral("select count(*) from jzmx")), 1);
        QCOMPARE(count(*m_conn, QStringLiteral("select count(*) from sfk where 备注='表头'")), 1);
        m_conn->rollback();
        QCOMPARE(fileDigest(), before);
        QCOMPARE(links.pendingChangeCount(), 2);
        // The failure keeps both queued changes and all 3 rows, the stored link plus the two
        // appended ones, ready for another try.
        QCOMPARE(links.recordCount(), 3);

        // Fixed and retried, the same pending changes go through.
        links.last();
        links.edit();
        links.setValue(QStringLiteral("sfid_mx"), Value::integer(4));
        links.post();
        // Applied without a caller's transaction this time, the corrected batch writes both links,
        // giving 3 in all.
        links.applyUpdates();
        QCOMPARE(count(*m_conn, QStringLiteral("select count(*) from jzmx")), 3);
        QVERIFY(!links.hasPendingChanges());
    }

    void lookupCutToGbkBytes()
    {
        Dataset goods(*m_conn);
        goods.setSql(QStringLiteral("select * from 商品资料"));
        goods.open();
        Dataset lines(*m_conn);
        lines.setSql(QStringLiteral("select *  from kcmx where kcmx.sf_id= :sfkid"));
        lines.setParam(QStringLiteral("sfkid"), Value::integer(1));
        FieldDef name;
        name.name = QStringLiteral("kcsp_spmc");
        name.label = QStringLiteral("商品名称");
        // Lookup sizes are counted in GBK bytes, in which each of these Chinese characters takes
        // two; the name read below is fifteen characters, 30 bytes.
        name.size = 30;
        name.required = true;
        name.lookup = {QStringLiteral("kcsp_id"), &goods, QStringLiteral("id"), QStringLiteral("商品名称")};
        // The unit lookup copies the name lookup's key, source and key field, changing only the
        // result field, size and required flag.
        FieldDef unit = name;
        unit.name = QStringLiteral("kcsp_spdw");
        unit.size = 10;
        unit.required = false;
        unit.lookup.resultField = QStringLiteral("计量单位");
        lines.setFieldDefs({name, unit});
        lines.setBatchMode(true);
        lines.open();
        // The declared lookup stands first among the dataset's fields.
        QCOMPARE(lines.fields().first().name, QStringLiteral("kcsp_spmc"));
        QCOMPARE(lines.value(QStringLiteral("kcsp_spmc")).toString(), QStringLiteral("特级精制长白山野生黑木耳礼盒装"));
        QCOMPARE(lines.value(QStringLiteral("kcsp_spdw")).toString(), QStringLiteral("盒"));

        // A new line shows its goods as soon as its key is set.
        lines.append();
        QVERIFY(lines.value(QStringLiteral("kcsp_spmc")).isNull());
        lines.setValue(QStringLiteral("kcsp_id"), Value::integer(2));
        QCOMPARE(lines.value(QStringLiteral("kcsp_spmc")).toString(), QStringLiteral("螺丝"));
        lines.post(); // a required lookup is left to the editor's own checks

        goods.close();
        // With its source dataset closed, the lookup yields NULL.
        QVERIFY(lines.value(QStringLiteral("kcsp_spmc")).isNull());
    }

    // Sorted by a looked-up name, the lines stand as the joined statement sorts them: goods
    // keys close together (read from a table over them) or far apart (hashed), a line whose
    // goods are gone and one without goods first, as a NULL name sorts.
    void sortByLookupAsTheJoin_data()
    {
        QTest::addColumn<qint64>("farKey");
        QTest::newRow("keys close together") << qint64(7);
        QTest::newRow("keys far apart") << qint64(9000000000);
    }
    void sortByLookupAsTheJoin()
    {
        QFETCH(qint64, farKey);
        // Goods at farKey and 5 are added, plus lines pointing to farKey, to 5, to the missing key
        // 404, to NULL, and to goods 2.
        m_conn->exec(QStringLiteral(
                         "INSERT INTO 商品资料(id, 商品编号, 商品名称) VALUES (%1, 'SP9', '阿胶'), (5, 'SP5', 'Zinc');"
                         "INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je) VALUES (1, %1, 1, 1, 1), (1, 5, 1, 1, 1),"
                         " (1, 404, 1, 1, 1), (1, NULL, 1, 1, 1), (1, 2, 1, 1, 1)")
                         .arg(farKey));
        Dataset goods(*m_conn);
        goods.setSql(QStringLiteral("select * from 商品资料"));
        goods.open();
        Dataset lines(*m_conn);
        lines.setSql(QStringLiteral("select * from kcmx"));
        FieldDef name;
        name.name = QStringLiteral("kcsp_spmc");
        name.lookup = {QStringLiteral("kcsp_id"), &goods, QStringLiteral("id"), QStringLiteral("商品名称")};
        lines.setFieldDefs({name});
        lines.open();
        Dataset joined(*m_conn);
        joined.setSql(QStringLiteral("select kcmx.id, 商品资料.商品名称 as kcsp_spmc from kcmx "
                                     "left join 商品资料 on 商品资料.id = kcmx.kcsp_id"));
        joined.open();
        // Both directions are compared, with id breaking ties, so the NULL names of the dangling
        // and empty lines sort first ascending and last descending, just as in the join.
        for (const QString &sort : {QStringLiteral("kcsp_spmc, id"), QStringLiteral("kcsp_spmc DESC, id DESC")}) {
            lines.setSortText(sort);
            joined.setSortText(sort);
            QCOMPARE(column(lines, QStringLiteral("id")), column(joined, QStringLiteral("id")));
        }
    }

    void masterDetailFollowsUnlessFrozen()
    {
        auto master = sfk();
        Dataset detail(*m_conn);
        detail.setSql(QStringLiteral("SELECT kcmx.sl, kcmx.je, kcmx.sf_id FROM kcmx where sf_id=:id"));
        // The detail's :id parameter takes the master's id field, and the detail re-reads each
        // time the master's current row changes.
        detail.setMaster(master.get(), QStringLiteral("id"), QStringLiteral("id"));
        detail.open();
        QCOMPARE(detail.recordCount(), 2); // document 1
        master->next();
        QCOMPARE(detail.recordCount(), 0); // document 2 has no lines
        QVERIFY(master->locate(QStringLiteral("id"), Value::integer(4)));
        QCOMPARE(detail.recordCount(), 1);
        QCOMPARE(detail.value(QStringLiteral("sf_id")), Value::integer(4));

        // Freezes nest: after two disableControls the detail follows again only when the second
        // enableControls brings the count back to zero, and it then catches up to the master's
        // current row.
        master->disableControls();
        master->disableControls();
        master->first();
        QCOMPARE(detail.value(QStringLiteral("sf_id")), Value::integer(4));
        master->enableControls();
        QCOMPARE(detail.value(QStringLiteral("sf_id")), Value::integer(4));
        master->enableControls();
        QCOMPARE(detail.value(QStringLiteral("sf_id")), Value::integer(1));
        master->enableControls(); // a resume without a freeze does nothing
        QVERIFY(!master->controlsDisabled());
    }

    void freezeSilencesNotifications()
    {
        auto ds = sfk();
        QSignalSpy resets(ds.get(), &Dataset::reset);
        QSignalSpy moves(ds.get(), &Dataset::currentChanged);
        {
            // While the freeze lasts, neither the re-sort nor the move sends notifications;
            // leaving the scope sends one reset and one currentChanged.
            DatasetFreeze freeze(*ds);
            ds->setSortText(QStringLiteral("单号"));
            ds->last();
            QCOMPARE(resets.count(), 0);
            QCOMPARE(moves.count(), 0);
        }
        QCOMPARE(resets.count(), 1);
        QCOMPARE(moves.count(), 1);
        // An enableControls after the freeze has ended sends nothing more.
        ds->enableControls();
        QCOMPARE(resets.count(), 1);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestDataset)
#include "test_dataset.moc"
