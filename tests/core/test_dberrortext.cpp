// The user's text for database errors, as one table of cases, plus the
// texts produced from real engine failures on a data file.
#include "Connection.h"
#include "DbErrorText.h"
#include "EngineConditions.h"
#include "FileConditions.h"
#include "Schema.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace kvl;

// Needed to use QList<EngineError> as a QTest data column in cases_data.
Q_DECLARE_METATYPE(QList<kvl::EngineError>)

namespace {

// What the user reads after `step` fails on the data file, as a saving window shows it.
QString textOfFailure(Connection &c, const std::function<void()> &step)
{
    // With no DbError, the fixed "no failure" text fails the contains check visibly.
    try {
        step();
    } catch (const DbError &e) {
        // The context is always "业务", as a business window's save would pass it.
        return DbErrorText(e.message(), QStringLiteral("业务"), c.errors());
    }
    return QStringLiteral("no failure");
}

// %1 takes the partner id.
const QString kPartner = QStringLiteral("INSERT INTO 往来单位(id, 单位名称) VALUES(%1, '甲')");
// About a megabyte and a half of partners in one statement.
const QString kManyPartners =
    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                   "INSERT INTO 往来单位(id, 单位名称, 备注) SELECT i, '甲' || i, hex(randomblob(100)) FROM n");

// A data file in a folder of its own, both this user's to write.
QString freshDataFile(const QString &root, const QString &name)
{
    // Each condition gets its own folder, named after it, so a chmod on one folder touches no
    // other case.
    const QString folder = root + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/KVL.DTA");
    Schema::createDataFile(path, QStringLiteral("公司"));
    return path;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Each condition brought about for real on a data file under `root`.
QString meet(const QString &condition, const QString &root)
{
    const QString path = freshDataFile(root, condition);
    Connection c;
    // These two conditions fail at connect, so they are tried before the connection opens.
    if (condition == QLatin1String("readOnlyFile")) {
        ::chmod(QFile::encodeName(path).constData(), 0444);
        return textOfFailure(c, [&] { c.connect(path, Schema::databasePassword()); });
    }
    if (condition == QLatin1String("readOnlyFolder")) {
        ::chmod(QFile::encodeName(folderOf(path)).constData(), 0555);
        // The folder is writable again before returning, so QTemporaryDir can remove it.
        const QString text = textOfFailure(c, [&] { c.connect(path, Schema::databasePassword()); });
        ::chmod(QFile::encodeName(folderOf(path)).constData(), 0755);
        return text;
    }
    // The remaining conditions fail on a statement run after a successful connect.
    c.connect(path, Schema::databasePassword());
    if (condition == QLatin1String("folderReadOnlyWhileOpen")) {
        ::chmod(QFile::encodeName(folderOf(path)).constData(), 0555);
        const QString text = textOfFailure(c, [&] { c.exec(kPartner.arg(1)); });
        ::chmod(QFile::encodeName(folderOf(path)).constData(), 0755);
        return text;
    }
    if (condition == QLatin1String("openedReadOnly")) {
        // SQLite's query_only refuses every write on this connection, though the file itself is
        // writable.
        c.exec(QStringLiteral("PRAGMA query_only=1"));
        return textOfFailure(c, [&] { c.exec(kPartner.arg(1)); });
    }
    if (condition == QLatin1String("pageLimit")) {
        // The limit is the file's size in 4096-byte pages plus one. A 40960-byte file, for
        // example, gives 11, far too little for the megabyte and a half in kManyPartners.
        c.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(QFileInfo(path).size() / 4096 + 1));
        return textOfFailure(c, [&] { c.exec(kManyPartners); });
    }
    if (condition == QLatin1String("fileSizeLimit")) {
        // Ignoring SIGXFSZ turns a write past RLIMIT_FSIZE into a failed call instead of ending
        // the test process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lower = old;
        // The soft limit is set to the present size, so any growth of the file is refused.
        lower.rlim_cur = rlim_t(QFileInfo(path).size());
        setrlimit(RLIMIT_FSIZE, &lower);
        const QString text = textOfFailure(c, [&] { c.exec(kManyPartners); });
        // The old limit is restored before returning, so later tests can write again.
        setrlimit(RLIMIT_FSIZE, &old);
        return text;
    }
    if (condition == QLatin1String("damagedPage")) {
        // sfk needs a row on the page the helper damages, and that row needs its partner 1.
        c.exec(kPartner.arg(1) + QStringLiteral("; INSERT INTO sfk(id, 类别, dw_id) VALUES(1, '出货', 1)"));
        // Disconnected first, so the page is damaged in the file rather than under an open
        // connection, then read again on reconnect.
        c.disconnect();
        test::breakTablePage(path, Schema::databasePassword(), QStringLiteral("sfk"));
        c.connect(path, Schema::databasePassword());
        return textOfFailure(c, [&] { c.exec(QStringLiteral("UPDATE sfk SET 备注='x'")); });
    }
    // Contains none of the expected phrases, so an unknown name fails its row.
    return QStringLiteral("unknown condition");
}

} // namespace

class TestDbErrorText : public QObject
{
    Q_OBJECT

private slots:
    // Every condition of the file or disk a user can meet, met for real: the text says in
    // Chinese what happened and what to do, and none of the engine's English gets through.
    void fileConditions_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("says");
        QTest::newRow("a read-only data file, at start") << "readOnlyFile"
                                                         << "数据文件是只读的";
        QTest::newRow("a read-only folder, at start") << "readOnlyFolder"
                                                      << "文件夹不能写入";
        QTest::newRow("the folder made read-only while open") << "folderReadOnlyWhileOpen"
                                                              << "文件夹不能写入";
        QTest::newRow("a file opened for reading only") << "openedReadOnly"
                                                        << "数据文件是只读的";
        QTest::newRow("full disk: the engine's page limit") << "pageLimit"
                                                            << "磁盘空间已满";
        // The engine tells a write refused past a size limit or quota only as a write error.
        QTest::newRow("a write refused: the file size limit") << "fileSizeLimit"
                                                              << "读写磁盘时出错";
        QTest::newRow("a damaged page of sfk") << "damagedPage"
                                               << "数据文件已损坏";
    }
    void fileConditions()
    {
        QFETCH(QString, condition);
        QFETCH(QString, says);
        QTemporaryDir dir;
        // As root the permissions are tried by an ordinary user, who must own the folder.
        if (test::runningAsRoot())
            QVERIFY(::chown(QFile::encodeName(dir.path()).constData(), 65534, 65534) == 0);
        // Only these three rest on permission bits, which root would pass through, so only they
        // run as an ordinary user.
        const bool permissions = condition == QLatin1String("readOnlyFile")
                                 || condition == QLatin1String("readOnlyFolder")
                                 || condition == QLatin1String("folderReadOnlyWhileOpen");
        const QString root = dir.path();
        const QString text =
            permissions ? test::asOrdinaryUser([&] { return meet(condition, root); }) : meet(condition, root);
        QVERIFY2(text.contains(says), qPrintable(text));
        // Any Latin letter counts as engine English leaking through.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(text));
        // What to do, after a blank line.
        QVERIFY2(text.contains(QStringLiteral("\r\r")) && text.endsWith(QStringLiteral("。")), qPrintable(text));
    }

    void cases_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QList<EngineError>>("errors");
        QTest::addColumn<QString>("expected");
        using E = QList<EngineError>;
        // An empty error list: the text then comes from the message alone.
        const E none;
        // Only the text between {B} and {E} is kept, without spaces, the "check failed:" prefix or
        // "(sfk)", and its Latin letters are upper-cased. Error 275 doesn't change that.
        QTest::newRow("marked rule text alone, Latin letters upper-cased")
            << "  check failed: {B}单号 is too long{E} (sfk)  " << "业务" << E{{275, "x"}} << "单号 IS TOO LONG";
        // With the markers out of order, nothing is cut, and the text comes from the error entry,
        // as in "unknown then collision".
        QTest::newRow("{E} before {B} is not cut")
            << "a{E}b{B}c" << "业务" << E{{-105121349, "d"}} << "其它用户正在新建记录，请稍候再试......";
        QTest::newRow("empty list: the message upper-cased and trimmed")
            << "  disk i/o error\t" << "业务" << none << "DISK I/O ERROR";
        // The upper-cased message is followed by advice after a blank line, \r\r.
        QTest::newRow("row changed")
            << "row gone" << "基础资料" << E{{32, "d"}} << "ROW GONE\r\r请取消修改，并重新查询相关数据。";
        // The table name inside ［］ is taken from the message into the text.
        QTest::newRow("missing goods")
            << "表［商品资料］中没有相关记录" << "业务" << E{{-535037517, "d"}}
            << "［商品资料］中没有对应的记录！\r\r记录引用失败，请重新选择！";
        QTest::newRow("missing partner")
            << "表［往来单位］中没有相关记录" << "业务" << E{{-535037517, "d"}}
            << "［往来单位］中没有对应的记录！\r\r记录引用失败，请重新选择！";
        QTest::newRow("missing staff")
            << "表［公司员工］中没有相关记录" << "业务" << E{{-535037517, "d"}}
            << "［公司员工］中没有对应的记录！\r\r记录引用失败，请重新选择！";
        QTest::newRow("missing, no table named: message unchanged")
            << "something" << "业务" << E{{-535037517, "d"}} << "SOMETHING";
        // The same error gives different texts by context: a fixed sentence under 基础资料, and under
        // 业务 "错误号：", the number, \r and the engine's text.
        QTest::newRow("referenced under master data")
            << "x" << "基础资料" << E{{-534971980, "表［sfk］中包含相关记录"}} << "已被业务单据引用过了，不能删除！";
        QTest::newRow("referenced under business")
            << "x" << "业务" << E{{-534971980, "表［sfk］中包含相关记录"}} << "错误号：-534971980\r表［sfk］中包含相关记录";
        // The computer name between the quotes comes out upper-cased ('office-pc' gives
        // OFFICE-PC), and the user's name is left out.
        QTest::newRow("locked, lower-case computer name")
            << "数据库已被机器 'office-pc' 上的用户 'Admin' 打开" << "业务" << E{{-534381846, "d"}}
            << "数据库被［OFFICE-PC］上的用户锁定，请稍后再试......";
        QTest::newRow("busy") << "x" << "业务" << E{{-105514571, "d"}} << "系统忙，请稍候再试......";
        QTest::newRow("busy, other number") << "x" << "业务" << E{{-72156238, "d"}} << "系统忙，请稍候再试......";
        // A known number later in the list wins over an unknown one before it.
        QTest::newRow("unknown then collision")
            << "x" << "业务" << E{{1299, "not null"}, {-105121349, "d"}} << "其它用户正在新建记录，请稍候再试......";
        // With no known number, the last entry's number and text are shown.
        QTest::newRow("unknown numbers: the last one stands")
            << "x" << "选列" << E{{1299, "first"}, {19, "second"}} << "错误号：19\rsecond";
    }
    void cases()
    {
        QFETCH(QString, message);
        QFETCH(QString, context);
        QFETCH(QList<EngineError>, errors);
        QFETCH(QString, expected);
        QCOMPARE(DbErrorText(message, context, errors), expected);
    }

    // The texts for failures that really happen on a data file.
    void fromTheEngine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("KVL.DTA");
        Schema::createDataFile(path, "公司");
        Connection c;
        c.connect(path, Schema::databasePassword());
        // Partner 1 is referenced by shipment 1, and no goods exist, so goods id 5 below has no
        // master row.
        c.exec("INSERT INTO 往来单位(id, 单位名称) VALUES(1, '甲'); INSERT INTO sfk(id, 类别, dw_id) VALUES(1, '出货', 1)");
        auto textOf = [&](const QString &sql, const QString &context) {
            try {
                c.exec(sql);
            } catch (const DbError &e) {
                return DbErrorText(e.message(), context, c.errors());
            }
            return QString();
        };
        QCOMPARE(textOf("DELETE FROM 往来单位 WHERE id=1", "基础资料"), QStringLiteral("已被业务单据引用过了，不能删除！"));
        QCOMPARE(textOf("INSERT INTO kcmx(sf_id, kcsp_id) VALUES(1, 5)", "业务"),
                 QStringLiteral("［商品资料］中没有对应的记录！\r\r记录引用失败，请重新选择！"));
        // Eleven characters, one over the ten that the text names.
        QCOMPARE(textOf("UPDATE 往来单位 SET 邮政编码='12345678901' WHERE id=1", "基础资料"),
                 QStringLiteral("［往来单位］的［邮政编码］最多只能录入10个字符，请缩短后再保存！"));
        // Partner id 1 already exists.
        QCOMPARE(textOf("INSERT INTO 往来单位(id) VALUES(1)", "基础资料"), QStringLiteral("其它用户正在新建记录，请稍候再试......"));
        // c still holds the file open, so a second opener is refused. The text names this
        // machine's host name, upper-cased.
        Connection second;
        try {
            second.connect(path, Schema::databasePassword());
            QFAIL("second opener admitted");
        } catch (const DbError &e) {
            QCOMPARE(DbErrorText(e.message(), "业务", second.errors()),
                     QStringLiteral("数据库被［%1］上的用户锁定，请稍后再试......").arg(QSysInfo::machineHostName().toUpper()));
        }
    }

    // Every class has a number of its own: a file of a later version is not a read-only
    // file, and a condition of the disk is not a later version.
    void classesAreDistinct()
    {
        // Fifteen numbers. A set of the same size shows no two classes share a value.
        const QList<qint32> numbers{NativeError::RowChanged,  NativeError::MissingMaster, NativeError::Referenced,
                                    NativeError::Locked,      NativeError::Busy,          NativeError::BusyAlt,
                                    NativeError::Collision,   NativeError::NotDataFile,   NativeError::BadPassword,
                                    NativeError::ReadOnlyFile, NativeError::ReadOnlyFolder, NativeError::DiskFull,
                                    NativeError::Damaged,     NativeError::DiskError,     NativeError::NewerLayout};
        QCOMPARE(QSet<qint32>(numbers.begin(), numbers.end()).size(), numbers.size());
        const DbError newer(QStringLiteral("这个数据文件来自更新的版本，请先升级本程序。"),
                            {EngineError{NativeError::NewerLayout, QString()}});
        // ConditionText gives nothing for a newer layout, so it is not reported as a file or disk
        // condition.
        QCOMPARE(ConditionText(newer), QString());
    }
};

QTEST_GUILESS_MAIN(TestDbErrorText)
#include "test_dberrortext.moc"
