// Every table and column name the rules and windows take from Tables.h names a
// table and a column of a data file kvl-mkdata made, and every computed name is a
// column of the statement that computes it: a name mistyped there would otherwise
// only show as an empty grid column or a failing statement at run time.
#include "AccountStatement.h"
#include "AgingFilter.h"
#include "Connection.h"
#include "DataFilePassword.h"
#include "Dataset.h"
#include "GoodsStatsFilter.h"
#include "Statement.h"
#include "Tables.h"
#include "UnsettledFilter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;

namespace {

using Names = std::initializer_list<QString>;

// The table of each namespace with the names of its columns.
struct TableCase
{
    QString table;
    QList<QString> columns;
};

QList<TableCase> tableCases()
{
    QList<TableCase> out = {
        {Partner::table, Names{Partner::id, Partner::code, Partner::name, Partner::contact, Partner::phone,
                               Partner::postcode, Partner::address, Partner::note, Partner::paused}},
        {Staff::table,
         Names{Staff::id, Staff::code, Staff::name, Staff::phone, Staff::address, Staff::note, Staff::paused}},
        {Goods::table, Names{Goods::id, Goods::code, Goods::name, Goods::category, Goods::origin, Goods::unit,
                             Goods::note, Goods::paused, Goods::buyPrice, Goods::sellPrice}},
        {Sfk::table, Names{Sfk::id, Sfk::date, Sfk::kind, Sfk::number, Sfk::partnerId, Sfk::staffId, Sfk::receivable,
                           Sfk::payable, Sfk::note, Sfk::settled}},
        {Kcmx::table,
         Names{Kcmx::id, Kcmx::documentId, Kcmx::goodsId, Kcmx::quantity, Kcmx::price, Kcmx::amount, Kcmx::note}},
        {Jzmx::table, Names{Jzmx::id, Jzmx::settlementId, Jzmx::documentId, Jzmx::amount}},
        {OpenAmount::table, Names{OpenAmount::id, OpenAmount::direction, OpenAmount::whole, OpenAmount::settled,
                                  OpenAmount::open, OpenAmount::balance, OpenAmount::closedBy}},
        {Ph::table, Names{Ph::partners, Ph::staff, Ph::goods, Ph::documents, Ph::shipmentNumbers, Ph::purchaseNumbers,
                          Ph::settlementNumbers, Ph::companyName, Ph::password, Ph::picture, Ph::version}},
        {GridLayout::table,
         Names{GridLayout::grid, GridLayout::user, GridLayout::caption, GridLayout::width, GridLayout::index}},
        {ReportTable::table, Names{ReportTable::id, ReportTable::name, ReportTable::templ}},
        {AgingRangeTable::table, Names{AgingRangeTable::order, AgingRangeTable::from, AgingRangeTable::to}},
        {SettingTable::table, Names{SettingTable::name, SettingTable::value}},
        {Journal::table,
         Names{Journal::serial, Journal::tableName, Journal::rowId, Journal::documentId, Journal::linkedId}},
        {CreditLimitTable::table, Names{CreditLimitTable::partnerId, CreditLimitTable::limit}},
        // The partner list looks the limit up under the name of its column in 信用额度.
        {CreditLimitTable::table, Names{Computed::creditLimit}},
    };
    // Each code table's name column carries the table's own name.
    for (const QString &t : {CodeTable::categories, CodeTable::origins, CodeTable::units})
        out.append({t, {CodeTable::pinyin, t}});
    return out;
}

// The statements the domain runs, by a label, and the computed names each gives.
struct ComputedCase
{
    const char *statement;
    QString sql;
    QList<QString> columns;
};

QList<ComputedCase> computedCases()
{
    using namespace Computed;
    AgingFilter aging;
    aging.jzhrq = QDate(2026, 1, 1);
    return {
        {"unsettled documents", UnsettledFilter::everyDocument().text(), Names{balance}},
        {"goods lines", GoodsStatsFilter::everyLine().text(),
         Names{settlementNumber, shippedAmount, purchasedAmount, balance}},
        {"aging documents", AgingFilter::everyDocument().text(), Names{isPurchase, netAmount, settledOn}},
        {"aging table", aging.query({{0, std::nullopt}}).text(), Names{total}},
    };
}

// Computed by the business window's settlement detail alone (BaseQueries, in the
// data module's library): test_schema runs that statement and reads it there.
const QSet<QString> kComputedElsewhere = {Computed::settledAmount};

QStringList columnsOf(Connection &conn, const QString &table)
{
    QStringList out;
    Statement st(conn, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    st.bind(1, Value(table));
    while (st.next())
        out << st.text(0);
    return out;
}

} // namespace

class TestTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QProcess mk;
        mk.start(QStringLiteral(KVL_MKDATA), {m_dir.path()});
        QVERIFY(mk.waitForFinished(60000));
        QCOMPARE(mk.exitCode(), 0);
        m_conn.connect(m_dir.filePath(QStringLiteral("KVL.DTA")), DataFilePassword());
    }

    void namesAreColumnsOfTheirTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        for (const TableCase &t : tableCases())
            for (const QString &c : t.columns)
                QTest::newRow(qPrintable(t.table + u'.' + c)) << t.table << c;
    }
    void namesAreColumnsOfTheirTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        const QStringList columns = columnsOf(m_conn, table);
        QVERIFY2(!columns.isEmpty(), qPrintable(QStringLiteral("no table %1").arg(table)));
        QVERIFY2(columns.contains(column), qPrintable(QStringLiteral("%1 has %2").arg(table, columns.join(u' '))));
    }

    // The made file's layout is the one every user's file has: its columns, written
    // out here as files hold them, since Tables.h also names the columns the layout
    // creates, and a name changed there would otherwise change both sides at once.
    void madeFileKeepsTheStoredLayout_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("往来单位") << "往来单位"
                                  << "id 单位编号 单位名称 联系人 联系电话 邮政编码 通信地址 备注 暂停";
        QTest::newRow("公司员工") << "公司员工"
                                  << "id 员工编号 员工姓名 联系电话 家庭住址 备注 暂停";
        QTest::newRow("商品资料") << "商品资料"
                                  << "id 商品编号 商品名称 商品类别 商品产地 计量单位 备注 暂停 参考进价 参考销价";
        QTest::newRow("商品类别") << "商品类别"
                                  << "拼音简码 商品类别";
        QTest::newRow("商品产地") << "商品产地"
                                  << "拼音简码 商品产地";
        QTest::newRow("计量单位") << "计量单位"
                                  << "拼音简码 计量单位";
        QTest::newRow("sfk")
            << "sfk"
            << "id 制单日期 类别 单号 dw_id xszg_id 应收款金额（出货） 结帐、应付款金额（进货） 备注 结帐";
        QTest::newRow("kcmx") << "kcmx"
                              << "id sf_id kcsp_id sl dj je 备注";
        QTest::newRow("jzmx") << "jzmx"
                              << "id sf_id sfid_mx 结帐金额";
        QTest::newRow("PH") << "PH"
                            << "dw zg sp sfk dh_ysk dh_yfk dh_sk UserName pass JPEG BBH36";
        QTest::newRow("GridColSelect") << "GridColSelect"
                                       << "Fname UserID TitleCaption ColWidth ColIndex";
        QTest::newRow("report") << "report"
                                << "Id Name Template";
        QTest::newRow("账龄区间") << "账龄区间"
                                  << "序号 起始天数 截止天数";
        QTest::newRow("系统设置") << "系统设置"
                                  << "名称 值";
        QTest::newRow("信用额度") << "信用额度"
                                  << "dw_id 信用额度";
    }
    void madeFileKeepsTheStoredLayout()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QCOMPARE(columnsOf(m_conn, table).join(u' '), columns);
    }

    void computedNamesAreColumnsOfTheirStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("column");
        for (const ComputedCase &c : computedCases())
            for (const QString &name : c.columns)
                QTest::newRow(qPrintable(QString::fromUtf8(c.statement) + u' ' + name)) << c.sql << name;
    }
    void computedNamesAreColumnsOfTheirStatement()
    {
        QFETCH(QString, sql);
        QFETCH(QString, column);
        Statement st(m_conn, sql);
        QStringList names;
        for (int c = 0; c < st.columnCount(); ++c)
            names << st.columnName(c);
        QVERIFY2(names.contains(column), qPrintable(names.join(u' ')));
    }

    // The statement's lines are a dataset's fields (computed, not stored).
    void statementLinesCarryTheirNames()
    {
        Dataset lines(m_conn);
        AccountStatement{1, QDate(2026, 1, 1), QDate(2026, 12, 31)}.open(lines, 0);
        using namespace Computed;
        for (const QString &name : {lineOrder, lineDate, increase, decrease, settlement, runningBalance})
            QVERIFY2(lines.fieldIndex(name) >= 0, qPrintable(name));
    }

    // Every name written in Tables.h is among the cases above, so a name added there
    // later is checked too, or this fails.
    void everyNameIsChecked()
    {
        QFile header(QStringLiteral(KVL_TABLES_H));
        QVERIFY(header.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(header.readAll());
        QSet<QString> checked = kComputedElsewhere;
        for (const TableCase &t : tableCases()) {
            checked << t.table;
            for (const QString &c : t.columns)
                checked << c;
        }
        for (const ComputedCase &c : computedCases())
            for (const QString &name : c.columns)
                checked << name;
        for (const QString &name : {Computed::lineOrder, Computed::lineDate, Computed::increase, Computed::decrease,
                                    Computed::settlement, Computed::runningBalance})
            checked << name;
        static const QRegularExpression literal(
            QStringLiteral("inline const QString \\w+ = QStringLiteral\\(\"([^\"]+)\"\\)"));
        int names = 0;
        for (auto m = literal.globalMatch(text); m.hasNext(); ++names) {
            const QString name = m.next().captured(1);
            QVERIFY2(checked.contains(name), qPrintable(name));
        }
        QVERIFY(names > 80);
    }

private:
    QTemporaryDir m_dir;
    Connection m_conn;
};

QTEST_GUILESS_MAIN(TestTables)
#include "test_tables.moc"
