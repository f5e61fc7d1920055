// Proposed document numbers read from the PH counters.
#include "DocumentNumber.h"

#include "Statement.h"

namespace kvl {

QString ProposedNumber(const QString &prefix, qint64 counter)
{
    // Counter 41 gives "42", which needs six zeros: CH00000042. qMax keeps the fill at none once
    // the digits reach eight or more.
    const QString digits = QString::number(counter + 1);
    return prefix + QString(qMax<qsizetype>(0, 8 - digits.size()), QLatin1Char('0')) + digits;
}

std::optional<qint64> CounterOfNumber(const QString &prefix, const QString &number)
{
    if (!number.startsWith(prefix))
        return std::nullopt;
    bool digits = false;
    const qint64 n = number.mid(prefix.size()).toLongLong(&digits);
    // The round trip keeps only the form ProposedNumber writes. "CH42" reads as 42 but would be
    // proposed as CH00000042, so it counts as the clerk's own number; n below 1 rules out
    // CH00000000.
    if (!digits || n < 1 || ProposedNumber(prefix, n - 1) != number)
        return std::nullopt;
    return n;
}

QString ProposeDocumentNumber(Connection &conn, DocumentKind kind)
{
    Statement q(conn, QStringLiteral("SELECT %1 from PH").arg(DocumentCounterColumn(kind)));
    // With no PH row the counter counts as 0, which proposes the number ending in 00000001.
    const qint64 counter = q.next() ? q.int64(0) : 0;
    return ProposedNumber(DocumentNumberPrefix(kind), counter);
}

QString DocumentNumberProblem(const QString &number)
{
    if (number.size() <= kDocumentNumberLength)
        return QString();
    return QStringLiteral("单号“%1”有 %2 个字符，最多只能有 %3 个字符，请改短单号后再保存！")
        .arg(number)
        .arg(number.size())
        .arg(kDocumentNumberLength);
}

} // namespace kvl
