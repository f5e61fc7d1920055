// The statement of account's report variables.
#include "StatementOfAccount.h"

#include "ReportVariables.h"
#include "datakvl.h"

namespace kvl {

qint64 StatementOfAccount::prepare(TDataModKvl &dm) const
{
    Connection &conn = dm.ConKVL;
    // The opening balance comes first because DataDzd is opened from it; the closing balance is
    // then read from the opened rows, so these three steps keep this order.
    const qint64 start = opening(conn);
    open(dm.DataDzd, start);
    const qint64 end = closing(dm.DataDzd);
    // Back to the first row, so the printed rows start at the top.
    dm.DataDzd.first();

    const StatementPartner p = partner(conn, partnerId);
    ReportVars.insert(QStringLiteral("单位名"), Value(p.name));
    ReportVars.insert(QStringLiteral("单位编号"), Value(p.code));
    ReportVars.insert(QStringLiteral("联系人"), Value(p.contact));
    ReportVars.insert(QStringLiteral("联系电话"), Value(p.phone));
    // The period's dates go into the template as ReportDayCount values, not as date values.
    ReportVars.insert(QStringLiteral("起始日期"), ReportDayCount(from));
    ReportVars.insert(QStringLiteral("截止日期"), ReportDayCount(to));
    ReportVars.insert(QStringLiteral("上期结余"), Value::money(start));
    ReportVars.insert(QStringLiteral("期末余额"), Value::money(end));
    return end;
}

} // namespace kvl
