// The business's own name (PH.UserName): shown in the status bar and printed as
// 公司名称 on every report. A fresh file carries a stand-in until the business
// enters its name, which the first start asks for once.
#pragma once

#include <QString>

namespace kvl {

class Connection;

namespace BusinessName {

// PH.UserName's width.
constexpr int kMaxLength = 100;

// Why `name` cannot be stored (empty, too long); empty when it can. Blanks around
// the name do not count.
QString problem(const QString &name);

// Stores the trimmed name; the caller checks problem() first and runs it in the
// transaction that writes the other parameters. Throws DbError.
void write(Connection &conn, const QString &name);

// Whether the first start still has to ask for the name: the file still carries the
// stand-in and the question was never answered. Throws DbError.
bool questionDue(Connection &conn, const QString &standIn);

// Records that the question was asked, answered or not, so it is asked only once.
// Throws DbError.
void markAsked(Connection &conn);

} // namespace BusinessName
} // namespace kvl
