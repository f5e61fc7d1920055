/*
 * Reads, writes, parses and formats partners' credit limits, held as whole ten-thousandths in a
 * table keyed by partner id. write deletes the partner's row when given no limit; otherwise it
 * inserts one or overwrites the existing row's limit. parse turns typed text into that optional
 * value, and shown formats it back.
 */
#include "CreditLimits.h"

#include "Connection.h"
#include "Formatter.h"
#include "Statement.h"
#include "Tables.h"

namespace kvl::CreditLimits {

std::optional<qint64> read(Connection &conn, qint64 partnerId)
{
    Statement st(conn, QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                           .arg(CreditLimitTable::limit, CreditLimitTable::table, CreditLimitTable::partnerId));
    st.bind(1, Value::integer(partnerId));
    // No row for the partner means no limit at all.
    if (!st.next())
        return std::nullopt;
    return st.int64(0);
}

QHash<qint64, qint64> readAll(Connection &conn)
{
    QHash<qint64, qint64> limits;
    Statement st(conn, QStringLiteral("SELECT %1, %2 FROM %3")
                           .arg(CreditLimitTable::partnerId, CreditLimitTable::limit, CreditLimitTable::table));
    while (st.next())
        limits.insert(st.int64(0), st.int64(1));
    return limits;
}

void write(Connection &conn, qint64 partnerId, std::optional<qint64> limit)
{
    if (!limit) {
        Statement del(
            conn,
            QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(CreditLimitTable::table, CreditLimitTable::partnerId));
        del.bind(1, Value::integer(partnerId));
        del.exec();
        return;
    }
    // The upsert keeps one row per partner, so ON CONFLICT needs the partner column to be unique
    // or the key.
    Statement put(conn,
                  QStringLiteral("INSERT INTO %1(%2, %3) VALUES(?, ?) ON CONFLICT(%2) DO UPDATE SET %3=excluded.%3")
                      .arg(CreditLimitTable::table, CreditLimitTable::partnerId, CreditLimitTable::limit));
    put.bind(1, Value::integer(partnerId));
    put.bind(2, Value::integer(*limit));
    put.exec();
}

bool parse(const QString &text, std::optional<qint64> *limit, QString *error)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *limit = std::nullopt;
        return true;
    }
    qint64 units = 0;
    if (!Formatter::parseMoney(t, &units, error))
        return false;
    // Money keeps four decimals; a fifth would be rounded away unseen.
    const qsizetype dot = t.indexOf(QLatin1Char('.')) >= 0 ? t.indexOf(QLatin1Char('.')) : t.indexOf(QChar(0xFF0E));
    if (dot >= 0 && t.size() - dot - 1 > 4) {
        *error = QStringLiteral("信用额度最多只能有四位小数！");
        return false;
    }
    // Zero and negatives are refused, because an empty entry already stands for no limit.
    if (units <= 0) {
        *error = QStringLiteral("信用额度必须大于零！不限额度时请不要填写。");
        return false;
    }
    *limit = units;
    return true;
}

QString shown(std::optional<qint64> limit)
{
    return limit ? Formatter::formatMoney(*limit, QStringLiteral(",0.00##")) : QString();
}

} // namespace kvl::CreditLimits
