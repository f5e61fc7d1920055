// Tidy, rebuild and import through the maintenance dialog on real data files:
// what each purge removes and keeps, what a rebuild keeps, an import that keeps
// every id and reference, and every refusal leaving the file as it was.
#include "DbErrorText.h"
#include "DialogFixture.h"
#include "FileDialogAnswers.h"
#include "MaintenanceTexts.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "NamedPipe.h"
#include "OlderBooks.h"
#include "PasswordHash.h"
#include "TestDataFiles.h"
#include "Zzlsjk.h"

#include <QDateEdit>
#include <QRadioButton>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

using namespace kvl;
using namespace kvl::dialogtest;

namespace {

// Lists the age ranges in 序号 order as "start-end", with an open end left empty: the rows (1,0,45)
// and (2,46,NULL) give "0-45,46-".
const QString kRanges = QStringLiteral(
    "SELECT group_concat(起始天数 || '-' || ifnull(截止天数, '')) FROM (SELECT * FROM 账龄区间 ORDER BY 序号)");

// Joins ids with commas for an SQL IN list; {3, 7} gives "3,7".
QString idList(const QList<qint64> &ids)
{
    QStringList s;
    for (qint64 id : ids)
        s << QString::number(id);
    return s.join(QLatin1Char(','));
}

} // namespace

// Every test starts from a freshly set-up application folder with the sample data file open, and
// tears it down afterwards.
class TestTidyImport : public QObject
{
    Q_OBJECT
    AppFolder m_app;

    // Clicks 整理数据库 with `option` chosen and the question answered Yes.
    QStringList tidy(QRadioButton *TFMzlsjk::*option, const QDate &day = QDate())
    {
        // A fresh dialog each call. The option is a pointer to one of its radio buttons, and the
        // date is set only when a valid day is given, so purges without a date keep the dialog's
        // own. The click handler is called directly, and the messages it shows are returned in
        // order.
        TFMzlsjk d;
        (d.*option)->setChecked(true);
        if (day.isValid())
            d.rq->setDate(day);
        MessageRecorder messages;
        messages.queueAnswer(QMessageBox::Yes);
        d.SpeedButton1Click();
        return messages.texts();
    }

    // Ids from one query on the open file, so kept and gone rows can be compared as lists.
    QList<qint64> column(const char *sql) { return ids(current(), QString::fromUtf8(sql)); }

    // An older data file: the small sample of another seed, its own company and password.
    QString olderFile(const QString &name = QStringLiteral("OLD.DTA"))
    {
        // The counter is shared by every call in the process, so each older file gets its own
        // name, "1-OLD.DTA", "2-OLD.DTA" and so on, even when one test makes several.
        static int n = 0;
        QString path = m_app.path(QStringLiteral("%1-%2").arg(++n).arg(name));
        makeSampleFile(path, QStringLiteral("老版本商行"), false, 4711);
        // The older file keeps its password as plain text, its dh_ysk counter moves 7 ahead, and
        // it gets one layout row and one template, so imports can show which of these are taken
        // and which are not.
        execOn(path, QStringLiteral("UPDATE PH SET pass='jiu', dh_ysk=dh_ysk+7;"
                                    "INSERT INTO GridColSelect(Fname, UserID, TitleCaption, ColWidth, ColIndex) "
                                    "VALUES('往来单位', 0, '单位名称', 80, 1);"
                                    "INSERT INTO report(Name, Template) VALUES('老模板', X'00')"));
        return path;
    }

    // Opens a file with the program's database password and digests its business. withPassword is
    // passed on as given; imports compare with false because the imported password is stored
    // hashed.
    QByteArray digestOf(const QString &path, bool withPassword = true)
    {
        Connection c;
        c.connect(path, Schema::databasePassword());
        return businessDigest(c, withPassword);
    }

    // What the dialog says when `older` (its password "jiu") is imported through it: through
    // `dialog` when given, else through a dialog of its own.
    QStringList importThroughDialog(const QString &older, TFMzlsjk *dialog = nullptr)
    {
        // The password prompt for the older file is queued before the click. The file dialog's
        // answer and the message recorder are set up before BsjClick, so both are in place when
        // the click asks for them.
        ModalHandlers h;
        h.enqueue(typePassword(QStringLiteral("jiu")));
        // A dialog of its own lives in the optional until this function returns, so the pointer
        // stays valid through the click.
        std::optional<TFMzlsjk> own;
        if (!dialog)
            dialog = &own.emplace();
        FileDialogAnswers files;
        files.choose(older);
        MessageRecorder messages;
        dialog->BsjClick();
        return messages.texts();
    }

    void rebuildThroughDialog(const QString &password = QString())
    {
        ModalHandlers h;
        // With a password given, the rebuild meets two password prompts, and both get the same
        // text.
        if (!password.isEmpty())
            h.enqueue(typePassword(password)).enqueue(typePassword(password));
        TFMzlsjk d;
        MessageRecorder messages;
        messages.queueAnswer(QMessageBox::Yes);
        d.xtchjClick();
        // Every rebuild here must end with the done message; any other last message fails the
        // calling test at once.
        QCOMPARE(messages.texts().last(), MaintenanceTexts::rebuildDone());
    }

private slots:
    void init() { m_app.setUp(); }
    void cleanup() { m_app.tearDown(); }

    void onlyCompactingKeepsTheContent()
    {
        // A digest taken before tidying, to show that compacting alone leaves the business as it
        // was.
        const QByteArray before = businessDigest(current());
        ProgressLog progress;
        // RadioButton1 is the tidy that only compacts: the question, then done.
        QCOMPARE(tidy(&TFMzlsjk::RadioButton1),
                 (QStringList{MaintenanceTexts::tidyQuestion(), MaintenanceTexts::tidyDone()}));
        // Exactly one progress text is logged, and no progress is still shown afterwards.
        QCOMPARE(progress.texts, QStringList{MaintenanceTexts::tidyProgress()});
        QVERIFY(!progress.isProgressShown());
        QVERIFY(session().data() && session().connected());
        QCOMPARE(businessDigest(current()), before);
    }

    void aFailedCompactionSaysSoAndKeepsTheFile()
    {
        // The file's bytes as closed, to show the failed compaction did not change them.
        const QByteArray before = m_app.closedBytes();
        QStringList texts;
        {
            // Writes past 16 KB fail as on a full disk: the compacted copy cannot be written.
            testdata::FileSizeLimit full(16 * 1024);
            texts = tidy(&TFMzlsjk::RadioButton1);
        }
        // The question, then one failure text.
        QCOMPARE(texts.size(), 2);
        // Not the engine's "database or disk is full" or "disk I/O error": what the user can do about it.
        QVERIFY2(texts.last() == Messages::withLineBreaks(NativeError::conditionText(NativeError::DiskFull))
                     || texts.last() == Messages::withLineBreaks(NativeError::conditionText(NativeError::DiskError)),
                 qPrintable(texts.last()));
        QVERIFY(session().data() && session().connected());
        // The same bytes, and no temporary "~" copy or "-journal" file left in the program's
        // folder.
        QCOMPARE(m_app.closedBytes(), before);
        QVERIFY(QDir(session().appDir())
                    .entryList({QStringLiteral("~*"), QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    }

    void aPurgeKeptWhenTheCompactionFailsIsTold()
    {
        // Partners enough for a megabyte at the end of the file; the purge touches only the
        // pages before them, while the compacted copy meets the size limit, as on a disk
        // that fills up.
        const qint64 before = QFileInfo(m_app.data()).size();
        current().exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
            "INSERT INTO 往来单位(id, 单位名称, 备注) SELECT 100000 + i, '填充' || i, hex(randomblob(100)) FROM n"));
        // The change journal's notes of the padding go, as the program's start trims them:
        // the purge's own notes then take the journal's pages before the padding.
        current().exec(QStringLiteral("DELETE FROM 变更记录"));
        const qint64 linksBefore = scalar(current(), QStringLiteral("SELECT count(*) FROM jzmx"));
        QStringList texts;
        {
            // The limit is the process's file-size limit and holds only inside this block, so the
            // checks after it can write freely.
            testdata::FileSizeLimit full(rlim_t(before + 300 * 1024 + 100));
            texts = tidy(&TFMzlsjk::RadioButton2);
        }
        // Two messages: the question, then the report that the purge was kept but the file was not
        // compacted.
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.first(), MaintenanceTexts::tidyQuestion());
        const QString told = Messages::withLineBreaks(MaintenanceTexts::purgedNotCompacted(QString()));
        // The report must carry a reason after the fixed text, and no Latin letters, so no engine
        // message in English reaches the user.
        QVERIFY2(texts.last().startsWith(told) && texts.last().size() > told.size(), qPrintable(texts.last()));
        QVERIFY2(!texts.last().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(texts.last()));
        QVERIFY(session().data() && session().connected());
        // The links are gone, so the purge was kept even though the compaction failed; linksBefore
        // shows there was something to remove.
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM jzmx")), 0);
        QVERIFY(linksBefore > 0);
    }

    void purgingEverythingSettled()
    {
        // A mark left on an open document must not make it go with the settled ones.
        const qint64 open = scalar(
            current(),
            QStringLiteral("SELECT min(id) FROM sfk WHERE 类别<>'结帐' AND id NOT IN (SELECT sfid_mx FROM jzmx)"));
        current().exec(QStringLiteral("UPDATE sfk SET 结帐=1 WHERE id=%1").arg(open));
        // Documents some settlement links to; all of them and their goods lines must go.
        const QList<qint64> settled = column("SELECT sfid_mx FROM jzmx");
        QVERIFY(!settled.isEmpty());
        // What must stay: documents that are neither settlements nor settled, and goods lines of
        // documents no settlement links to, both in id order to compare as lists.
        const QList<qint64> keptDocs =
            column("SELECT id FROM sfk WHERE 类别<>'结帐' AND id NOT IN (SELECT sfid_mx FROM jzmx) ORDER BY id");
        const QList<qint64> keptLines =
            column("SELECT id FROM kcmx WHERE sf_id NOT IN (SELECT sfid_mx FROM jzmx) ORDER BY id");
        QVERIFY(keptDocs.contains(open));

        // RadioButton2 purges everything settled, and the last message must be done.
        QCOMPARE(tidy(&TFMzlsjk::RadioButton2).last(), MaintenanceTexts::tidyDone());
        // No settlements and no links are left, and no document or goods line of a settled
        // document remains.
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM sfk WHERE 类别='结帐'")), qint64(0));
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM jzmx")), qint64(0));
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM sfk WHERE id IN (%1)").arg(idList(settled))),
                 qint64(0));
        QCOMPARE(
            scalar(current(), QStringLiteral("SELECT count(*) FROM kcmx WHERE sf_id IN (%1)").arg(idList(settled))),
            qint64(0));
        // Exactly the kept documents and lines remain, and every 结帐 mark has been cleared,
        // including the one set above.
        QCOMPARE(column("SELECT id FROM sfk ORDER BY id"), keptDocs);
        QCOMPARE(column("SELECT id FROM kcmx ORDER BY id"), keptLines);
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM sfk WHERE 结帐<>0")), qint64(0));
    }

    void purgingWhatWasSettledUpToADay()
    {
        // The day of a settlement in the middle, given a time of day (as an
        // imported older file may carry), so it also shows that the whole of the
        // chosen day counts.
        const QList<qint64> settlements = column("SELECT id FROM sfk WHERE 类别='结帐' ORDER BY 制单日期, id");
        QVERIFY(settlements.size() >= 4);
        // The middle settlement gets a 14:00 time of day on its own date, so a purge comparing
        // whole timestamps with midnight would miss it.
        current().exec(QStringLiteral("UPDATE sfk SET 制单日期=substr(制单日期,1,10)||' 14:00:00' WHERE id=%1")
                           .arg(settlements[settlements.size() / 2]));
        const QString middle = textOf(
            current(), QStringLiteral("SELECT 制单日期 FROM sfk WHERE id=%1").arg(settlements[settlements.size() / 2]));
        QVERIFY(!middle.endsWith(QStringLiteral("00:00:00")));
        // The chosen day is the date part of that settlement, "yyyy-MM-dd".
        const QDate day = QDate::fromString(middle.left(10), QStringLiteral("yyyy-MM-dd"));
        // Settlements dated on or before that day by their first 10 characters; this text is
        // reused as a subquery in the lists below.
        const QString upTo =
            QStringLiteral("SELECT id FROM sfk WHERE 类别='结帐' AND substr(制单日期,1,10)<='%1'").arg(middle.left(10));
        // What must go: those settlements and the documents they settled. What must stay: the
        // links of later settlements, and every document that is in neither group.
        const QList<qint64> gone = ids(current(), upTo);
        const QList<qint64> goneDocs =
            ids(current(), QStringLiteral("SELECT sfid_mx FROM jzmx WHERE sf_id IN (%1)").arg(upTo));
        const QList<qint64> laterLinks =
            ids(current(), QStringLiteral("SELECT id FROM jzmx WHERE sf_id NOT IN (%1) ORDER BY id").arg(upTo));
        const QList<qint64> keptDocs =
            ids(current(), QStringLiteral("SELECT id FROM sfk WHERE id NOT IN (%1) AND id NOT IN (SELECT sfid_mx FROM "
                                          "jzmx WHERE sf_id IN (%1)) ORDER BY id")
                               .arg(upTo));
        // Each group must be non-empty, or the checks below would pass trivially.
        QVERIFY(!gone.isEmpty() && !goneDocs.isEmpty() && !laterLinks.isEmpty());
        // A 结帐 mark on the last kept document, which the purge must clear without removing it.
        current().exec(QStringLiteral("UPDATE sfk SET 结帐=1 WHERE id=%1").arg(keptDocs.last()));

        // RadioButton3 purges settlements up to the given day.
        QCOMPARE(tidy(&TFMzlsjk::RadioButton3, day).last(), MaintenanceTexts::tidyDone());
        QCOMPARE(
            scalar(current(), QStringLiteral("SELECT count(*) FROM sfk WHERE id IN (%1)").arg(idList(gone + goneDocs))),
            qint64(0));
        QCOMPARE(
            scalar(current(), QStringLiteral("SELECT count(*) FROM kcmx WHERE sf_id IN (%1)").arg(idList(goneDocs))),
            qint64(0));
        // Exactly the kept documents remain.
        QCOMPARE(column("SELECT id FROM sfk ORDER BY id"), keptDocs);
        // Later settlements keep their links, and no link names a document that is gone.
        QCOMPARE(column("SELECT id FROM jzmx ORDER BY id"), laterLinks);
        // No link and no goods line may name a document that is no longer there.
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM jzmx WHERE sf_id NOT IN (SELECT id FROM sfk) "
                                                  "OR sfid_mx NOT IN (SELECT id FROM sfk)")),
                 qint64(0));
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM kcmx WHERE sf_id NOT IN (SELECT id FROM sfk)")),
                 qint64(0));
        // Every 结帐 mark is cleared, including the one set on a kept document.
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM sfk WHERE 结帐<>0")), qint64(0));
    }

    void answeringNoChangesNothing_data()
    {
        QTest::addColumn<bool>("rebuild");
        QTest::newRow("tidy") << false;
        QTest::newRow("rebuild") << true;
    }

    // Both tidy and rebuild ask one question first; answering No must change nothing.
    void answeringNoChangesNothing()
    {
        QFETCH(bool, rebuild);
        const QByteArray before = m_app.closedBytes();
        ProgressLog progress;
        {
            TFMzlsjk d;
            // The purge-everything option is chosen, so a tidy that ran would change the file.
            d.RadioButton2->setChecked(true);
            MessageRecorder messages;
            messages.queueAnswer(QMessageBox::No);
            if (rebuild)
                d.xtchjClick();
            else
                d.SpeedButton1Click();
            // The only message is the question, recorded as a question.
            QCOMPARE(messages.texts().size(), 1);
            QCOMPARE(messages.transcript().first().kind, MessageKind::Question);
        }
        // No progress was logged, and the closed file's bytes are as before.
        QVERIFY(progress.texts.isEmpty());
        QCOMPARE(m_app.closedBytes(), before);
    }

    void aFailingPurgeChangesNothingAndStillCompacts()
    {
        // The trigger aborts any delete from kcmx. The text between {B} and {E} is what the user
        // must be shown: the purge fails, while the compaction after it still runs.
        current().exec(QStringLiteral("CREATE TRIGGER refuse_purge BEFORE DELETE ON kcmx BEGIN SELECT RAISE(ABORT, "
                                      "'{B}明细被保护，不能删除{E}'); END"));
        const QByteArray before = businessDigest(current());
        const QStringList texts = tidy(&TFMzlsjk::RadioButton2);
        // Question, the trigger's text without its markers, then done.
        QCOMPARE(texts, (QStringList{MaintenanceTexts::tidyQuestion(), QStringLiteral("明细被保护，不能删除"),
                                     MaintenanceTexts::tidyDone()}));
        // The failed purge left the business exactly as it was.
        QCOMPARE(businessDigest(current()), before);
    }

    void rebuildKeepsPasswordCompanyPictureAndTemplates()
    {
        // Gives the file a password, a picture, two templates, a layout row, two credit limits, a
        // backup setting and its own age ranges, so the rebuild can show which of these stay.
        current().exec(QStringLiteral(
            "UPDATE PH SET pass='重建口令', JPEG=X'FFD8FFE000104A464946', dh_ysk=41;"
            "INSERT INTO report(Name, Template) VALUES('01_出货单', X'7B7D'), ('02_进货单', X'7B2274223A317D');"
            "INSERT INTO GridColSelect(Fname, UserID, TitleCaption, ColWidth, ColIndex) VALUES('办理业务', 0, '单号', "
            "90, 2);"
            "INSERT INTO 信用额度(dw_id, 信用额度) VALUES(1, 50000), (2, 70000);"
            "INSERT INTO 系统设置(名称, 值) VALUES('自动备份份数', '7');"
            "DELETE FROM 账龄区间; INSERT INTO 账龄区间 VALUES (1, 0, 45), (2, 46, NULL)"));
        // The login password becomes the hash of 重建口令, and the file stores that same hash, so
        // session and file agree before the rebuild.
        session().setLoginPassword(PasswordHash::hashed(QStringLiteral("重建口令")));
        current().exec(QStringLiteral("UPDATE PH SET pass='%1'").arg(session().loginPassword()));
        const QString reports = QStringLiteral(
            "SELECT group_concat(Id || Name || hex(Template), ';') FROM (SELECT * FROM report ORDER BY Id)");
        // The templates before the rebuild, as id, name and hex content, to compare afterwards.
        const QString templatesBefore = textOf(current(), reports);
        ProgressLog progress;
        rebuildThroughDialog(QStringLiteral("重建口令"));
        QCOMPARE(progress.texts, QStringList{MaintenanceTexts::rebuildProgress()});
        // Every business table, the layouts and the credit limits are emptied.
        for (const char *table : {"jzmx", "kcmx", "sfk", "公司员工", "计量单位", "商品产地", "商品类别", "商品资料",
                                  "往来单位", "GridColSelect", "信用额度"})
            QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(table))),
                     qint64(0));
        // All seven counters are joined into one text; "0000000" means each is back to 0.
        QCOMPARE(textOf(current(), QStringLiteral("SELECT dw||zg||sp||sfk||dh_ysk||dh_yfk||dh_sk FROM PH")),
                 QStringLiteral("0000000"));
        // Password hash, company name, picture and templates are all kept.
        QCOMPARE(textOf(current(), QStringLiteral("SELECT pass FROM PH")), session().loginPassword());
        QCOMPARE(textOf(current(), QStringLiteral("SELECT UserName FROM PH")), QStringLiteral("杭州测试商行"));
        QCOMPARE(textOf(current(), QStringLiteral("SELECT hex(JPEG) FROM PH")), QStringLiteral("FFD8FFE000104A464946"));
        QCOMPARE(textOf(current(), reports), templatesBefore);
        QVERIFY(!templatesBefore.isEmpty());
        // The backup settings stay with the file; the limits went with their partners.
        QCOMPARE(textOf(current(), QStringLiteral("SELECT 值 FROM 系统设置 WHERE 名称='自动备份份数'")),
                 QStringLiteral("7"));
        // The age ranges stay like the templates.
        QCOMPARE(textOf(current(), kRanges), QStringLiteral("0-45,46-"));
    }

    void aFailingRebuildEmptiesNothing()
    {
        // The trigger aborts any delete from 公司员工, so the rebuild fails partway.
        current().exec(QStringLiteral("CREATE TRIGGER keep_staff BEFORE DELETE ON 公司员工 BEGIN SELECT RAISE(ABORT, "
                                      "'{B}员工不能删除{E}'); END"));
        const QByteArray before = businessDigest(current());
        TFMzlsjk d;
        MessageRecorder messages;
        messages.queueAnswer(QMessageBox::Yes);
        d.xtchjClick();
        // The rebuild question, with its carriage returns turned to line feeds, then the trigger's
        // text; no done message.
        QCOMPARE(messages.texts(),
                 (QStringList{MaintenanceTexts::rebuildQuestion().replace(QLatin1Char('\r'), QLatin1Char('\n')),
                              QStringLiteral("员工不能删除")}));
        // The failed rebuild emptied nothing: the business is the same, and the data module is
        // still connected.
        QCOMPARE(businessDigest(current()), before);
        QVERIFY(session().data() && session().connected());
    }

    void importAfterRebuildKeepsEveryIdAndReference()
    {
        const QString older = olderFile();
        // The older file gets its own credit limit and age ranges, to show which of them come
        // over.
        execOn(older, QStringLiteral("INSERT INTO 信用额度(dw_id, 信用额度) VALUES(3, 1234567);"
                                     "DELETE FROM 账龄区间; INSERT INTO 账龄区间 VALUES (1, 0, 99), (2, 100, NULL)"));
        // Digests of the older file, with and without its password, taken before the import.
        const QByteArray olderDigest = digestOf(older);
        const QByteArray olderBusiness = digestOf(older, false);
        current().exec(QStringLiteral("INSERT INTO report(Name, Template) VALUES('01_出货单', X'7B7D')"));
        // A rebuild first, so every counter is zero as the import requires. The current file then
        // gets its own layout and age ranges.
        rebuildThroughDialog();
        current().exec(QStringLiteral("INSERT INTO GridColSelect(Fname, UserID, TitleCaption, ColWidth, ColIndex) "
                                      "VALUES('办理业务', 0, '单号', 90, 2);"
                                      "DELETE FROM 账龄区间; INSERT INTO 账龄区间 VALUES (1, 0, 10), (2, 11, NULL)"));

        ProgressLog progress;
        ModalHandlers h;
        QString caption;
        // The older file's password is typed at the one prompt the import shows.
        h.enqueue(typePassword(QStringLiteral("jiu"), &caption));
        TFMzlsjk d;
        {
            FileDialogAnswers files;
            files.choose(older);
            MessageRecorder messages;
            d.BsjClick();
            // One message, done.
            QCOMPARE(messages.texts(), QStringList{MaintenanceTexts::importDone()});
            // The file dialog was asked once, to open a file, with the import's title and filter.
            const FileDialogRequest &asked = files.requests().first();
            QCOMPARE(asked.title, MaintenanceTexts::importDialogTitle());
            QCOMPARE(asked.filter, MaintenanceTexts::importFilter());
            QCOMPARE(asked.mode, FileDialogRequest::Mode::Open);
        }
        // Four progress texts in this order: the import, its documents, its lines, its
        // settlements.
        QCOMPARE(progress.texts,
                 (QStringList{MaintenanceTexts::importProgress(), MaintenanceTexts::importDocumentsProgress(),
                              MaintenanceTexts::importLinesProgress(), MaintenanceTexts::importSettlementsProgress()}));
        // FmLogin is the only modal dialog shown.
        QCOMPARE(h.shown(), QStringList{QStringLiteral("FmLogin")}); // the older file's password, asked at once
        // The older file kept its password as typed; this one keeps only its hash.
        QCOMPARE(session().loginPassword(), textOf(current(), QStringLiteral("SELECT pass FROM PH")));
        QVERIFY(session().loginPassword() != QStringLiteral("jiu")
                && PasswordHash::matches(session().loginPassword(), QStringLiteral("jiu")));
        // The company name and all the business come from the older file.
        QCOMPARE(session().companyName(), QStringLiteral("老版本商行"));
        QCOMPARE(businessDigest(current(), false), olderBusiness);
        // The older file's credit limits are taken: dw_id 3 with 1234567.
        QCOMPARE(textOf(current(), QStringLiteral("SELECT group_concat(dw_id || ':' || 信用额度) FROM 信用额度")),
                 QStringLiteral("3:1234567"));
        // The current file's templates, layouts and age ranges stay; the older file's are not taken.
        QCOMPARE(
            textOf(current(), QStringLiteral("SELECT group_concat(Name) FROM (SELECT Name FROM report ORDER BY Id)")),
            QStringLiteral("01_出货单"));
        // The current file's template, age ranges and layout stay, and the older file's are not
        // taken. The current file's picture was cleared by the rebuild, so none remains.
        QCOMPARE(textOf(current(), kRanges), QStringLiteral("0-10,11-"));
        QCOMPARE(textOf(current(), QStringLiteral("SELECT group_concat(Fname) FROM GridColSelect")),
                 QStringLiteral("办理业务"));
        QCOMPARE(textOf(current(), QStringLiteral("SELECT hex(JPEG) FROM PH")), QString());
        // The dialog shows the older file's next numbers.
        Connection c;
        // The session's data module is deleted while the older file is opened directly, then made
        // again once the older file is closed.
        delete session().data();
        c.connect(older, Schema::databasePassword());
        // The dialog's field shows the older file's dh_ysk plus one; if the older file holds 17,
        // the field shows "18".
        QCOMPARE(d.dh_ysk->text(), QString::number(scalar(c, QStringLiteral("SELECT dh_ysk FROM PH")) + 1));
        c.disconnect();
        new TDataModKvl;
        // The older file is released again and unchanged.
        QCOMPARE(digestOf(older), olderDigest);
    }

    void importLeavesTheOlderFileAndItsFolderAsTheyWere_data()
    {
        QTest::addColumn<bool>("writeAhead");
        QTest::newRow("older file with a rollback journal") << false;
        QTest::newRow("older file left in write-ahead mode") << true;
    }
    void importLeavesTheOlderFileAndItsFolderAsTheyWere()
    {
        QFETCH(bool, writeAhead);
        // The older file is moved into a folder of its own, so the folder's listing can show that
        // no file appears or stays beside it.
        const QString made = olderFile();
        const QString folder = m_app.path(QStringLiteral("older-%1").arg(writeAhead));
        QDir().mkpath(folder);
        const QString older = folder + QStringLiteral("/OLD.DTA");
        QVERIFY(QFile::rename(made, older));
        if (writeAhead) {
            // Switches the older file to write-ahead mode through the plain SQLite API and writes
            // through it. When the last connection closes, SQLite checkpoints and removes its
            // "-wal" file, so only OLD.DTA stays, as checked below.
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(older.toUtf8().constData(), &raw), SQLITE_OK);
            QCOMPARE(sqlite3_exec(raw, "PRAGMA journal_mode=WAL; UPDATE PH SET UserName='老版本商行'", nullptr, nullptr,
                                  nullptr),
                     SQLITE_OK);
            sqlite3_close(raw);
        }
        const QByteArray bytes = fileBytes(older);
        // In the SQLite file header, the byte at offset 18 is 2 for write-ahead mode and 1 for a
        // rollback journal, so this checks the file is in the intended mode.
        QCOMPARE(int(bytes.at(18)), writeAhead ? 2 : 1);
        const QStringList listing = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(listing, QStringList{QStringLiteral("OLD.DTA")});
        // The listing and modification time are kept, to show the import opened the file without
        // writing to it or leaving anything beside it.
        const QDateTime modified = QFileInfo(older).lastModified();
        rebuildThroughDialog();

        // The import succeeds, and afterwards the file's bytes, the folder's listing and the
        // modification time are exactly as before.
        QCOMPARE(importThroughDialog(older), QStringList{MaintenanceTexts::importDone()});
        QCOMPARE(session().companyName(), QStringLiteral("老版本商行"));
        QCOMPARE(fileBytes(older), bytes);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), listing);
        QCOMPARE(QFileInfo(older).lastModified(), modified);
    }

    void importRefusedUnlessEveryCounterIsZero_data()
    {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("value");
        // Each counter set to 1 on its own, and dh_sk set to NULL, must refuse the import; only
        // all zeros is accepted.
        for (const char *c : {"dw", "zg", "sp", "sfk", "dh_ysk", "dh_yfk", "dh_sk"})
            QTest::newRow(c) << QString::fromUtf8(c) << QStringLiteral("1");
        QTest::newRow("dh_sk NULL") << QStringLiteral("dh_sk") << QStringLiteral("NULL");
    }

    void importRefusedUnlessEveryCounterIsZero()
    {
        QFETCH(QString, counter);
        QFETCH(QString, value);
        // A rebuild first, so all counters are zero, then one counter is changed by the row.
        rebuildThroughDialog();
        current().exec(QStringLiteral("UPDATE PH SET %1=%2").arg(counter, value));
        const QByteArray before = m_app.closedBytes();
        TFMzlsjk d;
        FileDialogAnswers files;
        files.choose(olderFile());
        MessageRecorder messages;
        d.BsjClick();
        // The refusal comes before the file dialog is asked for a file, and the closed file is
        // left unchanged.
        QCOMPARE(messages.texts(), QStringList{MaintenanceTexts::importNeedsEmptyFile()});
        QCOMPARE(files.requests().size(), 0);
        QCOMPARE(m_app.closedBytes(), before);
    }

    void aBadOlderFileChangesNothing_data()
    {
        // Named kinds of damage are handled in the test below; any other value is SQL run on the
        // older file.
        QTest::addColumn<QString>("damage"); // SQL run on the older file, or a kind of file
        QTest::addColumn<QString>("message");
        const QString cannot = MaintenanceTexts::importCannotConnect();
        QTest::newRow("not a data file") << QStringLiteral("text") << cannot;
        QTest::newRow("another password") << QStringLiteral("password") << cannot;
        QTest::newRow("the current data file") << QStringLiteral("current") << cannot;
        QTest::newRow("a write to it cut off") << QStringLiteral("journal") << cannot;
        // Wraps a fault description in the import's refusal text, as the user is shown it.
        const auto refused = [](const QString &fault) { return MaintenanceTexts::importRefused(fault); };
        QTest::newRow("a named pipe") << QStringLiteral("pipe") << cannot;
        QTest::newRow("of a later version") << QStringLiteral("PRAGMA user_version=99")
                                            << QStringLiteral("这个数据文件来自更新的版本，请先升级本程序。");
        QTest::newRow("lacks jzmx") << QStringLiteral("DROP TABLE jzmx") << refused(QStringLiteral("没有表［jzmx］。"));
        QTest::newRow("lacks 往来单位.邮政编码")
            << QStringLiteral("ALTER TABLE 往来单位 RENAME COLUMN 邮政编码 TO 邮编")
            << refused(QStringLiteral("表［往来单位］中没有［邮政编码］。"));
        QTest::newRow("lacks PH.pass") << QStringLiteral("ALTER TABLE PH RENAME COLUMN pass TO 口令")
                                       << refused(QStringLiteral("表［PH］中没有［pass］。"));
        QTest::newRow("two PH rows") << QStringLiteral("INSERT INTO PH SELECT * FROM PH")
                                     << refused(QStringLiteral("表［PH］中应有一行，现有2行。"));
        // Rows the books refuse as they are copied: the refusal names the table and the row.
        QTest::newRow("a goods line without id") << QStringLiteral(
            "DROP TRIGGER link3_ins; CREATE TABLE k2 AS SELECT * FROM kcmx; DROP TABLE kcmx;"
            "CREATE TABLE kcmx(id, sf_id, kcsp_id, sl, dj, je, 备注);"
            "INSERT INTO kcmx SELECT * FROM k2; UPDATE kcmx SET id=NULL WHERE id=(SELECT min(id) FROM kcmx)")
                                                 << refused(QStringLiteral("表［kcmx］的第 1 行没有 id。"));
        // A staff row without an id is inserted before the copied rows, so it is the table's first
        // row.
        QTest::newRow("a staff member without id")
            << QStringLiteral("CREATE TABLE z2 AS SELECT * FROM 公司员工; DROP TABLE 公司员工;"
                              "CREATE TABLE 公司员工(id, 员工编号, 员工姓名, 联系电话, 家庭住址, 备注, 暂停);"
                              "INSERT INTO 公司员工(员工编号, 员工姓名, 暂停) VALUES('Z9', '无号员工', 0);"
                              "INSERT INTO 公司员工 SELECT * FROM z2")
            << refused(QStringLiteral("表［公司员工］的第 1 行没有 id。"));
        // The staff member with the smallest id is copied again, so that id appears twice.
        QTest::newRow("a staff member's id twice")
            << QStringLiteral("CREATE TABLE z2 AS SELECT * FROM 公司员工; DROP TABLE 公司员工;"
                              "CREATE TABLE 公司员工(id, 员工编号, 员工姓名, 联系电话, 家庭住址, 备注, 暂停);"
                              "INSERT INTO 公司员工 SELECT * FROM z2;"
                              "INSERT INTO 公司员工 SELECT id, 'Z9', 员工姓名, 联系电话, 家庭住址, 备注, 暂停 FROM z2 "
                              "WHERE id=(SELECT min(id) FROM z2)")
            << refused(QStringLiteral("表［公司员工］中 id 为 1 的记录不止一条。"));
        // kcmx gets an integer primary key back, and the row with the largest id gets id 900001
        // and a note over 20 characters, so the refusal can name that id.
        QTest::newRow("a value too wide")
            << QStringLiteral(
                   "DROP TRIGGER link3_ins; CREATE TABLE k2 AS SELECT * FROM kcmx; DROP TABLE kcmx;"
                   "CREATE TABLE kcmx(id INTEGER PRIMARY KEY, sf_id, kcsp_id, sl, dj, je, 备注);"
                   "INSERT INTO kcmx SELECT * FROM k2; UPDATE kcmx SET id=900001, "
                   "备注='这一行的备注远远超过了二十个字符的宽度限制啊啊啊' WHERE id=(SELECT max(id) FROM kcmx)")
            << refused(QStringLiteral(
                   "表［kcmx］中 id 为 900001 的记录不符合本系统的规则（［kcmx］的［备注］最多只能录入20个字符）。"));
        // Check constraints are ignored for this statement so a unit name over 20 characters can
        // be written into the older file.
        QTest::newRow("a unit's name too wide")
            << QStringLiteral("PRAGMA ignore_check_constraints=1;"
                              "INSERT INTO 计量单位(拼音简码, 计量单位) VALUES('CC', "
                              "'一种名字长过二十个字符的计量单位啊啊啊啊啊')")
            << refused(QStringLiteral("表［计量单位］中［计量单位］为“一种名字长过二十个字符的计量单位啊啊啊啊啊”的记录"
                                      "不符合本系统的规则（［计量单位］的［计量单位］最多只能录入20个字符）。"));
        // Check constraints are ignored so 暂停 can be 2, neither yes nor no.
        QTest::newRow("a partner paused neither yes nor no")
            << QStringLiteral("PRAGMA ignore_check_constraints=1; UPDATE 往来单位 SET 暂停=2 WHERE id=1")
            << refused(QStringLiteral(
                   "表［往来单位］中 id 为 1 的记录不符合本系统的规则（［往来单位］的［暂停］只能是“是”或“否”）。"));
        // je holds Chinese words for an amount instead of a number.
        QTest::newRow("words for an amount")
            << QStringLiteral("DROP TRIGGER link3_ins; CREATE TABLE k2 AS SELECT * FROM kcmx; DROP TABLE kcmx;"
                              "CREATE TABLE kcmx(id INTEGER PRIMARY KEY, sf_id, kcsp_id, sl, dj, je, 备注);"
                              "INSERT INTO kcmx SELECT * FROM k2; UPDATE kcmx SET id=900001, je='一百元' "
                              "WHERE id=(SELECT max(id) FROM kcmx)")
            << refused(QStringLiteral("表［kcmx］中 id 为 900001 的记录的［je］不是本系统能保存的一种值。"));
        // Rows that name rows the file does not have, found before anything is copied.
        QTest::newRow("a goods line naming missing goods")
            << QStringLiteral("DROP TRIGGER link3_ins; INSERT INTO kcmx(id, sf_id, kcsp_id, sl, dj, je) "
                              "SELECT 900001, max(id), 999999, 10000, 10000, 10000 FROM sfk")
            << refused(QStringLiteral(
                   "表［kcmx］中 id 为 900001 的记录的［kcsp_id］是 999999，表［商品资料］中没有这条记录。"));
        QTest::newRow("a document naming a missing partner")
            << QStringLiteral("DROP TRIGGER link1_ins; INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id) "
                              "VALUES(900001, '2020-01-01 00:00:00', '出货', 'X1', 999999)")
            << refused(QStringLiteral(
                   "表［sfk］中 id 为 900001 的记录的［dw_id］是 999999，表［往来单位］中没有这条记录。"));
        QTest::newRow("a document naming missing staff")
            << QStringLiteral("DROP TRIGGER link2_ins; INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id, xszg_id) "
                              "VALUES(900001, '2020-01-01 00:00:00', '出货', 'X1', 1, 999999)")
            << refused(QStringLiteral(
                   "表［sfk］中 id 为 900001 的记录的［xszg_id］是 999999，表［公司员工］中没有这条记录。"));
        // A line names document 999999, which does not exist, using the lowest goods id.
        QTest::newRow("a line of a missing document")
            << QStringLiteral("INSERT INTO kcmx(id, sf_id, kcsp_id, sl, dj, je) SELECT 900001, 999999, min(id), 10000, "
                              "10000, 10000 FROM 商品资料")
            << refused(
                   QStringLiteral("表［kcmx］中 id 为 900001 的记录的［sf_id］是 999999，表［sfk］中没有这条记录。"));
        // A settlement link names document 999999, which does not exist.
        QTest::newRow("a settlement of a missing document")
            << QStringLiteral("INSERT INTO jzmx(id, sf_id, sfid_mx) SELECT 900001, max(sf_id), 999999 FROM jzmx")
            << refused(
                   QStringLiteral("表［jzmx］中 id 为 900001 的记录的［sfid_mx］是 999999，表［sfk］中没有这条记录。"));
        // Two partners, then three goods, are given the same code, and the refusal gives the
        // count: 2 and 3.
        QTest::newRow("a partner code twice")
            << QStringLiteral("UPDATE 往来单位 SET 单位编号='DW重复' WHERE id IN (1, 2)")
            << refused(QStringLiteral("表［往来单位］中的［单位编号］“DW重复”出现了 2 次。"));
        QTest::newRow("a goods code twice")
            << QStringLiteral("UPDATE 商品资料 SET 商品编号='SP重复' WHERE id IN (1, 2, 3)")
            << refused(QStringLiteral("表［商品资料］中的［商品编号］“SP重复”出现了 3 次。"));
        // One category row is copied, and the first and last rows get the same name.
        QTest::newRow("a category row twice")
            << QStringLiteral("INSERT INTO 商品类别 SELECT * FROM 商品类别 LIMIT 1; "
                              "UPDATE 商品类别 SET 商品类别='五金重复' WHERE rowid IN "
                              "(SELECT max(rowid) FROM 商品类别 UNION SELECT min(rowid) FROM 商品类别)")
            << refused(QStringLiteral("表［商品类别］中的［商品类别］“五金重复”出现了 2 次。"));
        // Settled twice, the document's amount would be taken off the balance twice: its
        // links take more than it holds (written past the rule that keeps a file from it).
        QTest::newRow("a document settled twice")
            << QStringLiteral("UPDATE sfk SET 单号='CH两次' WHERE id=(SELECT sfid_mx FROM jzmx ORDER BY id LIMIT 1);"
                              "DROP TRIGGER jzmx_open_ins; INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) "
                              "SELECT sf_id, sfid_mx, 结帐金额 FROM jzmx ORDER BY id LIMIT 1")
            << refused(QStringLiteral("单据“CH两次”的结帐金额超过了单据金额。"));
        // Books the program's rules refuse, found in the books as copied (named by numbers
        // given here, as the sample's are drawn).
        const QString open =
            QStringLiteral("(SELECT min(id) FROM sfk WHERE 类别='出货' AND id NOT IN (SELECT sfid_mx FROM jzmx) "
                           "AND id IN (SELECT sf_id FROM kcmx))");
        // The first settlement, reused by the rows below.
        const QString settlement = QStringLiteral("(SELECT min(id) FROM sfk WHERE 类别='结帐')");
        // The first settlement, named 结甲, is linked to an open shipment, named 出乙, of a different
        // partner.
        QTest::newRow("a settlement of another partner's document")
            << QStringLiteral(
                   "UPDATE sfk SET 单号='结甲' WHERE id=%1; UPDATE sfk SET 单号='出乙' WHERE id=(SELECT min(id) "
                   "FROM sfk WHERE 类别='出货' AND id NOT IN (SELECT sfid_mx FROM jzmx) AND dw_id<>(SELECT "
                   "dw_id FROM sfk WHERE 单号='结甲')); INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) "
                   "SELECT (SELECT id FROM sfk WHERE 单号='结甲'), (SELECT id FROM sfk WHERE 单号='出乙'), 1")
                   .arg(settlement)
            << refused(QStringLiteral("结帐单“结甲”结了其他往来单位的单据“出乙”。"));
        // An open shipment, named 出丙, is made to settle another open document of its own partner.
        QTest::newRow("a shipment settling")
            << QStringLiteral(
                   "UPDATE sfk SET 单号='出丙' WHERE id=%1; INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) SELECT "
                   "(SELECT id FROM sfk WHERE 单号='出丙'), id, 1 FROM sfk WHERE 类别 IN ('出货', '进货') AND "
                   "dw_id=(SELECT dw_id FROM sfk WHERE 单号='出丙') AND id<>(SELECT id FROM sfk WHERE 单号='出丙') "
                   "AND id NOT IN (SELECT sfid_mx FROM jzmx) LIMIT 1")
                   .arg(open)
            << refused(QStringLiteral("单据“出丙”是出货单，不能结帐别的单据。"));
        // The shipment's total is raised by 1, so it no longer matches the sum of its lines.
        QTest::newRow("a total not its lines")
            << QStringLiteral("UPDATE sfk SET 单号='总额', 应收款金额（出货）=应收款金额（出货）+1 WHERE id=%1")
                   .arg(open)
            << refused(QStringLiteral("单据“总额”的金额与商品明细不符。"));
        // A settlement, named 结乙, is given a goods line.
        QTest::newRow("goods lines on a settlement")
            << QStringLiteral(
                   "UPDATE sfk SET 单号='结乙' WHERE id=%1; INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je) "
                   "SELECT id, (SELECT min(id) FROM 商品资料), 10000, 10000, 10000 FROM sfk WHERE 单号='结乙'")
                   .arg(settlement)
            << refused(QStringLiteral("结帐单“结乙”有商品明细。"));
        // The first two shipments get the same number.
        QTest::newRow("one number twice") << QStringLiteral(
            "UPDATE sfk SET 单号='两张' WHERE id IN (SELECT id FROM sfk WHERE 类别='出货' ORDER BY id LIMIT 2)")
                                          << refused(QStringLiteral("单号“两张”有 2 张单据。"));
        // An open shipment's kind is changed to 退货, which is none of the three kinds allowed.
        QTest::newRow("an unknown kind")
            << QStringLiteral("UPDATE sfk SET 单号='退一', 类别='退货' WHERE id=%1").arg(open)
            << refused(QStringLiteral("单据“退一”的类别“退货”不是出货、进货或结帐。"));
        // The shipment counter is at 1 while a number CH99999998 already exists, so later numbers
        // would run into it.
        QTest::newRow("counters behind the numbers")
            << QStringLiteral("UPDATE PH SET dh_ysk=1; UPDATE sfk SET 单号='CH99999998' WHERE id=%1").arg(open)
            << refused(QStringLiteral("出货单的单号计数器是 1，已有单号“CH99999998”：以后的新单据会用到已有的单号。"));
    }

    void aBadOlderFileChangesNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        // A rebuild first, so all counters are zero and only the older file's damage can cause the
        // refusal.
        rebuildThroughDialog();
        QString older = olderFile(QStringLiteral("BAD.DTA"));
        std::optional<test::NamedPipe> pipe;
        // Each named kind of damage replaces or sits beside the older file: a plain text file, a
        // file with another password, a cut-off journal next to it, a named pipe, or the current
        // data file itself.
        if (damage == QLatin1String("text")) {
            QFile::remove(older);
            writeBytes(older, "一个普通的文本文件，不是数据库。");
        } else if (damage == QLatin1String("password")) {
            QFile::remove(older);
            Connection::createDataFile(older, QStringLiteral("另一个口令"));
        } else if (damage == QLatin1String("journal")) {
            writeBytes(older + QStringLiteral("-journal"), QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7").repeated(64));
        } else if (damage == QLatin1String("pipe")) {
            QFile::remove(older);
            QVERIFY(pipe.emplace(older).made());
        } else if (damage == QLatin1String("current")) {
            // The current data file, which the open data module holds.
            older = session().appDir() + QStringLiteral("KVL.DTA"); // held by the data module
        } else {
            // An older file: written before the books kept their rules.
            Connection c;
            // The older file's rules are set aside before the row's SQL runs, so the damage can be
            // written at all.
            c.connect(older, Schema::databasePassword());
            setBooksRulesAside(c);
            c.exec(damage);
        }
        // The closed file's bytes before the attempt.
        const QByteArray before = m_app.closedBytes();
        ProgressLog progress;
        TFMzlsjk d;
        {
            FileDialogAnswers files;
            files.choose(older);
            MessageRecorder messages;
            QElapsedTimer took;
            took.start();
            d.BsjClick();
            // Nothing waits on a source: a pipe is refused at once, not when a writer comes.
            QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
            QCOMPARE(messages.texts(), QStringList{message});
        }
        // No temporary "~" file is left, the data module is still connected, the file's bytes are
        // the same, all counters are still zero, and no progress is left shown.
        QVERIFY(QDir(session().appDir()).entryList({QStringLiteral("~*")}, QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(session().data() && session().connected());
        QCOMPARE(m_app.closedBytes(), before);
        QCOMPARE(textOf(current(), QStringLiteral("SELECT dw||zg||sp||sfk||dh_ysk||dh_yfk||dh_sk FROM PH")),
                 QStringLiteral("0000000"));
        QVERIFY(!progress.isProgressShown());

        // Nothing is held: the import can be tried again, and a cancelled dialog imports nothing.
        {
            FileDialogAnswers files;
            files.cancel();
            MessageRecorder messages;
            d.BsjClick();
            QVERIFY(messages.texts().isEmpty());
        }
        QCOMPARE(m_app.closedBytes(), before);
        // A good older file then imports through the same dialog, which shows the failed attempt
        // held nothing.
        const QString good = olderFile(QStringLiteral("GOOD.DTA"));
        QCOMPARE(importThroughDialog(good, &d), QStringList{MaintenanceTexts::importDone()});
        QCOMPARE(businessDigest(current(), false), digestOf(good, false));
    }

    // Only rows come over: a trigger or view somebody put into the older file stays there.
    void importTakesNoTriggerOrViewOfTheOlderFile()
    {
        const QString older = olderFile();
        // The trigger would empty sfk whenever a partner is inserted, and the view reads sfk.
        // Neither may come over with the rows.
        execOn(older, QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON 往来单位 BEGIN DELETE FROM sfk; END;"
                                     "CREATE VIEW 全部单据 AS SELECT * FROM sfk"));
        rebuildThroughDialog();
        QCOMPARE(importThroughDialog(older), QStringList{MaintenanceTexts::importDone()});
        const qint64 documents = scalar(current(), QStringLiteral("SELECT count(*) FROM sfk"));
        QVERIFY(documents > 0);
        // Inserting a partner afterwards leaves the documents as they were, and neither name
        // exists in the current file.
        current().exec(QStringLiteral("INSERT INTO 往来单位(id, 单位名称) VALUES(900001, '新来的单位')"));
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM sfk")), documents);
        QCOMPARE(
            textOf(current(),
                   QStringLiteral("SELECT group_concat(name) FROM sqlite_master WHERE name IN ('wipe', '全部单据')")),
            QString());
    }

    void importedCountersGoOnAfterTheLargestIds()
    {
        const QString older = olderFile();
        // The older file's counters are set below its largest ids.
        execOn(older, QStringLiteral("UPDATE PH SET dw=2, sfk=0"));
        rebuildThroughDialog();
        QCOMPARE(importThroughDialog(older), QStringList{MaintenanceTexts::importDone()});
        // After the import, each counter equals its table's largest id, so new rows go on after
        // the imported ones.
        QCOMPARE(scalar(current(), QStringLiteral("SELECT dw FROM PH")),
                 scalar(current(), QStringLiteral("SELECT max(id) FROM 往来单位")));
        QCOMPARE(scalar(current(), QStringLiteral("SELECT sfk FROM PH")),
                 scalar(current(), QStringLiteral("SELECT max(id) FROM sfk")));
    }
    // What is not settled for good stays, with everything tied to it, so no open amount
    // changes: a shipment a settlement took part of (with that settlement and the purchase
    // it also took whole), and a deposit nothing took yet. The rest of the settled
    // business goes as before, both ways of tidying.
    void tidyKeepsWhatIsNotSettledForGood_data()
    {
        QTest::addColumn<bool>("byDate");
        QTest::newRow("全部已结帐") << false;
        QTest::newRow("by date") << true;
    }
    void tidyKeepsWhatIsNotSettledForGood()
    {
        QFETCH(bool, byDate);
        // The lowest-numbered open shipment, its partner and its amount. The amount must be over 2
        // so that half of it is a real part.
        const qint64 shipment = scalar(
            current(),
            QStringLiteral("SELECT min(id) FROM sfk WHERE 类别='出货' AND id NOT IN (SELECT sfid_mx FROM jzmx)"));
        const qint64 partner = scalar(current(), QStringLiteral("SELECT dw_id FROM sfk WHERE id=%1").arg(shipment));
        const qint64 amount =
            scalar(current(), QStringLiteral("SELECT 应收款金额（出货） FROM sfk WHERE id=%1").arg(shipment));
        QVERIFY(amount > 2);
        // An open purchase of the same partner, whose amount the first settlement takes whole.
        const qint64 purchase = scalar(
            current(),
            QStringLiteral(
                "SELECT min(id) FROM sfk WHERE 类别='进货' AND dw_id=%1 AND id NOT IN (SELECT sfid_mx FROM jzmx)")
                .arg(partner));
        const qint64 purchased =
            scalar(current(), QStringLiteral("SELECT 结帐、应付款金额（进货） FROM sfk WHERE id=%1").arg(purchase));
        QVERIFY(purchase > 0);
        const qint64 next = scalar(current(), QStringLiteral("SELECT max(id) FROM sfk")) + 1;
        // Two settlements. T1 takes half the shipment and all of the purchase, and its own amount
        // is what balances them. T2 is a 100000 deposit with no links. With an amount of 11 and a
        // purchase of 3, T1 takes 5 and 3 and holds 2; the shipment still has 6 open.
        current().exec(
            QStringLiteral(
                "INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id, 应收款金额（出货）, 结帐、应付款金额（进货）) VALUES "
                "(%1, '2000-01-02 00:00:00', '结帐', '结T1', %3, 0, 0), (%2, '2000-01-03 00:00:00', '结帐', '结T2', "
                "%3, 0, 100000);"
                // Its links, then its money, as the program writes a settlement.
                "INSERT INTO jzmx(sf_id, sfid_mx, 结帐金额) VALUES (%1, %5, %6), (%1, %7, %8);"
                "UPDATE sfk SET 结帐、应付款金额（进货）=%4 WHERE id=%1")
                .arg(next)
                .arg(next + 1)
                .arg(partner)
                .arg(amount / 2 - purchased)
                .arg(shipment)
                .arg(amount / 2)
                .arg(purchase)
                .arg(purchased));
        const QString openRows = QStringLiteral("SELECT group_concat(id || ':' || 应收款余额, ' ') FROM (SELECT * FROM "
                                                "单据未结 WHERE 未结金额<>0 ORDER BY id)");
        // The open amounts by document; the shipment's remaining half and T2's -100000 must both
        // be among them.
        const QString openBefore = textOf(current(), openRows);
        QVERIFY(openBefore.contains(QStringLiteral("%1:%2").arg(shipment).arg(amount - amount / 2)));
        QVERIFY(openBefore.contains(QStringLiteral("%1:-100000").arg(next + 1)));
        const qint64 settledBefore = scalar(current(), QStringLiteral("SELECT count(*) FROM jzmx"));

        // 2099-01-01 is later than every document, so the purge by date covers everything settled.
        if (byDate)
            QCOMPARE(tidy(&TFMzlsjk::RadioButton3, QDate(2099, 1, 1)).last(), MaintenanceTexts::tidyDone());
        else
            QCOMPARE(tidy(&TFMzlsjk::RadioButton2).last(), MaintenanceTexts::tidyDone());
        // No open amount changes.
        QCOMPARE(textOf(current(), openRows), openBefore);
        // The only documents still in links are the purchase, the shipment and T1, with their two
        // links. T2 stays too.
        QList<qint64> tied{purchase, shipment, next};
        std::sort(tied.begin(), tied.end());
        QCOMPARE(column("SELECT id FROM sfk WHERE id IN (SELECT sfid_mx FROM jzmx) OR id IN (SELECT sf_id FROM jzmx) "
                        "ORDER BY id"),
                 tied);
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM sfk WHERE id=%1").arg(next + 1)), qint64(1));
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM jzmx")), qint64(2));
        // There were more than two links before, so other settled business did go.
        QVERIFY(settledBefore > 2);
        // Nothing left is settled for good but what is tied to the partly settled shipment.
        QCOMPARE(
            scalar(current(), QStringLiteral("SELECT count(*) FROM 单据未结 WHERE 未结金额=0 AND id NOT IN (%1, %2)")
                                  .arg(purchase)
                                  .arg(next)),
            qint64(0));
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM sfk WHERE 结帐<>0")), qint64(0));
    }

    // A file of the layout that settled whole documents: imported, each of its links
    // takes the whole document it names, so every document is open or settled as it was.
    void importOfWholeDocumentLinks()
    {
        const QString older = olderFile();
        // Turns the older file's links into the earlier layout with no settled amount: the view
        // that reads them is dropped, the links are copied into a new jzmx without that column,
        // and the file is marked as version 5.
        execOn(older,
               QStringLiteral(
                   "DROP VIEW 单据未结; CREATE TABLE jzmx_old AS SELECT id, sf_id, sfid_mx FROM jzmx; DROP TABLE jzmx;"
                   "CREATE TABLE jzmx (id INTEGER PRIMARY KEY AUTOINCREMENT, sf_id INTEGER, sfid_mx INTEGER) STRICT;"
                   "INSERT INTO jzmx SELECT * FROM jzmx_old; DROP TABLE jzmx_old; PRAGMA user_version=5"));
        // Documents open in the older file, meaning neither settlements nor linked by any
        // settlement, to compare with what the imported file reports open.
        const QString oldOpen = QStringLiteral(
            "SELECT group_concat(id, ' ') FROM (SELECT id FROM sfk WHERE 类别<>'结帐' AND id NOT IN (SELECT sfid_mx "
            "FROM jzmx) ORDER BY id)");
        const QString before = textOn(older, oldOpen);
        QVERIFY(!before.isEmpty());
        rebuildThroughDialog();
        QCOMPARE(importThroughDialog(older), QStringList{MaintenanceTexts::importDone()});
        // The same documents are open after the import.
        QCOMPARE(textOf(current(), QStringLiteral("SELECT group_concat(id, ' ') FROM (SELECT id FROM 单据未结 JOIN sfk "
                                                  "USING (id) WHERE 类别<>'结帐' AND 未结金额<>0 ORDER BY id)")),
                 before);
        // Each link's settled amount is the whole of its document: for example, a shipment of 500
        // with 0 paid gets 500.
        QCOMPARE(
            scalar(current(), QStringLiteral("SELECT count(*) FROM jzmx j JOIN sfk d ON d.id=j.sfid_mx WHERE "
                                             "j.结帐金额 <> abs(d.应收款金额（出货）-d.结帐、应付款金额（进货）)")),
            qint64(0));
        // Links came over, and no settlement is left with an open amount.
        QVERIFY(scalar(current(), QStringLiteral("SELECT count(*) FROM jzmx")) > 0);
        QCOMPARE(scalar(current(), QStringLiteral("SELECT count(*) FROM 单据未结 o JOIN sfk USING (id) WHERE "
                                                  "类别='结帐' AND 未结金额<>0")),
                 qint64(0));
    }
};

QTEST_MAIN(TestTidyImport)
#include "test_tidy_import.moc"
