// Each partner's credit limit (信用额度), kept in a table of its own keyed by the
// partner's id, so table 往来单位 keeps its columns. No row: no limit.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace kvl {

class Connection;

namespace CreditLimits {

// The limit in ten-thousandths, or none.
std::optional<qint64> read(Connection &conn, qint64 partnerId);

// Every partner's limit in ten-thousandths, by partner id; partners without one are absent.
QHash<qint64, qint64> readAll(Connection &conn);

// Sets or (with none) removes the limit. The caller runs it in the transaction
// that writes the partner. Throws DbError.
void write(Connection &conn, qint64 partnerId, std::optional<qint64> limit);

// Typed text as a limit: empty is none; letters, more than four decimals, zero
// and negatives are refused with `error` saying why.
bool parse(const QString &text, std::optional<qint64> *limit, QString *error);

// The limit as the partner dialog and list show it; empty for none.
QString shown(std::optional<qint64> limit);

} // namespace CreditLimits
} // namespace kvl
