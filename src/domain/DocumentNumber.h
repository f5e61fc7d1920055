// The number proposed for a new document, and the limit every number must keep.
#pragma once

#include "DocumentKind.h"

#include <QString>

#include <optional>

namespace kvl {

class Connection;

// Width of sfk.单号 in characters; a longer number is refused at save, never cut.
inline constexpr int kDocumentNumberLength = 10;

// Prefix, then counter + 1 filled on the left with zeros to eight digits
// (a value of nine or more digits is written in full).
QString ProposedNumber(const QString &prefix, qint64 counter);

// The counter's value n of a number in the form ProposedNumber(prefix, n - 1) gives; none for
// a number of the clerk's own.
std::optional<qint64> CounterOfNumber(const QString &prefix, const QString &number);

// The number the kind's counter in PH proposes next; the counter does not move.
QString ProposeDocumentNumber(Connection &conn, DocumentKind kind);

// The refusal shown at save for a number that does not fit; empty when it fits.
QString DocumentNumberProblem(const QString &number);

} // namespace kvl
