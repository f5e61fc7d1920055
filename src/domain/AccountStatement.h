// 往来单位对账单: one partner's statement of account over a period. Its lines are
// the balance brought forward (上期结余) and every shipment, purchase and
// settlement dated in the period, in date and number order, each with its running
// balance; the closing balance is the last line's. A shipment raises what the
// partner owes (应收增加), a purchase lowers it (应收减少), a settlement lowers it
// by its net amount (结帐金额, what it settled: shipments less purchases).
// Positive means the partner owes us.
#pragma once

#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kvl {

class Connection;
class Dataset;

// One document's line of a statement.
struct StatementLine
{
    qint64 id = 0;
    QDateTime date;
    QString kind;
    QString number;
    QString remark;
    Money increase; // 应收增加
    Money decrease; // 应收减少
    Money settled;  // 结帐金额
    Money balance;  // 余额, after this line
};

struct StatementFigures
{
    Money opening; // 上期结余
    QList<StatementLine> lines;
    Money closing; // 期末余额
};

// What the statement's header prints of the partner; blank for a partner not on file.
struct StatementPartner
{
    QString name;
    QString code;
    QString contact;
    QString phone;
};

struct AccountStatement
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

    // The closing balance of `lines` as open() left it.
    static qint64 closing(Dataset &lines);

    // The statement as plain values: the opening balance, the documents' lines (the
    // 上期结余 line left out) and the closing balance. Throws DbError.
    StatementFigures figures(Connection &conn) const;

    static StatementPartner partner(Connection &conn, qint64 partnerId);
};

// The report's name and the dialog's title.
QString StatementTitle();

} // namespace kvl
