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
    return {QStringLiteral("select * from kcmx where id=0 and id<0"), {}, QString()};
}

DatasetQuery NoSettlementLinksQuery()
{
    return {QStringLiteral("select * from jzmx where id=0 and id<0"), {}, QString()};
}

QString DocumentListBaseSql()
{
    return QStringLiteral("SELECT 往来单位.单位名称, sfk.*, IIf((sfk_1.单号 IS NULL ) And sfk.类别<>'结帐',"
                          "(sfk.应收款金额（出货）-sfk.结帐、应付款金额（进货）),0) AS 应收款余额, 公司员工.员工姓名, "
                          "IIf(sfk.类别='结帐',sfk.单号,sfk_1.单号) AS 结帐单号 FROM (((sfk LEFT JOIN 公司员工 ON "
                          "sfk.xszg_id = 公司员工.id) LEFT JOIN 往来单位 ON sfk.dw_id = 往来单位.id) LEFT JOIN jzmx ON "
                          "sfk.id = jzmx.sfid_mx) LEFT JOIN sfk AS sfk_1 ON jzmx.sf_id = sfk_1.id");
}

DatasetQuery PartnerDocumentsQuery(qint64 partnerId, bool settledToo, const QDate &from)
{
    DatasetQuery q;
    QString where = QStringLiteral(" where ");
    if (from.isValid()) {
        where += QStringLiteral("(sfk.制单日期>=:Vqshrq) and ");
        q.params << std::pair{QStringLiteral("Vqshrq"), Value::dateTime(QDateTime(from, QTime(0, 0), Qt::UTC))};
    }
    where += QStringLiteral("(sfk.dw_id=:Vdw_id)");
    if (!settledToo)
        where += QStringLiteral(" and (sfk_1.单号 IS NULL ) AND sfk.类别<>'结帐'");
    where += QStringLiteral(" order by sfk.id");
    q.sql = DocumentListBaseSql() + where;
    q.params << std::pair{kPartner, Value::integer(partnerId)};
    return q;
}

QString SettlementCandidatesBaseSql()
{
    return QStringLiteral("SELECT sfk.*, (sfk.应收款金额（出货）-sfk.结帐、应付款金额（进货）) AS 应收款余额, "
                          "公司员工.员工姓名,sfk_1.单号 AS 结帐单号 FROM ((sfk LEFT JOIN 公司员工 ON sfk.xszg_id = "
                          "公司员工.id) LEFT JOIN jzmx ON sfk.id = jzmx.sfid_mx) LEFT JOIN sfk AS sfk_1 ON "
                          "jzmx.sf_id = sfk_1.id");
}

DatasetQuery SettlementCandidatesQuery(qint64 partnerId, qint64 settlementId)
{
    DatasetQuery q;
    if (settlementId == 0) {
        q.sql = SettlementCandidatesBaseSql()
                + QStringLiteral(" where (sfk.dw_id=:Vdw_id) and (sfk_1.单号 IS NULL ) AND sfk.类别<>'结帐' "
                                 "order by sfk.id");
        q.filter = QStringLiteral("%1=False").arg(Sfk::settled);
    } else {
        q.sql = SettlementCandidatesBaseSql()
                + QStringLiteral(" WHERE (((sfk_1.单号) Is Null) AND ((sfk.dw_id)=:Vdw_id) AND ((sfk.类别)<>'结帐')) "
                                 " UNION ")
                + SettlementCandidatesBaseSql()
                + QStringLiteral(" WHERE  (((sfk.id) In (SELECT sfid_mx FROM jzmx AS jzmx_1 WHERE "
                                 "(((jzmx_1.sf_id)=:Vsfkid))))) ORDER BY sfk.id");
        q.params << std::pair{kSettlement, Value::integer(settlementId)};
        q.filter = QStringLiteral("(%1=False) and (%2=NULL)").arg(Sfk::settled, Computed::settlementNumber);
    }
    q.params << std::pair{kPartner, Value::integer(partnerId)};
    return q;
}

QList<SettlementCandidate> SettlementCandidates(Connection &conn, qint64 partnerId, qint64 settlementId)
{
    const DatasetQuery q = SettlementCandidatesQuery(partnerId, settlementId);
    Statement st(conn, q.sql);
    for (const auto &[name, value] : q.params)
        st.bind(name, value);
    int id = -1, date = -1, kind = -1, number = -1, receivable = -1, payable = -1, settled = -1, settlement = -1;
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
    }
    QList<SettlementCandidate> out;
    while (st.next()) {
        SettlementCandidate c;
        c.id = st.int64(id);
        c.date = QDateTime::fromString(st.text(date), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        c.kind = st.text(kind);
        c.number = st.text(number);
        c.receivable = st.int64(receivable);
        c.payable = st.int64(payable);
        c.settled = st.int64(settled) != 0;
        c.settlementNumber = st.isNull(settlement) ? QString() : st.text(settlement);
        out << c;
    }
    return out;
}

std::optional<Money> SettlementCandidatesTotal(const QList<SettlementCandidate> &candidates,
                                               const QList<qint64> &picked)
{
    const QSet<qint64> chosen(picked.begin(), picked.end());
    MoneySum total;
    for (const SettlementCandidate &c : candidates)
        if (chosen.contains(c.id)) {
            total += Money::fromUnits(c.receivable);
            total -= Money::fromUnits(c.payable);
        }
    return total.total();
}

} // namespace kvl
