// The two statistics windows offscreen on the small sample with known rows: the
// footer against plain SQL, the empty result, reversed dates, the sort across
// refreshes, the report menu with its names, sorts and variables, the pickers
// that go through the code-table seam, and the dispatcher's opening steps.
#include "ButtonEdit.h"
#include "CodeTablePicker.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ProgramSession.h"
#include "ReportPreview.h"
#include "ReportVariables.h"
#include "ShownWhole.h"
#include "StatisticsWindowFixture.h"
#include "StatisticsWindows.h"
#include "WorkingWindows.h"
#include "yw_tj_sp.h"
#include "yw_tj_wjz.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

using namespace kvl;
using namespace kvl::test;

namespace {

// The open documents in a range by plain SQL: count, 出货 sum, 进货 sum, balance.
struct Totals
{
    qint64 count, out, in, balance;
};

// Counts and sums the open documents independently of the window. Rows of 类别 '结帐' are left out,
// and so are ids listed as jzmx.sfid_mx. The IS NOT NULL matters: NOT IN against a list holding a
// NULL selects no rows at all. total() gives 0.0 rather than NULL over no rows. coalesce keeps a
// one-sided amount in the balance, so 出货 500 with a NULL 进货 counts as 500 instead of NULL.
const char *kOpenDocs =
    "SELECT count(*), total(应收款金额（出货）), total(结帐、应付款金额（进货）),"
    " total(coalesce(应收款金额（出货）,0) - coalesce(结帐、应付款金额（进货）,0)) FROM sfk"
    " WHERE 制单日期>=:a AND 制单日期<=:b AND 类别<>'结帐' AND id NOT IN (SELECT sfid_mx FROM jzmx WHERE sfid_mx IS NOT NULL)"
    " AND 类别 LIKE :lb";

// Works at line level, joining kcmx to its sfk document. It splits je by 类别 and adds up the
// balance as +je for 出货 and -je for any other kind, with 0 for a settled document. :jz=0 keeps
// settled documents in the count and the sums, while :jz=1 drops them. For example, a settled
// shipment line with je 100 adds 100 to the 出货 sum but 0 to the balance.
const char *kGoodsLines =
    "SELECT count(*), total(kcmx.sl), total(CASE WHEN sfk.类别='出货' THEN je ELSE 0 END),"
    " total(CASE WHEN sfk.类别='进货' THEN je ELSE 0 END),"
    " total(CASE WHEN sfk.id IN (SELECT sfid_mx FROM jzmx WHERE sfid_mx IS NOT NULL) THEN 0"
    "            WHEN sfk.类别='出货' THEN je ELSE -je END)"
    " FROM kcmx JOIN sfk ON sfk.id=kcmx.sf_id"
    " WHERE sfk.制单日期>=:a AND sfk.制单日期<=:b AND sfk.类别<>'结帐' AND sfk.类别 LIKE :lb"
    " AND (:jz=0 OR sfk.id NOT IN (SELECT sfid_mx FROM jzmx WHERE sfid_mx IS NOT NULL))";

// Both bounds become midnight text, so 2020-06-30 turns into "2020-06-30 00:00:00". A document
// stamped later that day compares greater as text and falls outside. An empty kind gives the
// pattern "%%", which matches any non-NULL 类别.
Params rangeParams(const QDate &a, const QDate &b, const QString &lb)
{
    return {{QStringLiteral(":a"), Value(a.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"))},
            {QStringLiteral(":b"), Value(b.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"))},
            {QStringLiteral(":lb"), Value(u'%' + lb + u'%')}};
}

// qobject_cast yields null when the modal dialog is not a ReportPreview.
ReportPreview *previewOf(QDialog &d)
{
    return qobject_cast<ReportPreview *>(&d);
}

// The footer against the independent query's row `r`: 合计, the count r[0] (never none),
// then the sums of `sumFields` in r[1], r[2], ...
void checkFooter(const DataGrid &g, const std::vector<Value> &r, const QStringList &sumFields)
{
    // Requiring at least one row stops a case from passing with both sides at zero.
    QVERIFY(r[0].toInt() > 0);
    // Footer row 0 holds the caption in column 0 and the row count in column 1.
    QCOMPARE(g.footerText(0, 0), QStringLiteral("合计"));
    QCOMPARE(g.footerText(0, 1).toLongLong(), r[0].toInt());
    for (qsizetype i = 0; i < sumFields.size(); ++i) {
        // SQL total() returns a double, which is cut to a whole number before it is compared, so
        // 1234.0 becomes 1234.
        const qint64 shown = footerSumOf(g, sumFields[i]), figured = qint64(r[size_t(i) + 1].toDouble());
        QVERIFY2(shown == figured,
                 qPrintable(QStringLiteral("%1: %2, not %3").arg(sumFields[i]).arg(shown).arg(figured)));
    }
}

} // namespace

// Qt Test runs each private slot as a test, feeding it the rows of the slot of the same name with
// a _data suffix.
class TestStatisticsWindows : public QObject
{
    Q_OBJECT

private slots:
    void unsettledFooter_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("kind");
        QTest::newRow("known rows, June 2020") << day("2020-06-01") << day("2020-06-30") << QString();
        QTest::newRow("known purchases") << day("2020-06-01") << day("2020-06-30") << QStringLiteral("进货");
        // The range ends tomorrow because the end bound is midnight: a document stamped today at
        // 10:00 lies after today's midnight but before tomorrow's.
        QTest::newRow("every document") << day("2000-01-01") << QDate::currentDate().addDays(1) << QString();
        QTest::newRow("every shipment") << day("2000-01-01") << QDate::currentDate().addDays(1) << QStringLiteral("出货");
    }
    void unsettledFooter()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, kind);
        StatisticsWindowData data;
        auto *w = data.open<TFMyw_tj_wjz>();
        // Setting an empty text leaves the list without a kind, matching the empty pattern in
        // rangeParams.
        child<QComboBox>(*w, "lb")->setCurrentText(kind);
        // The footer is read right after the range is set, with no flushRefresh in between.
        setRange(*w, from, to);

        // An aggregate query gives exactly one row, hence [0].
        const auto r = data.rows(QString::fromUtf8(kOpenDocs), rangeParams(from, to, kind))[0];
        // These are the footer fields whose sums stand in the query's columns 1 to 3, in that
        // order.
        checkFooter(*w->grid(), r, {"应收款金额（出货）", "结帐、应付款金额（进货）", "应收款余额"});
    }

    void goodsFooter_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withoutSettled");
        QTest::newRow("known lines") << day("2020-06-01") << day("2020-06-30") << QString() << false;
        QTest::newRow("known lines, settled left out") << day("2020-06-01") << day("2020-06-30") << QString() << true;
        QTest::newRow("every line") << day("2000-01-01") << QDate::currentDate().addDays(1) << QString() << false;
        QTest::newRow("every open purchase line")
            << day("2000-01-01") << QDate::currentDate().addDays(1) << QStringLiteral("进货") << true;
    }
    void goodsFooter()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, kind);
        QFETCH(bool, withoutSettled);
        StatisticsWindowData data;
        auto *w = data.open<TFMyw_tj_sp>();
        child<QComboBox>(*w, "lb")->setCurrentText(kind);
        // The box is ticked before the range is set, and :jz below mirrors it.
        if (withoutSettled)
            child<QCheckBox>(*w, "CheckJZ")->click();
        setRange(*w, from, to);

        Params p = rangeParams(from, to, kind);
        // :jz is 1 exactly when the box is ticked, which turns on the settled exclusion in
        // kGoodsLines.
        p.append({QStringLiteral(":jz"), Value::integer(withoutSettled ? 1 : 0)});
        const auto r = data.rows(QString::fromUtf8(kGoodsLines), p)[0];
        checkFooter(*w->grid(), r, {"sl", "出货（应收款）金额", "进货（应付款）金额", "应收款余额"});
    }

    // The box refreshes the list on every change of its state, not only on a mouse click.
    void withoutSettledBoxRefreshesOnEveryChange_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("space key") << "key";
        QTest::newRow("accessible toggle") << "toggle";
    }
    void withoutSettledBoxRefreshesOnEveryChange()
    {
        QFETCH(QString, way);
        StatisticsWindowData data;
        auto *w = data.open<TFMyw_tj_sp>();
        // The panel is shown so the box can take focus for the key press.
        data.panel.show();
        const QDate from = day("2000-01-01"), to = QDate::currentDate().addDays(1);
        setRange(*w, from, to);
        // Counts the lines kGoodsLines selects over the whole range, with or without settled
        // documents.
        const auto lines = [&](bool withoutSettled) {
            Params p = rangeParams(from, to, QString());
            p.append({QStringLiteral(":jz"), Value::integer(withoutSettled ? 1 : 0)});
            return data.rows(QString::fromUtf8(kGoodsLines), p)[0][0].toInt();
        };
        // The sample must have settled lines, or else toggling the box would change nothing and
        // prove nothing.
        QVERIFY(lines(true) < lines(false));
        auto *box = child<QCheckBox>(*w, "CheckJZ");
        // Both paths change the box's state without a mouse click. flushRefresh runs the deferred
        // refresh at once rather than waiting for it.
        const auto change = [&] {
            if (way == "key") {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Space);
            } else {
                QAccessible::queryAccessibleInterface(box)->actionInterface()->doAction(
                    QAccessibleActionInterface::toggleAction());
            }
            w->flushRefresh();
        };
        // The box starts unticked, so the count goes full, then without settled lines, then full
        // again.
        QCOMPARE(w->grid()->footerText(0, 1).toLongLong(), lines(false));
        change();
        QCOMPARE(w->grid()->footerText(0, 1).toLongLong(), lines(true));
        change();
        QCOMPARE(w->grid()->footerText(0, 1).toLongLong(), lines(false));
    }

    // An empty result shows the blinking label and greys out printing and export,
    // however it comes about; the next rows undo both.
    void emptyResult_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("number");
        QTest::newRow("no documents in the range") << day("1990-01-01") << day("1990-12-31") << QString();
        QTest::newRow("end date before the start date") << day("2020-06-30") << day("2020-06-01") << QString();
        QTest::newRow("a number nobody has") << day("2020-06-01") << day("2020-06-30") << QStringLiteral("'无此单号\"");
    }
    void emptyResult()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, number);
        StatisticsWindowData data;
        MessageRecorder rec;
        QWidget panel;
        // The window is opened on a bare panel, so the label and buttons can be checked before any
        // range is set.
        auto *w = openWindow<TFMyw_tj_wjz>(panel);
        QLabel *label = w->emptyLabel();
        // The window is never shown, so isVisibleTo is used instead of isVisible.
        QVERIFY(!label->isVisibleTo(w));
        QVERIFY(child<QToolButton>(*w, "Bprint")->isEnabled());

        child<QLineEdit>(*w, "dh")->setText(number);
        setRange(*w, from, to);
        QVERIFY(rec.texts().isEmpty());
        // An active dataset with zero records shows the query ran and came back empty, rather than
        // failing.
        QVERIFY(data.dm().DataTJ_ysk.isActive());
        QCOMPARE(data.dm().DataTJ_ysk.recordCount(), 0);
        QCOMPARE(label->text(), QStringLiteral("    没有应收款！"));
        QVERIFY(label->isVisibleTo(w));
        for (const char *b : {"Bprint", "Bsaveto"})
            QVERIFY2(!child<QToolButton>(*w, b)->isEnabled(), b);
        for (const char *a : {"NBprint", "NBsaveto"})
            QVERIFY2(!action(*w, a)->isEnabled(), a);
        // Choosing columns and returning need no rows, so they stay enabled.
        QVERIFY(action(*w, "NBzselcol")->isEnabled());
        QVERIFY(action(*w, "NBReturn")->isEnabled());

        // Clearing the number and restoring June brings rows back; the label then hides and
        // printing and export are enabled again.
        child<QLineEdit>(*w, "dh")->clear();
        setRange(*w, day("2020-06-01"), day("2020-06-30"));
        QVERIFY(!label->isVisibleTo(w));
        QVERIFY(child<QToolButton>(*w, "Bprint")->isEnabled());
        QVERIFY(action(*w, "NBsaveto")->isEnabled());
    }

    // Partner and goods names of twelve Chinese characters show whole at the default widths.
    void longChineseNamesShowWhole()
    {
        StatisticsWindowData data;
        const QString name = QStringLiteral("欧阳长沙重庆厦门测试公司");
        // Every partner and every goods item gets the same name of twelve characters.
        data.conn().exec(QStringLiteral("UPDATE 往来单位 SET 单位名称='%1'").arg(name));
        data.conn().exec(QStringLiteral("UPDATE 商品资料 SET 商品名称='%1'").arg(name));
        QWidget panel;
        // The windows are declared after the panel, so they are destroyed first. Each one leaves
        // the panel's children before the panel is deleted.
        std::unique_ptr<StatisticsWindow> windows[] = {std::unique_ptr<StatisticsWindow>(openWindow<TFMyw_tj_wjz>(panel)),
                                                       std::unique_ptr<StatisticsWindow>(openWindow<TFMyw_tj_sp>(panel))};
        for (auto &w : windows) {
            DataGrid *g = w->findChild<DataGrid *>();
            QVERIFY(g);
            for (const char *field : {"单位名称", "商品名称"}) {
                const int c = g->columnOfField(QString::fromUtf8(field));
                // columnOfField gives a negative value when a window has no such field, so each
                // window checks only the columns it has.
                if (c >= 0)
                    QVERIFY2(cellShowsWhole(*g, c, name), field);
            }
        }
    }

    // The goods window has no label; its buttons follow the rows the same way.
    void goodsButtonsFollowRows()
    {
        StatisticsWindowData data;
        auto *w = data.open<TFMyw_tj_sp>();
        // The start date comes after the end date, so there are no rows and the buttons and
        // actions grey out. The forward range then enables them again.
        setRange(*w, day("2020-06-30"), day("2020-06-01"));
        QCOMPARE(data.dm().DataTJ_sp.recordCount(), 0);
        QVERIFY(!child<QToolButton>(*w, "Bprint")->isEnabled());
        QVERIFY(!action(*w, "NBsaveto")->isEnabled());
        setRange(*w, day("2020-06-01"), day("2020-06-30"));
        QVERIFY(child<QToolButton>(*w, "Bsaveto")->isEnabled());
        QVERIFY(action(*w, "NBprint")->isEnabled());
    }

    // A title click sorts; typing a filter re-queries and the order stays the user's.
    void sortSurvivesRefresh()
    {
        StatisticsWindowData data;
        auto *w = data.open<TFMyw_tj_wjz>();
        setRange(*w, day("2000-01-01"), QDate::currentDate().addDays(1));
        DataGrid &g = *w->grid();
        // columnOfField gives the model column, and sectionOfColumn maps it to the header section
        // that a click reaches.
        const int amount = g.columnOfField(QStringLiteral("应收款余额"));
        g.clickTitle(g.sectionOfColumn(amount));
        g.clickTitle(g.sectionOfColumn(amount));   // descending
        const QString sort = data.dm().DataTJ_ysk.sortText();
        QVERIFY(sort.contains(QStringLiteral("DESC")));

        QLineEdit *bz = child<QLineEdit>(*w, "bz");
        bz->setText(QStringLiteral("订"));
        w->flushRefresh();
        // The remark is cleared and the kind set before a single flush, so the second refresh
        // carries both changes.
        bz->setText(QString());
        child<QComboBox>(*w, "lb")->setCurrentText(QStringLiteral("出货"));
        w->flushRefresh();
        const Dataset &ds = data.dm().DataTJ_ysk;
        QCOMPARE(ds.sortText(), sort);
        QCOMPARE(g.sortMarks().size(), 1);
        // More than two rows are needed for the order check below to mean anything.
        QVERIFY(ds.recordCount() > 2);
        const auto balances = columnOf(ds, QStringLiteral("应收款余额"));
        // The balances are compared in money units, and each must be no greater than the one
        // before it.
        for (size_t i = 1; i < balances.size(); ++i)
            QVERIFY(balances[i - 1].moneyUnits() >= balances[i].moneyUnits());
    }

    // Several changes in a row give one refresh with the last filter.
    void typingCoalesces()
    {
        StatisticsWindowData data;
        auto *w = data.open<TFMyw_tj_wjz>();
        setRange(*w, day("2020-06-01"), day("2020-06-30"));
        int opened = 0;
        // The window is the connection's context, so the lambda is disconnected if the window goes
        // first. Counting starts after the range is set.
        connect(&data.dm().DataTJ_ysk, &Dataset::opened, w, [&] { ++opened; });
        QLineEdit *dh = child<QLineEdit>(*w, "dh");
        for (const char *t : {"K", "KX", "KX0", "KX00"})
            dh->setText(QString::fromLatin1(t));
        // Four edits with no flush open nothing, and the flush then opens once, with the last text
        // KX00.
        QCOMPARE(opened, 0);
        w->flushRefresh();
        QCOMPARE(opened, 1);
        QCOMPARE(idsOf(data.dm().DataTJ_ysk), (QList<qint64>{100001, 100002, 100004}));
    }

    void unsettledReports_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QString>("sortWhilePrinting");
        // Each row gives the menu item's object name, the template caption, whether the report is
        // a summary, and the sort expected while the preview is open. An empty sort means the
        // user's sort is kept.
        QTest::newRow("N5") << "N5" << "未结帐明细表" << false << "";
        QTest::newRow("N1") << "N1" << "未结帐汇总表－往来单位" << true << "单位名称";
        QTest::newRow("N10") << "N10" << "未结帐汇总表－业务员" << true << "员工姓名";
        QTest::newRow("MenuItem2") << "MenuItem2" << "未结帐汇总表－类别" << true << "类别";
        QTest::newRow("N2") << "N2" << "未结帐汇总表－往来单位＋业务员" << true << "单位名称,员工姓名";
        QTest::newRow("N3") << "N3" << "未结帐汇总表－往来单位＋类别" << true << "单位名称,类别";
        QTest::newRow("N4") << "N4" << "未结帐汇总表－业务员＋往来单位" << true << "员工姓名,单位名称";
        QTest::newRow("N6") << "N6" << "未结帐汇总表－业务员＋类别" << true << "员工姓名,类别";
    }
    void unsettledReports()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(bool, summary);
        QFETCH(QString, sortWhilePrinting);
        StatisticsWindowData data;
        auto *w = data.open<TFMyw_tj_wjz>();
        setRange(*w, day("2000-01-01"), QDate::currentDate().addDays(1));
        const QStringList order = [&] {
            QStringList names;
            for (QAction *a : w->reportMenu()->actions())
                names << a->objectName();
            return names;
        }();
        QCOMPARE(order, (QStringList{"N5", "N1", "N10", "MenuItem2", "N2", "N3", "N4", "N6"}));

        Dataset &ds = data.dm().DataTJ_ysk;
        // A user sort is set so the sort can be seen changing for the report and coming back
        // afterwards.
        ds.setSortText(QStringLiteral("单号 DESC"));
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Yes);
        ModalHandlers dialogs;
        QString shown, sortDuring;
        // The handler takes the template name and the dataset's sort while the preview is up, then
        // closes it.
        dialogs.enqueue([&](QDialog &d) {
            shown = previewOf(d)->reportTemplate().name;
            sortDuring = ds.sortText();
            d.accept();
        });
        // action() takes a const char* name, hence the UTF-8 conversion.
        action(*w, item.toUtf8().constData())->trigger();
        QCOMPARE(shown, caption);
        QCOMPARE(dialogs.unexpected(), 0);
        QCOMPARE(rec.texts().size(), summary ? 1 : 0);
        // Spaces are dropped before comparing, so "单位名称, 员工姓名" equals "单位名称,员工姓名". The detail
        // report keeps "单号 DESC", which becomes "单号DESC".
        QCOMPARE(sortDuring.remove(u' '), sortWhilePrinting.isEmpty() ? QStringLiteral("单号DESC") : sortWhilePrinting);
        // Once the preview closes, the user's sort is back.
        QCOMPARE(ds.sortText(), QStringLiteral("单号 DESC"));
    }

    void goodsReports_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("partnerVariable");
        QTest::newRow("N2, all partners") << "N2" << "进出商品明细表" << "" << "全部往来单位";
        // A blank or all-space partner gives the variable 全部往来单位. Otherwise the text is trimmed
        // with its brackets kept, so " 测试(甲)商行 " becomes "测试(甲)商行".
        QTest::newRow("N3, blanks only") << "N3" << "进出商品汇总表－往来单位" << "   " << "全部往来单位";
        QTest::newRow("N5, one partner") << "N5" << "进出商品汇总表－单号" << " 测试(甲)商行 " << "测试(甲)商行";
        QTest::newRow("N27") << "N27" << "进出商品汇总表－商品" << "" << "全部往来单位";
        QTest::newRow("N1") << "N1" << "进出商品汇总表－业务员" << "测试" << "测试";
    }
    void goodsReports()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, partner);
        QFETCH(QString, partnerVariable);
        StatisticsWindowData data;
        auto *w = data.open<TFMyw_tj_sp>();
        child<QLineEdit>(*w, "dw")->setText(partner);
        setRange(*w, day("2020-06-01"), day("2020-06-30"));
        // Rows are required so that printing is enabled before a report is triggered.
        QVERIFY(data.dm().DataTJ_sp.recordCount() > 0);

        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Yes);
        ModalHandlers dialogs;
        QString shown;
        QHash<QString, Value> vars;
        dialogs.enqueue([&](QDialog &d) {
            shown = previewOf(d)->reportTemplate().name;
            vars = previewOf(d)->variables();
            d.accept();
        });
        action(*w, item.toUtf8().constData())->trigger();
        QCOMPARE(shown, caption);
        QCOMPARE(vars.value(QStringLiteral("单位名")).toString(), partnerVariable);
        // The report dates come as ReportDayCount values of the range's start and end.
        QCOMPARE(vars.value(QStringLiteral("起始日期")), ReportDayCount(day("2020-06-01")));
        QCOMPARE(vars.value(QStringLiteral("截止日期")), ReportDayCount(day("2020-06-30")));
    }

    // The category and origin pickers position on their own text; a choice goes in
    // and refreshes, no choice leaves the text.
    void codeTablePickers_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("category chosen") << "splb" << "商品类别" << true;
        QTest::newRow("origin chosen") << "spcd" << "商品产地" << true;
        QTest::newRow("origin list closed without a choice") << "spcd" << "商品产地" << false;
    }
    void codeTablePickers()
    {
        QFETCH(QString, edit);
        QFETCH(QString, table);
        QFETCH(bool, chosen);
        StatisticsWindowData data;
        auto *w = data.open<TFMyw_tj_sp>();
        setRange(*w, day("2020-06-01"), day("2020-06-30"));
        auto *e = w->findChild<ButtonEdit *>(edit);
        // The text is typed and flushed first, so the picker is asked with "东" and the list
        // already reflects it.
        e->setText(QStringLiteral("东"));
        w->flushRefresh();
        QString askedTable, askedText;
        // The picker is replaced so the lambda records the table and the text it is asked with. It
        // answers 五金 for 商品类别, 广东 for anything else, or nothing when chosen is false.
        SetCodeTablePicker([&](const QString &t, const QString &text, QWidget *) -> std::optional<QString> {
            askedTable = t;
            askedText = text;
            return chosen ? std::optional<QString>(table == QStringLiteral("商品类别") ? QStringLiteral("五金")
                                                                                   : QStringLiteral("广东"))
                          : std::nullopt;
        });
        // Emitting clicked on the edit's button runs the same code a click would.
        emit e->button()->clicked();
        // The default picker is restored straight away, so the replacement lambda does not outlive
        // this case.
        SetCodeTablePicker({});
        QCOMPARE(askedTable, table);
        QCOMPARE(askedText, QStringLiteral("东"));
        // A choice replaces the text, while no choice leaves "东" in place.
        QCOMPARE(e->text(), chosen ? (table == QStringLiteral("商品类别") ? QStringLiteral("五金") : QStringLiteral("广东"))
                                   : QStringLiteral("东"));
        w->flushRefresh();
        const QList<qint64> ids = idsOf(data.dm().DataTJ_sp);
        // The ids are checked only after a choice; for either chosen value, 100001, 100002 and
        // 100006 are listed.
        if (chosen)
            QCOMPARE(ids, (QList<qint64>{100001, 100002, 100006}));
    }

    // Purchases are green in both windows; the goods window puts settled lines on light orange.
    void rowColours_data()
    {
        QTest::addColumn<bool>("goods");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        // A default QColor is invalid and stands for "no colour set". Green is (0, 128, 0) and
        // light orange is (255, 198, 140).
        const QColor none, green(0, 128, 0), orange(255, 198, 140);
        QTest::newRow("unsettled: shipment") << false << qint64(100001) << none << none;
        QTest::newRow("unsettled: purchase") << false << qint64(100002) << none << green;
        QTest::newRow("goods: open shipment") << true << qint64(100001) << none << none;
        QTest::newRow("goods: open purchase") << true << qint64(100005) << none << green;
        QTest::newRow("goods: settled shipment") << true << qint64(100006) << orange << none;
    }
    void rowColours()
    {
        QFETCH(bool, goods);
        QFETCH(qint64, id);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        StatisticsWindowData data;
        StatisticsWindow *w =
            goods ? static_cast<StatisticsWindow *>(data.open<TFMyw_tj_sp>()) : data.open<TFMyw_tj_wjz>();
        setRange(*w, day("2020-06-01"), day("2020-06-30"));
        const int row = int(idsOf(*w->grid()->dataset()).indexOf(id));
        QVERIFY(row >= 0);
        const RowColours c = w->grid()->rowColourHook()(row);
        QCOMPARE(c.background, background);
        QCOMPARE(c.text, text);
    }

    // A refresh the engine refuses is reported; the grid is empty and the window goes on.
    void failedRefresh()
    {
        StatisticsWindowData data;
        auto *w = data.open<TFMyw_tj_wjz>();
        setRange(*w, day("2020-06-01"), day("2020-06-30"));
        // The old way of renaming, so the view of open amounts does not follow the table.
        data.exec(QStringLiteral("PRAGMA legacy_alter_table=ON; ALTER TABLE jzmx RENAME TO jzmx_old"));
        MessageRecorder rec;
        child<QLineEdit>(*w, "dh")->setText(QStringLiteral("KX"));
        w->flushRefresh();
        // The failure is shown exactly once, the dataset is closed, the grid is empty and printing
        // is off.
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(!data.dm().DataTJ_ysk.isActive());
        QCOMPARE(w->grid()->model()->rowCount(), 0);
        QVERIFY(!child<QToolButton>(*w, "Bprint")->isEnabled());

        // With the table back, a new filter refreshes normally. The message count stays at 1, and
        // KX0 lists the same three documents as KX00 does.
        data.exec(QStringLiteral("ALTER TABLE jzmx_old RENAME TO jzmx"));
        child<QLineEdit>(*w, "dh")->setText(QStringLiteral("KX0"));
        w->flushRefresh();
        QCOMPARE(rec.texts().size(), 1);
        QCOMPARE(idsOf(data.dm().DataTJ_ysk), (QList<qint64>{100001, 100002, 100004}));
        QVERIFY(child<QToolButton>(*w, "Bprint")->isEnabled());
    }

    // Enter in a date, the list or the check box moves on and changes nothing.
    void enterMovesOn_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("start date") << "qshrq" << "jzhrq";
        QTest::newRow("end date") << "jzhrq" << "lb";
        QTest::newRow("kind list") << "lb" << "dh";
        QTest::newRow("check box") << "CheckJZ" << "spbh";
    }
    void enterMovesOn()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        StatisticsWindowData data;
        QWidget panel;
        // The panel is sized, shown and activated, and the wait lasts until it is active, so focus
        // and key presses reach the widgets.
        panel.resize(1000, 600);
        auto *w = openWindow<TFMyw_tj_sp>(panel);
        panel.show();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        auto *start = w->findChild<QWidget *>(from);
        start->setFocus();
        const QDate date = w->startDate()->date();
        QTest::keyClick(start, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
        QCOMPARE(w->startDate()->date(), date);
        QVERIFY(!child<QCheckBox>(*w, "CheckJZ")->isChecked());
    }

    // The side bar's items 1 and 2: defaults, one refresh, focus; choosing the other closes it.
    void dispatcherOpens()
    {
        StatisticsWindowData data;
        // Registration lets WorkingWindows::dispatch open the two statistics windows by tag.
        RegisterStatisticsWindows();
        QWidget panel;
        panel.resize(900, 600);
        panel.show();
        const QDate today = QDate::currentDate();
        // Tag 1 is 未结帐统计 and tag 2 is 进出商品统计, each checked for its parent, default dates, focus,
        // opened rows and title.
        for (int tag : {1, 2}) {
            WorkingWindows::dispatch(tag, &panel);
            auto *w = qobject_cast<StatisticsWindow *>(WorkingWindows::window(tag));
            QVERIFY(w);
            QCOMPARE(w->parentWidget(), &panel);
            // The defaults run from January 1 of the current year to today.
            QCOMPARE(w->startDate()->date(), QDate(today.year(), 1, 1));
            QCOMPARE(w->endDate()->date(), today);
            QCOMPARE(w->focusWidget(), w->startDate());
            Dataset &ds = tag == 1 ? data.dm().DataTJ_ysk : data.dm().DataTJ_sp;
            // An active dataset with rows shows the window ran its first refresh on opening.
            QVERIFY(ds.isActive());
            QVERIFY(ds.recordCount() > 0);
            QCOMPARE(w->windowTitle(), tag == 1 ? QStringLiteral("未结帐统计") : QStringLiteral("进出商品统计"));
        }
        // Opening tag 2 closed tag 1's window, which also closed the unsettled dataset.
        QVERIFY(!WorkingWindows::window(1));
        QVERIFY(!data.dm().DataTJ_ysk.isActive());
        // closeAll closes the goods window, and its dataset with it.
        WorkingWindows::closeAll();
        QVERIFY(!data.dm().DataTJ_sp.isActive());
        WorkingWindows::remove(1);
        WorkingWindows::remove(2);
    }
};

// QTEST_MAIN builds the application and runs the slots. The moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestStatisticsWindows)
#include "test_statistics_windows.moc"
