// The business window offscreen on the small sample: the partner picked through
// the real partner list, the four list conditions against plain SQL, footer and
// colours, command enabling, deletion through the window, the editors opened
// for new and existing documents, the reload after the settlement editor, the
// two partner reports, export and the side bar's opening steps.
#include "ButtonEdit.h"
#include "ClerkAtKeyboard.h"
#include "DataGrid.h"
#include "DocumentsFixture.h"
#include "DocumentsWindows.h"
#include "EveryWorkingWindow.h"
#include "FileDialogAnswers.h"
#include "LineRules.h"
#include "MasterListWindow.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ModalResult.h"
#include "ReportPreview.h"
#include "ReportTemplates.h"
#include "ReportVariables.h"
#include "TypeText.h"
#include "WorkingWindows.h"
#include "yw.h"
#include "yw_jch.h"
#include "yw_jz.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

namespace {

// Marks a document as open: it is not a settlement itself, and no jzmx row names it as a settled
// document. The IS NOT NULL filter matters because in SQL a NOT IN against a subquery that yields
// a NULL is never true, so one link with an empty sfid_mx would hide every document. The same text
// is pasted into plain SQL here and compared with what the window lists.
const char *kOpen = "sfk.类别<>'结帐' AND sfk.id NOT IN (SELECT sfid_mx FROM jzmx WHERE sfid_mx IS NOT NULL)";

// The window as the side bar leaves it, in a panel of its own, over the sample.
struct Business
{
    // Members are built in declaration order, so the data file, the data module and the panel all
    // exist before this body runs. They are destroyed in reverse: the panel goes first and takes
    // its child window with it, while the data module is still alive.
    Business()
    {
        // The report templates go into the data file before the window opens, so the report
        // commands can find them.
        ReportTemplates::store(data.conn());
        // Sizes the panel to 1000 x 700 and makes the window its child with WA_DeleteOnClose, so
        // closing the window frees it.
        w = openBusinessWindow(panel);
    }

    // Picks `id` in the real partner list, as 选定 does.
    void choose(qint64 id)
    {
        // Each handler queued here is given a dialog that opens while `h` lives. It must be queued
        // before the click, because the picker is run and closed inside dwButtonClick.
        ModalHandlers h;
        h.enqueue([id](QDialog &d) {
            auto &picker = static_cast<MasterListWindow &>(d);
            // The locate moves the picker's own dataset onto the partner. If the id is absent the
            // test fails here, before BSelectClick could choose whatever row is current.
            QVERIFY(picker.dataset()->locate(QStringLiteral("id"), Value::integer(id)));
            picker.BSelectClick();
        });
        w->dwButtonClick();
        // Any dialog that opened with no handler waiting would make this count non-zero.
        QCOMPARE(h.unexpected(), 0);
    }

    // Reads the ids in the dataset's row order, without sorting. Comparing the result with SQL
    // ordered by id therefore also checks that the list is ordered by id.
    QList<qint64> listedIds()
    {
        QList<qint64> ids;
        const Dataset &s = data.dm().DataSfk;
        const int f = s.fieldIndex(QStringLiteral("id"));
        for (int i = 0; i < s.recordCount(); ++i)
            ids << s.valueAt(i, f).toInt();
        return ids;
    }
    // Runs any SQL and collects its first column as integers. A query with no rows gives an empty
    // list.
    QList<qint64> ids(const QString &sql)
    {
        QList<qint64> out;
        Statement st(data.conn(), sql);
        while (st.next())
            out << st.int64(0);
        return out;
    }
    // Moves the document list onto `id`. Returns false when no listed row has it, so the result
    // also tells whether a document is listed at all.
    bool locate(qint64 id) { return data.dm().DataSfk.locate(QStringLiteral("id"), Value::integer(id)); }

    // The partner with the most settlements: it has open, settled and settling documents.
    qint64 busyPartner()
    {
        // Counts settlement rows per partner, most first, and breaks ties by the smaller dw_id. On
        // the same sample the same partner is picked every time.
        return data.scalar(
            "SELECT dw_id FROM sfk WHERE 类别='结帐' GROUP BY dw_id ORDER BY count(*) DESC, dw_id LIMIT 1");
    }

    // The partner of the most settlements chosen, all of its documents listed, the settled too.
    qint64 chooseBusyPartnerWithAll()
    {
        // Choosing a partner lists only its open documents, with the box unticked. The click then
        // ticks CheckJZ, so settled documents and settlements are listed as well.
        const qint64 partner = busyPartner();
        choose(partner);
        w->CheckJZ->click();
        return partner;
    }

    // Declared before `panel` and `w`, so the data module outlives the window built on it.
    DocumentsData data;
    QWidget panel;
    TFMyw *w;
};

// Finds a tool button by object name; it is null if the window has none of that name.
QToolButton *button(TFMyw &w, const char *name)
{
    return w.findChild<QToolButton *>(QString::fromLatin1(name));
}
// Finds a menu action by object name, in the same way as a tool button.
QAction *item(TFMyw &w, const char *name)
{
    return w.findChild<QAction *>(QString::fromLatin1(name));
}

} // namespace

// Every test builds its own Business or DocumentsData. Each one writes the sample into a fresh
// temporary directory, so no test sees another test's writes.
class TestBusinessWindow : public QObject
{
    Q_OBJECT

private slots:
    // Enter in dw opens the picker on the first partner in code order whose name starts
    // with the typed text; choosing fills dw and dwid and lists the partner's open documents.
    void enterOpensPickerOnTypedName()
    {
        Business b;
        // Takes the sixth active partner in code order and uses the first two characters of its
        // name as the typed text. SQLite's substr counts characters, not bytes, so two Chinese
        // characters compare as two.
        const QString name =
            b.data.text("SELECT 单位名称 FROM 往来单位 WHERE 暂停=0 ORDER BY 单位编号 LIMIT 1 OFFSET 5");
        const QString prefix = name.left(2);
        // The expected partner is the first active one in code order whose name starts with that
        // prefix. It may be a different partner from the one the prefix was taken from.
        const qint64 expected =
            b.data.scalar(QStringLiteral("SELECT id FROM 往来单位 WHERE 暂停=0 AND substr(单位名称,1,2)='%1' "
                                         "ORDER BY 单位编号 LIMIT 1")
                              .arg(prefix));
        b.w->dw->setText(prefix);
        ModalHandlers h;
        qint64 positioned = -1;
        QString caption;
        h.enqueue([&](QDialog &d) {
            auto &picker = static_cast<MasterListWindow &>(d);
            positioned = picker.dataset()->value(QStringLiteral("id")).toInt();
            caption = d.windowTitle();
            picker.BSelectClick();
        });
        QTest::keyClick(b.w->dw, Qt::Key_Return);
        QCoreApplication::processEvents(); // the picker opens after the key
        QCOMPARE(h.shown().size(), 1);
        QCOMPARE(caption, QStringLiteral("选择往来单位"));
        QCOMPARE(positioned, expected);
        QCOMPARE(b.w->dwid->text(), QString::number(expected));
        QCOMPARE(b.w->dw->text(),
                 b.data.text(QStringLiteral("SELECT 单位名称 FROM 往来单位 WHERE id=%1").arg(expected)));
        QCOMPARE(b.w->partnerId(), expected);
        // After choosing, the list must hold exactly that partner's open documents, in id order.
        QCOMPARE(
            b.listedIds(),
            b.ids(QStringLiteral("SELECT id FROM sfk WHERE dw_id=%1 AND %2 ORDER BY id").arg(expected).arg(kOpen)));
    }

    // Letters of the typed prefix are compared as typed, for the name and then the code.
    void pickerPrefixKeepsLetterCase()
    {
        Business b;
        // Here is how the three cases below trace. Typing "Abc" must find 9802, even though 9801's
        // code 0000a sorts first, so the comparison keeps case. Typing "Qx" matches no name, since
        // 'q小写' starts with a lower-case q. It falls through to the code Qx1 and finds 9804.
        b.data.conn().exec(QStringLiteral("INSERT INTO 往来单位(id, 单位编号, 单位名称, 暂停) VALUES "
                                          "(9801, '0000a', 'abc小写商行', 0), (9802, '0000b', 'Abc大写商行', 0), "
                                          "(9803, '0000c', 'q小写', 0), (9804, 'Qx1', '另一家', 0)"));
        for (const auto &[typed, expected] : {std::pair{"Abc", 9802}, std::pair{"abc", 9801}, std::pair{"Qx", 9804}}) {
            b.w->dw->setText(QString::fromLatin1(typed));
            ModalHandlers h;
            qint64 positioned = -1;
            h.enqueue([&](QDialog &d) {
                auto &picker = static_cast<MasterListWindow &>(d);
                positioned = picker.dataset()->value(QStringLiteral("id")).toInt();
                // Only the row the picker stood on is checked, so it is left with 返回 and nothing
                // is chosen.
                picker.BreturnClick();
            });
            QTest::keyClick(b.w->dw, Qt::Key_Return);
            QCoreApplication::processEvents(); // the picker opens after the key
            QCOMPARE(positioned, qint64(expected));
        }
    }

    // Leaving the picker with 返回 changes neither the partner nor the list.
    void pickerLeftWithoutChoice()
    {
        Business b;
        const qint64 partner = b.busyPartner();
        b.choose(partner);
        const QList<qint64> before = b.listedIds();
        const QString name = b.w->dw->text();
        ModalHandlers h;
        h.enqueue([](QDialog &d) { static_cast<MasterListWindow &>(d).BreturnClick(); });
        int opened = 0;
        // Any reload of the document list would emit opened. Using the window as the context
        // object disconnects the slot if the window is freed.
        connect(&b.data.dm().DataSfk, &Dataset::opened, b.w, [&] { ++opened; });
        // SpeedButton1 opens the same partner picker; the queued handler leaves it at once.
        b.w->SpeedButton1->click();
        QCOMPARE(h.shown().size(), 1);
        QCOMPARE(opened, 0);
        QCOMPARE(b.w->dw->text(), name);
        QCOMPARE(b.w->partnerId(), partner);
        QCOMPARE(b.listedIds(), before);
    }

    // The four conditions, the date as a bound midnight, the footer, the last row current.
    void listConditions_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("fromDate");
        QTest::newRow("open only") << false << false;
        QTest::newRow("every document") << true << false;
        QTest::newRow("open, from a date") << false << true;
        QTest::newRow("every document, from a date") << true << true;
    }
    void listConditions()
    {
        QFETCH(bool, all);
        QFETCH(bool, fromDate);
        Business b;
        const qint64 partner = b.busyPartner();
        // Two open documents on either side of midnight of the start day.
        const QList<qint64> open =
            b.ids(QStringLiteral("SELECT id FROM sfk WHERE dw_id=%1 AND %2 ORDER BY id").arg(partner).arg(kOpen));
        QVERIFY(open.size() >= 2);
        // The start day is the partner's earliest document date plus 20 days. substr(…,1,10) keeps
        // only the date part of the stored timestamp text.
        const QDate day =
            QDate::fromString(
                b.data.text(QStringLiteral("SELECT substr(min(制单日期),1,10) FROM sfk WHERE dw_id=%1").arg(partner)),
                Qt::ISODate)
                .addDays(20);
        // The two updates place open[0] at exactly midnight of the start day and open[1] one
        // second before it. A `>= day 00:00:00` bound keeps the first and drops the second, which
        // the checks further down rely on.
        b.data.conn().exec(QStringLiteral("UPDATE sfk SET 制单日期='%1 00:00:00' WHERE id=%2")
                               .arg(day.toString(Qt::ISODate))
                               .arg(open[0]));
        b.data.conn().exec(QStringLiteral("UPDATE sfk SET 制单日期='%1 23:59:59' WHERE id=%2")
                               .arg(day.addDays(-1).toString(Qt::ISODate))
                               .arg(open[1]));

        b.choose(partner);
        // The settings are made in the same order as a user would: box, date, whether the date
        // applies.
        b.w->CheckJZ->setChecked(all);
        b.w->qshrq->setDate(day);
        b.w->setStartDateApplies(fromDate);
        if (all)
            b.w->CheckJZClick();

        // Builds the condition the window is expected to use, from the same pieces. Example:
        // all=false and fromDate=true gives dw_id, then kOpen, then the midnight bound.
        QString where = QStringLiteral("dw_id=%1").arg(partner);
        if (!all)
            where += QStringLiteral(" AND ") + QString::fromUtf8(kOpen);
        if (fromDate)
            where += QStringLiteral(" AND 制单日期>='%1 00:00:00'").arg(day.toString(Qt::ISODate));
        const QList<qint64> expected = b.ids("SELECT id FROM sfk WHERE " + where + " ORDER BY id");
        QVERIFY(!expected.isEmpty());
        QCOMPARE(b.listedIds(), expected);
        QCOMPARE(b.listedIds().contains(open[0]), true);
        // open[1] was placed before the bound, so it is listed only when no start date applies.
        QCOMPARE(b.listedIds().contains(open[1]), !fromDate);
        const Dataset &s = b.data.dm().DataSfk;
        // After every load the last row must be current.
        QCOMPARE(s.currentIndex(), s.recordCount() - 1);

        // Footer: count and sums of the listed rows; settled rows and settlements add no balance.
        const DataGrid &g = *b.w->Grid;
        // Computes in SQL what the footer should show. total() gives 0.0 on no rows, so it never
        // returns NULL. The balance column adds receivable minus payable for open rows only, so
        // settled rows and settlements add nothing.
        Statement st(b.data.conn(), "SELECT count(*), total(应收款金额（出货）), total(结帐、应付款金额（进货）),"
                                    " total(CASE WHEN "
                                        + QString::fromUtf8(kOpen)
                                        + " THEN 应收款金额（出货）-结帐、应付款金额（进货） ELSE 0 END)"
                                          " FROM sfk WHERE "
                                        + where);
        QVERIFY(st.next());
        // Starts at -1, so a footerSum that writes nothing cannot match a real sum.
        auto sum = [&](const char *field) {
            qint64 units = -1;
            g.footerSum(0, g.columnOfField(QString::fromUtf8(field)), &units);
            return units;
        };
        // Column 0 carries the footer's label and column 1 the row count.
        QCOMPARE(g.footerText(0, 0), QStringLiteral("合计"));
        QCOMPARE(g.footerText(0, 1).toLongLong(), st.int64(0));
        QCOMPARE(sum("应收款金额（出货）"), qint64(st.value(1).toDouble()));
        QCOMPARE(sum("结帐、应付款金额（进货）"), qint64(st.value(2).toDouble()));
        QCOMPARE(sum("应收款余额"), qint64(st.value(3).toDouble()));

        // Unticking the start date lists every date again.
        if (fromDate) {
            b.w->setStartDateApplies(false);
            QVERIFY(b.listedIds().contains(open[1]));
        }
    }

    // The box lists again on every change of its state, not only on a mouse click.
    void settledBoxListsOnEveryChange_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("space key") << "key";
        QTest::newRow("accessible toggle") << "toggle";
    }

    void settledBoxListsOnEveryChange()
    {
        QFETCH(QString, way);
        Business b;
        // The panel is shown so the check box can take focus and receive the space key.
        b.panel.show();
        const qint64 partner = b.busyPartner();
        b.choose(partner);
        const QList<qint64> open =
            b.ids(QStringLiteral("SELECT id FROM sfk WHERE dw_id=%1 AND %2 ORDER BY id").arg(partner).arg(kOpen));
        const QList<qint64> all = b.ids(QStringLiteral("SELECT id FROM sfk WHERE dw_id=%1 ORDER BY id").arg(partner));
        // The partner must have settled documents, or the two lists below could not differ.
        QVERIFY(all.size() > open.size());
        QCOMPARE(b.listedIds(), open);
        const auto change = [&] {
            if (way == "key") {
                b.w->CheckJZ->setFocus();
                QTest::keyClick(b.w->CheckJZ, Qt::Key_Space);
            } else {
                // The accessibility toggle action changes the box's state without any mouse or key
                // event.
                QAccessible::queryAccessibleInterface(b.w->CheckJZ)
                    ->actionInterface()
                    ->doAction(QAccessibleActionInterface::toggleAction());
            }
        };
        change();
        QVERIFY(b.w->CheckJZ->isChecked());
        QCOMPARE(b.listedIds(), all);
        change();
        QVERIFY(!b.w->CheckJZ->isChecked());
        QCOMPARE(b.listedIds(), open);
    }

    // Settled documents and settlements on peach; settlements brown, purchases green.
    void rowColours()
    {
        Business b;
        const qint64 partner = b.chooseBusyPartnerWithAll();
        // A default-constructed QColor is invalid. It stands for "no colour set" in the expected
        // background and text of a row.
        const QColor none, peach(255, 198, 140), brown(174, 87, 0), green(0, 128, 0);
        const QString p = QString::number(partner);
        struct Case
        {
            QString sql;
            QColor background, text;
        };
        // Four cases: an open shipment, an open purchase, a settled shipment (any shipment named
        // in jzmx) and a settlement. Each gives its first match's expected colours.
        const Case cases[] = {
            {"SELECT id FROM sfk WHERE 类别='出货' AND dw_id=" + p + " AND " + kOpen, none, none},
            {"SELECT id FROM sfk WHERE 类别='进货' AND dw_id=" + p + " AND " + kOpen, none, green},
            {"SELECT id FROM sfk WHERE 类别='出货' AND dw_id=" + p + " AND id IN (SELECT sfid_mx FROM jzmx)", peach,
             none},
            {"SELECT id FROM sfk WHERE 类别='结帐' AND dw_id=" + p, peach, brown},
        };
        int checked = 0;
        for (const Case &c : cases) {
            const QList<qint64> found = b.ids(c.sql);
            // A case the sample does not contain for this partner is skipped. The count check
            // below still requires at least three cases to be met.
            if (found.isEmpty())
                continue;
            const int row = int(b.listedIds().indexOf(found.first()));
            QVERIFY2(row >= 0, qPrintable(c.sql));
            // rowColourHook returns a callable that takes a row index of the document list.
            const RowColours rc = b.w->Grid->rowColourHook()(row);
            QCOMPARE(rc.background, c.background);
            QCOMPARE(rc.text, c.text);
            ++checked;
        }
        QVERIFY(checked >= 3);
    }

    // The detail grid shows goods lines, or for a settlement the documents it settled.
    void detailFollowsTheDocument()
    {
        Business b;
        const qint64 partner = b.chooseBusyPartnerWithAll();
        const qint64 settlement =
            b.data.scalar(QStringLiteral("SELECT min(id) FROM sfk WHERE 类别='结帐' AND dw_id=%1").arg(partner));
        const qint64 shipment = b.data.scalar(
            QStringLiteral("SELECT min(sf_id) FROM kcmx JOIN sfk ON sfk.id=kcmx.sf_id WHERE dw_id=%1").arg(partner));
        QVERIFY(b.locate(settlement));
        // On a settlement the detail grid is bound to DataSfk_jzmx and shows its jzmx links. On a
        // shipment it is bound to DataSfk_kcmx and shows its kcmx lines. Both row counts are
        // checked against SQL.
        QCOMPARE(b.w->DBGridEh1->dataset(), &b.data.dm().DataSfk_jzmx);
        QCOMPARE(b.w->DBGridEh1->model()->rowCount(),
                 int(b.data.scalar(QStringLiteral("SELECT count(*) FROM jzmx WHERE sf_id=%1").arg(settlement))));
        QVERIFY(b.locate(shipment));
        QCOMPARE(b.w->DBGridEh1->dataset(), &b.data.dm().DataSfk_kcmx);
        QCOMPARE(b.w->DBGridEh1->model()->rowCount(),
                 int(b.data.scalar(QStringLiteral("SELECT count(*) FROM kcmx WHERE sf_id=%1").arg(shipment))));
    }

    // After a save or a delete the detail grid shows the lines the data file holds.
    void detailShowsWhatWasSaved()
    {
        // Money values are held in units of 1/10000, so 3 * U is a quantity of 3. The deposit test
        // below shows the same scale: a typed 200 is stored as 2000000.
        constexpr qint64 U = 10000;
        Business b;
        const qint64 partner = b.busyPartner();
        b.choose(partner);
        auto shown = [&] {
            const Dataset *detail = b.w->DBGridEh1->dataset();
            QStringList rows;
            for (int i = 0; i < detail->recordCount(); ++i)
                rows << QStringLiteral("%1/%2")
                            .arg(detail->valueAt(i, detail->fieldIndex(QStringLiteral("sl"))).moneyUnits())
                            .arg(detail->valueAt(i, detail->fieldIndex(QStringLiteral("je"))).moneyUnits());
            rows.sort();
            return rows;
        };
        auto stored = [&](qint64 id) {
            QStringList rows;
            Statement st(b.data.conn(), QStringLiteral("SELECT sl, je FROM kcmx WHERE sf_id=%1").arg(id));
            while (st.next())
                rows << QStringLiteral("%1/%2").arg(st.int64(0)).arg(st.int64(1));
            rows.sort();
            return rows;
        };
        const Dataset &s = b.data.dm().DataSfk;
        MessageRecorder rec;

        // A new shipment of two lines.
        ModalHandlers h;
        h.enqueue([&](QDialog &d) {
            // Two lines are typed: goods 2 at 3 × 5 = 15, and goods 4 at 1 × 7 = 7. The last line
            // passes next=false, so no empty line is left appended before the save.
            b.data.typeLine(2, 3 * U, 5 * U, 15 * U);
            b.data.typeLine(4, U, 7 * U, 7 * U, false);
            QTest::mouseClick(static_cast<TFMyw_jch &>(d).Bsave, Qt::LeftButton);
        });
        item(*b.w, "PMysk")->trigger();
        // The new document's id is read from the PH counter row, and the list must stand on it
        // after the save.
        const qint64 id = b.data.scalar("SELECT sfk FROM PH");
        QCOMPARE(s.value(QStringLiteral("id")).toInt(), id);
        QCOMPARE(stored(id).size(), 2);
        QCOMPARE(shown(), stored(id));

        // Edited: one quantity changed, the other line deleted.
        h.enqueue([&](QDialog &d) {
            auto &ed = static_cast<TFMyw_jch &>(d);
            Dataset &lines = b.data.dm().DataKcmx;
            lines.first();
            lines.edit();
            lines.setValue(QStringLiteral("sl"), Value::money(9 * U));
            lines.setValue(QStringLiteral("je"), Value::money(45 * U));
            lines.post();
            lines.last();
            rec.queueAnswer(QMessageBox::Yes);
            ed.N2Click();
            QTest::mouseClick(ed.Bsave, Qt::LeftButton);
        });
        QVERIFY(b.locate(id));
        item(*b.w, "NBedit")->trigger();
        QCOMPARE(stored(id), QStringList{QStringLiteral("%1/%2").arg(9 * U).arg(45 * U)});
        QCOMPARE(s.value(QStringLiteral("id")).toInt(), id);
        QCOMPARE(shown(), stored(id));

        // Deleted: the list ends on its last document, the detail shows that one's lines.
        rec.queueAnswer(QMessageBox::Yes);
        item(*b.w, "NBcut")->trigger();
        QCOMPARE(b.data.scalar(QStringLiteral("SELECT count(*) FROM sfk WHERE id=%1").arg(id)), 0ll);
        QVERIFY(s.value(QStringLiteral("id")).toInt() != id);
        QCOMPARE(shown(), stored(s.value(QStringLiteral("id")).toInt()));
        QCOMPARE(h.unexpected(), 0);
        // One recorded question comes from deleting the line and one from deleting the document.
        QCOMPARE(rec.texts().size(), 2); // the two questions
    }

    // A settlement changed and kept by answering Yes to the save question after 取消,
    // with the real boxes: the list is read again, and its footer balance is the
    // data file's.
    void settlementSavedAfterCancelReloads()
    {
        Business b;
        // A settlement of two documents: one of them is taken out.
        const qint64 settlement = b.data.scalar(
            QStringLiteral("SELECT max(sf_id) FROM (SELECT sf_id FROM jzmx GROUP BY sf_id HAVING count(*) >= 2)"));
        const qint64 partner = b.data.scalar(QStringLiteral("SELECT dw_id FROM sfk WHERE id=%1").arg(settlement));
        b.choose(partner);
        b.w->CheckJZ->click();
        const qint64 freed =
            b.data.scalar(QStringLiteral("SELECT min(sfid_mx) FROM jzmx WHERE sf_id=%1").arg(settlement));
        QVERIFY(settlement > 0 && freed > 0);
        QVERIFY(b.locate(settlement));
        using A = ClerkAtKeyboard::Answer;
        // The act deletes the link to `freed` in the settlement editor, then presses RzBitBtn2.
        // The two Yes answers go, in order, to the delete question and to the save question that
        // follows. mostAtOnce of 1 means no box ever opened over another.
        ClerkAtKeyboard clerk({ClerkAtKeyboard::Act{[&](QDialog &d) {
                                   auto &jz = static_cast<TFMyw_jz &>(d);
                                   QVERIFY(
                                       b.data.dm().DataJzmx.locate(QStringLiteral("sfid_mx"), Value::integer(freed)));
                                   jz.N2Click();
                                   QTest::mouseClick(jz.RzBitBtn2, Qt::LeftButton);
                               }},
                               A{QMessageBox::Yes}, A{QMessageBox::Yes}});
        item(*b.w, "NBedit")->trigger();
        // Real message boxes are answered from the event loop, so the test waits up to ten seconds
        // for the act and both answers to finish.
        QTRY_VERIFY_WITH_TIMEOUT(clerk.done(), 10000);
        QCOMPARE(clerk.texts(),
                 (QStringList{QStringLiteral("删除此记录吗?"), QStringLiteral("当前数据已经更改，保存吗？")}));
        QCOMPARE(clerk.mostAtOnce(), 1);
        QCOMPARE(b.data.scalar(QStringLiteral("SELECT count(*) FROM jzmx WHERE sfid_mx=%1").arg(freed)), 0ll);

        const Dataset &s = b.data.dm().DataSfk;
        QCOMPARE(s.value(QStringLiteral("id")).toInt(), settlement);
        QCOMPARE(b.w->DBGridEh1->model()->rowCount(),
                 int(b.data.scalar(QStringLiteral("SELECT count(*) FROM jzmx WHERE sf_id=%1").arg(settlement))));
        qint64 balance = 0;
        QVERIFY(b.w->Grid->footerSum(0, b.w->Grid->columnOfField(QStringLiteral("应收款余额")), &balance));
        // Once the link is gone, `freed` counts as open again. The footer balance must match the
        // SQL over the partner's open documents.
        QCOMPARE(balance,
                 b.data.scalar(
                     QStringLiteral(
                         "SELECT coalesce(sum(应收款金额（出货）-结帐、应付款金额（进货）), 0) FROM sfk WHERE dw_id=%1 "
                         "AND 类别<>'结帐' AND id NOT IN (SELECT sfid_mx FROM jzmx WHERE sfid_mx IS NOT NULL)")
                         .arg(partner)));
        QVERIFY(b.locate(freed));
        QVERIFY(s.value(QStringLiteral("结帐单号")).toString().trimmed().isEmpty());
    }

    // No partner: only 表格 and 返回; an empty list adds 添加 and 打印 with the partner's
    // statement; rows enable the rest. The menu follows.
    void commandEnabling()
    {
        Business b;
        // `add` covers the commands that need only a chosen partner; `rows` covers those that need
        // a current document. The items in the last group must be enabled in every state.
        auto expect = [&](bool add, bool rows) {
            QCOMPARE(button(*b.w, "Badd")->isEnabled(), add);
            QCOMPARE(item(*b.w, "NBadd")->isEnabled(), add);
            for (const char *n : {"Bprint"})
                QVERIFY2(button(*b.w, n)->isEnabled() == add, n);
            for (const char *n : {"NBprint", "Ndzd", "NNdzd", "PMjz"})
                QVERIFY2(item(*b.w, n)->isEnabled() == add, n);
            for (const char *n : {"Bedit", "Bcut", "Bsaveto"})
                QVERIFY2(button(*b.w, n)->isEnabled() == rows, n);
            for (const char *n : {"NBedit", "NBcut", "NBsaveto", "N5", "N27"})
                QVERIFY2(item(*b.w, n)->isEnabled() == rows, n);
            for (const char *n : {"NBzselcol", "NBReturn", "PMysk", "PMyfk"})
                QVERIFY2(item(*b.w, n)->isEnabled(), n);
        };
        expect(false, false);
        QVERIFY(!b.data.dm().DataSfk.isActive());
        // Without a partner, the box's handler must neither open the list nor enable anything.
        b.w->CheckJZClick();
        expect(false, false);

        b.choose(b.busyPartner());
        expect(true, true);
        // A start date five years ahead, once applied, leaves the list open but empty. This gives
        // the case with a partner and no rows.
        b.w->qshrq->setDate(QDate::currentDate().addYears(5));
        b.w->setStartDateApplies(true);
        QVERIFY(b.data.dm().DataSfk.isActive());
        QCOMPARE(b.data.dm().DataSfk.recordCount(), 0);
        expect(true, false);
        b.w->setStartDateApplies(false);
        expect(true, true);
    }

    // A new customer's deposit: a partner with no document at all gets a settlement of money
    // alone through 添加 → 结帐, stored as his advance and listed.
    void depositFromANewCustomer()
    {
        Business b;
        // One past the largest partner id, so the new partner has no documents at all.
        const qint64 partner = b.data.scalar(QStringLiteral("SELECT max(id) FROM 往来单位")) + 1;
        b.data.conn().exec(
            QStringLiteral("INSERT INTO 往来单位(id, 单位编号, 单位名称) VALUES (%1, 'XK01', '新客户商行')")
                .arg(partner));
        b.choose(partner);
        QCOMPARE(b.data.dm().DataSfk.recordCount(), 0);
        QVERIFY(item(*b.w, "PMjz")->isEnabled());
        ModalHandlers h;
        MessageRecorder rec;
        h.enqueue([](QDialog &d) {
            auto &editor = static_cast<TFMyw_jz &>(d);
            kvl::testing::typeInto(editor.sfje, QStringLiteral("200"));
            editor.Bsave->click();
        });
        item(*b.w, "PMjz")->trigger();
        QCOMPARE(h.shown().size(), 1);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(b.data.scalar(QStringLiteral("SELECT count(*) FROM sfk WHERE dw_id=%1").arg(partner)), 1);
        // The typed 200 is stored at 10000 units per whole amount, so 2000000 is left open on the
        // settlement.
        QCOMPARE(b.data.scalar(QStringLiteral("SELECT o.未结金额 FROM 单据未结 o JOIN sfk ON sfk.id = o.id "
                                              "WHERE sfk.dw_id=%1 AND sfk.类别='结帐'")
                                   .arg(partner)),
                 2000000);
        QCOMPARE(b.data.dm().DataSfk.recordCount(), 1);
    }

    // A list the engine refuses to read is reported; no document command stays enabled.
    void failedLoadIsReported()
    {
        Business b;
        b.choose(b.busyPartner());
        // The old way of renaming, so the view of open amounts does not follow the table.
        b.data.conn().exec(QStringLiteral("PRAGMA legacy_alter_table=ON; ALTER TABLE jzmx RENAME TO jzmx_old"));
        MessageRecorder rec;
        // The failed reload gives one message, leaves the list inactive and disables every
        // document command, 添加 included.
        b.w->CheckJZ->click();
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(!b.data.dm().DataSfk.isActive());
        for (const char *n : {"Badd", "Bedit", "Bcut", "Bprint", "Bsaveto"})
            QVERIFY2(!button(*b.w, n)->isEnabled(), n);
        b.data.conn().exec(QStringLiteral("ALTER TABLE jzmx_old RENAME TO jzmx"));
        // With the table back, the reload succeeds without a new message.
        b.w->CheckJZ->click();
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(button(*b.w, "Bedit")->isEnabled());
    }

    void deletingSettledDocumentRefused()
    {
        Business b;
        const qint64 partner = b.chooseBusyPartnerWithAll();
        // Takes the partner's lowest-numbered document that some settlement lists.
        const qint64 settled =
            b.data.scalar(QStringLiteral("SELECT min(sfid_mx) FROM jzmx JOIN sfk ON sfk.id=jzmx.sfid_mx WHERE dw_id=%1")
                              .arg(partner));
        const qint64 documents = b.data.scalar("SELECT count(*) FROM sfk");
        QVERIFY(b.locate(settled));
        MessageRecorder rec;
        button(*b.w, "Bcut")->click();
        // The refusal is the only message; no confirmation question comes before it.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("此单已经结帐，不能删除！")});
        QCOMPARE(b.data.scalar("SELECT count(*) FROM sfk"), documents);
        QVERIFY(b.locate(settled));
    }

    // Deleting a settlement from a list sorted by 单号 descending: its links go, the
    // order stays, the last row is current, and its documents are open again.
    void deletingSettlementKeepsSortAndReopensDocuments()
    {
        Business b;
        const qint64 partner = b.chooseBusyPartnerWithAll();
        DataGrid &g = *b.w->Grid;
        const int numberColumn = g.columnOfField(QStringLiteral("单号"));
        // Two clicks on the same title leave the list sorted by 单号 descending, as the sortText
        // check confirms.
        g.clickTitle(g.sectionOfColumn(numberColumn));
        g.clickTitle(g.sectionOfColumn(numberColumn));
        Dataset &s = b.data.dm().DataSfk;
        QCOMPARE(s.sortText().simplified(), QStringLiteral("单号 DESC"));

        // Takes the partner's settlement with the most links, so the deletion reopens as many
        // documents as possible.
        const qint64 settlement =
            b.data.scalar(QStringLiteral("SELECT sf_id FROM jzmx JOIN sfk ON sfk.id=jzmx.sf_id WHERE dw_id=%1 "
                                         "GROUP BY sf_id ORDER BY count(*) DESC LIMIT 1")
                              .arg(partner));
        const QList<qint64> settledDocs =
            b.ids(QStringLiteral("SELECT sfid_mx FROM jzmx WHERE sf_id=%1").arg(settlement));
        QVERIFY(!settledDocs.isEmpty());
        const QString number = b.data.text(QStringLiteral("SELECT 单号 FROM sfk WHERE id=%1").arg(settlement));
        QVERIFY(b.locate(settlement));
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Yes);
        item(*b.w, "NBcut")->trigger();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("删除结帐单：") + number
                                          + QStringLiteral("\n\n记录删除后不能恢复，删除吗？")});
        QCOMPARE(b.data.scalar(QStringLiteral("SELECT count(*) FROM sfk WHERE id=%1").arg(settlement)), qint64(0));
        QCOMPARE(b.data.scalar(QStringLiteral("SELECT count(*) FROM jzmx WHERE sf_id=%1").arg(settlement)), qint64(0));
        QCOMPARE(s.sortText().simplified(), QStringLiteral("单号 DESC"));
        QCOMPARE(s.currentIndex(), s.recordCount() - 1);
        // In the collation the list sorts by.
        const QCollator chinese{QLocale(QLocale::Chinese, QLocale::China)};
        const int f = s.fieldIndex(QStringLiteral("单号"));
        // Each row's 单号 must not compare below the next one's in the Chinese collation, so the
        // order is still descending after the reload.
        for (int i = 1; i < s.recordCount(); ++i)
            QVERIFY(chinese.compare(s.valueAt(i - 1, f).toString(), s.valueAt(i, f).toString()) >= 0);

        // Unticking the box lists open documents only, and each document the settlement had
        // covered must be among them.
        b.w->CheckJZ->click();
        const QList<qint64> listed = b.listedIds();
        for (qint64 id : settledDocs)
            QVERIFY(listed.contains(id));
        for (qint64 id : settledDocs) {
            QVERIFY(b.locate(id));
            QVERIFY(s.value(QStringLiteral("结帐单号")).isNull());
        }
    }

    // A settlement whose row cannot go keeps its links: its documents stay settled.
    void failedDeleteKeepsTheLinks()
    {
        Business b;
        const qint64 partner = b.chooseBusyPartnerWithAll();
        const qint64 settlement =
            b.data.scalar(QStringLiteral("SELECT min(id) FROM sfk WHERE 类别='结帐' AND dw_id=%1").arg(partner));
        const qint64 links = b.data.scalar(QStringLiteral("SELECT count(*) FROM jzmx WHERE sf_id=%1").arg(settlement));
        QVERIFY(links > 0);
        // This trigger aborts every delete on sfk, so removing the settlement row fails.
        b.data.conn().exec(
            QStringLiteral("CREATE TRIGGER keep_sfk BEFORE DELETE ON sfk BEGIN SELECT RAISE(ABORT, '被锁定'); END"));
        QVERIFY(b.locate(settlement));
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Yes);
        b.w->BcutClick();
        // The two messages are the delete question and the report of the failure.
        QCOMPARE(rec.texts().size(), 2);
        // The link count is unchanged, so the links did not go without their settlement row.
        QCOMPARE(b.data.scalar(QStringLiteral("SELECT count(*) FROM jzmx WHERE sf_id=%1").arg(settlement)), links);
        QVERIFY(b.locate(settlement));
        QVERIFY(button(*b.w, "Bcut")->isEnabled());
    }

    // The shortcuts reach the commands from the grid: Ctrl+E edits, Ctrl+Del asks.
    void shortcuts()
    {
        Business b;
        b.panel.show();
        b.panel.activateWindow();
        // Keyboard shortcuts reach the grid only once its top-level widget is active.
        QVERIFY(QTest::qWaitForWindowActive(&b.panel));
        const qint64 partner = b.busyPartner();
        b.choose(partner);
        const qint64 shipment = b.data.scalar(
            QStringLiteral("SELECT min(id) FROM sfk WHERE 类别='出货' AND dw_id=%1 AND %2").arg(partner).arg(kOpen));
        QVERIFY(b.locate(shipment));
        b.w->Grid->setFocus();
        ModalHandlers h;
        QString title;
        h.enqueue([&](QDialog &d) {
            title = d.windowTitle();
            // Closes the editor with mrAbort, as soon as its title is recorded.
            d.done(mrAbort);
        });
        QTest::keyClick(b.w->Grid, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(title, QStringLiteral("修改出货（应收款）"));
        MessageRecorder rec;
        // The delete question is answered No, so the document must still be listed.
        rec.queueAnswer(QMessageBox::No);
        QTest::keyClick(b.w->Grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(rec.texts()[0].startsWith(QStringLiteral("删除出货单：")));
        QVERIFY(b.locate(shipment));
    }

    // Each command opens its editor with its title; the settled document only to be
    // looked at. Given up, the list and the counters are as before.
    void editorsOpened_data()
    {
        QTest::addColumn<QString>("command");
        // The SQL holds %1 for the partner. An empty string means the command starts a new
        // document on whatever row is current.
        QTest::addColumn<QString>("document"); // SQL for the document to stand on, or empty
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("settled");
        const QString open = QString::fromUtf8(kOpen);
        QTest::newRow("new shipment") << "PMysk"
                                      << ""
                                      << "录入出货（应收款）" << false;
        QTest::newRow("new purchase") << "PMyfk"
                                      << ""
                                      << "录入进货（应付款）" << false;
        QTest::newRow("new settlement") << "PMjz"
                                        << ""
                                        << "结帐录入" << false;
        QTest::newRow("open shipment") << "NBedit"
                                       << "SELECT min(id) FROM sfk WHERE 类别='出货' AND dw_id=%1 AND " + open
                                       << "修改出货（应收款）" << false;
        QTest::newRow("settled purchase")
            << "NBedit"
            << "SELECT min(sfid_mx) FROM jzmx JOIN sfk ON sfk.id=sfid_mx WHERE 类别='进货' AND dw_id=%1"
            << "修改进货（应付款）" << true;
        QTest::newRow("settlement") << "NBedit"
                                    << "SELECT min(id) FROM sfk WHERE 类别='结帐' AND dw_id=%1"
                                    << "修改结帐" << false;
    }
    void editorsOpened()
    {
        QFETCH(QString, command);
        QFETCH(QString, document);
        QFETCH(QString, title);
        QFETCH(bool, settled);
        Business b;
        const qint64 partner = b.chooseBusyPartnerWithAll();
        if (!document.isEmpty()) {
            const qint64 id = b.data.scalar(document.arg(partner));
            QVERIFY(id > 0);
            QVERIFY(b.locate(id));
        }
        const Dataset &s = b.data.dm().DataSfk;
        const QList<qint64> before = b.listedIds();
        // The four counters are joined into one text, so a single comparison shows whether giving
        // up consumed a number.
        const QString counters = b.data.text("SELECT sfk||','||dh_ysk||','||dh_yfk||','||dh_sk FROM PH");
        const qint64 current = s.value(QStringLiteral("id")).toInt();

        ModalHandlers h;
        QString shownTitle;
        bool shownSettled = false;
        int width = 0;
        Dataset::State state = Dataset::State::Inactive;
        // Row count and remark are read before the editor opens, so that writes made while it is
        // open can be detected afterwards.
        const qint64 documents = b.data.scalar("SELECT count(*) FROM sfk");
        const QString remark = b.data.text(QStringLiteral("SELECT 备注 FROM sfk WHERE id=%1").arg(current));
        h.enqueue([&](QDialog &d) {
            shownTitle = d.windowTitle();
            width = d.width();
            state = s.state();
            if (auto *jch = qobject_cast<TFMyw_jch *>(&d))
                shownSettled = jch->isSettled();
            // Typed, never saved: closing must not write it.
            b.data.dm().DataSfk.setValue(QStringLiteral("备注"), Value(QStringLiteral("未保存的改动")));
            // The bare close code, past the editor's own questions: whatever it leaves
            // in editing, the window must not write.
            d.QDialog::done(mrAbort);
        });
        item(*b.w, command.toLatin1().constData())->trigger();
        QCOMPARE(h.shown().size(), 1);
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownSettled, settled);
        // The form's width, or wider where the lines' columns hold amounts of a hundred million.
        QVERIFY(width >= 720);
        // While the editor is open, the document list is in Insert state for a new document and in
        // Edit state for an existing one.
        QCOMPARE(state, document.isEmpty() ? Dataset::State::Insert : Dataset::State::Edit);
        QCOMPARE(s.state(), Dataset::State::Browse);
        QCOMPARE(b.listedIds(), before);
        QCOMPARE(b.data.text("SELECT sfk||','||dh_ysk||','||dh_yfk||','||dh_sk FROM PH"), counters);
        QCOMPARE(b.data.scalar("SELECT count(*) FROM sfk"), documents);
        // The unsaved remark must reach neither the data file nor the dataset's current row.
        QCOMPARE(b.data.text(QStringLiteral("SELECT 备注 FROM sfk WHERE id=%1").arg(current)), remark);
        QCOMPARE(s.value(QStringLiteral("id")).toInt(), current);
        QVERIFY(s.value(QStringLiteral("备注")).toString() != QStringLiteral("未保存的改动"));
    }

    // The goods names of a shipment's lines are looked up in the shared goods dataset, which
    // other windows close (未结帐统计 closing 办理业务, the goods list closing itself) or leave
    // on a picker's narrower statement (goods in use only). Whatever they did, the lines
    // opened afterwards show every name, and the shipment saves and prints with them.
    void linesNamedAfterOtherWindows_data()
    {
        QTest::addColumn<QList<int>>("windows"); // side-bar items chosen before 办理业务 again
        QTest::addColumn<QString>("remarkFilter");
        QTest::addColumn<bool>("pickerStatement");
        QTest::newRow("未结帐统计") << QList<int>{1} << QString() << false;
        QTest::newRow("未结帐统计, % in 备注") << QList<int>{1} << QStringLiteral("%") << false;
        QTest::newRow("商品资料 list") << QList<int>{11} << QString() << false;
        QTest::newRow("goods picker, item suspended since") << QList<int>{} << QString() << true;
    }
    void linesNamedAfterOtherWindows()
    {
        QFETCH(QList<int>, windows);
        QFETCH(QString, remarkFilter);
        QFETCH(bool, pickerStatement);
        DocumentsData data;
        ReportTemplates::store(data.conn());
        test::registerEveryWorkingWindow();
        QWidget panel;
        panel.resize(1100, 650);
        panel.show();
        // Picks the first open shipment with more than one line, so the order of the names is
        // checked as well.
        const qint64 document =
            data.scalar("SELECT sf_id FROM kcmx JOIN sfk ON sfk.id=sf_id WHERE 类别='出货' AND "
                        + QString::fromUtf8(kOpen) + " GROUP BY sf_id HAVING count(*) > 1 ORDER BY sf_id LIMIT 1");
        QVERIFY(document > 0);
        const qint64 partner = data.scalar(QStringLiteral("SELECT dw_id FROM sfk WHERE id=%1").arg(document));
        // The line's goods names are read in kcmx id order and joined with '|', the same form the
        // editor's lines are joined into below.
        const QString names =
            data.text(QStringLiteral("SELECT group_concat(商品名称, '|') FROM (SELECT 商品名称 FROM kcmx "
                                     "JOIN 商品资料 ON 商品资料.id=kcsp_id WHERE sf_id=%1 ORDER BY kcmx.id)")
                          .arg(document));

        // 办理业务 is opened first, so the windows in `windows` open over it.
        WorkingWindows::dispatch(0, &panel);
        for (int tag : windows) {
            WorkingWindows::dispatch(tag, &panel);
            QVERIFY(WorkingWindows::window(tag));
            if (!remarkFilter.isEmpty()) {
                auto *bz = WorkingWindows::window(tag)->findChild<QLineEdit *>(QStringLiteral("bz"));
                QVERIFY(bz);
                QTest::keyClicks(bz, remarkFilter);
                // Gives the window time to act on the typed filter text before the next step.
                QTest::qWait(400);
            }
        }
        if (pickerStatement) {
            // Suspends every goods item on the document, then reopens the goods dataset on active
            // goods only. None of the lines' goods are then in it.
            data.conn().exec(
                QStringLiteral("UPDATE 商品资料 SET 暂停=1 WHERE id IN (SELECT kcsp_id FROM kcmx WHERE sf_id=%1)")
                    .arg(document));
            Dataset &goods = data.dm().DataKcsp;
            goods.close();
            goods.setSql(QStringLiteral("select * from 商品资料 WHERE 暂停=0 order by 商品编号"));
            goods.open();
        }
        WorkingWindows::dispatch(0, &panel);
        auto *w = qobject_cast<TFMyw *>(WorkingWindows::window(0));
        QVERIFY(w);
        // Shows the document's partner in the reopened window.
        w->showPartner(partner);
        QVERIFY(data.dm().DataSfk.locate(QStringLiteral("id"), Value::integer(document)));

        ModalHandlers h;
        QStringList shown;
        QStringList messages;
        h.enqueue([&](QDialog &d) {
            auto &ed = static_cast<TFMyw_jch &>(d);
            Dataset &lines = data.dm().DataKcmx;
            for (int i = 0; i < lines.recordCount(); ++i)
                shown << lines.valueAt(i, lines.fieldIndex(QStringLiteral("kcsp_spmc"))).toString();
            // A changed quantity, then 保存.
            lines.first();
            lines.edit();
            lines.setValue(QStringLiteral("sl"), Value::money(3 * 10000));
            // The amount is recomputed from the new quantity of 3 and the line's own price, so the
            // save meets consistent figures.
            lines.setValue(QStringLiteral("je"),
                           Value::money(LineRules::amountOf(3 * 10000, lines.value("dj").moneyUnits()).value()));
            lines.post();
            MessageRecorder rec;
            ed.Bsave->click();
            messages = rec.texts();
            // If the save left the editor open, it is closed with mrAbort, past its own questions.
            if (ed.isVisible())
                d.QDialog::done(mrAbort);
        });
        w->BeditClick();
        QCOMPARE(h.shown().size(), 1);
        QCOMPARE(shown.join(QLatin1Char('|')), names);
        QCOMPARE(messages, QStringList());
        QCOMPARE(data.scalar(QStringLiteral("SELECT sl FROM kcmx WHERE sf_id=%1 ORDER BY id LIMIT 1").arg(document)),
                 3 * 10000);
        // Working windows are registered by tag. Closing them and removing every tag used leaves
        // no registration for the next test.
        WorkingWindows::closeAll();
        for (int tag : {0, 1, 2, 3, 10, 11, 12})
            WorkingWindows::remove(tag);
    }

    // After the settlement editor the list is read again unless it was left with 取消 or
    // Esc; editing returns to the settlement, a new one ends on the last row.
    void settlementEditorReload_data()
    {
        // `code` is the result the editor is closed with, and `reloaded` tells whether the list
        // must be read again afterwards.
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("reloaded");
        for (bool isNew : {false, true}) {
            const char *what = isNew ? "new" : "edit";
            QTest::addRow("%s, 取消 (Abort)", what) << isNew << int(mrAbort) << false;
            QTest::addRow("%s, 保存 (Yes)", what) << isNew << int(mrYes) << true;
            QTest::addRow("%s, 打印 (OK)", what) << isNew << int(mrOk) << true;
            QTest::addRow("%s, close box (Cancel)", what) << isNew << int(mrCancel) << true;
        }
    }
    void settlementEditorReload()
    {
        QFETCH(bool, isNew);
        QFETCH(int, code);
        QFETCH(bool, reloaded);
        Business b;
        const qint64 partner = b.chooseBusyPartnerWithAll();
        const qint64 settlement =
            b.data.scalar(QStringLiteral("SELECT max(id) FROM sfk WHERE 类别='结帐' AND dw_id=%1").arg(partner));
        // The partner's first document is changed behind the list while the editor is open. A
        // reread list shows the change; a list left alone does not.
        const qint64 other = b.data.scalar(QStringLiteral("SELECT min(id) FROM sfk WHERE dw_id=%1").arg(partner));
        QVERIFY(settlement != other);
        Dataset &s = b.data.dm().DataSfk;
        if (!isNew)
            QVERIFY(b.locate(settlement));
        else
            s.first();

        ModalHandlers h;
        h.enqueue([&](QDialog &d) {
            // What a save would have changed behind the list.
            b.data.conn().exec(QStringLiteral("UPDATE sfk SET 备注='已改' WHERE id=%1").arg(other));
            // The code the editor closes with once its save or leave routine agreed.
            d.QDialog::done(code);
        });
        item(*b.w, isNew ? "PMjz" : "NBedit")->trigger();
        QCOMPARE(h.shown().size(), 1);
        QCOMPARE(s.state(), Dataset::State::Browse);
        // A new settlement ends on the last row after a reread. Without a reread the list stays on
        // row 0, where s.first() put it.
        if (isNew)
            QCOMPARE(s.currentIndex(), reloaded ? s.recordCount() - 1 : 0);
        else
            QCOMPARE(s.value(QStringLiteral("id")).toInt(), settlement);
        const qint64 at = s.value(QStringLiteral("id")).toInt();
        QVERIFY(b.locate(other));
        // The dataset shows the changed remark only if the list was read again.
        QCOMPARE(s.value(QStringLiteral("备注")).toString() == QStringLiteral("已改"), reloaded);
        QVERIFY(b.locate(at));
    }

    // The two partner reports, with the start date shown whether or not it applies.
    void reports_data()
    {
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("name");
        QTest::newRow("N5") << "N5"
                            << "往来单位业务明细表";
        QTest::newRow("N27") << "N27"
                             << "往来单位商品明细表";
    }
    void reports()
    {
        QFETCH(QString, menuItem);
        QFETCH(QString, name);
        Business b;
        b.choose(b.busyPartner());
        // The start date is set but not applied. The report must still receive it.
        const QDate start(2021, 3, 1);
        b.w->qshrq->setDate(start);
        const QList<qint64> before = b.listedIds();
        ModalHandlers h;
        QString shown;
        ReportVariables vars;
        h.enqueue([&](QDialog &d) {
            shown = qobject_cast<ReportPreview *>(&d)->reportTemplate().name;
            vars = qobject_cast<ReportPreview *>(&d)->variables();
            d.accept();
        });
        item(*b.w, menuItem.toLatin1().constData())->trigger();
        QCOMPARE(shown, name);
        // The report variable holds the start date as ReportDayCount gives it.
        QCOMPARE(vars.value(QStringLiteral("起始日期")), ReportDayCount(start));
        QCOMPARE(b.listedIds(), before);
    }

    void exportSuggestsTheWindowsName()
    {
        Business b;
        b.choose(b.busyPartner());
        FileDialogAnswers files;
        // The file dialog is answered with cancel, so only the suggested name is looked at.
        files.cancel();
        item(*b.w, "NBsaveto")->trigger();
        QCOMPARE(files.requests().size(), 1);
        QVERIFY(files.requests()[0].fileName.startsWith(QStringLiteral("办理业务")));
    }

    // Side-bar item 0: the start date preset but not applied; 返回 closes the window and
    // the datasets it used.
    void sideBarOpensAndReturnCloses()
    {
        DocumentsData data;
        RegisterDocumentsWindows();
        QWidget panel;
        panel.resize(900, 600);
        panel.show();
        WorkingWindows::dispatch(0, &panel);
        auto *w = qobject_cast<TFMyw *>(WorkingWindows::window(0));
        QVERIFY(w);
        // The start date is preset to the first of January of the current year, but it does not
        // apply.
        QCOMPARE(w->qshrq->date(), QDate(QDate::currentDate().year(), 1, 1));
        QVERIFY(!w->startDateApplies());
        QVERIFY(!data.dm().DataSfk.isActive());
        QVERIFY(!button(*w, "Badd")->isEnabled());
        // A second dispatch of the same tag keeps the window already open.
        WorkingWindows::dispatch(0, &panel);
        QCOMPARE(WorkingWindows::window(0), w);

        // The goods dataset is opened here, so the check after 返回 shows that closing the window
        // closes it.
        data.dm().DataKcsp.open();
        QTest::keyClick(w->dw, Qt::Key_Escape);
        QCoreApplication::processEvents(); // 返回 is clicked after the key
        QVERIFY(!WorkingWindows::window(0));
        QVERIFY(!data.dm().DataKcsp.isActive());
        QVERIFY(!data.dm().DataSfk.isActive());
        // Removes the registration of tag 0, so the next test starts without it.
        WorkingWindows::remove(0);
    }
};

// Builds the application object and runs every private slot as a test. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestBusinessWindow)
#include "test_business_window.moc"
