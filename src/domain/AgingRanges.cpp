// The aging ranges.
#include "AgingRanges.h"

#include "Connection.h"
#include "Statement.h"
#include "Tables.h"

namespace kvl {

// The open range is captioned by the day before its start, so {366, none} reads "超过365天" and joins
// on to a closed range ending at 365, while {31, 60} reads "31－60天".
QString AgingRange::caption() const
{
    if (!to)
        return QStringLiteral("超过%1天").arg(from - 1);
    return QStringLiteral("%1－%2天").arg(from).arg(*to);
}

namespace AgingRanges {

QList<AgingRange> defaults()
{
    // These start at 0, follow on without gaps and leave only the last one open, so they pass
    // every rule parse() applies.
    return {{0, 30}, {31, 60}, {61, 90}, {91, 180}, {181, 365}, {366, std::nullopt}};
}

QList<AgingRange> load(Connection &conn)
{
    QList<AgingRange> out;
    using namespace AgingRangeTable;
    // A NULL end leaves `to` empty, making that row the open range. The rows come back in their
    // stored order number, which save() assigns from 1 in list order.
    Statement st(conn, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4").arg(from, to, table, order));
    while (st.next()) {
        AgingRange r;
        r.from = int(st.int64(0));
        if (!st.isNull(1))
            r.to = int(st.int64(1));
        out << r;
    }
    // An empty table falls back to the defaults, so the result is never an empty list.
    return out.isEmpty() ? defaults() : out;
}

namespace {

// A whole number of days as typed: digits only after an optional minus sign, so
// "30.5", "3e1" and "三十" are refused rather than read as something else.
std::optional<qint64> wholeNumber(const QString &typed, bool *negative)
{
    const QString t = typed.trimmed();
    *negative = t.startsWith(u'-');
    const QString digits = *negative ? t.mid(1) : t;
    // Six digits at most keeps the value within int when it is cast later. For example, " -45 "
    // returns -45 with `negative` set, while "-" returns nothing but still sets `negative`.
    if (digits.isEmpty() || digits.size() > 6)
        return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qint64 v = digits.toLongLong();
    return *negative ? -v : v;
}

} // namespace

// The rows are checked top to bottom, and the first problem found is returned.
QString parse(const QList<std::pair<QString, QString>> &rows, QList<AgingRange> *out)
{
    if (rows.isEmpty())
        return QStringLiteral("请至少设定一个账龄区间！");
    if (rows.size() > kMaxCount)
        return QStringLiteral("账龄区间最多只能有%1个！").arg(kMaxCount);
    QList<AgingRange> ranges;
    for (int i = 0; i < rows.size(); ++i) {
        const int line = i + 1;
        const bool last = i == rows.size() - 1;
        AgingRange r;
        bool negative = false;
        const auto from = wholeNumber(rows[i].first, &negative);
        // The blank test comes after the conversion, but it is checked first, so an empty start
        // gets its own message instead of "must be an integer".
        if (rows[i].first.trimmed().isEmpty())
            return QStringLiteral("第%1行的起始天数不能空着！").arg(line);
        if (!from)
            return QStringLiteral("第%1行的起始天数必须是整数！").arg(line);
        // "-0" converts to 0 but is still refused here, because the sign alone sets `negative`.
        if (negative)
            return QStringLiteral("第%1行的起始天数不能是负数！").arg(line);
        r.from = int(*from);
        if (rows[i].second.trimmed().isEmpty()) {
            if (!last)
                return QStringLiteral("只有最后一个区间的截止天数可以空着！");
        } else {
            // The end may be blank only on the last row, and the last row's end must be blank, so
            // exactly one range is open.
            const auto to = wholeNumber(rows[i].second, &negative);
            if (!to)
                return QStringLiteral("第%1行的截止天数必须是整数！").arg(line);
            if (negative)
                return QStringLiteral("第%1行的截止天数不能是负数！").arg(line);
            if (*to < r.from)
                return QStringLiteral("第%1行的截止天数不能小于起始天数！").arg(line);
            if (last)
                return QStringLiteral("最后一个区间的截止天数必须空着，以包括更早的单据！");
            r.to = int(*to);
        }
        if (i == 0 && r.from != 0)
            return QStringLiteral("第一个区间必须从0天开始！");
        if (i > 0) {
            // The previous row was not the last, so it passed the blank-end check with an end set.
            // For example, after {0, 30} a start of 31 is accepted, 30 is an overlap, and 35
            // reports the gap 31－34天.
            const int previousEnd = *ranges.last().to;
            if (r.from <= previousEnd)
                return QStringLiteral("第%1行与上一行的区间重叠或没有递增！").arg(line);
            if (r.from > previousEnd + 1)
                return QStringLiteral("第%1行与上一行的区间之间有空档（%2－%3天不在任何区间内）！")
                    .arg(line)
                    .arg(previousEnd + 1)
                    .arg(r.from - 1);
        }
        ranges << r;
    }
    *out = ranges;
    // An empty string means success; `out` is written only on this path.
    return QString();
}

namespace {

// save() and createTableSql() share this prefix, so the order, from and to columns are always
// listed in the same order.
QString insertInto()
{
    using namespace AgingRangeTable;
    return QStringLiteral("INSERT INTO %1(%2, %3, %4) VALUES").arg(table, order, from, to);
}

} // namespace

void save(Connection &conn, const QList<AgingRange> &ranges)
{
    // The delete and every insert are committed together at commit().
    Transaction tr(conn);
    conn.exec(QStringLiteral("DELETE FROM ") + AgingRangeTable::table);
    Statement ins(conn, insertInto() + QStringLiteral("(?, ?, ?)"));
    for (int i = 0; i < ranges.size(); ++i) {
        // The single prepared insert is reset and rebound for each range.
        ins.reset();
        ins.bind(1, Value::integer(i + 1));
        ins.bind(2, Value::integer(ranges[i].from));
        // An empty Value binds NULL, which is the open end.
        ins.bind(3, ranges[i].to ? Value::integer(*ranges[i].to) : Value());
        ins.exec();
    }
    tr.commit();
}

QString createTableSql()
{
    using namespace AgingRangeTable;
    QString sql =
        QStringLiteral("CREATE TABLE %1 (\n"
                       "  %2 INTEGER PRIMARY KEY,\n"
                       "  %3 INTEGER NOT NULL,\n"
                       "  %4 INTEGER,\n"
                       "  CONSTRAINT \"{B}［%1］的天数不能是负数！{E}\" CHECK(%3 >= 0 AND (%4 IS NULL OR %4 >= %3))\n"
                       ") STRICT;\n")
            .arg(table, order, from, to);
    // The default rows are numbered from 1, as save() numbers them, by incrementing inside the
    // arg() call.
    int n = 0;
    for (const AgingRange &r : defaults())
        sql += insertInto()
               + QStringLiteral("(%1, %2, %3);\n")
                     .arg(++n)
                     .arg(r.from)
                     .arg(r.to ? QString::number(*r.to) : QStringLiteral("NULL"));
    return sql;
}

} // namespace AgingRanges
} // namespace kvl
