// 往来单位对账单 as the program prints it: the statement's rules (AccountStatement)
// laid into the module's dataset and the report variables of its template.
#pragma once

#include "AccountStatement.h"

namespace kvl {

class TDataModKvl;

struct StatementOfAccount : AccountStatement
{
    // Fills the module's DataDzd and the report variables the template prints
    // (单位名, 单位编号, 联系人, 联系电话, 起始日期, 截止日期, 上期结余, 期末余额).
    // Returns the closing balance. Throws DbError.
    qint64 prepare(TDataModKvl &dm) const;
};

} // namespace kvl
