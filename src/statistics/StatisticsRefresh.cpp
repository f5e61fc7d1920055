// The statistics refresh.
#include "StatisticsRefresh.h"

#include "DatasetFreeze.h"
#include "Statistics.h"
#include "WaitCursor.h"
#include "datakvl.h"

namespace kvl {

namespace {

// Closes the dataset when the refresh is left before it has completed.
class ClosedUnlessDone
{
public:
    explicit ClosedUnlessDone(Dataset &ds) : m_ds(ds) {}
    ~ClosedUnlessDone()
    {
        if (!m_done)
            m_ds.close();
    }
    void done() { m_done = true; }
    ClosedUnlessDone(const ClosedUnlessDone &) = delete;
    ClosedUnlessDone &operator=(const ClosedUnlessDone &) = delete;

private:
    Dataset &m_ds;
    bool m_done = false;
};

} // namespace

void refreshStatistics(Dataset &ds, const StatisticsQuery &query)
{
    WaitCursor wait;
    DatasetFreeze freeze(ds);
    const QString sort = ds.sortText();
    ClosedUnlessDone closed(ds);
    ds.close();
    query.applyTo(ds);
    ds.open();
    if (!sort.isEmpty())
        ds.setSortText(sort);
    closed.done();
}

namespace {

// A refresh from rows held in memory, under the guards refreshStatistics keeps:
// the caller reckons the rows through the rules (which read the file again only
// when it has changed), reopens the dataset on the statement the rows stand for
// (which requery() runs) and opens it on them.
class InMemoryRefresh
{
public:
    explicit InMemoryRefresh(Dataset &ds) : m_ds(ds), m_freeze(ds), m_sort(ds.sortText()), m_closed(ds) {}
    void reopenAs(const StatisticsQuery &shown)
    {
        m_ds.close();
        shown.applyTo(m_ds);
    }
    void done()
    {
        if (!m_sort.isEmpty())
            m_ds.setSortText(m_sort);
        m_closed.done();
    }

private:
    Dataset &m_ds;
    WaitCursor m_wait;
    DatasetFreeze m_freeze;
    const QString m_sort;
    ClosedUnlessDone m_closed;
};

// Opens `ds` on the rows `select` takes from the module's sources, standing for `shown`.
template<typename Select>
void refreshFromRows(Dataset &ds, const StatisticsQuery &shown, Select select)
{
    InMemoryRefresh refresh(ds);
    StatisticsRows rows = select(DataModKvl->statisticsSources());
    refresh.reopenAs(shown);
    ds.openRows(*rows.all, std::move(rows.picked));
    refresh.done();
}

} // namespace

void refreshUnsettled(const UnsettledFilter &filter)
{
    refreshFromRows(DataModKvl->DataTJ_ysk, filter.query(),
                    [&](const StatisticsSources &s) { return Statistics::unsettled(s, filter); });
}

void refreshGoodsStats(const GoodsStatsFilter &filter)
{
    refreshFromRows(DataModKvl->DataTJ_sp, filter.query(),
                    [&](const StatisticsSources &s) { return Statistics::goodsLines(s, filter); });
}

void refreshAging(const AgingFilter &filter, const QList<AgingRange> &ranges)
{
    Dataset &ds = DataModKvl->DataTJ_zl;
    InMemoryRefresh refresh(ds);
    std::vector<Column> rows = Statistics::aging(DataModKvl->statisticsSources(), filter, ranges);
    refresh.reopenAs(filter.query(ranges));
    ds.openColumns(std::move(rows));
    refresh.done();
}

} // namespace kvl
