// The refresh of 进出商品统计 on real data files: each filter alone and together
// against plain SQL, the same rows in the same order as the program's original
// joined statement, the date bounds at midnight, settlements never listed and
// settled lines kept unless CheckJZ, rows with NULL texts, special characters,
// the kept sort, names looked up like data fields and kept current, and a
// failing refresh.
#include "OlderBooks.h"
#include "StatisticsFixture.h"
#include "StatisticsRefresh.h"

#include "DatasetModel.h"
#include "JoinedQueries.h"

#include <QApplication>

using namespace kvl;
using namespace kvl::test;

namespace {

// A filter whose dates run from 2000-01-01 to 2100-01-01, wide enough that the date bounds drop
// nothing; every other field keeps the value of a default-constructed filter.
GoodsStatsFilter everything()
{
    GoodsStatsFilter f;
    f.qshrq = day("2000-01-01");
    f.jzhrq = day("2100-01-01");
    return f;
}

// June 2020 holds the fixed rows 100001 to 100007 that the NULL, special-character, settlement and
// name tests count on.
GoodsStatsFilter june2020()
{
    GoodsStatsFilter f;
    f.qshrq = day("2020-06-01");
    f.jzhrq = day("2020-06-30");
    return f;
}

// Each filter in plain SQL: the text anywhere in the column (ASCII letters
// without regard to case), the partner, staff or goods row reached by EXISTS.
QString plainWhere(const GoodsStatsFilter &f, Params &params)
{
    // The parameter list is replaced, not appended to. Both bounds pass through
    // StatisticsQuery::midnight, so the end test is "<= midnight of the end day": a document made
    // at 00:00:01 on that day already falls outside.
    params = {{"a", StatisticsQuery::midnight(f.qshrq)}, {"b", StatisticsQuery::midnight(f.jzhrq)}};
    // Settlement documents (类别 '结帐') are left out whatever the filters, so a settlement never
    // appears even if it carries goods lines.
    QString where = QStringLiteral(" FROM kcmx JOIN sfk ON sfk.id = kcmx.sf_id WHERE sfk.制单日期 >= :a AND"
                                   " sfk.制单日期 <= :b AND sfk.类别 <> '结帐'");
    // A blank or whitespace-only text adds neither a condition nor a parameter, so the list names
    // only parameters the statement uses. The trimmed text is what gets bound: " kx0 " is bound as
    // "kx0".
    auto add = [&](const QString &text, const QString &name, const QString &condition) {
        if (text.trimmed().isEmpty())
            return;
        where += QStringLiteral(" AND ") + condition;
        params.append({name, Value(text.trimmed())});
    };
    // instr looks for the bound text as a literal substring and returns its 1-based position, 0 if
    // absent. On a NULL column it yields NULL, so any typed filter drops rows whose column is
    // NULL.
    const QString in = QStringLiteral("instr(upper(%1), upper(:%2)) > 0");
    add(f.lb, "tlb", in.arg("sfk.类别", "tlb"));
    add(f.dh, "tdh", in.arg("sfk.单号", "tdh"));
    // EXISTS instead of a join keeps one row per line however many rows match. A document with no
    // partner (dw_id NULL) finds none and fails only when this filter is typed.
    add(f.dwbh, "tdwbh", "EXISTS(SELECT 1 FROM 往来单位 w WHERE w.id = sfk.dw_id AND " + in.arg("w.单位编号", "tdwbh") + ")");
    add(f.dw, "tdw", "EXISTS(SELECT 1 FROM 往来单位 w WHERE w.id = sfk.dw_id AND " + in.arg("w.单位名称", "tdw") + ")");
    add(f.yw, "tyw", "EXISTS(SELECT 1 FROM 公司员工 y WHERE y.id = sfk.xszg_id AND " + in.arg("y.员工姓名", "tyw") + ")");
    // Goods conditions follow the line's kcsp_id, not the document, so one document can keep some
    // lines and lose others.
    const QString goods = QStringLiteral("EXISTS(SELECT 1 FROM 商品资料 g WHERE g.id = kcmx.kcsp_id AND %1)");
    add(f.spbh, "tspbh", goods.arg(in.arg("g.商品编号", "tspbh")));
    add(f.spmc, "tspmc", goods.arg(in.arg("g.商品名称", "tspmc")));
    add(f.splb, "tsplb", goods.arg(in.arg("g.商品类别", "tsplb")));
    add(f.spcd, "tspcd", goods.arg(in.arg("g.商品产地", "tspcd")));
    // CheckJZ drops a document named as sfid_mx in jzmx under a settlement whose 单号 is not NULL;
    // links to a settlement without a number do not count as settled.
    if (f.checkJZ)
        where += QStringLiteral(" AND NOT EXISTS(SELECT 1 FROM jzmx j JOIN sfk s ON s.id = j.sf_id"
                                " WHERE j.sfid_mx = sfk.id AND s.单号 IS NOT NULL)");
    return where;
}

// Field names in the dataset's own order, so the layout test checks order as well as presence.
QStringList fieldNames(const Dataset &ds)
{
    QStringList out;
    for (const FieldDef &f : ds.fields())
        out << f.name;
    return out;
}

} // namespace

// init and cleanup give every slot a fresh StatisticsData, so rows inserted or renamed tables in
// one test never reach the next.
class TestGoodsRefresh : public QObject
{
    Q_OBJECT

    std::unique_ptr<StatisticsData> m_data;
    // The list that refreshGoodsStats fills, held by the data module as DataTJ_sp.
    Dataset &ds() { return m_data->dm().DataTJ_sp; }

    // Opens the reference statement from joinedQuery as a separate dataset on the same data
    // module. SkipBlank writes conditions only for typed filters; AsWritten keeps the original
    // wording, blank filters included.
    Dataset &joined(const GoodsStatsFilter &f, BlankFilters blank)
    {
        const StatisticsQuery q = joinedQuery(f, blank);
        return openedQuery(m_data->dm(), q.text(), q.params());
    }

    void compareRows(const Dataset &ref) { test::compareRows(ds(), ref); }

private slots:
    void init() { m_data = std::make_unique<StatisticsData>(); }
    void cleanup() { m_data.reset(); }

    // Every row starts from everything(), so only the named fields differ. atLeast is a floor on
    // the rows plain SQL returns, so a case that selects nothing cannot pass by comparing two
    // empty lists.
    void filtersAgainstPlainSql_data()
    {
        QTest::addColumn<GoodsStatsFilter>("filter");
        QTest::addColumn<int>("atLeast");
        GoodsStatsFilter f = everything();
        QTest::newRow("all blank") << f << 120;
        f = everything(); f.lb = QStringLiteral("进货");
        QTest::newRow("类别") << f << 20;
        // Spaces around a lowercase text check both trimming and case folding against the stored
        // 单号.
        f = everything(); f.dh = QStringLiteral(" kx0 ");
        QTest::newRow("单号, trimmed, any case") << f << 4;
        f = everything(); f.dwbh = QStringLiteral("DW000");
        QTest::newRow("单位编号") << f << 40;
        f = everything(); f.dw = QStringLiteral("商行");
        QTest::newRow("单位名称") << f << 5;
        f = everything(); f.yw = QStringLiteral("测试员");
        QTest::newRow("员工姓名") << f << 4;
        f = everything(); f.spbh = QStringLiteral("sp0000");
        QTest::newRow("商品编号") << f << 40;
        // Brackets in a goods name, a character some LIKE dialects treat as special.
        f = everything(); f.spmc = QStringLiteral("测试[特]");
        QTest::newRow("商品名称 with brackets") << f << 3;
        f = everything(); f.splb = QStringLiteral("五金");
        QTest::newRow("商品类别") << f << 5;
        f = everything(); f.spcd = QStringLiteral("广东");
        QTest::newRow("商品产地") << f << 3;
        f = everything(); f.checkJZ = true;
        QTest::newRow("CheckJZ") << f << 60;
        f = everything(); f.lb = QStringLiteral("出货"); f.dw = QStringLiteral("测试"); f.spcd = QStringLiteral("广");
        f.yw = QStringLiteral("测试");
        QTest::newRow("together") << f << 2;
        // Starts again from everything(), so 商品产地 and 员工姓名 from the row above are not carried into
        // this one.
        f = everything(); f.lb = QStringLiteral("出货"); f.dw = QStringLiteral("测试"); f.checkJZ = true;
        QTest::newRow("together, CheckJZ") << f << 2;
    }

    void filtersAgainstPlainSql()
    {
        QFETCH(GoodsStatsFilter, filter);
        QFETCH(int, atLeast);
        // The refreshed list must give the same (document id, quantity) pairs in the order sfk.id,
        // kcmx.id, so the refresh has to order lines by document first and by line id within it.
        refreshGoodsStats(filter);

        Params params;
        const QString where = plainWhere(filter, params);
        QList<std::pair<qint64, qint64>> expected, shown;
        for (const auto &r : m_data->rows("SELECT sfk.id, kcmx.sl" + where + " ORDER BY sfk.id, kcmx.id", params))
            expected.append({r[0].toInt(), r[1].toInt()});
        QVERIFY2(expected.size() >= atLeast, "the case must select rows");
        const std::vector<Value> ids = columnOf(ds(), "id"), sl = columnOf(ds(), "sl");
        // The plain statement reads sl as the integer stored in the file, so the shown value is
        // turned back into those units with moneyUnits before comparing.
        for (size_t i = 0; i < ids.size(); ++i)
            shown.append({ids[i].toInt(), sl[i].moneyUnits()});
        QCOMPARE(shown, expected);

        // The CheckJZ condition again, here used only to decide which lines count toward the
        // balance.
        const QString open = QStringLiteral(
            "NOT EXISTS(SELECT 1 FROM jzmx j JOIN sfk s ON s.id = j.sf_id WHERE j.sfid_mx = sfk.id AND s.单号 IS NOT NULL)");
        // Four totals over the same rows: quantity, 出货 amounts, 进货 amounts, and the balance. In
        // the balance an open 出货 line adds je, any other open line subtracts it, and a settled
        // line adds nothing, yet it still counts in the 出货 column.
        const auto sums = m_data->rows(
            "SELECT sum(kcmx.sl), sum(CASE WHEN sfk.类别 = '出货' THEN kcmx.je ELSE 0 END),"
            " sum(CASE WHEN sfk.类别 = '进货' THEN kcmx.je ELSE 0 END),"
            " sum(CASE WHEN " + open + " THEN (CASE WHEN sfk.类别 = '出货' THEN kcmx.je ELSE -kcmx.je END) ELSE 0 END)"
            + where, params)[0];
        QCOMPARE(sumOf(ds(), "sl"), sums[0].toInt());
        QCOMPARE(sumOf(ds(), "出货（应收款）金额"), sums[1].toInt());
        QCOMPARE(sumOf(ds(), "进货（应付款）金额"), sums[2].toInt());
        QCOMPARE(sumOf(ds(), "应收款余额"), sums[3].toInt());
    }

    void sameRowsAsTheJoinedStatement_data() { filtersAgainstPlainSql_data(); }

    // Same cases as against plain SQL, now checked row by row against the joined statement.
    void sameRowsAsTheJoinedStatement()
    {
        // With the NULL-bearing rows the original wording drops some; written with a
        // condition only for the typed filters, the joined statement is the reference.
        QFETCH(GoodsStatsFilter, filter);
        refreshGoodsStats(filter);
        compareRows(joined(filter, BlankFilters::SkipBlank));
    }

    void sameRowsAsWrittenOnCleanData_data()
    {
        QTest::addColumn<SampleData::Shape>("shape");
        QTest::addColumn<GoodsStatsFilter>("filter");
        // A larger generated file: 300 partners, 600 goods, 20 staff, 8000 documents with 24000
        // lines over 3 years.
        SampleData::Shape mid;
        mid.partners = 300;
        mid.goods = 600;
        mid.staff = 20;
        mid.documents = 8000;
        mid.lines = 24000;
        mid.busyPartnerDocs = 500;
        mid.years = 3;
        GoodsStatsFilter f = everything();
        QTest::newRow("small sample, all blank") << SampleData::small() << f;
        QTest::newRow("mid-size file, all blank") << mid << f;
        // The filter the refresh starts from by default. The next row adds CheckJZ and a goods
        // name on top of it and keeps its dates.
        f = GoodsStatsFilter::defaults();
        QTest::newRow("mid-size file, this year") << mid << f;
        f.checkJZ = true;
        f.spmc = QStringLiteral("不锈钢");
        QTest::newRow("mid-size file, this year, goods, CheckJZ") << mid << f;
        // Back to everything(), so the partner and origin case carries neither CheckJZ nor the
        // goods name.
        f = everything();
        f.dw = QStringLiteral("州");
        f.spcd = QStringLiteral("江");
        QTest::newRow("mid-size file, partner and origin") << mid << f;
    }

    void sameRowsAsWrittenOnCleanData()
    {
        // Data as the program writes it (texts never NULL): the original statement
        // exactly as written gives the same rows in the same order.
        QFETCH(SampleData::Shape, shape);
        QFETCH(GoodsStatsFilter, filter);
        // Resetting first destroys the old data before the new one is built; assigning directly
        // would build the new one while the old still exists.
        m_data.reset();
        m_data = std::make_unique<StatisticsData>(shape, false);
        refreshGoodsStats(filter);
        // Guards the comparison below from passing on two empty lists.
        QVERIFY(ds().recordCount() > 0);
        compareRows(joined(filter, BlankFilters::AsWritten));
    }

    void blankFiltersKeepRowsWithNull()
    {
        // June 2020 holds lines of a document with a NULL 单号 and a partner with NULL
        // code and name (100003), of a document without partner whose line has no
        // goods (100004), and of goods 9002 whose texts are all NULL.
        refreshGoodsStats(june2020());
        // Ids are per line, so 100001 appears twice for its two lines; row 4 is 100004, whose line
        // has no goods.
        QCOMPARE(idsOf(ds()), (QList<qint64>{100001, 100001, 100002, 100003, 100004, 100005, 100006}));
        QVERIFY(ds().valueAt(4, ds().fieldIndex("商品名称")).isNull());
        // The original wording loses all of them, and their amounts with them.
        Dataset &old = joined(june2020(), BlankFilters::AsWritten);
        QCOMPARE(idsOf(old), (QList<qint64>{100001, 100002, 100006}));

        // A typed filter on a column matches no NULL there.
        GoodsStatsFilter f = june2020();
        f.splb = QStringLiteral("五金");
        refreshGoodsStats(f);
        // A typed 商品类别 drops 100003, 100004 and 100005, the same three the original wording loses
        // with every filter blank.
        QCOMPARE(idsOf(ds()), (QList<qint64>{100001, 100002, 100006}));
        f = june2020();
        f.dwbh = QStringLiteral("KX");
        refreshGoodsStats(f);
        // A typed 单位编号 drops 100003 (NULL code) and 100004 (no partner) but keeps 100005.
        QCOMPARE(idsOf(ds()), (QList<qint64>{100001, 100001, 100002, 100005, 100006}));
    }

    void specialCharactersInFilters_data()
    {
        QTest::addColumn<QString>("goodsName");
        QTest::addColumn<QString>("partnerName");
        QTest::addColumn<QList<qint64>>("ids");
        // An empty string leaves that filter blank. A quote and a piece of statement text select
        // nothing and raise no error, so the text is matched as a value. In "测试_特" the _ stands
        // for the "[" of 测试[特]货, and in "测%货" the % stands for "试[特]", so both act as wildcards
        // here.
        QTest::newRow("brackets") << "[特]" << "" << QList<qint64>{100001, 100002, 100006};
        QTest::newRow("parentheses") << "" << "(甲)" << QList<qint64>{100001, 100001, 100002, 100005, 100006};
        QTest::newRow("quote") << "'" << "" << QList<qint64>{};
        QTest::newRow("statement text") << "%' OR 1=1 --" << "" << QList<qint64>{};
        QTest::newRow("_ is one character") << "测试_特" << "" << QList<qint64>{100001, 100002, 100006};
        QTest::newRow("% is any run") << "测%货" << "" << QList<qint64>{100001, 100002, 100006};
    }

    void specialCharactersInFilters()
    {
        QFETCH(QString, goodsName);
        QFETCH(QString, partnerName);
        QFETCH(QList<qint64>, ids);
        GoodsStatsFilter f = june2020();
        f.spmc = goodsName;
        f.dw = partnerName;
        refreshGoodsStats(f);
        QCOMPARE(idsOf(ds()), ids);
    }

    void settlementsNeverSettledKeptUnlessCheckJZ()
    {
        // A settlement carrying a goods line (an imported file might) still never shows.
        writeAsOlderBooks(m_data->conn(),
                          "INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je) VALUES (100007, 9001, 10000, 1, 1)");
        GoodsStatsFilter f = june2020();
        refreshGoodsStats(f);
        // The last row is 100006, settled by 结X0000001. Its 60000 still shows as 出货 amount, but
        // its balance is 0.
        const int last = ds().recordCount() - 1;
        QCOMPARE(ds().valueAt(last, ds().fieldIndex("id")).toInt(), 100006);
        QCOMPARE(ds().valueAt(last, ds().fieldIndex("结帐单号")).toString(), QStringLiteral("结X0000001"));
        QCOMPARE(ds().valueAt(last, ds().fieldIndex("应收款余额")).moneyUnits(), 0);
        QCOMPARE(ds().valueAt(last, ds().fieldIndex("出货（应收款）金额")).moneyUnits(), 60000);
        QVERIFY(!idsOf(ds()).contains(100007));
        // CheckJZ removes 100006. The count drops from last+1 to last, so 100006 had exactly one
        // line in June.
        f.checkJZ = true;
        refreshGoodsStats(f);
        QVERIFY(!idsOf(ds()).contains(100006));
        QVERIFY(!idsOf(ds()).contains(100007));
        QCOMPARE(ds().recordCount(), last);
    }

    void kindsOnlyAnImportedFileHolds()
    {
        // The amounts split by kind as the original LIKE test splits them, a kind
        // with wildcards too; a document two settlements took part of lists its lines
        // once, with the settlement that closed it.
        writeAsOlderBooks(
            m_data->conn(),
            "INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id) VALUES"
            " (300001, '2020-07-01 00:00:00', '出_', 'K1', 1), (300002, '2020-07-02 00:00:00', '进%', 'K2', 1),"
            " (300003, '2020-07-03 00:00:00', '其他', 'K3', 1), (300004, '2020-07-04 00:00:00', '%', 'K4', 1),"
            " (300005, '2020-07-05 00:00:00', '出货', 'K5', 1),"
            " (300006, '2020-07-06 00:00:00', '结帐', 'J6', 1), (300007, '2020-07-07 00:00:00', '结帐', 'J7', 1);"
            "INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je) VALUES (300001, 1, 10000, 1, 100),"
            " (300002, 1, 10000, 1, 200), (300003, 1, 10000, 1, 300), (300004, 1, 10000, 1, 400),"
            " (300005, 1, 10000, 1, 500), (300005, 2, 20000, 1, 600);"
            "INSERT INTO jzmx(sf_id, sfid_mx) VALUES (300007, 300005), (300006, 300005)");
        // July 2020 holds only the inserted documents. The two settlements carry no lines and are
        // never listed, so exactly six lines are expected.
        GoodsStatsFilter f;
        f.qshrq = day("2020-07-01");
        f.jzhrq = day("2020-07-31");
        refreshGoodsStats(f);
        QCOMPARE(idsOf(ds()), (QList<qint64>{300001, 300002, 300003, 300004, 300005, 300005}));
        auto units = [&](const char *field) {
            QList<qint64> out;
            for (const Value &v : columnOf(ds(), QString::fromUtf8(field)))
                out << v.moneyUnits();
            return out;
        };
        // The kinds split the way LIKE patterns would. '出_' counts as 出货 (100) and '进%' as 进货
        // (200). '其他' counts as neither but still lowers the balance by 300. '%' falls in both
        // columns (400 each) and adds 400 to the balance. 300005 is settled, so its balance is 0.
        QCOMPARE(units("出货（应收款）金额"), (QList<qint64>{100, 0, 0, 400, 500, 600}));
        QCOMPARE(units("进货（应付款）金额"), (QList<qint64>{0, 200, 0, 400, 0, 0}));
        QCOMPARE(units("应收款余额"), (QList<qint64>{100, -200, -300, 400, 0, 0}));
        QStringList settledBy;
        for (const Value &v : columnOf(ds(), QStringLiteral("结帐单号")))
            settledBy << v.toString();
        // 300005 was taken by both J6 and J7, yet its two lines appear once each and both show J7.
        QCOMPARE(settledBy, (QStringList{"", "", "", "", "J7", "J7"}));

        // Settled by one settlement, the original statement gives the same rows; it leaves
        // their order within a document open.
        m_data->exec("DELETE FROM jzmx WHERE sf_id=300006");
        refreshGoodsStats(f);
        Dataset &ref = joined(f, BlankFilters::AsWritten);
        ref.setSortText(QStringLiteral("id, 结帐单号 DESC, sl"));
        ds().setSortText(ref.sortText());
        compareRows(ref);
    }

    void dateBoundsAreMidnight_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("listed");
        // Range 2019-03-10 to 2019-03-12. Both bounds are midnight, so the last second of the day
        // before and any time after midnight on the end day fall outside.
        QTest::newRow("day before the start, late") << "2019-03-09 23:59:59" << false;
        QTest::newRow("start day at midnight") << "2019-03-10 00:00:00" << true;
        QTest::newRow("end day at midnight") << "2019-03-12 00:00:00" << true;
        QTest::newRow("end day, one second later") << "2019-03-12 00:00:01" << false;
    }

    void dateBoundsAreMidnight()
    {
        QFETCH(QString, stored);
        QFETCH(bool, listed);
        m_data->exec("INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id) VALUES (200001, '" + stored + "', '出货', 'D1', 1);"
                     "INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je) VALUES (200001, 1, 10000, 1, 1)");
        GoodsStatsFilter f;
        f.qshrq = day("2019-03-10");
        f.jzhrq = day("2019-03-12");
        refreshGoodsStats(f);
        QCOMPARE(idsOf(ds()).contains(200001), listed);
    }

    // An end date before the start yields an open, empty list rather than an error or a closed
    // dataset.
    void endBeforeStartIsEmpty()
    {
        GoodsStatsFilter f = everything();
        f.qshrq = day("2026-05-01");
        f.jzhrq = day("2026-04-30");
        refreshGoodsStats(f);
        QVERIFY(ds().isActive());
        QCOMPARE(ds().recordCount(), 0);
    }

    void namesAreLookupsSeenLikeDataFields()
    {
        refreshGoodsStats(everything());
        // The first 25 fields in this exact order; splitting on spaces gives 25 names.
        QCOMPARE(fieldNames(ds()).mid(0, 25),
                 QString("id 制单日期 类别 单号 dw_id xszg_id 应收款金额（出货） 结帐、应付款金额（进货） sfk.备注 结帐 员工姓名 "
                         "结帐单号 商品编号 商品名称 商品类别 商品产地 计量单位 sl dj 备注 单位编号 单位名称 应收款余额 "
                         "出货（应收款）金额 进货（应付款）金额").split(' '));
        // Every field is visible except kcsp_id, which sits past the first 25.
        for (const FieldDef &f : ds().fields())
            QCOMPARE(f.visible, f.name != QStringLiteral("kcsp_id"));
        // 商品名称 is a lookup field, not a column of the statement, yet the checks below expect it to
        // sort, filter and locate like one.
        QVERIFY(ds().field("商品名称").isLookup());

        // Sorting and filtering by a looked-up name give what they give on the joined statement.
        Dataset &ref = joined(everything(), BlankFilters::SkipBlank);
        for (const QString &sort : {QStringLiteral("商品名称, 单位名称 DESC"), QStringLiteral("员工姓名, 制单日期")}) {
            ds().setSortText(sort);
            ref.setSortText(sort);
            compareRows(ref);
        }
        // Filters on two looked-up names at once. The count floor keeps the comparison from
        // matching two near-empty lists.
        ds().setFilterText(QStringLiteral("(商品类别='五金') or (单位编号 like 'DW000*')"));
        ds().setFiltered(true);
        ref.setFilterText(ds().filterText());
        ref.setFiltered(true);
        QVERIFY(ds().recordCount() > 5);
        compareRows(ref);
        ds().setFiltered(false);
        // PartialKey matches the prefix "测试[特" against 测试[特]货 and makes that row current; the next
        // check reads its 商品编号 from there.
        QVERIFY(ds().locate(QStringLiteral("商品名称"), Value(QStringLiteral("测试[特")), Dataset::PartialKey));
        QCOMPARE(ds().value(QStringLiteral("商品编号")).toString(), QStringLiteral("SPX01"));

        // The grid's model shows them as any column, by caption.
        DatasetModel model(&ds());
        // Finds the column by its header caption; if several match, col keeps the last.
        int col = -1;
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("商品名称"))
                col = c;
        QVERIFY(col >= 0);
        // The grid reads the current row, the one locate moved to.
        QCOMPARE(model.data(model.index(ds().currentIndex(), col)).toString(), QStringLiteral("测试[特]货"));
    }

    void namesStayCompleteAndCurrent()
    {
        GoodsStatsFilter f = june2020();
        refreshGoodsStats(f);
        QCOMPARE(ds().valueAt(0, ds().fieldIndex("单位名称")).toString(), QStringLiteral("测试(甲)商行"));
        // Pickers narrow the shared partner list to partners not paused, or close it.
        m_data->exec("UPDATE 往来单位 SET 暂停 = 1 WHERE id = 9001");
        Dataset &dw = m_data->dm().DataDm_dw;
        dw.close();
        dw.setSql(QStringLiteral("select * from 往来单位 WHERE 暂停=0 order by 单位编号"));
        dw.open();
        m_data->dm().DataDm_zg.close();
        refreshGoodsStats(f);
        QCOMPARE(ds().valueAt(0, ds().fieldIndex("单位名称")).toString(), QStringLiteral("测试(甲)商行"));
        QCOMPARE(ds().valueAt(0, ds().fieldIndex("员工姓名")).toString(), QStringLiteral("测试员"));

        // A name changed in the data file shows at the next refresh.
        m_data->exec("UPDATE 商品资料 SET 商品名称 = '改名货' WHERE id = 9001");
        refreshGoodsStats(f);
        QCOMPARE(ds().valueAt(0, ds().fieldIndex("商品名称")).toString(), QStringLiteral("改名货"));
    }

    void sortSurvivesRefresh()
    {
        refreshGoodsStats(everything());
        const QString sort = QStringLiteral("商品名称 DESC, sl");
        ds().setSortText(sort);
        const QList<qint64> before = idsOf(ds());
        // Guards the test: the sort must actually reorder the ids, or keeping it would prove
        // nothing.
        QVERIFY(!std::is_sorted(before.begin(), before.end()));
        GoodsStatsFilter f = everything();
        f.lb = QStringLiteral("出货");
        refreshGoodsStats(f);
        // A refresh with a new filter keeps the sort text. Clearing and setting it again must give
        // the same order, so the kept rows are truly sorted.
        QCOMPARE(ds().sortText(), sort);
        const QList<qint64> kept = idsOf(ds());
        ds().setSortText(QString());
        ds().setSortText(sort);
        QCOMPARE(idsOf(ds()), kept);
    }

    void failingRefreshLeavesTheListClosed()
    {
        refreshGoodsStats(everything());
        // The old way of renaming, so the view of open amounts does not follow the table.
        m_data->exec("PRAGMA legacy_alter_table=ON; ALTER TABLE jzmx RENAME TO jzmx_gone");
        // The refresh throws DbError. Afterwards the list is closed, its controls are enabled
        // again and no override cursor is left, so the refresh has to undo these on failure too.
        QVERIFY_THROWS_EXCEPTION(DbError, refreshGoodsStats(everything()));
        QVERIFY(!ds().isActive());
        QVERIFY(!ds().controlsDisabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // Renaming the table back makes the view valid again, and the next refresh fills the list.
        m_data->exec("ALTER TABLE jzmx_gone RENAME TO jzmx");
        refreshGoodsStats(everything());
        QVERIFY(ds().recordCount() > 100);
    }
};

// QTEST_MAIN supplies main and runs each private slot in declaration order, calling init before
// and cleanup after each one.
QTEST_MAIN(TestGoodsRefresh)
#include "test_goods_refresh.moc"
