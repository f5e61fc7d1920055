// The aging analysis (账龄分析) on the small sample with known rows: its rows
// against ages reckoned by plain SQL with the engine's own date arithmetic, at
// today's date and at earlier dates (a document settled after the as-of date
// still open then), with each filter and with other ranges; the ranges dialog's
// refusals and what it stores; the window as the side bar opens it, its
// columns, footers, report and export.
#include "AgingRanges.h"
#include "AgingRangesDialog.h"
#include "AgingReportColumns.h"
#include "DbError.h"
#include "FileDialogAnswers.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"
#include "StatisticsRefresh.h"
#include "StatisticsWindowFixture.h"
#include "StatisticsWindows.h"
#include "yw_tj_zl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <limits>
#include <map>

using namespace kvl;
using namespace kvl::test;

namespace {

// Partner id (-1 for documents without one) → amount per range, then the total.
using Buckets = std::map<qint64, QList<qint64>>;

// The open documents at `asOf` by the engine's date arithmetic, each put into its
// range here by its age in days.
Buckets expectedBuckets(StatisticsData &data, const QDate &asOf, const QList<AgingRange> &ranges,
                        const QString &extra = {}, const Params &params = {})
{
    Params p = params;
    p << std::pair{QStringLiteral("d"), Value(asOf.toString(QStringLiteral("yyyy-MM-dd")))};
    const auto docs = data.rows(QStringLiteral(
        "SELECT ifnull(s.dw_id,-1), CAST(julianday(:d) - julianday(date(s.制单日期)) AS INTEGER), "
        "s.应收款金额（出货）-s.结帐、应付款金额（进货） FROM sfk s WHERE s.类别 IN ('出货','进货') AND date(s.制单日期)<=:d "
        "AND s.id NOT IN (SELECT j.sfid_mx FROM jzmx j, sfk t WHERE t.id=j.sf_id AND date(t.制单日期)<=:d AND j.sfid_mx IS NOT NULL)")
        + extra, p);
    Buckets out;
    for (const auto &r : docs) {
        QList<qint64> &b = out[r[0].toInt()];
        if (b.isEmpty())
            b = QList<qint64>(ranges.size() + 1, 0);
        const qint64 age = r[1].toInt();
        int k = 0;
        while (ranges[k].to && age > *ranges[k].to)
            ++k;
        // A plain integer here: the ten-thousandths the file stores.
        b[k] += r[2].toInt();
        b[ranges.size()] += r[2].toInt();
    }
    return out;
}

Buckets shownBuckets(Dataset &ds, int rangeCount)
{
    Buckets out;
    for (int i = 0; i < ds.recordCount(); ++i) {
        const Value id = ds.valueAt(i, ds.fieldIndex(QStringLiteral("dw_id")));
        QList<qint64> b;
        for (int k = 0; k < rangeCount; ++k)
            b << ds.valueAt(i, ds.fieldIndex(AgingFilter::rangeField(k))).moneyUnits();
        b << ds.valueAt(i, ds.fieldIndex(QStringLiteral("合计"))).moneyUnits();
        out[id.isNull() ? -1 : id.toInt()] = b;
    }
    return out;
}

// The table as the window refreshes it, from the documents held in memory; its
// statement run on the file must give the same rows in the same order.
void refresh(StatisticsData &data, const AgingFilter &f, const QList<AgingRange> &ranges)
{
    Dataset &ds = data.dm().DataTJ_zl;
    ds.close();
    AgingFilter::defineFields(ds, ranges);
    refreshAging(f, ranges);
    Dataset byStatement(data.conn());
    AgingFilter::defineFields(byStatement, ranges);
    refreshStatistics(byStatement, f.query(ranges));
    compareRows(ds, byStatement);
    QCOMPARE(columnOf(ds, QStringLiteral("dw_id")), columnOf(byStatement, QStringLiteral("dw_id")));
}

// The column headings of the printed table's first page, left to right, from
// 单位编号 to 合计; "(空档)" where a heading's frame does not meet the next one.
QStringList printedHeadings(TFMyw_tj_zl &w)
{
    QStringList out;
    ModalHandlers h;
    h.enqueue([&](QDialog &d) {
        auto *preview = qobject_cast<ReportPreview *>(&d);
        QTRY_VERIFY(preview->document().complete);
        const ReportPage &page = preview->document().pages[0];
        QList<ReportTextItem> row;
        for (const ReportTextItem &t : page.texts)
            if (t.text() == QStringLiteral("单位编号"))
                for (const ReportTextItem &u : page.texts)
                    if (qAbs(u.rect.top() - t.rect.top()) < 0.01)
                        row << u;
        std::sort(row.begin(), row.end(), [](const auto &a, const auto &b) { return a.rect.left() < b.rect.left(); });
        // Texts sit inside their frames: neighbours are as far apart as the first two.
        const double inset = row.size() > 1 ? row[1].rect.left() - row[0].rect.right() : 0;
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0 && qAbs(row[i].rect.left() - row[i - 1].rect.right() - inset) > 0.01)
                out << QStringLiteral("(空档)");
            out << row[i].text();
        }
        d.accept();
    });
    action(w, "N1")->trigger();
    return out;
}

} // namespace

class TestAging : public QObject
{
    Q_OBJECT

private slots:
    void bucketsMatchPlainSql_data()
    {
        QTest::addColumn<QDate>("asOf");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<bool>("otherRanges");
        const QDate today = QDate::currentDate();
        QTest::newRow("today") << today << 0 << "" << "" << "" << false;
        QTest::newRow("today, other ranges") << today << 0 << "" << "" << "" << true;
        QTest::newRow("half a year ago") << today.addMonths(-6) << 0 << "" << "" << "" << false;
        QTest::newRow("known rows' month") << QDate(2020, 6, 6) << 0 << "" << "" << "" << false;
        QTest::newRow("应收") << today << 1 << "" << "" << "" << false;
        QTest::newRow("应付") << today << 2 << "" << "" << "" << false;
        QTest::newRow("code") << today << 0 << "KX-01" << "" << "" << false;
        QTest::newRow("name with brackets") << today << 0 << "" << "(甲)" << "" << false;
        QTest::newRow("name with quote") << today << 0 << "" << "王'记" << "" << false;
        QTest::newRow("percent and underscore") << today << 0 << "" << "_50%" << "" << false;
        QTest::newRow("staff") << today << 0 << "" << "" << "测试员" << false;
        QTest::newRow("blanks only") << today << 0 << "  " << " " << "" << false;
    }
    void bucketsMatchPlainSql()
    {
        QFETCH(QDate, asOf);
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, staff);
        QFETCH(bool, otherRanges);
        StatisticsData data;
        // A partner whose only document has no amounts still has a row, 合计 blank.
        data.exec("INSERT INTO 往来单位(id, 单位编号, 单位名称) VALUES (9003, 'Q''1', '王''记_50%行'), (9004, 'Q2', '空额商行');"
                  "INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id, 应收款金额（出货）, 结帐、应付款金额（进货）, 备注) VALUES "
                  "(100010, date('now','-45 days') || ' 09:30:00', '出货', 'Q1', 9003, 123400, 0, ''),"
                  "(100011, date('now','-100 days') || ' 08:00:00', '进货', 'Q2', 9004, NULL, NULL, '')");
        const QList<AgingRange> ranges =
            otherRanges ? QList<AgingRange>{{0, 7}, {8, 400}, {401, std::nullopt}} : AgingRanges::defaults();
        const AgingFilter f{.jzhrq = asOf, .dwbh = code, .dw = name, .yw = staff, .lb = kind};
        refresh(data, f, ranges);

        QString extra;
        Params params;
        if (kind)
            extra += kind == 1 ? " AND s.类别='出货'" : " AND s.类别='进货'";
        const std::pair<QString, QString> texts[] = {
            {code, "s.dw_id IN (SELECT id FROM 往来单位 WHERE 单位编号 LIKE :c)"},
            {name, "s.dw_id IN (SELECT id FROM 往来单位 WHERE 单位名称 LIKE :n)"},
            {staff, "s.xszg_id IN (SELECT id FROM 公司员工 WHERE 员工姓名 LIKE :y)"}};
        const char *names[] = {"c", "n", "y"};
        for (int i = 0; i < 3; ++i) {
            if (texts[i].first.trimmed().isEmpty())
                continue;
            extra += " AND " + texts[i].second;
            params << std::pair{QString::fromLatin1(names[i]), Value(u'%' + texts[i].first.trimmed() + u'%')};
        }
        const Buckets expected = expectedBuckets(data, asOf, ranges, extra, params);
        QVERIFY(!expected.empty());
        QCOMPARE(shownBuckets(data.dm().DataTJ_zl, ranges.size()), expected);
        if (name == "王'记")
            QCOMPARE(expected.size(), size_t(1));
    }

    // Two open amounts of one partner that add up beyond the int64 range: the table held
    // in memory refuses as the engine's own sum of them does, and shows no wrapped figure.
    void sumBeyondTheRangeRefusedAsTheEngine()
    {
        StatisticsData data;
        data.exec(
            QStringLiteral(
                "INSERT INTO 往来单位(id, 单位编号, 单位名称) VALUES (9005, 'OV', '大额商行');"
                "INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id, 应收款金额（出货）, 结帐、应付款金额（进货）, 备注) "
                "VALUES (100020, date('now','-3 days') || ' 09:00:00', '出货', 'OV1', 9005, %1, 0, ''),"
                "(100021, date('now','-4 days') || ' 09:00:00', '出货', 'OV2', 9005, 200, 0, '')")
                .arg(std::numeric_limits<qint64>::max() - 100));
        const QList<AgingRange> ranges = AgingRanges::defaults();
        AgingFilter f;
        f.jzhrq = QDate::currentDate();
        Dataset &ds = data.dm().DataTJ_zl;
        ds.close();
        AgingFilter::defineFields(ds, ranges);
        auto failure = [](const std::function<void()> &run) {
            try {
                run();
            } catch (const DbError &e) {
                return std::make_pair(e.message(), e.errors());
            }
            return std::make_pair(QString(), QList<EngineError>());
        };
        const auto engine = failure([&] {
            Dataset byStatement(data.conn());
            AgingFilter::defineFields(byStatement, ranges);
            refreshStatistics(byStatement, f.query(ranges));
        });
        QVERIFY(!engine.first.isEmpty());
        const auto held = failure([&] { refreshAging(f, ranges); });
        QCOMPARE(held.first, engine.first);
        QVERIFY(held.second == engine.second);
        QVERIFY(!ds.isActive());
    }

    // A document settled after the as-of date was open on it.
    void settledLaterIsOpenEarlier()
    {
        StatisticsData data;
        AgingFilter f;
        f.dwbh = QStringLiteral("KX-01");
        const QList<AgingRange> ranges = AgingRanges::defaults();
        auto total = [&](const QDate &d) {
            f.jzhrq = d;
            refresh(data, f, ranges);
            Dataset &ds = data.dm().DataTJ_zl;
            return ds.recordCount() == 1 ? ds.valueAt(0, ds.fieldIndex(QStringLiteral("合计"))).moneyUnits() : -1;
        };
        // 100001 +100, 100002 −20, 100005 −5, 100006 +6 (settled on 7 June).
        QCOMPARE(total(QDate(2020, 6, 5)), 1000000 - 200000 - 50000);
        QCOMPARE(total(QDate(2020, 6, 6)), 1000000 - 200000 - 50000 + 60000);
        QCOMPARE(total(QDate(2020, 6, 7)), 1000000 - 200000 - 50000);
        f.jzhrq = QDate(2020, 6, 6);
        refresh(data, f, ranges);
        // Aged 5, 4, 1 and 0 days: all in the first range.
        QCOMPARE(data.dm().DataTJ_zl.valueAt(0, data.dm().DataTJ_zl.fieldIndex(QStringLiteral("区间1"))).moneyUnits(),
                 1000000 - 200000 - 50000 + 60000);
    }

    void rangesRefused_data()
    {
        QTest::addColumn<QStringList>("typed"); // from, to, from, to, ...
        QTest::addColumn<QString>("message");
        QTest::newRow("overlap") << QStringList{"0", "30", "30", "60", "61", ""} << "第2行与上一行的区间重叠或没有递增！";
        QTest::newRow("not increasing") << QStringList{"0", "30", "10", "20", "21", ""} << "第2行与上一行的区间重叠或没有递增！";
        QTest::newRow("gap") << QStringList{"0", "30", "40", "60", "61", ""}
                             << "第2行与上一行的区间之间有空档（31－39天不在任何区间内）！";
        QTest::newRow("end before start") << QStringList{"0", "30", "31", "20", "61", ""} << "第2行的截止天数不能小于起始天数！";
        QTest::newRow("negative") << QStringList{"0", "30", "31", "-5", "61", ""} << "第2行的截止天数不能是负数！";
        QTest::newRow("negative start") << QStringList{"-1", "30", "31", ""} << "第1行的起始天数不能是负数！";
        QTest::newRow("decimal") << QStringList{"0", "30.5", "31", ""} << "第1行的截止天数必须是整数！";
        QTest::newRow("letters") << QStringList{"0", "30", "3l", ""} << "第2行的起始天数必须是整数！";
        QTest::newRow("not from 0") << QStringList{"1", "30", "31", ""} << "第一个区间必须从0天开始！";
        QTest::newRow("open end in the middle") << QStringList{"0", "", "31", ""} << "只有最后一个区间的截止天数可以空着！";
        QTest::newRow("last range closed") << QStringList{"0", "30", "31", "60"} << "最后一个区间的截止天数必须空着，以包括更早的单据！";
        QTest::newRow("blank start") << QStringList{"0", "30", " ", ""} << "第2行的起始天数不能空着！";
    }
    // Refused ranges: the message, the dialog still open, nothing stored.
    void rangesRefused()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        StatisticsData data;
        const auto before = data.rows("SELECT 序号, 起始天数, ifnull(截止天数,-1) FROM 账龄区间 ORDER BY 序号");
        MessageRecorder rec;
        ModalHandlers h;
        bool stillOpen = false;
        h.enqueue([&](QDialog &d) {
            auto &dlg = static_cast<AgingRangesDialog &>(d);
            while (dlg.rowCount() > typed.size() / 2)
                dlg.Bcut->click();
            while (dlg.rowCount() < typed.size() / 2)
                dlg.Badd->click();
            for (int i = 0; i < dlg.rowCount(); ++i) {
                dlg.fromEdit(i)->setText(typed[2 * i]);
                dlg.toEdit(i)->setText(typed[2 * i + 1]);
            }
            dlg.RzBitBtn1->click();
            stillOpen = dlg.isVisible() && dlg.result() == 0;
            dlg.RzBitBtn2->click();
        });
        QVERIFY(!AgingRangesDialog::edit(data.conn(), nullptr));
        QCOMPARE(h.unexpected(), 0);
        QCOMPARE(rec.texts(), QStringList{message});
        QVERIFY(stillOpen);
        QCOMPARE(data.rows("SELECT 序号, 起始天数, ifnull(截止天数,-1) FROM 账龄区间 ORDER BY 序号"), before);
        QCOMPARE(AgingRanges::load(data.conn()), AgingRanges::defaults());
    }

    // Good ranges are stored in the data file: the window built afterwards (after a
    // restart too) shows their columns; 默认值 brings the defaults back.
    void rangesStoredAndShown()
    {
        StatisticsWindowData data;
        QWidget panel;
        panel.resize(1100, 600);
        auto *w = openWindow<TFMyw_tj_zl>(panel);
        QCOMPARE(printedHeadings(*w), QStringList({"单位编号", "单位名称", "0－30天", "31－60天", "61－90天", "91－180天",
                                                   "181－365天", "超过365天", "合计"}));
        MessageRecorder rec;
        ModalHandlers h;
        h.enqueue([&](QDialog &d) {
            auto &dlg = static_cast<AgingRangesDialog &>(d);
            QCOMPARE(d.windowTitle(), QStringLiteral("账龄区间"));
            QCOMPARE(dlg.rowCount(), 6);
            QCOMPARE(dlg.toEdit(4)->text(), QStringLiteral("365"));
            while (dlg.rowCount() > 3)
                dlg.Bcut->click();
            const char *typed[] = {"0", "15", "16", "90", "91", ""};
            for (int i = 0; i < 3; ++i) {
                dlg.fromEdit(i)->setText(QString::fromLatin1(typed[2 * i]));
                dlg.toEdit(i)->setText(QString::fromLatin1(typed[2 * i + 1]));
            }
            dlg.RzBitBtn1->click();
        });
        w->toolCommand("Bzlqj")->click();
        QCOMPARE(h.unexpected(), 0);
        QVERIFY(rec.texts().isEmpty());
        const QList<AgingRange> stored{{0, 15}, {16, 90}, {91, std::nullopt}};
        QCOMPARE(AgingRanges::load(data.conn()), stored);
        QCOMPARE(w->ranges(), stored);
        QStringList titles;
        for (int c = 0; c < w->grid()->gridColumnCount(); ++c)
            titles << w->grid()->columnTitle(c);
        QCOMPARE(titles, QStringList({"单位编号", "单位名称", "0－15天", "16－90天", "超过90天", "合计"}));
        QCOMPARE(shownBuckets(data.dm().DataTJ_zl, 3), expectedBuckets(data, QDate::currentDate(), stored));
        // The printed table has the same columns, side by side.
        QCOMPARE(printedHeadings(*w), titles);
        w->close();

        // A new run of the program on the same file.
        data.dm().ConKVL.disconnect();
        {
            TDataModKvl again;
            QCOMPARE(AgingRanges::load(again.ConKVL), stored);
        }
    }

    void printedColumnsFollowAnyCount_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("then");
        QTest::newRow("3, then the six defaults") << 3 << 6;
        QTest::newRow("8, then 1") << 8 << 1;
        QTest::newRow("6 twice") << 6 << 6;
    }
    // A template laid out for some ranges (and stored so by a page setup) lays out
    // for others as the stored one does: range columns of equal width between
    // 单位名称 and 合计, in every band that has them.
    void printedColumnsFollowAnyCount()
    {
        QFETCH(int, first);
        QFETCH(int, then);
        StatisticsWindowData data;
        const auto stored = data.rows(QStringLiteral("SELECT Template FROM report WHERE Name='账龄分析表'"));
        QCOMPARE(stored.size(), size_t(1));
        const ReportTemplate original = ReportTemplate::fromJson(stored[0][0].toBytes(), QStringLiteral("账龄分析表"));
        ReportTemplate once = original, twice = original;
        FitAgingColumns(once, then);
        FitAgingColumns(twice, first);
        twice = ReportTemplate::fromJson(twice.toJson(), QStringLiteral("账龄分析表"));
        FitAgingColumns(twice, then);
        QCOMPARE(twice.bands.size(), once.bands.size());
        for (int b = 0; b < once.bands.size(); ++b) {
            QCOMPARE(twice.bands[b].objects.size(), once.bands[b].objects.size());
            for (int o = 0; o < once.bands[b].objects.size(); ++o) {
                const ReportObject &x = once.bands[b].objects[o], &y = twice.bands[b].objects[o];
                QCOMPARE(y.text, x.text);
                QVERIFY2(qAbs(y.rect.left() - x.rect.left()) < 1e-6 && qAbs(y.rect.width() - x.rect.width()) < 1e-6,
                         qPrintable(x.text));
            }
        }
        // The column heading band: 单位编号, 单位名称, the ranges, 合计, edge to edge.
        const ReportBand *header = nullptr;
        for (const ReportBand &b : std::as_const(once.bands))
            if (b.type == ReportBand::Type::ColumnHeader)
                header = &b;
        QVERIFY(header);
        QCOMPARE(header->objects.size(), 2 + then + 1);
        for (int o = 0; o < header->objects.size(); ++o) {
            if (o > 0)
                QVERIFY(qAbs(header->objects[o - 1].rect.right() - header->objects[o].rect.left()) < 1e-6);
            if (o >= 2 && o < 2 + then)
                QCOMPARE(header->objects[o].text, QStringLiteral("[区间%1]").arg(o - 1));
        }
        QCOMPARE(header->objects.last().text, QStringLiteral("合计"));
    }

    // A partner whose open total is over his credit limit is shown in red; one at his limit
    // exactly, one without a limit and one with a limit changed since are read as they stand.
    void overCreditLimitInRed()
    {
        StatisticsWindowData data;
        QWidget panel;
        panel.resize(1100, 600);
        auto *w = openWindow<TFMyw_tj_zl>(panel);
        w->flushRefresh();
        Dataset &ds = data.dm().DataTJ_zl;
        QList<std::pair<qint64, qint64>> owing; // partner, total
        for (int i = 0; i < ds.recordCount(); ++i) {
            const Value id = ds.valueAt(i, ds.fieldIndex(QStringLiteral("dw_id")));
            const qint64 total = ds.valueAt(i, ds.fieldIndex(QStringLiteral("合计"))).moneyUnits();
            if (!id.isNull() && total > 0)
                owing << std::pair{id.toInt(), total};
        }
        QVERIFY(owing.size() >= 3);
        const auto [over, overTotal] = owing[0];
        const auto [atLimit, atTotal] = owing[1];
        const auto [raised, raisedTotal] = owing[2];
        auto limit = [&](qint64 partner, qint64 units) {
            data.conn().exec(QStringLiteral("INSERT OR REPLACE INTO 信用额度(dw_id, 信用额度) VALUES (%1, %2)")
                                 .arg(partner)
                                 .arg(units));
        };
        limit(over, overTotal - 1);
        limit(atLimit, atTotal);
        limit(raised, raisedTotal - 1);
        w->qshrqChange();
        w->flushRefresh();
        limit(raised, raisedTotal + 1);
        w->qshrqChange();
        w->flushRefresh();

        DataGrid *g = w->grid();
        int red = 0;
        for (int i = 0; i < ds.recordCount(); ++i) {
            const Value id = ds.valueAt(i, ds.fieldIndex(QStringLiteral("dw_id")));
            const QVariant text = g->model()->index(i, g->sectionOfColumn(1)).data(Qt::ForegroundRole);
            const bool isRed = text.isValid() && text.value<QBrush>().color() == QColor(Qt::red);
            QCOMPARE(isRed, !id.isNull() && id.toInt() == over);
            red += isRed;
        }
        QCOMPARE(red, 1);
        w->close();
    }

    // The side bar's item 3, its columns and footers, the report and the export.
    void windowAsTheSideBarOpensIt()
    {
        StatisticsWindowData data;
        RegisterStatisticsWindows();
        QWidget panel;
        panel.resize(1100, 600);
        panel.show();
        WorkingWindows::dispatch(3, &panel);
        auto *w = qobject_cast<TFMyw_tj_zl *>(WorkingWindows::window(3));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("账龄分析"));
        QCOMPARE(w->endDate()->date(), QDate::currentDate());
        QVERIFY(!w->startDate()->isVisible());
        QCOMPARE(w->focusWidget(), w->endDate());
        // No empty place where 起始日期 would be: the first row's boxes stand over the second's.
        QCOMPARE(w->endDate()->x(), child<QLineEdit>(*w, "dwbh")->x());
        QCOMPARE(child<QComboBox>(*w, "lb")->x(), child<QLineEdit>(*w, "dw")->x());
        QStringList titles;
        for (int c = 0; c < w->grid()->gridColumnCount(); ++c)
            titles << w->grid()->columnTitle(c);
        QCOMPARE(titles, QStringList({"单位编号", "单位名称", "0－30天", "31－60天", "61－90天", "91－180天", "181－365天",
                                      "超过365天", "合计"}));
        Dataset &ds = data.dm().DataTJ_zl;
        const Buckets expected = expectedBuckets(data, QDate::currentDate(), AgingRanges::defaults());
        QCOMPARE(shownBuckets(ds, 6), expected);
        QCOMPARE(w->grid()->footerText(0, 1), QString::number(expected.size()));
        for (int k = 0; k <= 6; ++k) {
            qint64 sum = 0;
            for (const auto &[id, b] : expected)
                sum += b[k];
            QCOMPARE(footerSumOf(*w->grid(), k < 6 ? AgingFilter::rangeField(k) : QStringLiteral("合计")), sum);
        }

        // Typing refreshes, coalesced: one refresh with the text as it then stands.
        child<QLineEdit>(*w, "dw")->setText(QStringLiteral("测试"));
        child<QComboBox>(*w, "lb")->setCurrentIndex(1);
        w->flushRefresh();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.value(QStringLiteral("合计")).moneyUnits(), 1000000);

        ModalHandlers h;
        QString shown;
        QStringList texts;
        h.enqueue([&](QDialog &d) {
            auto *preview = qobject_cast<ReportPreview *>(&d);
            shown = preview->reportTemplate().name;
            QTRY_VERIFY(preview->document().complete); // laid out once shown
            texts = preview->document().pageTexts(0);
            d.accept();
        });
        action(*w, "N1")->trigger();
        QCOMPARE(shown, QStringLiteral("账龄分析表"));
        const QString all = texts.join(u'\n');
        for (const QString &t : {QStringLiteral("0－30天"), QStringLiteral("超过365天"), QStringLiteral("测试(甲)商行"),
                                 QStringLiteral("类别：应收"), QStringLiteral("单位名称：测试"), QStringLiteral("1 个单位")})
            QVERIFY2(all.contains(t), qPrintable(t));

        FileDialogAnswers files;
        files.cancel();
        action(*w, "NBsaveto")->trigger();
        QCOMPARE(files.requests().size(), 1);
        QVERIFY(files.requests()[0].fileName.startsWith(QStringLiteral("账龄分析")));
        QVERIFY(action(*w, "NBzlqj"));
        QCOMPARE(action(*w, "NBzlqj")->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));

        WorkingWindows::closeAll();
        QVERIFY(!ds.isActive());
        WorkingWindows::remove(1);
        WorkingWindows::remove(2);
        WorkingWindows::remove(3);
    }
};

QTEST_MAIN(TestAging)
#include "test_aging.moc"
