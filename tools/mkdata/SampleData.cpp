// Deterministic generator of realistic sample data, written through the same
// connection and statements as the program.
#include "SampleData.h"

#include "Connection.h"
#include "Statement.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace kvl::SampleData {

// A Shape from its member defaults alone.
Shape small()
{
    return Shape{};
}

// One million lines over 300000 documents, the first 5000 documents all for partner 1, dated over
// ten years.
Shape large()
{
    return Shape{.partners = 3000,
                 .goods = 5000,
                 .staff = 50,
                 .documents = 300000,
                 .lines = 1000000,
                 .busyPartnerDocs = 5000,
                 .years = 10};
}

namespace {

// A list of words written apart by spaces.
QStringList words(const char *spaced)
{
    // Splits on single spaces, so two spaces in a row would make an empty word that pick could
    // return.
    return QString::fromUtf8(spaced).split(QLatin1Char(' '));
}

// Thirty cities, forty brands and twenty trades give 24000 distinct name stems for the partners.
const QStringList kCities =
    words("广州 深圳 佛山 东莞 上海 杭州 宁波 温州 苏州 无锡 南京 北京 天津 重庆 成都 武汉 长沙 郑州 西安 济南 "
          "青岛 厦门 福州 泉州 合肥 南昌 昆明 贵阳 南宁 沈阳");
const QStringList kBrands =
    words("华盛 金鼎 恒丰 宏达 永兴 鑫源 长城 东方 新世纪 明珠 天成 瑞祥 富贵 兴隆 嘉禾 百利 海通 中信 "
          "万家 顺发 同德 信达 利民 和平 光明 振华 泰和 隆昌 安泰 荣昌 盛世 联创 佳美 乐天 汇丰 广源 "
          "德隆 远航 博雅 春晖");
const QStringList kTrades =
    words("五金 电器 文具 百货 建材 食品 服装 家具 塑胶 电子 机电 化工 灯饰 陶瓷 贸易 商贸 日用品 "
          "纸业 包装 汽配");
const QStringList kSuffixes = words("有限公司 商行 经营部 贸易公司 批发部");
const QStringList kSurnames =
    words("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 "
          "彭 曾 肖 田 董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈");
const QStringList kGiven =
    words("伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀英 霞 平 刚 桂英 建华 志强 海燕 晓东 "
          "文博 子涵 雨桐 浩然 欣怡 俊杰 梓萱 宇轩 国庆 红梅 春生 秋菊 建国 卫东");
const QStringList kRoads =
    words("人民路 中山路 解放路 建设路 和平路 新华路 长江路 黄河路 胜利路 友谊路 工业大道 环城东路 "
          "滨江西路 开发区一路");
const QStringList kMaterials =
    words("不锈钢 铝合金 实木 塑料 陶瓷 玻璃 纯棉 真皮 铜质 环保 加厚 防水 多功能 精装 经济型 豪华 "
          "迷你 便携 工业 家用");
const QStringList kItems =
    words("水杯 保温瓶 台灯 插座 电线 螺丝刀 扳手 钳子 胶带 订书机 笔记本 文件夹 圆珠笔 拖把 水桶 "
          "毛巾 床单 衣架 收纳箱 餐具 炒锅 菜刀 电饭煲 电风扇 吹风机 开关 灯泡 水龙头 门锁 合页 油漆 "
          "瓷砖 地板 水管 阀门 轴承 齿轮 皮带 手套 口罩 雨伞 书包 鞋柜 茶几 椅子 货架 推车 梯子 "
          "工具箱 电池");
const QStringList kSpecs =
    words("500ml 1L 2L 10W 20W 3米 5米 10米 大号 中号 小号 A4 B5 20cm 30cm 50cm 1寸 2寸 套装 单只");

// A short code and its text, inserted into the code tables and reused as goods attributes.
struct CodeValue
{
    const char *code;
    const char *value;
};
// Each of the three tables holds twelve rows; the code-table loop and the goods picks both rely on
// that count.
const CodeValue kCategories[] = {{"WJ", "五金"}, {"DQ", "电器"}, {"WJYP", "文具用品"}, {"RYBH", "日用百货"},
                                 {"JC", "建材"}, {"CJ", "厨具"}, {"FZ", "纺织"},       {"JJ", "家具"},
                                 {"DZ", "电子"}, {"LB", "劳保"}, {"DS", "灯饰"},       {"QT", "其他"}};
const CodeValue kOrigins[] = {{"GD", "广东"}, {"ZJ", "浙江"}, {"JS", "江苏"}, {"SD", "山东"},
                              {"FJ", "福建"}, {"SH", "上海"}, {"BJ", "北京"}, {"HB", "湖北"},
                              {"SC", "四川"}, {"HN", "河南"}, {"AH", "安徽"}, {"JK", "进口"}};
const CodeValue kUnits[] = {{"G", "个"}, {"X", "箱"},   {"T", "台"}, {"J", "件"}, {"B", "包"},    {"M", "米"},
                            {"Z", "只"}, {"TAO", "套"}, {"H", "盒"}, {"P", "瓶"}, {"KG", "公斤"}, {"ZH", "张"}};

// Every random choice comes from one seeded 64-bit Mersenne Twister, so a seed yields the same
// data as long as the draws happen in the same order.
class Gen
{
public:
    explicit Gen(quint64 seed) : m_rng(seed) {}
    // Remainder of a raw draw; n must be above zero.
    int below(int n) { return int(m_rng() % quint64(n)); }
    // Both ends included: between(1, 6) gives 1 through 6.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    const QString &pick(const QStringList &l) { return l[below(int(l.size()))]; }
    // True on draws 0 to percent-1, so chance(8) holds on 8 of the 100 possible draws.
    bool chance(int percent) { return below(100) < percent; }

private:
    std::mt19937_64 m_rng;
};

// One shipment, purchase or settlement held in memory until its id, number and amount are known;
// kind indexes the prefix and kind-name arrays.
struct Doc
{
    qint64 secs = 0; // document date as wall-clock seconds
    int kind = 0;    // 0 shipment, 1 purchase, 2 settlement
    int partner = 0;
    int staff = 0; // 0: none
    int lines = 0;
    Money amount;        // total of the lines, or the settled amount
    int settlement = -1; // index of the settlement that links it
    // Set from date order once all documents and settlements exist.
    qint64 id = 0;
    QString number;
    QString remark;
};

// Midnight of the day in UTC plus the given seconds, so no local time zone shifts the stored date.
qint64 wallSecs(const QDate &d, int secondsOfDay)
{
    return QDateTime(d, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + secondsOfDay;
}

// Binds the values to placeholders 1, 2, 3 in order, runs the statement and resets it so the same
// prepared statement serves the next row.
void exec(Statement &st, std::initializer_list<Value> values)
{
    int i = 1;
    for (const Value &v : values)
        st.bind(i++, v);
    st.exec();
    st.reset();
}

} // namespace

// One transaction, committed at the end: code tables, partners, staff and goods first, then
// documents built in memory, settled, numbered and given lines before their rows, links and
// counters are written.
void write(Connection &conn, const Shape &shape)
{
    // Draw order matters: moving or adding any draw changes every value after it.
    Gen g(shape.seed);
    Transaction tr(conn);

    auto person = [&] { return g.pick(kSurnames) + g.pick(kGiven); };
    // Half mobile numbers, 13 and nine digits, half landlines with an area code.
    auto phone = [&] {
        return g.chance(50) ? QStringLiteral("13%1").arg(g.between(100000000, 999999999))
                            : QStringLiteral("0%1-%2").arg(g.between(20, 999)).arg(g.between(2000000, 8999999));
    };

    // Code tables.
    const std::pair<const char *, const CodeValue *> codeTables[] = {
        {"商品类别", kCategories}, {"商品产地", kOrigins}, {"计量单位", kUnits}};
    for (const auto &[table, values] : codeTables) {
        // Each table has a column of its own name, so %1 fills both the table and the column.
        Statement ins(conn, QStringLiteral("INSERT INTO %1(拼音简码, %1) VALUES(?, ?)").arg(QString::fromUtf8(table)));
        for (int i = 0; i < 12; ++i)
            exec(ins, {Value(values[i].code), Value(values[i].value)});
    }

    // Partners: unique names from city, brand and trade.
    {
        Statement ins(
            conn, QStringLiteral(
                      "INSERT INTO 往来单位(id, 单位编号, 单位名称, 联系人, 联系电话, 邮政编码, 通信地址, 备注, 暂停) "
                      "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const int combos = int(kCities.size() * kBrands.size() * kTrades.size());
        std::vector<int> order(combos);
        for (int i = 0; i < combos; ++i)
            order[i] = i;
        // A separate engine seeded one higher shuffles the stems, leaving g's sequence untouched.
        std::shuffle(order.begin(), order.end(), std::mt19937_64(shape.seed + 1));
        for (int id = 1; id <= shape.partners; ++id) {
            // c is read as mixed radix: city c%30, brand (c/30)%40, trade c/1200; c=1234 gives
            // city 4, brand 1, trade 1. Past 24000 partners the stems repeat.
            const int c = order[(id - 1) % combos];
            const QString &city = kCities[c % kCities.size()];
            const QString name = city + kBrands[(c / kCities.size()) % kBrands.size()]
                                 + kTrades[c / (kCities.size() * kBrands.size())] + g.pick(kSuffixes);
            // Ids 1 to 3 are never suspended, so the busy partner 1 stays active.
            exec(ins, {Value::integer(id), Value(QStringLiteral("DW%1").arg(id, 4, 10, QLatin1Char('0'))), Value(name),
                       Value(person()), Value(phone()), Value(QString::number(g.between(100000, 799999))),
                       Value(city + QStringLiteral("市") + g.pick(kRoads) + QString::number(g.between(1, 999))
                             + QStringLiteral("号")),
                       Value(g.chance(10) ? QStringLiteral("老客户，月结") : QString()),
                       Value::boolean(id > 3 && g.chance(3))});
        }
    }

    // Staff.
    {
        Statement ins(conn, QStringLiteral("INSERT INTO 公司员工(id, 员工编号, 员工姓名, 联系电话, 家庭住址, 备注, "
                                           "暂停) VALUES(?, ?, ?, ?, ?, ?, ?)"));
        // Ids 1 and 2 are never suspended.
        for (int id = 1; id <= shape.staff; ++id)
            exec(ins, {Value::integer(id), Value(QStringLiteral("Y%1").arg(id, 3, 10, QLatin1Char('0'))),
                       Value(person()), Value(phone()),
                       Value(g.pick(kCities) + QStringLiteral("市") + g.pick(kRoads)
                             + QString::number(g.between(1, 300)) + QStringLiteral("号")),
                       Value(QString()), Value::boolean(id > 2 && g.chance(5))});
    }

    // Goods, with reference prices in yuan and fen.
    std::vector<qint64> buyPrice(shape.goods + 1), sellPrice(shape.goods + 1);
    {
        Statement ins(conn, QStringLiteral("INSERT INTO 商品资料(id, 商品编号, 商品名称, 商品类别, 商品产地, 计量单位, "
                                           "备注, 暂停, 参考进价, 参考销价) "
                                           "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int id = 1; id <= shape.goods; ++id) {
            const QString name = g.pick(kMaterials) + g.pick(kItems) + g.pick(kSpecs);
            buyPrice[id] = qint64(g.between(50, 200000)) * 100; // 0.50 .. 2000.00
            // Prices are whole fen, in steps of 100 units: a buy of 1234500 (123.45) with a 137%
            // markup gives 1691265, cut to 1691200 (169.12).
            sellPrice[id] = buyPrice[id] * g.between(110, 160) / 100 / 100 * 100;
            // Category, origin and unit are stored as text from the same twelve rows the code
            // tables received.
            exec(ins, {Value::integer(id), Value(QStringLiteral("SP%1").arg(id, 5, 10, QLatin1Char('0'))), Value(name),
                       Value(kCategories[g.below(12)].value), Value(kOrigins[g.below(12)].value),
                       Value(kUnits[g.below(12)].value), Value(QString()), Value::boolean(id > 3 && g.chance(2)),
                       Value::money(buyPrice[id]), Value::money(sellPrice[id])});
        }
    }

    // Documents over the years, dated by a working day and time.
    const QDate first = shape.lastDay.addYears(-shape.years).addDays(1);
    // Counted with both ends, so below(days) reaches every day from first through lastDay.
    const int days = int(first.daysTo(shape.lastDay)) + 1;
    std::vector<Doc> docs(shape.documents);
    for (int i = 0; i < shape.documents; ++i) {
        Doc &d = docs[i];
        d.kind = g.chance(67) ? 0 : 1;
        // The first busyPartnerDocs documents all go to partner 1; the rest spread over every
        // partner.
        d.partner = i < shape.busyPartnerDocs ? 1 : g.between(1, shape.partners);
        // One in ten has no staff, written later as an empty value.
        d.staff = g.chance(90) ? g.between(1, shape.staff) : 0;
        // The editors store the date alone, as midnight of the day.
        d.secs = wallSecs(first.addDays(g.below(days)), 0);
        // Each document starts with one line; when lines does not exceed documents the loop below
        // adds none.
        d.lines = 1;
        if (g.chance(8))
            d.remark = d.kind == 0 ? QStringLiteral("送货上门") : QStringLiteral("含运费");
    }
    // Spread the lines: every document has one, the rest fall at random.
    for (int rest = shape.lines - shape.documents; rest > 0; --rest)
        ++docs[g.below(shape.documents)].lines;

    // A third of the documents are settled: each partner's oldest third, in
    // settlements of up to six documents dated a few days after the last one.
    std::vector<Doc> settlements;
    {
        // An ordered map walks partners by ascending id, keeping the draws in a fixed order.
        std::map<int, std::vector<int>> byPartner;
        for (int i = 0; i < shape.documents; ++i)
            byPartner[docs[i].partner].push_back(i);
        for (auto &[partner, list] : byPartner) {
            std::sort(list.begin(), list.end(), [&](int a, int b) { return docs[a].secs < docs[b].secs; });
            // Rounds per partner: 1 document settles none, 2 settle 1, 5 settle 2.
            const size_t settled = (list.size() + 1) / 3;
            for (size_t k = 0; k < settled;) {
                // Batches of one to six, the last cut to what remains.
                const size_t n = std::min<size_t>(settled - k, size_t(g.between(1, 6)));
                Doc s;
                s.kind = 2;
                s.partner = partner;
                s.staff = g.chance(80) ? g.between(1, shape.staff) : 0;
                // Dated 0 to 20 days after the newest document of the batch, but never past the
                // last day.
                s.secs =
                    std::min(docs[list[k + n - 1]].secs + qint64(g.between(0, 20)) * 86400, wallSecs(shape.lastDay, 0));
                for (size_t j = k; j < k + n; ++j)
                    docs[list[j]].settlement = int(settlements.size());
                settlements.push_back(s);
                k += n;
            }
        }
    }

    // Ids and numbers follow the dates, as they would have been entered.
    std::vector<Doc *> all;
    // Pointers into docs and settlements stay valid because neither vector grows after this point.
    all.reserve(docs.size() + settlements.size());
    for (Doc &d : docs)
        all.push_back(&d);
    for (Doc &s : settlements)
        all.push_back(&s);
    // Same-day entries go shipments, then purchases, then settlements, so a settlement dated the
    // day of its last document still gets a later id.
    std::stable_sort(all.begin(), all.end(), [](const Doc *a, const Doc *b) {
        return a->secs != b->secs ? a->secs < b->secs : a->kind < b->kind;
    });
    // Per-kind counters; their final values are the counts of each kind, stored in PH at the end.
    qint64 counters[3] = {0, 0, 0};
    const QString prefixes[3] = {QStringLiteral("CH"), QStringLiteral("JH"), QStringLiteral("结")};
    for (size_t i = 0; i < all.size(); ++i) {
        Doc *d = all[i];
        d->id = qint64(i) + 1;
        // The third shipment becomes CH00000003.
        d->number = prefixes[d->kind] + QStringLiteral("%1").arg(++counters[d->kind], 8, 10, QLatin1Char('0'));
    }

    // Lines, and with them the documents' amounts.
    {
        Statement ins(conn,
                      QStringLiteral("INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je, 备注) VALUES(?, ?, ?, ?, ?, ?)"));
        // Only shipments and purchases get lines; settlements take their amounts from the
        // documents they link.
        for (Doc &d : docs) {
            for (int l = 0; l < d.lines; ++l) {
                const int goods = g.between(1, shape.goods);
                // Nine in ten quantities are whole, the rest fractional in steps of 25 units.
                const Money sl = g.chance(90) ? *Money::fromWhole(g.between(1, 200))
                                              : Money::fromUnits(qint64(g.between(1, 4000)) * 25);
                // Shipments use the reference selling price, purchases the reference buying price.
                const Money dj = Money::fromUnits(d.kind == 0 ? sellPrice[goods] : buyPrice[goods]);
                // The sample's figures are small by construction: value() stops it rather than wrap.
                const Money je = dj.times(sl).value();
                d.amount = (d.amount + je).value();
                exec(ins, {Value::integer(d.id), Value::integer(goods), Value::money(sl), Value::money(dj),
                           Value::money(je), Value(g.chance(5) ? QStringLiteral("赠品") : QString())});
            }
            // Shipments add to the settlement and purchases subtract: shipments of 500 with a
            // purchase of 200 leave 300, money received.
            if (d.settlement >= 0)
                settlements[d.settlement].amount = (d.kind == 0 ? settlements[d.settlement].amount + d.amount
                                                                : settlements[d.settlement].amount - d.amount)
                                                       .value();
        }
    }

    {
        Statement ins(conn, QStringLiteral("INSERT INTO sfk(id, 制单日期, 类别, 单号, dw_id, xszg_id, "
                                           "应收款金额（出货）, 结帐、应付款金额（进货）, 备注, 结帐) "
                                           "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        const QString kinds[3] = {QStringLiteral("出货"), QStringLiteral("进货"), QStringLiteral("结帐")};
        // Rows go out in id order; a shipment's amount fills the receivable column, a purchase's
        // or settlement's the other, and no staff becomes an empty value.
        for (const Doc *d : all)
            exec(ins, {Value::integer(d->id), Value::dateTimeSecs(d->secs), Value(kinds[d->kind]), Value(d->number),
                       Value::integer(d->partner), d->staff ? Value::integer(d->staff) : Value(),
                       Value::money(d->kind == 0 ? d->amount : Money()),
                       Value::money(d->kind == 0 ? Money() : d->amount), Value(d->remark)});
    }
    {
        // The books refuse a link that leaves a settlement taking more than its money: the
        // documents that pay (of the money's own direction) are linked first.
        Statement ins(conn, QStringLiteral("INSERT INTO jzmx(sf_id, sfid_mx) VALUES(?, ?)"));
        // Two passes over the documents: paying ones are linked in the first, the rest in the
        // second.
        for (const bool paying : {true, false})
            for (const Doc &d : docs) {
                if (d.settlement < 0)
                    continue;
                const Doc &s = settlements[d.settlement];
                // Money received (an amount above 0) is paid with purchases, money paid with shipments.
                const bool pays = s.amount > Money() ? d.kind == 1 : s.amount < Money() && d.kind == 0;
                if (pays == paying)
                    exec(ins, {Value::integer(s.id), Value::integer(d.id)});
            }
    }

    // Ids run from 1 without gaps, so each count equals the largest id, and the number of all
    // documents and settlements equals the largest sfk id.
    Statement ph(conn, QStringLiteral("UPDATE PH SET dw=?, zg=?, sp=?, sfk=?, dh_ysk=?, dh_yfk=?, dh_sk=?"));
    exec(ph, {Value::integer(shape.partners), Value::integer(shape.staff), Value::integer(shape.goods),
              Value::integer(qint64(all.size())), Value::integer(counters[0]), Value::integer(counters[1]),
              Value::integer(counters[2])});
    tr.commit();
}

} // namespace kvl::SampleData
