// One value of a test's query on a data file: the first column of its first row.
#pragma once

#include "Connection.h"
#include "Statement.h"

#include <QString>

namespace kvl::test {

// The value as an integer; -1 when there is no row or the value is NULL.
inline qint64 scalar(Connection &c, const QString &sql)
{
    Statement st(c, sql);
    return st.next() && !st.isNull(0) ? st.int64(0) : -1;
}

// The value as text; an empty text when there is no row or the value is NULL.
inline QString textOf(Connection &c, const QString &sql)
{
    Statement st(c, sql);
    return st.next() ? st.text(0) : QString();
}

} // namespace kvl::test
