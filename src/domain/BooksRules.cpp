// The books' own rules as triggers. Each rule is a condition on the row being written
// (NEW, or OLD for what it was) and the refusal it raises; the file runs them as they
// stand, the server as functions of its own made from the same statements. A rule judges
// the write that would break it, so books an earlier version stored keep what they hold
// until that row is written again.
#include "BooksRules.h"

#include "Connection.h"
#include "ServerDialect.h"
#include "ServerRules.h"

namespace kvl::BooksRules {

namespace {

// The columns of a header's two amounts, and a goods document's kinds.
const QString kReceivable = QStringLiteral("应收款金额（出货）");
const QString kPayable = QStringLiteral("结帐、应付款金额（进货）");
const QString kGoodsKinds = QStringLiteral("('出货','进货')");
const QString kAllKinds = QStringLiteral("('出货','进货','结帐')");

QString raise(const QString &text)
{
    return QStringLiteral("SELECT RAISE(ABORT, '{B}%1{E}');").arg(text);
}

QString trigger(const QString &name, const QString &when, const QString &event, const QString &table,
                const QString &condition, const QString &body)
{
    return QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4 WHEN %5 BEGIN %6 END")
        .arg(name, when, event, table, condition, body);
}

// A refusal made twice: for a new row and for a row changed in `columns`, the change
// named by `changed` (empty: any write of those columns).
QStringList refusal(const QString &name, const QString &table, const QString &columns, const QString &changed,
                    const QString &condition, const QString &text)
{
    const QString updateCondition =
        changed.isEmpty() ? condition : QStringLiteral("(%1) AND (%2)").arg(changed, condition);
    return {trigger(name + QStringLiteral("_ins"), QStringLiteral("BEFORE"), QStringLiteral("INSERT"), table, condition,
                    raise(text)),
            trigger(name + QStringLiteral("_upd"), QStringLiteral("BEFORE"), QStringLiteral("UPDATE OF ") + columns,
                    table, updateCondition, raise(text))};
}

QString kindOf(const QString &id)
{
    return QStringLiteral("ifnull((SELECT 类别 FROM sfk WHERE id = %1), '')").arg(id);
}

// The sum of a document's lines, and each amount column as the lines make it.
QString linesSum(const QString &id)
{
    return QStringLiteral("(SELECT ifnull(sum(je), 0) FROM kcmx WHERE sf_id = %1)").arg(id);
}
QString expected(const QString &kind, const QString &id, const QString &ownKind)
{
    return QStringLiteral("CASE WHEN %1 = '%2' THEN %3 ELSE 0 END").arg(kind, ownKind, linesSum(id));
}

// A document all of whose amount settlements took: its figures stay as they were settled.
QString fullySettled(const QString &id)
{
    return QStringLiteral("EXISTS(SELECT 1 FROM 单据未结 WHERE id = %1 AND 未结金额 = 0 AND 已结金额 > 0)").arg(id);
}

QStringList linkRules()
{
    const QString columns = QStringLiteral("sf_id, sfid_mx, 结帐金额");
    QStringList out;
    out << refusal(QStringLiteral("jzmx_settlement_kind"), QStringLiteral("jzmx"), columns, {},
                   kindOf(QStringLiteral("NEW.sf_id")) + QStringLiteral(" <> '结帐'"), linkKindText());
    out << refusal(QStringLiteral("jzmx_document_kind"), QStringLiteral("jzmx"), columns, {},
                   kindOf(QStringLiteral("NEW.sfid_mx")) + QStringLiteral(" NOT IN ") + kAllKinds, linkedKindText());
    out << refusal(QStringLiteral("jzmx_self"), QStringLiteral("jzmx"), columns, {},
                   QStringLiteral("NEW.sf_id = NEW.sfid_mx"), linkSelfText());
    out << refusal(QStringLiteral("jzmx_partner"), QStringLiteral("jzmx"), columns, {},
                   QStringLiteral("(SELECT dw_id FROM sfk WHERE id = NEW.sf_id) IS NOT "
                                  "(SELECT dw_id FROM sfk WHERE id = NEW.sfid_mx)"),
                   linkPartnerText());
    out << refusal(QStringLiteral("jzmx_positive"), QStringLiteral("jzmx"), columns, {},
                   QStringLiteral("NEW.结帐金额 IS NOT NULL AND NEW.结帐金额 <= 0"), linkPositiveText());
    out << refusal(QStringLiteral("jzmx_twice"), QStringLiteral("jzmx"), QStringLiteral("sf_id, sfid_mx"),
                   QStringLiteral("OLD.sf_id IS NOT NEW.sf_id OR OLD.sfid_mx IS NOT NEW.sfid_mx"),
                   QStringLiteral("EXISTS(SELECT 1 FROM jzmx WHERE sf_id = NEW.sf_id AND sfid_mx = NEW.sfid_mx)"),
                   linkTwiceText());
    // What a settlement's links take, its money and the advances it uses must cover: its own
    // open amount (its advance, less what later settlements took of it) never falls below 0.
    const QString overTaken = QStringLiteral("ifnull((SELECT 未结金额 FROM 单据未结 WHERE id = NEW.sf_id), 0) < 0");
    out << trigger(QStringLiteral("jzmx_covered_ins"), QStringLiteral("AFTER"), QStringLiteral("INSERT"),
                   QStringLiteral("jzmx"), overTaken, raise(settlementOverTakenText()))
        << trigger(QStringLiteral("jzmx_covered_upd"), QStringLiteral("AFTER"), QStringLiteral("UPDATE OF ") + columns,
                   QStringLiteral("jzmx"), overTaken, raise(settlementOverTakenText()));
    return out;
}

QStringList headerRules()
{
    const QString amounts = kReceivable + QStringLiteral(", ") + kPayable;
    QStringList out;
    out << refusal(QStringLiteral("sfk_kind"), QStringLiteral("sfk"), QStringLiteral("类别"), {},
                   QStringLiteral("ifnull(NEW.类别, '') NOT IN ") + kAllKinds, documentKindText());
    out << trigger(QStringLiteral("sfk_linked_upd"), QStringLiteral("BEFORE"), QStringLiteral("UPDATE OF dw_id, 类别"),
                   QStringLiteral("sfk"),
                   QStringLiteral("((OLD.dw_id IS NOT NEW.dw_id OR OLD.类别 IS NOT NEW.类别) AND "
                                  "EXISTS(SELECT 1 FROM jzmx WHERE sf_id = OLD.id OR sfid_mx = OLD.id)) OR "
                                  "(OLD.类别 IS NOT NEW.类别 AND EXISTS(SELECT 1 FROM kcmx WHERE sf_id = OLD.id))"),
                   raise(linkedChangeText()));
    out << refusal(QStringLiteral("sfk_number"), QStringLiteral("sfk"), QStringLiteral("单号, 类别"),
                   QStringLiteral("OLD.单号 IS NOT NEW.单号 OR OLD.类别 IS NOT NEW.类别"),
                   QStringLiteral("ifnull(NEW.单号, '') <> '' AND EXISTS(SELECT 1 FROM sfk WHERE 单号 = NEW.单号 AND "
                                  "类别 = NEW.类别 AND id <> NEW.id)"),
                   duplicateNumberText());
    // A goods document's header is the sum of its lines whenever it has any.
    const QString notLines =
        QStringLiteral("NEW.类别 IN %1 AND EXISTS(SELECT 1 FROM kcmx WHERE sf_id = NEW.id) AND "
                       "(ifnull(NEW.%2, 0) <> %3 OR ifnull(NEW.%4, 0) <> %5)")
            .arg(kGoodsKinds, kReceivable,
                 expected(QStringLiteral("NEW.类别"), QStringLiteral("NEW.id"), QStringLiteral("出货")), kPayable,
                 expected(QStringLiteral("NEW.类别"), QStringLiteral("NEW.id"), QStringLiteral("进货")));
    out << refusal(QStringLiteral("sfk_lines"), QStringLiteral("sfk"), amounts, {}, notLines, headerNotLinesText());
    out << trigger(QStringLiteral("sfk_settled_upd"), QStringLiteral("BEFORE"), QStringLiteral("UPDATE OF ") + amounts,
                   QStringLiteral("sfk"),
                   QStringLiteral("NEW.类别 <> '结帐' AND (OLD.%1 IS NOT NEW.%1 OR OLD.%2 IS NOT NEW.%2) AND %3")
                       .arg(kReceivable, kPayable, fullySettled(QStringLiteral("OLD.id"))),
                   raise(settledUnchangedText()));
    out << trigger(
        QStringLiteral("sfk_covered_upd"), QStringLiteral("AFTER"), QStringLiteral("UPDATE OF ") + amounts,
        QStringLiteral("sfk"),
        QStringLiteral("NEW.类别 = '结帐' AND ifnull((SELECT 未结金额 FROM 单据未结 WHERE id = NEW.id), 0) < 0"),
        raise(settlementOverTakenText()));
    // The counters never fall behind the ids and numbers in use: a row written with a
    // larger one (by another writer than the program) moves them on. A number counts as
    // the counter's when it has its form: the kind's prefix and at least eight digits.
    out << trigger(QStringLiteral("sfk_counter_id"), QStringLiteral("AFTER"), QStringLiteral("INSERT"),
                   QStringLiteral("sfk"), QStringLiteral("NEW.id > (SELECT sfk FROM PH)"),
                   QStringLiteral("UPDATE PH SET sfk = NEW.id;"));
    const struct
    {
        const char *kind, *prefix, *counter;
    } numbers[] = {{"出货", "CH", "dh_ysk"}, {"进货", "JH", "dh_yfk"}, {"结帐", "结", "dh_sk"}};
    for (const auto &n : numbers) {
        const QString prefix = QString::fromUtf8(n.prefix), counter = QString::fromLatin1(n.counter);
        const QString digits = QStringLiteral("substr(NEW.单号, %1)").arg(prefix.size() + 1);
        const QString value = QStringLiteral("CAST(%1 AS INTEGER)").arg(digits);
        const QString condition =
            QStringLiteral("NEW.类别 = '%1' AND NEW.单号 GLOB '%2[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]*' AND "
                           "NOT %3 GLOB '*[^0-9]*' AND "
                           "length(%3) <= 9 AND %4 > (SELECT %5 FROM PH)")
                .arg(QString::fromUtf8(n.kind), prefix, digits, value, counter);
        const QString body = QStringLiteral("UPDATE PH SET %1 = %2;").arg(counter, value);
        out << trigger(QStringLiteral("sfk_counter_%1_ins").arg(counter), QStringLiteral("AFTER"),
                       QStringLiteral("INSERT"), QStringLiteral("sfk"), condition, body)
            << trigger(QStringLiteral("sfk_counter_%1_upd").arg(counter), QStringLiteral("AFTER"),
                       QStringLiteral("UPDATE OF 单号, 类别"), QStringLiteral("sfk"), condition, body);
    }
    return out;
}

QStringList lineRules()
{
    const QString figures = QStringLiteral("sl, dj, je");
    const QString changed = QStringLiteral("OLD.sl IS NOT NEW.sl OR OLD.dj IS NOT NEW.dj OR OLD.je IS NOT NEW.je");
    QStringList out;
    out << refusal(QStringLiteral("kcmx_figures"), QStringLiteral("kcmx"), figures, changed,
                   QStringLiteral("ifnull(NEW.sl, 0) < 0 OR ifnull(NEW.dj, 0) < 0 OR ifnull(NEW.je, 0) < 0"),
                   lineFiguresText());
    // As the editor makes them: the amount is the quantity times the price, or the price
    // is the amount over the quantity when the amount was typed, each rounded half up to
    // four decimals.
    out << refusal(QStringLiteral("kcmx_arithmetic"), QStringLiteral("kcmx"), figures, changed,
                   QStringLiteral("ifnull(NEW.sl, 0) >= 0 AND ifnull(NEW.dj, 0) >= 0 AND ifnull(NEW.je, 0) >= 0 AND "
                                  "NOT (ifnull(NEW.je, 0) = (ifnull(NEW.sl, 0) * ifnull(NEW.dj, 0) + 5000) / 10000 "
                                  "OR (ifnull(NEW.sl, 0) > 0 AND ifnull(NEW.dj, 0) = "
                                  "(ifnull(NEW.je, 0) * 20000 + NEW.sl) / (2 * NEW.sl)))"),
                   lineArithmeticText());
    out << refusal(QStringLiteral("kcmx_document"), QStringLiteral("kcmx"), QStringLiteral("sf_id"),
                   QStringLiteral("OLD.sf_id IS NOT NEW.sf_id"),
                   QStringLiteral("EXISTS(SELECT 1 FROM sfk WHERE id = NEW.sf_id AND 类别 NOT IN %1)").arg(kGoodsKinds),
                   linesOnlyOnGoodsText());
    // A line added to a settled document changes its header, which the header's own rule
    // refuses; a line changed in place may keep the sum, so it is refused here.
    out << trigger(
        QStringLiteral("kcmx_settled_upd"), QStringLiteral("BEFORE"),
        QStringLiteral("UPDATE OF sf_id, kcsp_id, sl, dj, je"), QStringLiteral("kcmx"),
        QStringLiteral("(OLD.sf_id IS NOT NEW.sf_id OR OLD.kcsp_id IS NOT NEW.kcsp_id OR %1) AND (%2 OR %3)")
            .arg(changed, fullySettled(QStringLiteral("OLD.sf_id")), fullySettled(QStringLiteral("NEW.sf_id"))),
        raise(settledUnchangedText()));
    // The header follows its lines as they are written.
    const QString follow =
        QStringLiteral("UPDATE sfk SET %1 = %2, %3 = %4 WHERE id = NEW.sf_id AND 类别 IN %5 AND "
                       "(ifnull(%1, 0) <> %2 OR ifnull(%3, 0) <> %4);")
            .arg(kReceivable, expected(QStringLiteral("类别"), QStringLiteral("NEW.sf_id"), QStringLiteral("出货")),
                 kPayable, expected(QStringLiteral("类别"), QStringLiteral("NEW.sf_id"), QStringLiteral("进货")),
                 kGoodsKinds);
    out << trigger(QStringLiteral("kcmx_header_ins"), QStringLiteral("AFTER"), QStringLiteral("INSERT"),
                   QStringLiteral("kcmx"), QStringLiteral("1"), follow)
        << trigger(QStringLiteral("kcmx_header_upd"), QStringLiteral("AFTER"), QStringLiteral("UPDATE OF sf_id, je"),
                   QStringLiteral("kcmx"), QStringLiteral("1"), follow);
    // A line moved to another document: the one it left follows the lines it keeps (one
    // left without any keeps its amount, as after the lines' deletion).
    out << trigger(QStringLiteral("kcmx_header_left"), QStringLiteral("AFTER"), QStringLiteral("UPDATE OF sf_id"),
                   QStringLiteral("kcmx"),
                   QStringLiteral("OLD.sf_id IS NOT NEW.sf_id AND EXISTS(SELECT 1 FROM kcmx WHERE sf_id = OLD.sf_id)"),
                   QString(follow).replace(QStringLiteral("NEW.sf_id"), QStringLiteral("OLD.sf_id")));
    return out;
}

} // namespace

QStringList statements()
{
    return QStringList{QStringLiteral("CREATE INDEX sfk_number ON sfk(单号, 类别)")} + linkRules() + headerRules()
           + lineRules();
}

QStringList dropStatements()
{
    QStringList drops;
    for (const QString &sql : statements())
        drops << QStringLiteral("DROP %1 %2").arg(sql.section(u' ', 1, 1), sql.section(u' ', 2, 2));
    return drops;
}

void create(Connection &conn)
{
    for (const QString &sql : statements()) {
        if (!conn.isServer()) {
            conn.exec(sql);
            continue;
        }
        // Books moved to a server before these rules have the numbers' index already.
        if (sql.startsWith(QLatin1String("CREATE INDEX")))
            continue;
        for (const QString &one : ServerDialect::layoutStatements(sql))
            conn.execNative(one);
    }
    // The server's books have clerks of two roles: the rules that hang on them.
    if (conn.isServer())
        ServerRules::create(conn);
}

QString linkKindText()
{
    return QStringLiteral("结帐明细只能记在结帐单上，不能保存！");
}
QString linkedKindText()
{
    return QStringLiteral("只能结帐出货单、进货单和结帐单，不能保存！");
}
QString linkSelfText()
{
    return QStringLiteral("结帐单不能结它自己，不能保存！");
}
QString linkPartnerText()
{
    return QStringLiteral("结帐单和它所结的单据不属于同一个往来单位，不能保存！");
}
QString linkPositiveText()
{
    return QStringLiteral("本次结帐金额要大于０，不能保存！");
}
QString linkTwiceText()
{
    return QStringLiteral("同一张单据在一张结帐单中只能结帐一次，不能保存！");
}
QString settlementOverTakenText()
{
    return QStringLiteral("结帐单所结的金额超过了它的实收/实付金额和所用的预收/预付款，不能保存！");
}
QString documentKindText()
{
    return QStringLiteral("单据的类别只能是出货、进货或结帐，不能保存！");
}
QString linkedChangeText()
{
    return QStringLiteral("单据已经结帐或已有商品明细，不能改变它的往来单位或类别！");
}
QString duplicateNumberText()
{
    return QStringLiteral("单号已经被同类的其他单据使用，不能保存！");
}
QString lineFiguresText()
{
    return QStringLiteral("商品明细的数量、单价和金额都不能小于０，不能保存！");
}
QString lineArithmeticText()
{
    return QStringLiteral("商品明细的金额与数量×单价不符，不能保存！");
}
QString linesOnlyOnGoodsText()
{
    return QStringLiteral("只有出货单和进货单才有商品明细，不能保存！");
}
QString headerNotLinesText()
{
    return QStringLiteral("单据的金额与商品明细的合计不符，不能保存！");
}
QString settledUnchangedText()
{
    return QStringLiteral("单据已经结清，它的金额和商品明细不能再修改！");
}

} // namespace kvl::BooksRules
