// Building the statistics statements.
#include "StatisticsQuery.h"

#include "Dataset.h"
#include "Tables.h"

#include <QDate>
#include <QDateTime>

namespace kvl {

void StatisticsQuery::bind(const QString &param, const Value &value)
{
    // Parameters keep the order they were bound in, and applyTo sets them in that order.
    m_params.append({param, value});
}

void StatisticsQuery::addLike(const QString &condition, const QString &param, const QString &typed)
{
    // Blank or whitespace-only text adds neither a condition nor a parameter.
    if (typed.trimmed().isEmpty())
        return;
    m_text += QStringLiteral(" AND (") + condition + u')';
    bind(param, Value(likePattern(typed)));
}

void StatisticsQuery::whereDates(const QDate &from, const QDate &to)
{
    const QString inRange = QStringLiteral("%1>=:Vqshrq AND %1<=:Vjzhrq").arg(Sfk::date);
    // The same date condition appears three times: in both id subqueries and on the outer sfk
    // rows. All three use the two named parameters bound below.
    m_text +=
        QStringLiteral(" where sfk.id BETWEEN (SELECT min(id) FROM sfk WHERE %1) AND (SELECT max(id) FROM sfk WHERE %1)"
                       " AND (sfk.%2>=:Vqshrq) and (sfk.%2<=:Vjzhrq)")
            .arg(inRange, Sfk::date);
    bind(QStringLiteral("Vqshrq"), midnight(from));
    bind(QStringLiteral("Vjzhrq"), midnight(to));
}

QString StatisticsQuery::idIn(const QString &column, const std::vector<qint64> &ids)
{
    QString list;
    // The reservation allows about 8 characters per id. An empty vector gives empty parentheses.
    list.reserve(qsizetype(ids.size()) * 8);
    for (const qint64 id : ids) {
        if (!list.isEmpty())
            list += u',';
        list += QString::number(id);
    }
    return column + QStringLiteral(" IN (") + list + u')';
}

QString StatisticsQuery::likePattern(const QString &typed)
{
    // For example, "  abc " becomes "%abc%". Inner spaces stay as typed.
    return u'%' + typed.trimmed() + u'%';
}

Value StatisticsQuery::midnight(const QDate &day)
{
    // Both bounds are built in UTC, so the bound value does not shift with the machine's time
    // zone.
    return Value::dateTime(QDateTime(day, QTime(0, 0), Qt::UTC));
}

void StatisticsQuery::applyTo(Dataset &ds) const
{
    // The old parameters are cleared first, so none from an earlier statement remain on the
    // dataset.
    ds.setSql(m_text);
    ds.clearParams();
    for (const auto &[name, value] : m_params)
        ds.setParam(name, value);
}

} // namespace kvl
