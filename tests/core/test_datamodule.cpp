// The data module on real data files: creation and its one failure message,
// the program-wide values from PH, field lists, lookups, master/detail, the
// joined list's write-through and the lines standing in edit state.
#include "BaseQueries.h"
#include "Connection.h"
#include "GoodsStatsFilter.h"
#include "MessageRecorder.h"
#include "ProgramSession.h"
#include "SampleData.h"
#include "Schema.h"
#include "Statement.h"
#include "datakvl.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;

// Each test builds its own folder and data file, then constructs TDataModKvl after the session's
// program folder points there.
class TestDataModule : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Numbers the per-test folders 1, 2, 3 and so on under m_dir.
    int m_n = 0;

    // A fresh folder holding a small sample data file; the session's program folder points at it.
    QString freshAppDir(bool sample = true)
    {
        // The trailing slash lets dir + "KVL.DTA" form the file path directly.
        QString dir = m_dir.filePath(QString::number(++m_n)) + QLatin1Char('/');
        QDir().mkpath(dir);
        Schema::createDataFile(dir + "KVL.DTA", QStringLiteral("示例商贸"));
        if (sample) {
            // This connection exists only inside the block, so it is gone before the caller builds
            // the data module.
            Connection c;
            c.connect(dir + "KVL.DTA", Schema::databasePassword());
            SampleData::write(c, SampleData::small());
        }
        // Set last, so a data module built after this call reads the file just prepared.
        session().setAppDir(dir);
        return dir;
    }

    // Captions of the visible fields only, in field order.
    QStringList visibleCaptions(const Dataset &d)
    {
        QStringList r;
        for (const FieldDef &f : d.fields())
            if (f.visible)
                r << f.caption();
        return r;
    }

private slots:
    void creationReadsPh()
    {
        const QString dir = freshAppDir();
        {
            Connection c;
            c.connect(dir + "KVL.DTA", Schema::databasePassword());
            // The picture is three bytes, compared byte for byte below.
            c.exec("UPDATE PH SET pass='abc', JPEG=X'FFD8FF'");
        }
        // An empty transcript means building the module showed no message.
        MessageRecorder rec;
        TDataModKvl dm;
        QVERIFY(session().connected());
        QVERIFY(rec.transcript().isEmpty());
        QCOMPARE(session().companyName(), QStringLiteral("示例商贸"));
        QCOMPARE(session().loginPassword(), QStringLiteral("abc"));
        QCOMPARE(session().backgroundPicture(), QByteArray("\xFF\xD8\xFF"));
        QCOMPARE(session().bbh36(), QStringLiteral("3.6"));
        // These six datasets are open straight after construction, while DataSfk (checked next) is
        // not.
        for (Dataset *d : {&dm.DataDm_dw, &dm.DataDm_spdw, &dm.DataDm_spcd, &dm.DataDm_splb, &dm.DataDm_zg, &dm.DataKcsp})
            QVERIFY(d->isActive());
        QVERIFY(!dm.DataSfk.isActive());
        // The small sample has 12 partners; joinedListRereadsAfterPost relies on the same count.
        QCOMPARE(dm.DataDm_dw.recordCount(), 12);
        QCOMPARE(BaseQueries::dataSfk(), dm.DataSfk.sql());
        QCOMPARE(dm.reportLink("RmSfk_kcmx"), &dm.DataSfk_kcmx);
        // A report name with no linked dataset gives nullptr.
        QCOMPARE(dm.reportLink("RmNothing"), nullptr);
    }

    void emptyPasswordAndPicture()
    {
        // Without sample data, PH's pass and JPEG stay as the new file has them, and both read
        // back empty.
        freshAppDir(false);
        TDataModKvl dm;
        QVERIFY(session().connected());
        QVERIFY(session().loginPassword().isEmpty());
        QVERIFY(session().backgroundPicture().isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("damaged file") << "damaged";
        QTest::newRow("file of another password") << "password";
        QTest::newRow("file held by another opener") << "held";
    }
    void failures()
    {
        QFETCH(QString, damage);
        const QString dir = freshAppDir(false);
        // Declared outside the branches, so in the "held" case it stays connected while the data
        // module tries to open the file.
        Connection holder;
        if (damage == "damaged") {
            // The first 100 bytes are overwritten with 'x', so the file no longer opens.
            QFile f(dir + "KVL.DTA");
            f.open(QIODevice::ReadWrite);
            f.seek(0);
            f.write(QByteArray(100, 'x'));
        } else if (damage == "password") {
            QFile::remove(dir + "KVL.DTA");
            // The file is made again with "another", so it does not open with
            // Schema::databasePassword().
            Connection::createDataFile(dir + "KVL.DTA", "another");
        } else {
            holder.connect(dir + "KVL.DTA", Schema::databasePassword());
        }
        MessageRecorder rec;
        TDataModKvl dm;
        QVERIFY(!session().connected());
        // Whatever the cause, the user sees exactly one message, the fixed kConnectFailed text, as
        // a warning.
        QCOMPARE(rec.texts(), QStringList{QString::fromUtf8(TDataModKvl::kConnectFailed)});
        QCOMPARE(rec.transcript().first().kind, MessageKind::Warning);
    }

    void fieldLists()
    {
        freshAppDir();
        TDataModKvl dm;
        dm.DataSfk.open();
        QStringList names;
        for (const FieldDef &f : dm.DataSfk.fields())
            names << f.name;
        // The first 14 field names, in this order.
        QCOMPARE(names.mid(0, 14), QString("id 制单日期 类别 单号 dw_id xszg_id 应收款金额（出货） 结帐、应付款金额（进货） 应收款余额 员工姓名 备注 结帐 单位名称 结帐单号").split(' '));
        // Captions differ from the field names, which the forms rely on to show amounts as
        // "出货（应收款）".
        QCOMPARE(dm.DataSfk.field("应收款金额（出货）").caption(), QStringLiteral("出货（应收款）金额"));
        QCOMPARE(dm.DataSfk.field("结帐、应付款金额（进货）").caption(), QStringLiteral("结帐、进货（应付款）金额"));
        QVERIFY(dm.DataSfk.field("应收款余额").readOnly);
        QCOMPARE(dm.DataSfk.field("制单日期").type, ValueType::DateTime);

        dm.DataSfk_jz.open();
        // The same field has a different caption in DataSfk_jz than in DataSfk, while the date
        // display format is shared.
        QCOMPARE(dm.DataSfk_jz.field("结帐、应付款金额（进货）").caption(), QStringLiteral("进货（应付款）金额"));
        QCOMPARE(dm.DataSfk_jz.field("制单日期").displayFormat, dm.DataSfk.field("制单日期").displayFormat);

        // The extra condition keeps the statistics query to a few documents. The query holds both
        // sfk.备注 and a plain 备注: the qualified one is 60 wide, the other 20.
        dm.DataTJ_sp.setSql(GoodsStatsFilter::linesSql() + " where sfk.id < 5");
        dm.DataTJ_sp.open();
        QCOMPARE(dm.DataTJ_sp.field("sfk.备注").size, 60);
        QCOMPARE(dm.DataTJ_sp.field("sl").caption(), QStringLiteral("数量"));
        QCOMPARE(dm.DataTJ_sp.field("备注").size, 20);
        QCOMPARE(dm.DataTJ_sp.field("进货（应付款）金额").type, ValueType::Money);

        // The master is put on a row first, because the detail datasets show the lines of the
        // current DataSfk row.
        dm.DataSfk.first();
        dm.DataSfk_kcmx.open();
        dm.DataSfk_jzmx.open();
        QCOMPARE(visibleCaptions(dm.DataSfk_kcmx), QString("商品名称 商品类别 商品产地 计量单位 数量 单价 金额 备注").split(' '));
        QCOMPARE(visibleCaptions(dm.DataSfk_jzmx),
                 QString("制单日期 类别 单号 出货（应收款）金额 进货（应付款）金额 本次结帐金额").split(' '));
        QCOMPARE(dm.DataDm_splb.fields().at(0).name, QStringLiteral("拼音简码"));
    }

    void detailsFollowTheDocumentList()
    {
        freshAppDir();
        TDataModKvl dm;
        // Ordered by id, so the walk below visits every document once.
        dm.DataSfk.setSql(BaseQueries::dataSfk() + " order by sfk.id");
        dm.DataSfk.open();
        dm.DataSfk_kcmx.open();
        dm.DataSfk_jzmx.open();
        Connection &c = dm.ConKVL;
        // Counts the rows of the given query for one document id, bound as parameter 1.
        auto count = [&](const QString &sql, qint64 id) {
            Statement st(c, sql);
            st.bind(1, Value::integer(id));
            st.next();
            return int(st.int64(0));
        };
        for (dm.DataSfk.first(); !dm.DataSfk.eof(); dm.DataSfk.next()) {
            const qint64 id = dm.DataSfk.value("id").toInt();
            QCOMPARE(dm.DataSfk_kcmx.recordCount(), count("SELECT count(*) FROM kcmx WHERE sf_id=?", id));
            QCOMPARE(dm.DataSfk_jzmx.recordCount(), count("SELECT count(*) FROM jzmx WHERE sf_id=?", id));
        }
    }

    void joinedListRereadsAfterPost()
    {
        freshAppDir();
        TDataModKvl dm;
        dm.DataSfk.open();
        // A settled shipment keeps its settlement's number through an edit; a shipment no
        // settlement took moves to another partner (a settled one may not) and shows his name.
        Statement st(dm.ConKVL, "SELECT sfid_mx, (SELECT 单号 FROM sfk WHERE id=jzmx.sf_id), "
                                "(SELECT min(id) FROM sfk WHERE 类别='出货' AND id NOT IN (SELECT sfid_mx FROM jzmx)) "
                                "FROM jzmx LIMIT 1");
        // Yields the first settled shipment (sfid_mx), the number of the settlement that took it,
        // and the lowest shipment id that no settlement line names.
        QVERIFY(st.next());
        const qint64 id = st.int64(0), open = st.int64(2);
        const QString settlement = st.text(1);
        QVERIFY(dm.DataSfk.locate("id", Value::integer(id)));
        dm.DataSfk.edit();
        dm.DataSfk.setValue("备注", Value(QStringLiteral("改过")));
        dm.DataSfk.post();
        // 结帐单号 and 应收款余额 are not stored in sfk, so matching values after post show the joined row
        // was read again.
        QCOMPARE(dm.DataSfk.value("结帐单号").toString(), settlement);
        QCOMPARE(dm.DataSfk.value("应收款余额").moneyUnits(), 0);
        QVERIFY(dm.DataSfk.locate("id", Value::integer(open)));
        // Gives a different partner within 1..12. For example, dw_id 12 gives 1 and dw_id 3 gives
        // 4.
        const qint64 other = dm.DataSfk.value("dw_id").toInt() % 12 + 1;
        dm.DataSfk.edit();
        dm.DataSfk.setValue("dw_id", Value::integer(other));
        dm.DataSfk.post();
        Statement name(dm.ConKVL, "SELECT 单位名称 FROM 往来单位 WHERE id=?");
        name.bind(1, Value::integer(other));
        QVERIFY(name.next());
        // The joined partner name follows the new dw_id.
        QCOMPARE(dm.DataSfk.value("单位名称").toString(), name.text(0));
        // Reads sfk directly, to check that both edits reached the table.
        Statement stored(dm.ConKVL, "SELECT (SELECT 备注 FROM sfk WHERE id=?), (SELECT dw_id FROM sfk WHERE id=?)");
        stored.bind(1, Value::integer(id));
        stored.bind(2, Value::integer(open));
        QVERIFY(stored.next());
        QCOMPARE(stored.text(0), QStringLiteral("改过"));
        QCOMPARE(stored.int64(1), other);
    }

    void linesOfANewDocumentStandInEditState()
    {
        freshAppDir();
        TDataModKvl dm;
        // id=0 and id<0 cannot both hold, so the query matches no line, as for a new document.
        dm.DataKcmx.setSql("select * from kcmx where id=0 and id<0");
        dm.DataKcmx.open();
        // Even with no rows, the dataset opens in insert state on one new line and in batch mode.
        QCOMPARE(dm.DataKcmx.state(), Dataset::State::Insert);
        QCOMPARE(dm.DataKcmx.recordCount(), 1);
        QVERIFY(dm.DataKcmx.batchMode());
        // Cancelled and closed before the SQL is changed.
        dm.DataKcmx.cancel();
        dm.DataKcmx.close();
        // With lines: edit state on the first line.
        dm.DataKcmx.setSql("select *  from kcmx where sf_id=1");
        dm.DataKcmx.open();
        QCOMPARE(dm.DataKcmx.state(), Dataset::State::Edit);
        // The line edited is the first, recNo 1.
        QCOMPARE(dm.DataKcmx.recNo(), 1);
    }

    void goodsNameCutToFifteenCharacters()
    {
        freshAppDir();
        TDataModKvl dm;
        // Twenty characters, five over the limit checked below.
        const QString twenty = QString("一二三四五六七八九十").repeated(2);
        dm.DataKcsp.first();
        dm.DataKcsp.edit();
        dm.DataKcsp.setValue("商品名称", Value(twenty));
        dm.DataKcsp.post();
        const qint64 goods = dm.DataKcsp.value("id").toInt();
        dm.DataKcmx.setSql(QString("select *  from kcmx where kcsp_id=%1").arg(goods));
        dm.DataKcmx.open();
        // When no line uses the goods yet, the new line gets its kcsp_id so that the name is
        // looked up.
        if (dm.DataKcmx.value("kcsp_id").isNull())
            dm.DataKcmx.setValue("kcsp_id", Value::integer(goods));
        QCOMPARE(dm.DataKcmx.value("kcsp_spmc").toString(), twenty.left(15));
    }
};

QTEST_MAIN(TestDataModule)
#include "test_datamodule.moc"
