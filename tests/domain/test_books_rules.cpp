// The books keep their rules whoever writes them: each case a direct write through the
// engine's own client (sqlite3) on a copy of small books the program's rules wrote, refused
// by the file itself with the program's text and the copy left as it was; and books coming
// in by a restore, broken the ways files from elsewhere are, refused with a text naming the
// fault, KVL.DTA unchanged, while sound ones come in and take the next document.
#include "BackupRestore.h"
#include "BooksCheck.h"
#include "BooksRules.h"
#include "Connection.h"
#include "DataFilePassword.h"
#include "DocumentNumber.h"
#include "DocumentRules.h"
#include "FileBytes.h"
#include "MaintenanceError.h"
#include "MaintenanceTexts.h"
#include "OneValue.h"
#include "PasswordHash.h"
#include "Schema.h"
#include "SmallBooks.h"
#include "Statement.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvl;

namespace {

constexpr qint64 U = test::kUnit;

using test::AnswerYes;

DraftLine line(qint64 sl, qint64 dj, qint64 je)
{
    return test::goodsLine(sl, dj, je);
}

DocumentDraft draft(DocumentKind kind, qint64 partner, QList<DraftLine> lines)
{
    return test::smallDraft(kind, partner, std::move(lines));
}

// The small books (SmallBooks.h) in a data file of their own at `path`.
void makeBooks(const QString &path)
{
    Schema::createDataFile(path, QStringLiteral("规则商行"));
    Connection c;
    c.connect(path, DataFilePassword());
    test::writeSmallBooks(c);
}

// What sqlite3 says running `sql` in one transaction on the file, stopping at the first error.
QString bySqlite3(const QString &path, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path, QStringLiteral("BEGIN; %1; COMMIT;").arg(sql)});
    if (!p.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not finish");
    return QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput()).trimmed();
}

QString refusal(const QString &text)
{
    return QStringLiteral("{B}%1{E}").arg(text);
}

} // namespace

class TestBooksRules : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_books;

private slots:
    void initTestCase()
    {
        m_books = m_dir.filePath(QStringLiteral("books.dta"));
        makeBooks(m_books);
        Connection c;
        c.connect(m_books, DataFilePassword());
        // The program's own writes keep every rule.
        QCOMPARE(BooksCheck::firstFault(c), QString());
        QCOMPARE(test::scalar(c, QStringLiteral("SELECT 未结金额 FROM 单据未结 WHERE id=4")), 10 * U);
    }

    void directWritesRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, const char *sql, const QString &text) {
            QTest::newRow(name) << QString::fromUtf8(sql) << refusal(text);
        };
        row("a link to another partner's document", "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (4, 3, 10000)",
            BooksRules::linkPartnerText());
        row("a shipment settling", "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (1, 5, 10000)",
            BooksRules::linkKindText());
        row("a settlement settling itself", "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (4, 4, 10000)",
            BooksRules::linkSelfText());
        row("a link taking nothing", "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (4, 5, 0)",
            BooksRules::linkPositiveText());
        row("a second link to one document",
            "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (4, 5, 50000);"
            "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (4, 5, 10000)",
            BooksRules::linkTwiceText());
        row("a link taking more than the settlement's money",
            "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (4, 5, 300000)", BooksRules::settlementOverTakenText());
        row("a settlement's link raised past its money",
            "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (4, 5, 50000);"
            "UPDATE jzmx SET 结帐金额 = 150000 WHERE sf_id = 4 AND sfid_mx = 5",
            BooksRules::settlementOverTakenText());
        row("a settlement's money lowered below its links",
            "UPDATE sfk SET 结帐、应付款金额（进货） = 100000 WHERE id = 4", BooksRules::settlementOverTakenText());
        row("a document of an unknown kind",
            "INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id) VALUES (9, '2026-01-01 00:00:00', '退货', 'TH1', 1)",
            BooksRules::documentKindText());
        row("a settled document moved to another partner", "UPDATE sfk SET dw_id = 2 WHERE id = 1",
            BooksRules::linkedChangeText());
        row("a shipment made a purchase", "UPDATE sfk SET 类别 = '进货' WHERE id = 5", BooksRules::linkedChangeText());
        row("one number twice", "UPDATE sfk SET 单号 = 'CH00000001' WHERE id = 5", BooksRules::duplicateNumberText());
        row("a line's amount not its quantity times its price", "UPDATE kcmx SET je = je + 10000 WHERE sf_id = 5",
            BooksRules::lineArithmeticText());
        row("2 x 10 = 5", "INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je) VALUES (5, 1, 20000, 100000, 50000)",
            BooksRules::lineArithmeticText());
        row("a line below zero", "UPDATE kcmx SET sl = -10000, je = -100000 WHERE sf_id = 5",
            BooksRules::lineFiguresText());
        row("goods lines on a settlement",
            "INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je) VALUES (4, 1, 10000, 10000, 10000)",
            BooksRules::linesOnlyOnGoodsText());
        row("a header that is not its lines", "UPDATE sfk SET 应收款金额（出货） = 应收款金额（出货） + 1 WHERE id = 5",
            BooksRules::headerNotLinesText());
        row("a settled document's lines changed", "UPDATE kcmx SET sl = sl * 2, je = je * 2 WHERE sf_id = 1",
            BooksRules::settledUnchangedText());
        row("a line added to a settled document",
            "INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je) VALUES (1, 1, 10000, 10000, 10000)",
            BooksRules::settledUnchangedText());
    }
    void directWritesRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        const QString copy = m_dir.filePath(QStringLiteral("copy.dta"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_books, copy));
        const QByteArray before = test::fileBytes(copy);
        const QString said = bySqlite3(copy, sql);
        QVERIFY2(said.contains(text), qPrintable(said));
        QCOMPARE(test::fileBytes(copy), before);
    }

    // What the books keep by themselves: a document written past the counters moves them on,
    // its header follows its lines, and the program's next new document takes the next number.
    void booksMoveTheirOwnFigures()
    {
        const QString copy = m_dir.filePath(QStringLiteral("own.dta"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_books, copy));
        QCOMPARE(bySqlite3(copy, QStringLiteral(
                                     "INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id, 应收款金额（出货）) VALUES "
                                     "(40, '2026-06-01 00:00:00', '出货', 'CH00000040', 1, 0);"
                                     "INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je) VALUES (40, 1, 20000, 25000, 50000),"
                                     "(40, 1, 10000, 10000, 10000)")),
                 QString());
        Connection c;
        c.connect(copy, DataFilePassword());
        QCOMPARE(test::scalar(c, QStringLiteral("SELECT sfk * 1000 + dh_ysk FROM PH")), qint64(40 * 1000 + 40));
        QCOMPARE(test::scalar(c, QStringLiteral("SELECT 应收款金额（出货） FROM sfk WHERE id = 40")), 6 * U);
        AnswerYes yes;
        DocumentDraft next = draft(DocumentKind::Shipment, 1, {line(U, U, U)});
        next.number = QStringLiteral("CH00000004"); // proposed before the write above
        const DocumentResult r = SaveGoodsDocument(c, next, yes);
        QCOMPARE(r.outcome, DocumentResult::Done);
        QCOMPARE(r.number, QStringLiteral("CH00000041"));
        QCOMPARE(r.id, 41);
        QCOMPARE(BooksCheck::firstFault(c), QString());
    }

    // A number is handed out once: one proposed to a clerk that another clerk's document took
    // and gave up again (deleted) meanwhile is not stored again; a number of the clerk's own
    // that another document of the kind has is refused, naming it.
    void numbersHandedOutOnce()
    {
        const QString copy = m_dir.filePath(QStringLiteral("numbers.dta"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_books, copy));
        Connection c;
        c.connect(copy, DataFilePassword());
        AnswerYes yes;
        DocumentDraft a = draft(DocumentKind::Shipment, 1, {line(U, U, U)});
        a.number = ProposeDocumentNumber(c, DocumentKind::Shipment);
        QCOMPARE(a.number, QStringLiteral("CH00000004"));
        DocumentDraft b = a;
        const DocumentResult taken = SaveGoodsDocument(c, b, yes);
        QCOMPARE(taken.number, QStringLiteral("CH00000004"));
        QCOMPARE(DeleteDocument(c, taken.id, yes).outcome, DocumentResult::Done);
        const DocumentResult saved = SaveGoodsDocument(c, a, yes);
        QCOMPARE(saved.outcome, DocumentResult::Done);
        QCOMPARE(saved.number, QStringLiteral("CH00000005"));
        // An old number in the counter's form typed again takes the counter's next.
        DocumentDraft old = draft(DocumentKind::Shipment, 1, {line(U, U, U)});
        old.number = QStringLiteral("CH00000002");
        QCOMPARE(SaveGoodsDocument(c, old, yes).number, QStringLiteral("CH00000006"));
        DocumentDraft typed = draft(DocumentKind::Shipment, 1, {line(U, U, U)});
        typed.number = QStringLiteral("手写-1");
        QCOMPARE(SaveGoodsDocument(c, typed, yes).outcome, DocumentResult::Done);
        const DocumentResult refused = SaveGoodsDocument(c, typed, yes);
        QCOMPARE(refused.outcome, DocumentResult::Refused);
        QCOMPARE(refused.message, QStringLiteral("单号“手写-1”已经被其他单据使用，请改用其他单号！"));
        QCOMPARE(refused.field, QStringLiteral("单号"));
        QCOMPARE(test::scalar(c, QStringLiteral("SELECT count(*) FROM sfk WHERE 单号 = '手写-1'")), 1);
        // Every shipment saved moves the counter, one with a number of its own too; the refused one did not.
        QCOMPARE(test::scalar(c, QStringLiteral("SELECT dh_ysk FROM PH")), 7);
    }

    // Books coming in by a restore: each broken as an older program or another writer could
    // leave them (the rules of the file set aside first, as an earlier version had none).
    void restoreAdmitsOnlySoundBooks_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("fault"); // empty: admitted
        QTest::newRow("sound") << QString() << QString();
        QTest::newRow("a link to another partner's document")
            << "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (4, 3, 10000)"
            << "结帐单“结00000001”结了其他往来单位的单据“CH00000002”。";
        QTest::newRow("a shipment settling") << "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (5, 3, 10000)"
                                             << "单据“CH00000003”是出货单，不能结帐别的单据。";
        QTest::newRow("a document settled twice by one settlement")
            << "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (4, 5, 10000), (4, 5, 10000)"
            << "单据“CH00000003”结帐了 2 次。";
        QTest::newRow("a link taking more than its document")
            << "DROP TRIGGER jzmx_open_upd; UPDATE jzmx SET 结帐金额 = 210000 WHERE sfid_mx = 1"
            << "单据“CH00000001”结帐的金额超过了它的金额。";
        QTest::newRow("a settlement taking more than its money")
            << "UPDATE sfk SET 结帐、应付款金额（进货） = 100000 WHERE id = 4"
            << "结帐单“结00000001”所结的金额超过了它的实收/实付金额和所用的预收/预付款。";
        QTest::newRow("a total that is not its lines") << "UPDATE sfk SET 应收款金额（出货） = 1 WHERE id = 5"
                                                       << "单据“CH00000003”的金额与商品明细不符。";
        QTest::newRow("goods lines on a settlement")
            << "INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je) VALUES (4, 1, 10000, 10000, 10000)"
            << "结帐单“结00000001”有商品明细。";
        QTest::newRow("two documents with one number") << "UPDATE sfk SET 单号 = 'CH00000001' WHERE id = 5"
                                                       << "单号“CH00000001”有 2 张单据。";
        QTest::newRow("an unknown kind") << "UPDATE sfk SET 类别 = '退货' WHERE id = 5"
                                         << "单据“CH00000003”的类别“退货”不是出货、进货或结帐。";
        QTest::newRow("a document of a partner that does not exist")
            << "PRAGMA foreign_keys=OFF; DROP TRIGGER link1_upd; UPDATE sfk SET dw_id = 77 WHERE id = 5"
            << "单据“CH00000003”的往来单位不存在。";
        QTest::newRow("a link to a document that does not exist")
            << "DROP TRIGGER jzmx_open_ins; INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (4, 99, 10000)"
            << "结帐单“结00000001”结了一张不存在的单据。";
        QTest::newRow("counters behind the numbers")
            << "UPDATE PH SET dh_ysk = 1"
            << "出货单的单号计数器是 1，已有单号“CH00000003”：以后的新单据会用到已有的单号。";
        QTest::newRow("the change journal missing") << "DROP TABLE 变更记录"
                                                    << "没有表［变更记录］。";
        QTest::newRow("a column too many") << "ALTER TABLE 往来单位 ADD COLUMN 传真 TEXT"
                                           << "表［往来单位］中多了［传真］。";
        QTest::newRow("a width rule missing, a name too long")
            << "CREATE TABLE w AS SELECT * FROM 往来单位; DROP TABLE 往来单位; "
               "CREATE TABLE 往来单位(id INTEGER PRIMARY KEY, 单位编号, 单位名称, 联系人, 联系电话, 邮政编码, "
               "通信地址, "
               "备注, 暂停); INSERT INTO 往来单位 SELECT * FROM w; DROP TABLE w; "
               "UPDATE 往来单位 SET 单位名称 = printf('%.80c', '长') WHERE id = 2"
            << "［往来单位］的［单位名称］最多只能录入60个字符，请缩短后再保存！";
    }
    void restoreAdmitsOnlySoundBooks()
    {
        QFETCH(QString, damage);
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("KVL.DTA")), broken = dir.filePath(QStringLiteral("b.dta")),
                      backup = dir.filePath(QStringLiteral("b.kvl"));
        makeBooks(data);
        QVERIFY(QFile::copy(m_books, broken));
        if (!damage.isEmpty()) {
            QCOMPARE(bySqlite3(broken,
                               BooksRules::dropStatements().join(QStringLiteral("; ")) + QStringLiteral("; ") + damage),
                     QString());
        }
        BackupRestore::backup(broken, backup);
        const QByteArray before = test::fileBytes(data);
        QString said;
        try {
            BackupRestore::restore(backup, data);
        } catch (const MaintenanceError &e) {
            said = e.message();
        }
        QCOMPARE(said, fault.isEmpty() ? QString() : MaintenanceTexts::backupBreaksRules(fault));
        if (!fault.isEmpty())
            QCOMPARE(test::fileBytes(data), before);
        // Refused or admitted (whole, the rules with it), the program saves its next document there.
        Connection c;
        c.connect(data, DataFilePassword());
        AnswerYes yes;
        QCOMPARE(SaveGoodsDocument(c, draft(DocumentKind::Shipment, 1, {line(U, U, U)}), yes).outcome,
                 DocumentResult::Done);
        QCOMPARE(BooksCheck::firstFault(c), QString());
        c.disconnect(); // the program holds its file alone
        QVERIFY(bySqlite3(data, QStringLiteral("UPDATE kcmx SET je = je + 10000 WHERE sf_id = 5"))
                    .contains(refusal(BooksRules::lineArithmeticText())));
    }

    // A password kept as typed by a file from elsewhere comes in as its hash.
    void restoredPasswordIsHashed()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("KVL.DTA")), plain = dir.filePath(QStringLiteral("p.dta")),
                      backup = dir.filePath(QStringLiteral("p.kvl"));
        makeBooks(data);
        QVERIFY(QFile::copy(m_books, plain));
        QCOMPARE(bySqlite3(plain, QStringLiteral("UPDATE PH SET pass = 'laoban'")), QString());
        BackupRestore::backup(plain, backup);
        BackupRestore::restore(backup, data);
        Connection c;
        c.connect(data, DataFilePassword());
        Statement st(c, QStringLiteral("SELECT pass FROM PH"));
        QVERIFY(st.next());
        QVERIFY(PasswordHash::isHash(st.text(0)));
        QVERIFY(PasswordHash::matches(st.text(0), QStringLiteral("laoban")));
    }
};

QTEST_GUILESS_MAIN(TestBooksRules)
#include "test_books_rules.moc"
