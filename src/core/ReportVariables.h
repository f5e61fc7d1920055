// The form of the date variables a report request carries ("起始日期", "截止日期").
#pragma once

#include "Value.h"

#include <QDate>

namespace kvl {

// Dates go to the templates as a floating-point day count (days since 1899-12-30),
// the form the date variables have always had.
inline Value ReportDayCount(const QDate &date)
{
    return date.isValid() ? Value::real(double(QDate(1899, 12, 30).daysTo(date))) : Value();
}

} // namespace kvl
