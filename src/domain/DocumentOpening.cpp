// The statements a document's editor opens on, and the settlement candidates.
#include "DocumentOpening.h"

#include "DocumentNumber.h"
#include "Statement.h"
#include "Tables.h"

#include <QSet>

namespace kvl {

namespace {

const QString kDocument = QStringLiteral("sfkid");
const QString kPartner = QStringLiteral("Vdw_id");
const QString kSettlement = QStringLiteral("Vsfkid");

// Binds the id to :sfkid, the one parameter the lines and links statements carry, and sets no
// filter.
DatasetQuery forDocument(const QString &sql, qint64 id)
{
    return {sql, {{kDocument, Value::integer(id)}}, QString()};
}

} // namespace

DocumentStartValues StartDocument(Connection &conn, DocumentKind kind, const QDate &today)
{
    return {ProposeDocumentNumber(conn, kind), today};
}

DatasetQuery DocumentLinesQuery(qint64 id)
{
    return forDocument(QStringLiteral("select *  from kcmx where kcmx.sf_id= :sfkid"), id);
}

DatasetQuery SettlementLinksQuery(qint64 id)
{
    return forDocument(QStringLiteral("select * from jzmx where jzmx.sf_id= :sfkid"), id);
}

DatasetQuery NoDocumentLinesQuery()
{
    // id=0 and id<0 is never true, so the dataset gets the table's columns and no rows, for a new
    // document.
    return {QStringLiteral("select * from kcmx where id=0 and id<0"), {}, QString()};
}

DatasetQuery NoSettlementLinksQuery()
{
    return {QStringLiteral("select * from jzmx where id=0 and id<0"), {}, QString()};
}

QString DocumentListBaseSql()
{
    // A document is open while anything of it is: a partly settled shipment shows what is
    // still owed, a settlement the advance it leaves.
    return QStringLiteral("SELECT 往来单位.单位名称, sfk.*, %1.%2 AS 应收款余额, 公司员工.员工姓名, "
                          "%1.%3 AS 结帐单号, %1.%4 AS %4, %1.%5 AS %5 FROM ((sfk LEFT JOIN 公司员工 ON "
                          "sfk.xszg_id = 公司员工.id) LEFT JOIN 往来单位 ON sfk.dw_id = 往来单位.id) "
                          "LEFT JOIN %1 ON %1.id = sfk.id")
        .arg(OpenAmount::table, OpenAmount::balance, OpenAmount::closedBy, OpenAmount::settled, OpenAmount::open);
}

QString OpenDocumentCondition()
{
    // Open means something is still open, or it is a shipment or purchase that no settlement has
    // taken anything of yet, which keeps a document of amount 0 in the list too.
    return QStringLiteral("(%1.%2<>0 OR (sfk.%3<>'结帐' AND %1.%4=0))")
        .arg(OpenAmount::table, OpenAmount::open, Sfk::kind, OpenAmount::settled);
}

DatasetQuery PartnerDocumentsQuery(qint64 partnerId, bool settledToo, const QDate &from)
{
    DatasetQuery q;
    QString where = QStringLiteral(" where ");
    // An invalid day leaves out both the date condition and its parameter.
    if (from.isValid()) {
        where += QStringLiteral("(sfk.制单日期>=:Vqshrq) and ");
        // Midnight UTC of the day, compared with >=, takes in everything made on that day.
        q.params << std::pair{QStringLiteral("Vqshrq"), Value::dateTime(QDateTime(from, QTime(0, 0), Qt::UTC))};
    }
    where += QStringLiteral("(sfk.dw_id=:Vdw_id)");
    if (!settledToo)
        where += QStringLiteral(" and ") + OpenDocumentCondition();
    where += QStringLiteral(" order by sfk.id");
    q.sql = DocumentListBaseSql() + where;
    q.params << std::pair{kPartner, Value::integer(partnerId)};
    return q;
}

namespace {

// What this settlement (:Vsfkid, 0 for a new one) took of a document is open to it again.
QString takenByThisSettlement()
{
    // Sums the amounts of this settlement's links to the outer row's document; the sum is NULL
    // when there is no such link.
    return QStringLiteral("(SELECT sum(j.%1) FROM jzmx j WHERE j.%2=:Vsfkid AND j.%3=sfk.id)")
        .arg(Jzmx::amount, Jzmx::settlementId, Jzmx::documentId);
}

QString openToThisSettlement()
{
    // Adds back what this settlement took. Take a shipment of 500 of which this settlement took
    // 200 and another took 100: it has 200 open, so 400 is open to this one. ifnull turns the NULL
    // of a document this settlement takes nothing of into 0.
    return QStringLiteral("(o.%1+ifnull(%2,0))").arg(OpenAmount::open, takenByThisSettlement());
}

} // namespace

QString SettlementCandidatesBaseSql()
{
    const QString mine = takenByThisSettlement();
    const QString open = openToThisSettlement();
    // The columns are direction times the open amount as 应收款余额, the open amount under
    // OpenAmount::open's name, the direction, and direction times this settlement's take under
    // Computed::settledAmount. 结帐单号 is this settlement's own number when it takes the document,
    // and otherwise the number of the settlement that closed it.
    return QStringLiteral(
               "SELECT sfk.*, o.%1*%2 AS 应收款余额, %2 AS %3, o.%1 AS %1, o.%1*%4 AS %7, "
               "公司员工.员工姓名, CASE WHEN %4 IS NOT NULL THEN (SELECT s.单号 FROM sfk s WHERE "
               "s.id=:Vsfkid) ELSE o.%6 END AS 结帐单号 FROM (sfk JOIN %5 AS o ON o.id = sfk.id) LEFT JOIN 公司员工 "
               "ON sfk.xszg_id = 公司员工.id")
        .arg(OpenAmount::direction, open, OpenAmount::open, mine, OpenAmount::table, OpenAmount::closedBy,
             Computed::settledAmount);
}

DatasetQuery SettlementCandidatesQuery(qint64 partnerId, qint64 settlementId)
{
    DatasetQuery q;
    // Every document and advance of the partner with something open to this settlement;
    // a settlement is never its own candidate.
    q.sql = SettlementCandidatesBaseSql()
            + QStringLiteral(" WHERE sfk.dw_id=:Vdw_id AND sfk.id<>:Vsfkid AND %1<>0 ORDER BY sfk.id")
                  .arg(openToThisSettlement());
    q.params << std::pair{kSettlement, Value::integer(settlementId)};
    // 结帐 marks a candidate picked while the editor is open. A settlement is stored with no
    // mark at all (NULL, which is not False): its advance is offered as well.
    q.filter = settlementId == 0
                   ? QStringLiteral("%1<>True").arg(Sfk::settled)
                   : QStringLiteral("(%1<>True) and (%2=NULL)").arg(Sfk::settled, Computed::settlementNumber);
    q.params << std::pair{kPartner, Value::integer(partnerId)};
    return q;
}

QList<SettlementCandidate> SettlementCandidates(Connection &conn, qint64 partnerId, qint64 settlementId)
{
    const DatasetQuery q = SettlementCandidatesQuery(partnerId, settlementId);
    Statement st(conn, q.sql);
    for (const auto &[name, value] : q.params)
        st.bind(name, value);
    // Column positions are found by name once, before any row is read; -1 means not found yet.
    int id = -1, date = -1, kind = -1, number = -1, receivable = -1, payable = -1, settled = -1, settlement = -1,
        open = -1, direction = -1;
    for (int c = 0; c < st.columnCount(); ++c) {
        const QString name = st.columnName(c);
        // The first of two same-named columns is the document's own (sfk.*).
        auto take = [&](int &at, const QString &column) {
            if (at < 0 && name == column)
                at = c;
        };
        take(id, Sfk::id);
        take(date, Sfk::date);
        take(kind, Sfk::kind);
        take(number, Sfk::number);
        take(receivable, Sfk::receivable);
        take(payable, Sfk::payable);
        take(settled, Sfk::settled);
        take(settlement, Computed::settlementNumber);
        take(open, OpenAmount::open);
        take(direction, OpenAmount::direction);
    }
    QList<SettlementCandidate> out;
    while (st.next()) {
        SettlementCandidate c;
        c.id = st.int64(id);
        // Dates are read as text in this one format; text in any other format gives an invalid
        // QDateTime.
        c.date = QDateTime::fromString(st.text(date), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        c.kind = st.text(kind);
        c.number = st.text(number);
        c.receivable = st.int64(receivable);
        c.payable = st.int64(payable);
        c.settled = st.int64(settled) != 0;
        // A NULL settlement number becomes an empty string, which offered() reads as not held.
        c.settlementNumber = st.isNull(settlement) ? QString() : st.text(settlement);
        c.open = st.int64(open);
        c.direction = int(st.int64(direction));
        out << c;
    }
    return out;
}

SettlementPart PartOf(const SettlementCandidate &c, std::optional<Money> amount)
{
    // The candidate's direction goes with the part; when no amount is given, the part is the whole
    // amount open to this settlement, in units.
    return {c.id, c.direction, amount ? amount : std::optional(Money::fromUnits(c.open))};
}

std::optional<Money> SettlementCandidatesTotal(const QList<SettlementCandidate> &candidates,
                                               const QList<qint64> &picked, const QHash<qint64, Money> &parts)
{
    // A set, so an id picked twice counts once. Picked ids that are not among the candidates add
    // nothing, and parts are looked up only for picked ones.
    const QSet<qint64> chosen(picked.begin(), picked.end());
    QList<SettlementPart> taken;
    for (const SettlementCandidate &c : candidates)
        if (chosen.contains(c.id))
            taken << PartOf(c, parts.contains(c.id) ? std::optional(parts.value(c.id)) : std::nullopt);
    return SettlementNet(taken);
}

} // namespace kvl
