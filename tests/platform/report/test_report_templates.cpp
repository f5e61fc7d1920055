// The shipped templates in reports/: their order for the prefix search, the fields they
// name against the datasets' field lists, and a layout of each from a sample business.
#include "ReportEngine.h"
#include "ReportExpression.h"
#include "ReportText.h"
#include "SampleBusiness.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTest>

using namespace kvl;
using namespace kvl::test;

namespace {

// Pairs a template with the file name it was read from, so that failures can name the file and the
// name check can compare the two.
struct Shipped
{
    QString file;
    ReportTemplate tpl;
};

// Lists every *.json under the source tree's reports folder, sorted by file name, so an index into
// the list means the same template in layout_data and in layout. A file that cannot be opened is
// skipped without a message, which the count check in allInPrefixOrder then catches.
QList<Shipped> shipped()
{
    QList<Shipped> out;
    const QDir dir(QStringLiteral(KVL_SOURCE_DIR "/reports"));
    for (const QString &f : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (file.open(QIODevice::ReadOnly))
            out << Shipped{f, ReportTemplate::fromJson(file.readAll(), f)};
    }
    return out;
}

// The sort text the report runner sets for each summary while it prints.
QStringList sortFieldsOf(const QString &name)
{
    // Maps a summary's name to its sort fields, comma-separated with the outermost group first. A
    // name not in the map yields an empty string and so no sort.
    static const QHash<QString, QString> sorts = {
        {"未结帐汇总表－往来单位", "单位名称"},           {"未结帐汇总表－类别", "类别"},
        {"未结帐汇总表－业务员", "员工姓名"},             {"未结帐汇总表－往来单位＋业务员", "单位名称,员工姓名"},
        {"未结帐汇总表－往来单位＋类别", "单位名称,类别"}, {"未结帐汇总表－业务员＋往来单位", "员工姓名,单位名称"},
        {"未结帐汇总表－业务员＋类别", "员工姓名,类别"},   {"进出商品汇总表－往来单位", "单位名称"},
        {"进出商品汇总表－单号", "单号"},                 {"进出商品汇总表－商品", "商品名称,商品编号"},
        {"进出商品汇总表－业务员", "员工姓名"},
    };
    const QString sort = sorts.value(name);
    // For example, "单位名称,员工姓名" becomes two fields. The empty check matters because splitting an
    // empty string would give one empty field rather than none.
    return sort.isEmpty() ? QStringList() : sort.split(QLatin1Char(','));
}

// Walks the parsed expression depth first and skips null arguments. Fields are kept as (link,
// name) pairs, so the same field name under two datasets is checked against each dataset
// separately.
void collect(const ReportExpression::Node &n, QSet<std::pair<QString, QString>> &fields, QSet<QString> &names)
{
    if (n.kind == ReportExpression::Node::Field)
        fields.insert({n.link, n.name});
    if (n.kind == ReportExpression::Node::Name)
        names.insert(n.name);
    for (const auto &a : n.args)
        if (a)
            collect(*a, fields, names);
}

} // namespace

class TestReportTemplates : public QObject
{
    Q_OBJECT

private slots:
    void allInPrefixOrder()
    {
        const QList<Shipped> all = shipped();
        // The number of shipped templates is fixed, so a file added, removed or unreadable fails
        // here.
        QCOMPARE(all.size(), 20);
        for (int i = 0; i < all.size(); ++i) {
            // Drops the first three characters and the five of ".json"; the rest must be the
            // template's own name. Because of this, the file-name sort decides the order of the
            // templates.
            QVERIFY2(all[i].file.mid(3).chopped(5) == all[i].tpl.name, qPrintable(all[i].file));
            // A name that begins with an earlier one is fine; one that is the beginning
            // of an earlier one would be shadowed by it in the prefix search.
            for (int j = 0; j < i; ++j)
                QVERIFY2(!all[j].tpl.name.startsWith(all[i].tpl.name), qPrintable(all[i].tpl.name));
        }
    }

    void namesAreTheDatasetsOwn()
    {
        SampleBusiness sample;
        // The variable names a template may use besides the dataset fields; any other bare name
        // fails below.
        const QSet<QString> known = {"公司名称", "ShowMX", "起始日期", "截止日期", "单位名", "PAGE#", "TOTALPAGES", "LINE#",
                                     // the statement of account's partner and balances, the aging table's ranges and filters
                                     "单位编号", "联系人", "联系电话", "上期结余", "期末余额", "区间1", "区间2", "区间3", "区间4",
                                     "区间5", "区间6", "区间7", "区间8", "筛选条件"};
        for (const Shipped &s : shipped()) {
            QSet<std::pair<QString, QString>> fields;
            QSet<QString> names;
            // QVERIFY2 inside this lambda returns only from the lambda. An invalid expression
            // therefore skips its collect while the loops go on to the next one.
            auto take = [&](const QString &expr, const QString &where) {
                const ReportExpression e = ReportExpression::parse(expr);
                QVERIFY2(e.isValid(), qPrintable(s.file + ": " + where + ": " + expr + ": " + e.error()));
                collect(*e.root(), fields, names);
            };
            for (const ReportBand &b : s.tpl.bands) {
                if (!b.visible.isEmpty())
                    take(b.visible, QStringLiteral("visible"));
                if (!b.condition.isEmpty())
                    take(b.condition, QStringLiteral("condition"));
                if (!b.link.isEmpty())
                    QVERIFY2(SampleBusiness::links().contains(b.link), qPrintable(s.file + ": " + b.link));
                for (const ReportObject &o : b.objects) {
                    // Splits an object's text into literal and expression parts; only the
                    // expression parts are parsed and collected.
                    const ReportText text = ReportText::parse(o.text);
                    for (const ReportText::Part &p : text.parts())
                        if (p.isExpression)
                            take(p.expression.text(), o.text);
                }
            }
            // The link check comes first because a failed QVERIFY2 leaves the test. That keeps
            // sample.source from being dereferenced for a dataset it does not know.
            for (const auto &f : fields) {
                QVERIFY2(SampleBusiness::links().contains(f.first), qPrintable(s.file + ": " + f.first));
                QVERIFY2(sample.source(f.first)->fieldNames().contains(f.second),
                         qPrintable(s.file + ": " + f.first + "." + f.second));
            }
            for (const QString &n : names)
                QVERIFY2(known.contains(n), qPrintable(s.file + ": " + n));
        }
    }

    // A summary gets two rows, without and with details. Any other template gets one row, with
    // details on.
    void layout_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("showDetails");
        const QList<Shipped> all = shipped();
        for (int i = 0; i < all.size(); ++i) {
            const QString name = all[i].tpl.name;
            if (name.contains(QStringLiteral("汇总表"))) {
                QTest::newRow(qPrintable(name + QStringLiteral(" 不带明细"))) << i << false;
                QTest::newRow(qPrintable(name + QStringLiteral(" 带明细"))) << i << true;
            } else {
                QTest::newRow(qPrintable(name)) << i << true;
            }
        }
    }
    void layout()
    {
        QFETCH(int, index);
        QFETCH(bool, showDetails);
        // Re-reads the templates and relies on shipped() keeping the order that layout_data
        // numbered.
        const Shipped s = shipped().at(index);
        SampleBusiness sample;
        // ShowMX is the variable that the bands' visible expressions test to show or hide details.
        sample.variables.insert(QStringLiteral("ShowMX"), Value::boolean(showDetails));
        // The link of the first master data band, or empty if there is none.
        const QString master = [&] {
            for (const ReportBand &b : s.tpl.bands)
                if (b.type == ReportBand::Type::MasterData)
                    return b.link;
            return QString();
        }();
        // Every sort field must be a real column of the master source before it is sorted. The
        // source is sorted as the runner does, so that groups and subtotals come out as it prints
        // them.
        for (const QString &f : sortFieldsOf(s.tpl.name))
            QVERIFY2(sample.source(master)->column(f) >= 0, qPrintable(master + "." + f));
        sample.source(master)->sortBy(sortFieldsOf(s.tpl.name));
        // That template prints from the current document, so the sample's document set must stand
        // on a row whose 类别 is 结帐.
        if (s.tpl.name == QStringLiteral("结帐单"))
            QVERIFY(sample.sfk.locate(QStringLiteral("类别"), Value("结帐")));

        const ReportDocument doc = ReportEngine::prepare(s.tpl, sample.registry, sample.variables);
        // Every master row must have been printed, on whatever number of pages.
        QCOMPARE(doc.masterRows, sample.source(master)->rowCount());
        // The first cell of each column header shown in this mode stands on every page.
        QStringList columnHeads;
        // A header with no visible expression always counts. One whose expression is exactly
        // "ShowMX" counts only with details on. Any other expression counts only with details off,
        // since false == showDetails holds then.
        for (const ReportBand &b : s.tpl.bands)
            if (b.type == ReportBand::Type::ColumnHeader
                && (b.visible.isEmpty() || (b.visible == QStringLiteral("ShowMX")) == showDetails))
                columnHeads << b.objects.first().text;
        QVERIFY(!columnHeads.isEmpty());
        // Later pages carry the sample's company name, a full-width space and the template name.
        const QString heading = QStringLiteral("宏达商贸有限公司　") + s.tpl.name;
        for (int p = 0; p < doc.pages.size(); ++p) {
            const QStringList texts = doc.pageTexts(p);
            for (const QString &h : columnHeads)
                QVERIFY2(texts.contains(h), qPrintable(QStringLiteral("page %1 lacks %2").arg(p + 1).arg(h)));
            // Every page says what it is: the title on the first, a heading on the others.
            QVERIFY2(p == 0 ? texts.contains(s.tpl.name) : texts.contains(heading), qPrintable(QStringLiteral("page %1").arg(p + 1)));
            // Matches by prefix because the labelled texts are followed by their values.
            auto has = [&](const QString &start) {
                return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.startsWith(start); });
            };
            // The document forms; a statement of account covers many documents.
            if (s.tpl.name.endsWith(QStringLiteral("单")) && !s.tpl.name.endsWith(QStringLiteral("对账单")))
                QVERIFY2(has(QStringLiteral("单号：")), qPrintable(QStringLiteral("page %1").arg(p + 1)));
            if (s.tpl.name.startsWith(QStringLiteral("进出商品")))
                QVERIFY2(has(QStringLiteral("日期：")) && has(QStringLiteral("往来单位：")), qPrintable(QStringLiteral("page %1").arg(p + 1)));
            if (s.tpl.name.startsWith(QStringLiteral("往来单位")))
                QVERIFY2(has(QStringLiteral("往来单位：")), qPrintable(QStringLiteral("page %1").arg(p + 1)));
        }
        const ReportMargins &m = s.tpl.page.margins;
        for (int p = 0; p < doc.pages.size(); ++p) {
            QVERIFY(!doc.pages[p].texts.isEmpty());
            // Nothing reaches into the margins: every column fits the sheet.
            for (const ReportTextItem &t : doc.pages[p].texts) {
                // The 0.01 allowance absorbs floating-point rounding in the layout.
                QVERIFY2(t.rect.left() >= m.left - 0.01 && t.rect.right() <= doc.pageWidth - m.right + 0.01,
                         qPrintable(t.text()));
                QVERIFY2(t.rect.bottom() <= doc.pageHeight - m.bottom + 0.01, qPrintable(t.text()));
            }
            // Each page's own footer gives its number and the total page count.
            QVERIFY(doc.pageTexts(p).contains(QStringLiteral("第 %1 页  共 %2 页").arg(p + 1).arg(doc.pages.size())));
        }
        QStringList all;
        for (int p = 0; p < doc.pages.size(); ++p)
            all << doc.pageTexts(p);
        QVERIFY(all.contains(QStringLiteral("宏达商贸有限公司")));
        QVERIFY(all.contains(s.tpl.name));
        // Every name ending in 单, statements included, must show an amount in capitals that ends
        // in 整 or 分.
        if (s.tpl.name.endsWith(QStringLiteral("单"))) {
            bool capital = false;
            for (const QString &t : all)
                capital |= t.contains(QStringLiteral("（大写）：")) && (t.endsWith(QStringLiteral("整")) || t.endsWith(QStringLiteral("分")));
            QVERIFY(capital);
        }
        if (s.tpl.name.contains(QStringLiteral("汇总表"))) {
            // One subtotal line per innermost group, and the document numbers only with details.
            const QStringList fields = sortFieldsOf(s.tpl.name);
            TableSource *src = sample.source(master);
            QSet<QString> groups;
            // Counts the distinct sort keys, each joined with '|'. Two fields with the values A
            // and B give the key "A|B"; no sort fields give one empty key and so one group.
            for (src->first(); !src->eof(); src->next()) {
                QStringList key;
                for (const QString &f : fields)
                    key << src->value(f).toString();
                groups.insert(key.join('|'));
            }
            QCOMPARE(int(std::count_if(all.cbegin(), all.cend(), [](const QString &t) { return t.endsWith(QStringLiteral("小计")); })),
                     int(groups.size()));
            // Row 0's document number appears among the texts only when details are printed.
            QCOMPARE(all.contains(src->row(0)[src->column(QStringLiteral("单号"))].toString()), showDetails);
        }
    }
};

// Runs the test slots in a single test application.
QTEST_MAIN(TestReportTemplates)
#include "test_report_templates.moc"
