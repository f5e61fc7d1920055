// A small business held in memory: partners, staff, goods, shipments, purchases and one
// settlement, presented through the nine data links with the datasets' own field lists.
#pragma once

#include "ReportDataRegistry.h"
#include "TableSource.h"

#include <memory>

namespace kvl::test {

class SampleBusiness
{
public:
    // qty and price are both in money units; the constructor always makes qty a whole multiple of
    // kMoneyScale, so qty / kMoneyScale * price gives the line amount exactly.
    struct Line { int goods; qint64 qty; qint64 price; };
    // id equals the position in docs plus one, which docById relies on; settledBy holds the id of
    // the settlement that closed this document, or 0 while it is open.
    struct Doc { int id; QDate date; QString kind; QString number; int partner; int staff; QList<Line> lines; QString remark; int settledBy = 0; };

    // Each addRow below passes one value per field, in this order: 14 here, matching the 14 values
    // given for sfk.
    TableSource sfk{{"id", "制单日期", "类别", "单号", "dw_id", "xszg_id", "应收款金额（出货）", "结帐、应付款金额（进货）",
                     "应收款余额", "员工姓名", "备注", "结帐", "单位名称", "结帐单号"}};
    TableSource kcmx{{"kcsp_spmc", "kcsp_splb", "kcsp_spcd", "kcsp_spdw", "id", "sf_id", "kcsp_id", "sl", "dj", "je", "备注"}};
    TableSource jzmx{{"sfk_zdrq", "sfk_lb", "sfk_dh", "sfk_je_sk", "sfk_je_fk", "sfk_je_jy", "id", "sf_id", "sfid_mx"}};
    TableSource tjYsk{{"单位编号", "单位名称", "id", "制单日期", "类别", "单号", "dw_id", "xszg_id", "应收款金额（出货）",
                       "结帐、应付款金额（进货）", "备注", "结帐", "应收款余额", "员工姓名"}};
    TableSource sfkKcmx{{"商品编号", "商品名称", "商品类别", "商品产地", "计量单位", "sl", "dj", "je", "备注", "sf_id"}};
    TableSource sfkJzmx{{"制单日期", "类别", "单号", "应收款金额（出货）", "结帐、应付款金额（进货）", "本次结帐金额", "员工姓名",
                         "备注", "结帐", "id", "dw_id", "xszg_id", "sf_id"}};
    TableSource tjSp{{"id", "制单日期", "类别", "单号", "dw_id", "xszg_id", "应收款金额（出货）", "结帐、应付款金额（进货）",
                      "sfk.备注", "结帐", "员工姓名", "结帐单号", "商品编号", "商品名称", "商品类别", "商品产地", "计量单位",
                      "sl", "dj", "备注", "单位编号", "单位名称", "应收款余额", "出货（应收款）金额", "进货（应付款）金额"}};
    // The first partner's statement of account, and the aging table of the open documents.
    TableSource dzd{{"序", "id", "日期", "类别", "单号", "备注", "应收增加", "应收减少", "结帐金额", "余额"}};
    // Twelve fields: three for the partner, eight ranges and the total.
    TableSource tjZl{{"dw_id", "单位编号", "单位名称", "区间1", "区间2", "区间3", "区间4", "区间5", "区间6", "区间7", "区间8", "合计"}};
    ReportDataRegistry registry;
    ReportVariables variables;
    QList<Doc> docs;

    // The same nine names, in the order the constructor registers them.
    static QStringList links()
    {
        return {"RmSfk", "RmKcmx", "RmJzmx", "RmTJ_ysk", "RmSfk_kcmx", "RmSfk_jzmx", "RmTJ_sp", "RmDzd", "RmTJ_zl"};
    }
    // The static cast counts on every source registered by the constructor being a TableSource.
    TableSource *source(const QString &link)
    {
        return static_cast<TableSource *>(registry.source(link));
    }

    // Documents get ids 1 to documents, the settlement documents + 1; documents must be at least
    // 4, since docs[3] is marked settled.
    explicit SampleBusiness(int documents = 24)
    {
        const QStringList partnerNames = {"东方五金交电有限公司", "华南建材批发部", "新世纪电器商行"};
        const QStringList staffNames = {"李明", "王芳"};
        struct Goods { const char *code, *name, *cat, *origin, *unit; qint64 price; };
        // Prices are in money units; a purchase line pays 50000 units less than these.
        const Goods goods[] = {{"SP001", "不锈钢合页", "五金", "广东", "副", 125000},
                               {"SP002", "铜芯电线 BV2.5", "电工", "浙江", "卷", 1680000},
                               {"SP003", "PPR 给水管 25mm", "管材", "江苏", "米", 62500},
                               {"SP004", "LED 吸顶灯 24W 圆形（暖白光，带遥控器）", "灯具", "广东", "个", 895000}};
        // One counter for shipments, one for purchases, so each kind numbers from 1: i = 0 gives
        // CH00000001 and i = 3, the first purchase, gives JH00000001.
        int counter[2] = {0, 0};
        for (int i = 0; i < documents; ++i) {
            Doc d;
            d.id = i + 1;
            d.date = QDate(2026, 1, 5).addDays(4 * i);
            // Every fourth document (i % 4 == 3) is a purchase, the rest are shipments.
            d.kind = i % 4 == 3 ? QStringLiteral("进货") : QStringLiteral("出货");
            const int k = d.kind == QStringLiteral("出货") ? 0 : 1;
            d.number = QStringLiteral("%1%2").arg(k == 0 ? "CH" : "JH").arg(++counter[k], 8, 10, QLatin1Char('0'));
            d.partner = i % 3;
            d.staff = i % 2;
            // i % 4 + 1 lines; line l takes goods (i + l) % 4 and (l + 1) * (i % 5 + 1) whole
            // units, so document 1 has one line of one SP001 at 125000, amount 125000.
            for (int l = 0; l < i % 4 + 1; ++l)
                d.lines << Line{(i + l) % 4, (l + 1) * (i % 5 + 1) * kMoneyScale, goods[(i + l) % 4].price + (k ? -50000 : 0)};
            d.remark = i % 5 == 0 ? QStringLiteral("月结") : QString();
            docs << d;
        }
        // One settlement of the first partner closes its first shipment and first purchase.
        Doc jz{documents + 1, QDate(2026, 4, 30), QStringLiteral("结帐"), QStringLiteral("JZ00000001"), 0, 0, {}, QStringLiteral("现金结清"), 0};
        // Indexes 0 and 3 are documents 1 and 4, a shipment and a purchase, both of partner 0
        // since 0 % 3 and 3 % 3 are 0.
        docs[0].settledBy = jz.id;
        docs[3].settledBy = jz.id;
        docs << jz;

        // Sums line amounts in money units; the settlement has no lines, so its amount is 0.
        auto amount = [&](const Doc &d) {
            qint64 s = 0;
            for (const Line &l : d.lines)
                s += l.qty / kMoneyScale * l.price;
            return s;
        };
        auto docById = [&](int id) -> const Doc & { return docs[id - 1]; };
        auto date = [](const QDate &d) { return Value::dateTime(QDateTime(d, QTime(0, 0))); };
        qint64 settled = 0;
        // Shipments count up and purchases down, so with this data 125000 less document 4's
        // 23740000 gives -23615000.
        for (const Doc &d : docs)
            if (d.settledBy)
                settled += d.kind == QStringLiteral("出货") ? amount(d) : -amount(d);

        int lineId = 0, linkId = 0;
        for (const Doc &d : docs) {
            const bool jzDoc = d.kind == QStringLiteral("结帐");
            const qint64 ship = d.kind == QStringLiteral("出货") ? amount(d) : 0;
            // The settlement shows its net settled amount in the purchase column.
            const qint64 buy = d.kind == QStringLiteral("进货") ? amount(d) : jzDoc ? settled : 0;
            // Only open documents other than the settlement carry a balance; settled ones and the
            // settlement show 0.
            const qint64 balance = (!d.settledBy && !jzDoc) ? ship - buy : 0;
            // A settled document shows the settlement's number, the settlement its own, and open
            // documents none.
            const QString jzNumber = jzDoc ? d.number : d.settledBy ? docById(d.settledBy).number : QString();
            const Value staff(staffNames[d.staff]);
            const Value remark = d.remark.isEmpty() ? Value() : Value(d.remark);
            // sfk keeps only partner 0's documents, the settlement included since its partner is
            // 0.
            if (d.partner == 0)
                sfk.addRow({Value::integer(d.id), date(d.date), Value(d.kind), Value(d.number), Value::integer(d.partner + 1),
                            Value::integer(d.staff + 1), Value::money(ship), Value::money(buy), Value::money(balance), staff,
                            remark, Value::boolean(false), Value(partnerNames[d.partner]),
                            jzNumber.isEmpty() ? Value() : Value(jzNumber)});
            // tjYsk lists every partner's open documents only.
            if (!jzDoc && !d.settledBy)
                tjYsk.addRow({Value(QStringLiteral("DW%1").arg(d.partner + 1, 3, 10, QLatin1Char('0'))), Value(partnerNames[d.partner]),
                              Value::integer(d.id), date(d.date), Value(d.kind), Value(d.number), Value::integer(d.partner + 1),
                              Value::integer(d.staff + 1), Value::money(ship), Value::money(buy), remark, Value::boolean(false),
                              Value::money(balance), staff});
            for (const Line &l : d.lines) {
                const Goods &g = goods[l.goods];
                const qint64 je = l.qty / kMoneyScale * l.price;
                // lineId counts lines over all documents in order, so document 1's lines, the only
                // ones kcmx keeps, take ids from 1.
                ++lineId;
                if (d.id == 1)
                    kcmx.addRow({Value(g.name), Value(g.cat), Value(g.origin), Value(g.unit), Value::integer(lineId),
                                 Value::integer(d.id), Value::integer(l.goods + 1), Value::money(l.qty), Value::money(l.price),
                                 Value::money(je), Value()});
                sfkKcmx.addRow({Value(g.code), Value(g.name), Value(g.cat), Value(g.origin), Value(g.unit), Value::money(l.qty),
                                Value::money(l.price), Value::money(je), Value(), Value::integer(d.id)});
                const bool out = d.kind == QStringLiteral("出货");
                // The balance column is 0 for lines of settled documents and otherwise the signed
                // line amount, positive for a shipment and negative for a purchase.
                tjSp.addRow({Value::integer(d.id), date(d.date), Value(d.kind), Value(d.number), Value::integer(d.partner + 1),
                             Value::integer(d.staff + 1), Value::money(ship), Value::money(buy), remark, Value::boolean(false),
                             staff, jzNumber.isEmpty() ? Value() : Value(jzNumber), Value(g.code), Value(g.name), Value(g.cat),
                             Value(g.origin), Value(g.unit), Value::money(l.qty), Value::money(l.price), Value(),
                             Value(QStringLiteral("DW%1").arg(d.partner + 1, 3, 10, QLatin1Char('0'))), Value(partnerNames[d.partner]),
                             Value::money(d.settledBy ? 0 : out ? je : -je), Value::money(out ? je : 0), Value::money(out ? 0 : je)});
            }
            // Only documents 1 and 4 are settled, so jzmx and sfkJzmx get two rows each, with link
            // ids 1 and 2 in docs order.
            if (d.settledBy) {
                ++linkId;
                const Doc &s = docById(d.settledBy);
                jzmx.addRow({date(d.date), Value(d.kind), Value(d.number), Value::money(buy), Value::money(ship),
                             Value::money(ship - buy), Value::integer(linkId), Value::integer(s.id), Value::integer(d.id)});
                // Its last field holds the settlement's id, not the document's, and is the field
                // the follow below matches against sfk's id.
                sfkJzmx.addRow({date(d.date), Value(d.kind), Value(d.number), Value::money(ship), Value::money(buy),
                                Value::money(ship - buy), staff, remark, Value::boolean(true), Value::integer(d.id),
                                Value::integer(d.partner + 1), Value::integer(d.staff + 1), Value::integer(s.id)});
            }
        }
        // The statement: balance brought forward, then the first partner's documents with the running balance.
        qint64 running = 0;
        // The brought-forward row shows running at its starting value of 0.
        dzd.addRow({Value::integer(0), Value::integer(0), Value(), Value(QStringLiteral("上期结余")), Value(QString()),
                    Value(QString()), Value::money(0), Value::money(0), Value::money(0), Value::money(running)});
        for (const Doc &d : docs) {
            if (d.partner != 0)
                continue;
            const qint64 plus = d.kind == QStringLiteral("出货") ? amount(d) : 0;
            const qint64 minus = d.kind == QStringLiteral("进货") ? amount(d) : 0;
            const qint64 settledNow = d.kind == QStringLiteral("结帐") ? settled : 0;
            // Shipments raise the balance, while purchases and the settlement's net amount lower
            // it; the final value becomes the closing balance variable below.
            running += plus - minus - settledNow;
            dzd.addRow({Value::integer(1), Value::integer(d.id), date(d.date), Value(d.kind), Value(d.number),
                        d.remark.isEmpty() ? Value() : Value(d.remark), Value::money(plus), Value::money(minus),
                        Value::money(settledNow), Value::money(running)});
        }
        // The aging table: each partner's open documents, a document's range by its place in the list.
        for (int p = 0; p < partnerNames.size(); ++p) {
            // Six buckets: a document goes to bucket id % 6, so document 7 falls in bucket 1.
            QList<qint64> ranges(6, 0);
            for (const Doc &d : docs)
                if (d.partner == p && !d.settledBy && d.kind != QStringLiteral("结帐"))
                    ranges[d.id % 6] += d.kind == QStringLiteral("出货") ? amount(d) : -amount(d);
            QList<Value> row{Value::integer(p + 1), Value(QStringLiteral("DW%1").arg(p + 1, 3, 10, QLatin1Char('0'))),
                             Value(partnerNames[p])};
            qint64 total = 0;
            // total sums the six buckets, so it equals the partner's net open amount.
            for (qint64 r : ranges) {
                row << Value::money(r);
                total += r;
            }
            // Six ranges stored: the template's last two columns stay empty.
            row << Value() << Value() << Value::money(total);
            tjZl.addRow(row);
        }
        // Both detail sources tie to sfk by sfk's id against their own sf_id.
        sfkKcmx.follow(&sfk, QStringLiteral("id"), QStringLiteral("sf_id"));
        sfkJzmx.follow(&sfk, QStringLiteral("id"), QStringLiteral("sf_id"));
        // These link names match links() one for one.
        registry.add(QStringLiteral("RmSfk"), &sfk);
        registry.add(QStringLiteral("RmKcmx"), &kcmx);
        registry.add(QStringLiteral("RmJzmx"), &jzmx);
        registry.add(QStringLiteral("RmTJ_ysk"), &tjYsk);
        registry.add(QStringLiteral("RmSfk_kcmx"), &sfkKcmx);
        registry.add(QStringLiteral("RmSfk_jzmx"), &sfkJzmx);
        registry.add(QStringLiteral("RmTJ_sp"), &tjSp);
        registry.add(QStringLiteral("RmDzd"), &dzd);
        registry.add(QStringLiteral("RmTJ_zl"), &tjZl);
        variables.insert(QStringLiteral("公司名称"), Value("宏达商贸有限公司"));
        variables.insert(QStringLiteral("ShowMX"), Value::boolean(true));
        variables.insert(QStringLiteral("起始日期"), Value::real(46023.0)); // 2026-01-01 as a day count
        variables.insert(QStringLiteral("截止日期"), Value::real(46142.0)); // 2026-04-30
        variables.insert(QStringLiteral("单位名"), Value("全部往来单位"));
        variables.insert(QStringLiteral("单位编号"), Value("DW001"));
        variables.insert(QStringLiteral("联系人"), Value("张经理"));
        variables.insert(QStringLiteral("联系电话"), Value("0571-88886666"));
        variables.insert(QStringLiteral("上期结余"), Value::money(0));
        // The statement's final running balance.
        variables.insert(QStringLiteral("期末余额"), Value::money(running));
        // Eight labels for the eight range columns; the last two stay empty, like the two columns
        // left empty in tjZl.
        const char *const ranges[] = {"0－30天", "31－60天", "61－90天", "91－180天", "181－365天", "超过365天", "", ""};
        for (int k = 0; k < 8; ++k)
            variables.insert(QStringLiteral("区间%1").arg(k + 1), Value(QString::fromUtf8(ranges[k])));
        variables.insert(QStringLiteral("筛选条件"), Value(QString()));
    }
};

} // namespace kvl::test
