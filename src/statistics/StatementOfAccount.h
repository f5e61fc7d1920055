// 往来单位对账单: one partner's statement of account over a period. Its lines are
// the balance brought forward (上期结余) and every shipment, purchase and
// settlement dated in the period, in date and number order, each with its running
// balance; the closing balance is the last line's. A shipment raises what the
// partner owes (应收增加), a purchase lowers it (应收减少), a settlement lowers it
// by its net amount (结帐金额, what it settled: shipments less purchases).
// Positive means the partner owes us.
#pragma once

#include "ReportDataRegistry.h"

#include <QDate>
#include <QString>

namespace kvl {

class Connection;
class Dataset;
class TDataModKvl;

struct StatementOfAccount
{
    qint64 partnerId = 0;
    QDate from; // 起始日期, the whole day included
    QDate to;   // 截止日期, the whole day included

    // The partner's balance over every document dated before midnight of `day`.
    static qint64 balanceBefore(Connection &conn, qint64 partnerId, const QDate &day);

    // The balance brought forward: balanceBefore(from).
    qint64 opening(Connection &conn) const;

    // Opens `lines` on the statement: the 上期结余 line first, then the documents.
    // An end before the start leaves the documents out, so the closing balance is the opening one.
    void open(Dataset &lines, qint64 openingBalance) const;

    // Fills the module's DataDzd and `variables` with what the template prints
    // (单位名, 单位编号, 联系人, 联系电话, 起始日期, 截止日期, 上期结余, 期末余额).
    // Returns the closing balance. Throws DbError.
    qint64 prepare(TDataModKvl &dm, ReportVariables &variables) const;

    // The closing balance of `lines` as open() left it.
    static qint64 closing(Dataset &lines);
};

// The report's name and the dialog's title.
QString StatementTitle();

} // namespace kvl
