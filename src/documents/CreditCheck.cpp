// The partner's open balance after the save is the sum of 应收款余额 over his
// documents not yet settled (as the document list computes it), with this
// shipment's new total in place of what it held before.
#include "CreditCheck.h"

#include "Connection.h"
#include "CreditLimits.h"
#include "Dataset.h"
#include "Formatter.h"
#include "Messages.h"
#include "Statement.h"

#include <limits>

namespace kvl {

namespace {

qint64 openBalanceOfOthers(Connection &conn, qint64 partnerId, const Value &documentId)
{
    Statement st(conn, QStringLiteral(
        "SELECT ifnull(sum(sfk.应收款金额（出货）-sfk.结帐、应付款金额（进货）),0) FROM sfk "
        "WHERE sfk.dw_id=:dw AND sfk.类别<>'结帐' AND sfk.id IS NOT :doc AND NOT EXISTS("
        "SELECT 1 FROM jzmx JOIN sfk AS sfk_1 ON jzmx.sf_id = sfk_1.id "
        "WHERE jzmx.sfid_mx = sfk.id AND sfk_1.单号 IS NOT NULL)"));
    st.bind(QStringLiteral("dw"), Value::integer(partnerId));
    st.bind(QStringLiteral("doc"), documentId);
    st.next();
    return st.int64(0);
}

QString partnerName(Connection &conn, qint64 partnerId)
{
    Statement st(conn, QStringLiteral("SELECT 单位名称 FROM 往来单位 WHERE id=?"));
    st.bind(1, Value::integer(partnerId));
    return st.next() ? st.text(0) : QString();
}

} // namespace

bool ShipmentWithinCreditLimit(Dataset &header, qint64 partnerId, qint64 total, QWidget *parent)
{
    Connection &conn = header.connection();
    qint64 after = 0;
    std::optional<qint64> limit;
    QString name;
    try {
        limit = CreditLimits::read(conn, partnerId);
        if (!limit)
            return true;
        const Value documentId = header.state() == Dataset::State::Insert ? Value() : header.value(QStringLiteral("id"));
        const std::optional<Money> balance =
            Money::fromUnits(openBalanceOfOthers(conn, partnerId, documentId)) + Money::fromUnits(total);
        after = balance ? balance->units() : std::numeric_limits<qint64>::max();
        name = partnerName(conn, partnerId);
    } catch (const DbError &) {
        // The limit is advice to the clerk; a file that cannot tell it does not stop the save.
        return true;
    }
    if (after <= *limit)
        return true;
    const QString money = QStringLiteral(",0.00");
    const QString question = QStringLiteral("保存后［%1］的应收款余额将达到 %2 元，超过信用额度 %3 元，仍然保存吗？")
                                 .arg(name, Formatter::formatMoney(after, money), Formatter::formatMoney(*limit, money));
    return Messages::question(question, parent) == QMessageBox::Yes;
}

} // namespace kvl
