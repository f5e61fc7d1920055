// The partner, staff and goods names the statistics filter by and look up: every
// row of each table, paused or not, held in memory and read again only when the
// data file has changed since. The shared master-data datasets cannot serve, since
// pickers narrow them to rows not paused or close them.
#pragma once

#include <QString>

namespace kvl {

class Dataset;

struct StatisticsNames
{
    Dataset &partners; // id, 单位编号, 单位名称
    Dataset &staff;    // id, 员工姓名
    Dataset &goods;    // id, 商品编号, 商品名称, 商品类别, 商品产地, 计量单位

    // The statements that read them.
    static QString partnersSql();
    static QString staffSql();
    static QString goodsSql();

    // Opens the three when one is closed. Once read, a table is read again only when
    // one of its records has been written since (the change journal says which), or
    // when the file was replaced or made anew; a write to any other table costs a look
    // at the journal. A burst of refreshes thus reads them once.
    void ensureCurrent() const;

    // Times the three tables of the set kept on `partners` were read, in all (for tests).
    static int readCount(const Dataset &partners);
};

} // namespace kvl
