// The rules of a document save and delete, over the file alone.
#include "DocumentRules.h"

#include "Connection.h"
#include "CreditLimits.h"
#include "DbErrorText.h"
#include "DocumentNumber.h"
#include "Formatter.h"
#include "MasterData.h"
#include "Money.h"
#include "PhCounters.h"
#include "RecordStamp.h"
#include "SettlementNet.h"
#include "Statement.h"
#include "Tables.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace kvl {

namespace {

const QString kGoods = QStringLiteral("kcsp_spmc");
const QString kQuantity = QStringLiteral("sl");
const QString kPrice = QStringLiteral("dj");
const QString kAmount = QStringLiteral("je");
const QString kDate = QStringLiteral("制单日期");
const QString kNumber = QStringLiteral("单号");
const QString kContext = QStringLiteral("业务");
const QString kSettledAmount = QStringLiteral("结帐金额");
const QString kMoney = QStringLiteral("实收金额");

constexpr Money kTotalLimit = Money::fromUnits(qint64(100000000) * kMoneyScale);

DocumentResult refused(const QString &message, const QString &field, int line = -1)
{
    DocumentResult r;
    r.outcome = DocumentResult::Refused;
    r.message = message;
    r.field = field;
    r.line = line;
    return r;
}

// `saving`: a save (a delete otherwise), as the text of a broken link to the server tells.
DocumentResult failed(const DbError &e, bool saving = true)
{
    DocumentResult r;
    r.outcome = DocumentResult::Failed;
    r.message = !saving && e.firstNative() == NativeError::ConnectionLost
                    ? ConnectionLostText(false)
                    : DbErrorText(e.message(), kContext, e.errors());
    r.field = kNumber;
    return r;
}

// A text the file keeps: an empty one is '' rather than NULL, as every writer of the program stores it.
Value storedText(const QString &text)
{
    return Value(text.isNull() ? QStringLiteral("") : text);
}

Value staffValue(const DocumentDraft &draft)
{
    return draft.staffId ? Value::integer(*draft.staffId) : Value();
}

// The goods as the clerk sees them; goods gone from the file meanwhile are the
// engine's to refuse when the line is written.
bool hasGoods(const DraftLine &line)
{
    return line.goodsId != 0 && !line.goodsName.trimmed().isEmpty();
}

// The automatic next line the clerk never typed into.
bool blankLine(const DraftLine &line)
{
    return !hasGoods(line) && line.quantity.value_or(0) == 0 && line.price.value_or(0) == 0
           && line.amount.value_or(0) == 0 && line.remark.trimmed().isEmpty();
}

// Checks the lines in order; on success `total` holds the sum of the amounts
// and `lines` the lines to store.
std::optional<DocumentResult> checkLines(QList<DraftLine> &lines, qint64 *total)
{
    const QString noLines = QStringLiteral("请添加商品明细！");
    if (lines.isEmpty())
        return refused(noLines, kGoods);
    if (lines.size() >= 2 && blankLine(lines.last()))
        lines.removeLast();
    MoneySum sum;
    for (int i = 0; i < lines.size(); ++i) {
        const DraftLine &l = lines[i];
        if (!hasGoods(l))
            return refused(QStringLiteral("请选择商品资料！"), kGoods, i);
        // The figures as the editor makes them: none negative, the amount quantity × price.
        if (const std::optional<LineRules::Fault> fault = LineRules::draftLineFault(l.figures(), i + 1))
            return refused(fault->text, LineRules::fieldOf(fault->figure), i);
        sum += Money::fromUnits(*l.amount);
    }
    const int last = int(lines.size()) - 1;
    // A total that left the range, either way, is beyond what the system allows.
    if (sum.total() && *sum.total() <= Money())
        return refused(QStringLiteral("合计金额要大于０，请录入正确的金额！"), kAmount, last);
    if (!sum.total() || *sum.total() > kTotalLimit)
        return refused(QStringLiteral("合计金额超出系统充许范围，请录入正确的数量和单价！"), kAmount, last);
    *total = sum.total()->units();
    return std::nullopt;
}

// The checks every document's header takes, after its lines or links.
std::optional<DocumentResult> checkHeader(const DocumentDraft &draft)
{
    // A document without a date would drop out of every list that starts from a date.
    if (!draft.date.isValid())
        return refused(QStringLiteral("请录入制单日期！"), kDate);
    const QString tooLong = DocumentNumberProblem(draft.number.trimmed());
    if (!tooLong.isEmpty())
        return refused(tooLong, kNumber);
    return std::nullopt;
}

// The partner's open balance without document `documentId`'s open part, and less what
// settlements already took of that document (its new total replaces its whole amount).
qint64 openBalanceOfOthers(Connection &conn, qint64 partnerId, qint64 documentId)
{
    Statement st(conn, QStringLiteral("SELECT ifnull(sum(CASE WHEN sfk.id IS :doc THEN -o.%1 ELSE o.%2 END),0) "
                                      "FROM sfk JOIN %3 AS o ON o.id=sfk.id WHERE sfk.dw_id=:dw")
                           .arg(OpenAmount::settled, OpenAmount::balance, OpenAmount::table));
    st.bind(QStringLiteral("dw"), Value::integer(partnerId));
    st.bind(QStringLiteral("doc"), documentId ? Value::integer(documentId) : Value());
    st.next();
    return st.int64(0);
}

// The partner's open balance after the save is the sum of 应收款余额 over his
// documents not yet settled (as the document list computes it), with this
// shipment's new total in place of what it held before. True when the save
// may go on. Reads only.
bool withinCreditLimit(Connection &conn, const DocumentDraft &draft, qint64 total, Questions &questions)
{
    qint64 after = 0;
    std::optional<qint64> limit;
    QString name;
    try {
        limit = CreditLimits::read(conn, draft.partnerId);
        if (!limit)
            return true;
        const std::optional<Money> balance =
            Money::fromUnits(openBalanceOfOthers(conn, draft.partnerId, draft.id)) + Money::fromUnits(total);
        after = balance ? balance->units() : std::numeric_limits<qint64>::max();
        name = MasterName(conn, MasterTable::Partners, draft.partnerId).value_or(QString());
    } catch (const DbError &) {
        // The limit is advice to the clerk; a file that cannot tell it does not stop the save.
        return true;
    }
    if (after <= *limit)
        return true;
    const QString money = QStringLiteral(",0.00");
    return questions.ask(QStringLiteral("保存后［%1］的应收款余额将达到 %2 元，超过信用额度 %3 元，仍然保存吗？")
                             .arg(name, Formatter::formatMoney(after, money), Formatter::formatMoney(*limit, money)));
}

// A saved shipment or purchase is open again until a settlement takes it; a
// settlement's own mark is left as it is.
Value settledMark(const DocumentDraft &draft)
{
    return draft.kind == DocumentKind::Settlement ? Value() : Value::boolean(false);
}

struct HeaderFigures
{
    qint64 receivable = 0; // 应收款金额（出货）
    qint64 payable = 0;    // 结帐、应付款金额（进货）
};

// The number a new document is stored under: the one the clerk saw, unless it is a number
// in the counter's form that the counter has passed since (another clerk's document took
// it meanwhile, and may have been deleted since: a number is never handed out twice); then
// the one the counter gives this save (moved in the same transaction), so that clerks
// saving at once keep their numbers distinct and consecutive.
QString numberForNew(Connection &conn, const DocumentDraft &draft)
{
    QString seen = draft.number.trimmed();
    const QString prefix = DocumentNumberPrefix(draft.kind);
    Statement counter(conn, QStringLiteral("SELECT %1 FROM %2").arg(DocumentCounterColumn(draft.kind), Ph::table));
    const qint64 now = counter.next() ? counter.int64(0) : 0;
    const std::optional<qint64> n = CounterOfNumber(prefix, seen);
    if (!n || *n >= now)
        return seen;
    return ProposedNumber(prefix, now - 1);
}

// A number the clerk typed that a document of the kind already has.
std::optional<DocumentResult> numberTaken(Connection &conn, const DocumentDraft &draft, const QString &number,
                                          qint64 id)
{
    if (number.isEmpty())
        return std::nullopt;
    Statement taken(conn, QStringLiteral("SELECT count(*) FROM %1 WHERE %2=? AND %3=? AND %4<>?")
                              .arg(Sfk::table, Sfk::kind, Sfk::number, Sfk::id));
    taken.bind(1, Value(DocumentKindName(draft.kind)));
    taken.bind(2, Value(number));
    taken.bind(3, Value::integer(id));
    if (taken.next() && taken.int64(0) > 0)
        return refused(QStringLiteral("单号“%1”已经被其他单据使用，请改用其他单号！").arg(number), kNumber);
    return std::nullopt;
}

// The header row: a new one takes its id from the counters (inside the
// caller's transaction, so a rollback leaves them as they were); a stored one
// keeps its date's time of day when the day did not change. `stored` is the
// number it is stored under. A number the clerk typed that another document of the kind
// has is refused (`refusal`, and 0 returned) before anything is written.
qint64 writeHeader(Connection &conn, const DocumentDraft &draft, const HeaderFigures &figures, QString *stored,
                   std::optional<DocumentResult> *refusal)
{
    const Value date = Value::dateTime(draft.date.startOfDay());
    const Value remark = storedText(draft.remark.trimmed());
    const bool isNew = draft.id == 0;
    const qint64 id = isNew ? AllocateId(conn, DocumentNumberedRow(draft.kind)) : draft.id;
    *stored = isNew ? numberForNew(conn, draft) : draft.number.trimmed();
    if ((*refusal = numberTaken(conn, draft, *stored, id)))
        return 0;
    const Value number = storedText(*stored);
    Statement st(conn,
                 isNew ? QStringLiteral("INSERT INTO sfk (id, 制单日期, 类别, 单号, dw_id, xszg_id, "
                                        "应收款金额（出货）, 结帐、应付款金额（进货）, 备注, 结帐) VALUES "
                                        "(:id, :date, :kind, :number, :partner, :staff, :receivable, "
                                        ":payable, :remark, :settled)")
                       : QStringLiteral("UPDATE sfk SET 制单日期=CASE WHEN substr(制单日期,1,10)=substr(:date,1,10) "
                                        "THEN 制单日期 ELSE :date END, 类别=:kind, 单号=:number, xszg_id=:staff, "
                                        "应收款金额（出货）=:receivable, 结帐、应付款金额（进货）=:payable, "
                                        "备注=:remark, 结帐=ifnull(:settled,结帐) WHERE id=:id"));
    st.bind(QStringLiteral("id"), Value::integer(id));
    st.bind(QStringLiteral("date"), date);
    st.bind(QStringLiteral("kind"), Value(DocumentKindName(draft.kind)));
    st.bind(QStringLiteral("number"), number);
    if (isNew)
        st.bind(QStringLiteral("partner"), Value::integer(draft.partnerId));
    st.bind(QStringLiteral("staff"), staffValue(draft));
    st.bind(QStringLiteral("receivable"), Value::money(figures.receivable));
    st.bind(QStringLiteral("payable"), Value::money(figures.payable));
    st.bind(QStringLiteral("remark"), remark);
    st.bind(QStringLiteral("settled"), settledMark(draft));
    if (isNew)
        st.exec();
    else
        st.execOnRow();
    return id;
}

// Stored lines the draft no longer holds go; new lines are written in the draft's order.
// The books keep the header at the sum of the lines as each is written: lines that grow
// and new ones go first and lines that shrink or go last, so that sum never passes below
// what settlements took of a document partly settled.
void writeLines(Connection &conn, qint64 documentId, const QList<DraftLine> &lines)
{
    QHash<qint64, qint64> stored;
    {
        Statement st(conn, QStringLiteral("SELECT id, ifnull(je, 0) FROM kcmx WHERE sf_id=?"));
        st.bind(1, Value::integer(documentId));
        while (st.next())
            stored.insert(st.int64(0), st.int64(1));
    }
    QList<const DraftLine *> order;
    for (const DraftLine &l : lines)
        if (l.id && l.amount.value_or(0) >= stored.value(l.id))
            order << &l;
    for (const DraftLine &l : lines)
        if (!l.id)
            order << &l;
    for (const DraftLine &l : lines)
        if (l.id && l.amount.value_or(0) < stored.value(l.id))
            order << &l;
    for (const DraftLine *line : order) {
        const DraftLine &l = *line;
        Statement st(conn, l.id ? QStringLiteral("UPDATE kcmx SET kcsp_id=:goods, sl=:sl, dj=:dj, je=:je, 备注=:remark "
                                                 "WHERE id=:id AND sf_id=:doc")
                                : QStringLiteral("INSERT INTO kcmx (sf_id, kcsp_id, sl, dj, je, 备注) "
                                                 "VALUES (:doc, :goods, :sl, :dj, :je, :remark)"));
        if (l.id)
            st.bind(QStringLiteral("id"), Value::integer(l.id));
        st.bind(QStringLiteral("doc"), Value::integer(documentId));
        st.bind(QStringLiteral("goods"), Value::integer(l.goodsId));
        // A figure not typed counts as 0 and is stored as 0, as the clerk sees it.
        st.bind(QStringLiteral("sl"), Value::money(l.quantity.value_or(0)));
        st.bind(QStringLiteral("dj"), Value::money(l.price.value_or(0)));
        st.bind(QStringLiteral("je"), Value::money(l.amount.value_or(0)));
        st.bind(QStringLiteral("remark"), storedText(l.remark));
        if (l.id)
            st.execOnRow();
        else
            st.exec();
        stored.remove(l.id);
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        Statement del(conn, QStringLiteral("DELETE FROM kcmx WHERE id=?"));
        del.bind(1, Value::integer(it.key()));
        del.exec();
    }
}

// One document a settlement takes: what is open of it to this settlement (what the
// settlement took before counts as open) and what it takes now.
struct Taking
{
    qint64 document = 0;
    QString number;
    int direction = 0;
    qint64 open = 0;
    qint64 amount = 0;
};

// Money as the windows show it: to the fen, halves away from zero.
qint64 toFen(qint64 units)
{
    return units >= 0 ? (units + 50) / 100 : -((-units + 50) / 100);
}

QString moneyText(qint64 units)
{
    return Formatter::formatMoney(units, QStringLiteral(",0.00"));
}

// The documents in the clerk's order, each once, with what is open of them read in the
// caller's transaction. A refusal names the document and its line.
std::optional<DocumentResult> readTakings(Connection &conn, const DocumentDraft &draft, QList<Taking> *takings)
{
    // Held first, in the order of their ids: another clerk settling one of them meanwhile
    // waits for this transaction, then reads what it left open (and two such clerks never
    // wait for each other).
    QList<qint64> held(draft.settles.begin(), draft.settles.end());
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (const qint64 id : held)
        RecordStamp::holdRow(conn, Sfk::table, id);
    Statement st(conn, QStringLiteral("SELECT sfk.单号, o.%1, o.%2 + ifnull((SELECT sum(j.%3) FROM jzmx j WHERE "
                                      "j.%4=:settlement AND j.%5=sfk.id), 0) FROM sfk JOIN %6 AS o ON o.id=sfk.id "
                                      "WHERE sfk.id=:document")
                           .arg(OpenAmount::direction, OpenAmount::open, Jzmx::amount, Jzmx::settlementId,
                                Jzmx::documentId, OpenAmount::table));
    QSet<qint64> seen;
    for (int i = 0; i < draft.settles.size(); ++i) {
        const qint64 id = draft.settles[i];
        // A document picked twice is taken once; a settlement never takes itself.
        if (seen.contains(id) || (draft.id != 0 && id == draft.id))
            continue;
        seen.insert(id);
        st.bind(QStringLiteral("settlement"), Value::integer(draft.id));
        st.bind(QStringLiteral("document"), Value::integer(id));
        Taking t;
        t.document = id;
        const bool present = st.next();
        if (present) {
            t.number = st.text(0);
            t.direction = int(st.int64(1));
            t.open = st.int64(2);
        }
        st.reset();
        if (!present)
            return refused(QStringLiteral("单据%1已经被删除，不能再结帐！").arg(draft.settleNumbers.value(id)),
                           kSettledAmount, i);
        // Nothing open and no part typed: another settlement took it all since it was picked.
        if (t.open <= 0 && !draft.settleAmounts.contains(id))
            return refused(QStringLiteral("单据%1已经结清，不能再结帐！").arg(t.number), kSettledAmount, i);
        t.amount = draft.settleAmounts.value(id, t.open);
        // A part typed as the open amount is shown (to the fen) takes the open amount exactly:
        // the clerk cannot type the four decimals the books keep.
        if (t.amount > 0 && toFen(t.amount) == toFen(t.open))
            t.amount = t.open;
        if (t.amount <= 0)
            return refused(QStringLiteral("单据%1的本次结帐金额要大于０！").arg(t.number), kSettledAmount, i);
        if (t.amount > t.open)
            return refused(
                QStringLiteral("单据%1的本次结帐金额不能超过未结金额 %2 元！").arg(t.number, moneyText(t.open)),
                kSettledAmount, i);
        *takings << t;
    }
    return std::nullopt;
}

// A stored settlement's links go before it is written again, so what they took is open to
// its new links and its money may change without them.
void dropLinks(Connection &conn, qint64 settlementId)
{
    Statement st(conn, QStringLiteral("DELETE FROM jzmx WHERE sf_id=?"));
    st.bind(1, Value::integer(settlementId));
    st.exec();
}

// The links as the takings say, in the clerk's order. The books refuse a link that leaves
// the settlement taking more than its money and the advances it uses; with `paying` (the
// direction of its money, as a document's) what pays is written first: advances, and
// documents owed the other way.
void writeLinks(Connection &conn, qint64 settlementId, int paying, const QList<Taking> &takings)
{
    QList<const Taking *> order;
    for (const Taking &t : takings)
        if (paying != 0 && t.direction == paying)
            order << &t;
    for (const Taking &t : takings)
        if (paying == 0 || t.direction != paying)
            order << &t;
    Statement st(conn, QStringLiteral("INSERT INTO jzmx (sf_id, sfid_mx, 结帐金额) VALUES (?, ?, ?)"));
    for (const Taking *t : order) {
        st.bind(1, Value::integer(settlementId));
        st.bind(2, Value::integer(t->document));
        st.bind(3, Value::money(t->amount));
        st.exec();
        st.reset();
    }
}

// The documents' net: what the partner owed counts positive, what was owed to him negative;
// nullopt when the sum leaves the range.
std::optional<Money> settlementTotal(const QList<Taking> &takings)
{
    QList<SettlementPart> parts;
    for (const Taking &t : takings)
        parts << SettlementPart{t.document, t.direction, Money::fromUnits(t.amount)};
    return SettlementNet(parts);
}

// The advance is part of the money that changed hands: received money leaves an advance
// received, paid money an advance paid, and no money none.
bool advanceWithinMoney(qint64 money, qint64 advance)
{
    return advance == 0 || (money > 0 && advance > 0 && advance <= money)
           || (money < 0 && advance < 0 && advance >= money);
}

// Read in the saving transaction, so the stamp is of what this save stored.
DocumentResult done(Connection &conn, qint64 id, const QString &number)
{
    DocumentResult r;
    r.id = id;
    r.number = number;
    r.stamp = RecordStamp::ofDocument(conn, id);
    return r;
}

// A stored document another clerk changed since its editor read it is refused whole (one
// deleted meanwhile fails at its write); the caller's transaction holds it from here on.
std::optional<DocumentResult> changedMeanwhile(Connection &conn, const DocumentDraft &draft)
{
    if (draft.id == 0)
        return std::nullopt;
    if (const std::optional<QString> why = RecordStamp::documentChanged(conn, draft.id, draft.stamp))
        return refused(*why, kNumber);
    return std::nullopt;
}

} // namespace

DocumentResult SaveGoodsDocument(Connection &conn, const DocumentDraft &draft, Questions &questions)
{
    QList<DraftLine> lines = draft.lines;
    qint64 total = 0;
    if (std::optional<DocumentResult> r = checkLines(lines, &total))
        return *r;
    if (std::optional<DocumentResult> r = checkHeader(draft))
        return *r;
    const bool shipment = draft.kind == DocumentKind::Shipment;
    if (shipment && !withinCreditLimit(conn, draft, total, questions)) {
        DocumentResult r;
        r.outcome = DocumentResult::Declined;
        return r;
    }
    const HeaderFigures figures{shipment ? total : 0, shipment ? 0 : total};
    try {
        Transaction t(conn);
        if (std::optional<DocumentResult> r = changedMeanwhile(conn, draft))
            return *r;
        QString number;
        std::optional<DocumentResult> refusal;
        // A stored document's lines first: its header then names their sum, as the books hold it.
        if (draft.id != 0)
            writeLines(conn, draft.id, lines);
        const qint64 id = writeHeader(conn, draft, figures, &number, &refusal);
        if (refusal)
            return *refusal;
        if (draft.id == 0)
            writeLines(conn, id, lines);
        DocumentResult r = done(conn, id, number);
        t.commit();
        return r;
    } catch (const DbError &e) {
        return failed(e);
    }
}

DocumentResult SaveSettlementDocument(Connection &conn, const DocumentDraft &draft)
{
    // Money with no document is an advance; nothing at all is no settlement.
    if (draft.settles.isEmpty() && draft.money.value_or(0) == 0)
        return refused(QStringLiteral("请添加未结帐单据！"), QStringLiteral("sfk_zdrq"));
    if (std::optional<DocumentResult> r = checkHeader(draft))
        return *r;
    try {
        // The open amounts are read in the transaction that writes the links, so a document
        // another clerk settles meanwhile cannot be taken twice.
        Transaction t(conn);
        if (std::optional<DocumentResult> r = changedMeanwhile(conn, draft))
            return *r;
        QList<Taking> takings;
        if (std::optional<DocumentResult> r = readTakings(conn, draft, &takings))
            return *r;
        const std::optional<Money> total = settlementTotal(takings);
        if (!total)
            return refused(QStringLiteral("结帐金额超出系统充许范围！"), QStringLiteral("sfk_zdrq"));
        qint64 money = draft.money.value_or(total->units());
        // Money that differs from what the documents take by less than a fen settles them
        // exactly: no advance smaller than a fen, which no window could show, is ever made.
        if (const qint64 apart = money - total->units(); apart != 0 && apart > -100 && apart < 100)
            money = total->units();
        const std::optional<Money> advance = Money::fromUnits(money) - *total;
        if (advance && !advanceWithinMoney(money, advance->units()))
            return refused(QStringLiteral("实收/实付金额 %1 元不足以结清本次结帐金额合计 %2 元，请改正！")
                               .arg(moneyText(money), moneyText(total->units())),
                           kMoney);
        // An advance stays in the partner's balance like a document's amount and is bounded
        // as one is: past that, sums over his documents could leave the range of money.
        if (!advance || advance->units() > kTotalLimit.units() || advance->units() < -kTotalLimit.units())
            return refused(QStringLiteral("实收/实付金额超出系统充许范围，请录入正确的金额！"), kMoney);
        // What later settlements took of this one's advance stays taken: the money may not
        // shrink below it (asked before anything is written, so the clerk reads why).
        bool usedLater = false;
        if (draft.id != 0) {
            Statement taken(conn,
                            QStringLiteral("SELECT %1 FROM %2 WHERE id=?").arg(OpenAmount::settled, OpenAmount::table));
            taken.bind(1, Value::integer(draft.id));
            const qint64 left =
                (advance->units() < 0 ? -advance->units() : advance->units()) - (taken.next() ? taken.int64(0) : 0);
            if (left < 0)
                return refused(
                    QStringLiteral("本结帐单的预收/预付款已被以后的结帐单使用，实收/实付金额不能少于 %1 元！")
                        .arg(moneyText(money - left * (money < 0 ? -1 : 1))),
                    kMoney);
            usedLater = left != (advance->units() < 0 ? -advance->units() : advance->units());
            dropLinks(conn, draft.id);
        }
        // The books judge the links against the money once it is written: a settlement no
        // later one took from is written without money, its links in the clerk's order, then
        // its money; one whose advance others use keeps its money throughout and is written
        // with what pays first.
        QString number;
        std::optional<DocumentResult> refusal;
        const qint64 id = writeHeader(conn, draft, {0, usedLater ? money : 0}, &number, &refusal);
        if (refusal)
            return *refusal;
        writeLinks(conn, id, usedLater ? (money > 0 ? -1 : money < 0 ? 1 : 0) : 0, takings);
        if (!usedLater && money != 0) {
            Statement st(conn, QStringLiteral("UPDATE sfk SET 结帐、应付款金额（进货）=? WHERE id=?"));
            st.bind(1, Value::money(money));
            st.bind(2, Value::integer(id));
            st.exec();
        }
        // An advance later settlements took part of may not shrink below what they took.
        Statement left(conn, QStringLiteral("SELECT %1 FROM %2 WHERE id=?").arg(OpenAmount::open, OpenAmount::table));
        left.bind(1, Value::integer(id));
        if (left.next() && left.int64(0) < 0)
            return refused(QStringLiteral("本结帐单的预收/预付款已被以后的结帐单使用，实收/实付金额不能少于 %1 元！")
                               .arg(moneyText(money - left.int64(0) * (money < 0 ? -1 : 1))),
                           kMoney);
        DocumentResult r = done(conn, id, number);
        t.commit();
        return r;
    } catch (const DbError &e) {
        return failed(e);
    }
}

namespace {

// Whether a settlement takes part of document `id` (a number of its own, or a part above zero).
bool takenBySettlement(Connection &conn, qint64 id)
{
    Statement st(conn,
                 QStringLiteral("SELECT EXISTS(SELECT 1 FROM jzmx JOIN sfk AS sfk_1 ON jzmx.sf_id=sfk_1.id "
                                "WHERE jzmx.sfid_mx=? AND (trim(ifnull(sfk_1.单号,''))<>'' OR jzmx.结帐金额>0))"));
    st.bind(1, Value::integer(id));
    return st.next() && st.int64(0) != 0;
}

DocumentResult settledNotDeleted()
{
    return refused(QStringLiteral("此单已经结帐，不能删除！"), QString());
}

} // namespace

DocumentResult DeleteDocument(Connection &conn, qint64 id, Questions &questions)
{
    QString kind, number;
    bool settled = false;
    try {
        Statement st(conn, QStringLiteral("SELECT 类别, 单号 FROM sfk WHERE id=?"));
        st.bind(1, Value::integer(id));
        if (!st.next())
            return {};
        kind = st.text(0);
        number = st.text(1);
        settled = takenBySettlement(conn, id);
    } catch (const DbError &e) {
        return failed(e, false);
    }
    const bool settlement = kind == DocumentKindName(DocumentKind::Settlement);
    // A settlement another settlement took part of (its advance) stays, as a document does.
    if (settled)
        return settledNotDeleted();
    if (!questions.ask(QStringLiteral("删除") + kind + QStringLiteral("单：") + number
                       + QStringLiteral("\r\r记录删除后不能恢复，删除吗？"))) {
        DocumentResult r;
        r.outcome = DocumentResult::Declined;
        return r;
    }
    try {
        Transaction t(conn);
        // Another clerk may have settled it while the question was open: the row held (a
        // settlement holds the documents it takes the same way), it is asked once more.
        RecordStamp::holdRow(conn, Sfk::table, id);
        if (takenBySettlement(conn, id))
            return settledNotDeleted();
        // Lines or links and the document go together or not at all.
        Statement details(conn, settlement ? QStringLiteral("DELETE FROM jzmx WHERE sf_id=?")
                                           : QStringLiteral("DELETE FROM kcmx WHERE sf_id=?"));
        details.bind(1, Value::integer(id));
        details.exec();
        Statement doc(conn, QStringLiteral("DELETE FROM sfk WHERE id=?"));
        doc.bind(1, Value::integer(id));
        doc.execOnRow();
        t.commit();
        DocumentResult r;
        r.id = id;
        r.number = number;
        return r;
    } catch (const DbError &e) {
        return failed(e, false);
    }
}

} // namespace kvl
