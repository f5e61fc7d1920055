// What the statistics over shipments and purchases filter by alike: the date
// range, 类别, 单号, and the partner and staff names, with the conditions they
// add to a refresh's statement and to its selection in memory.
#pragma once

#include <QDate>
#include <QString>

namespace kvl {

class RowSelection;
class StatisticsQuery;
struct StatisticsNames;

struct DocumentStatsFilter
{
    QDate qshrq;  // 起始日期
    QDate jzhrq;  // 截止日期
    QString lb;   // 类别
    QString dh;   // 单号
    QString dwbh; // 单位编号
    QString dw;   // 单位名称
    QString yw;   // 员工姓名

    // The conditions of 类别, 单号 and the names: a name filter as the set of ids
    // whose name matches; a blank filter adds none.
    void addConditions(StatisticsQuery &q) const;
    // The same in memory over the snapshot `s` reads, with the dates; the name
    // filters match `names`, which must be current.
    void select(RowSelection &s, const StatisticsNames &names) const;

    // "<column> IN (SELECT id FROM <table> WHERE <nameColumn> like :<param>)": the
    // condition of a name filter on the id in `column`.
    static QString idWhereNameLike(const QString &column, const QString &table, const QString &nameColumn,
                                   const QString &param);

protected:
    // The window's opening state: 1 January of `today`'s year to `today`, no text.
    void openAt(const QDate &today);
    // A filter of kind F in that state.
    template<class F>
    static F openedAt(const QDate &today)
    {
        F f;
        f.openAt(today);
        return f;
    }
};

} // namespace kvl
