// The statistics refresh.
#include "StatisticsRefresh.h"

#include "DatasetFreeze.h"
#include "NameSources.h"
#include "StatisticsSnapshot.h"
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
// the names made current first; then the caller reckons the rows (reading what
// it holds again only when the data file has changed), reopens the dataset on
// the statement the rows stand for (which requery() runs) and opens it on them.
class InMemoryRefresh
{
public:
    explicit InMemoryRefresh(Dataset &ds) : m_ds(ds), m_freeze(ds), m_sort(ds.sortText()), m_closed(ds)
    {
        NameSources::ensureCurrent(*session().data());
    }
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

template<typename Filter>
void refreshFromSnapshot(Dataset &ds, const Filter &filter, const StatisticsQuery &all)
{
    InMemoryRefresh refresh(ds);
    const Dataset::Snapshot &rows = StatisticsSnapshot::current(ds, all);
    std::vector<quint32> picked = filter.select(rows, *session().data());
    refresh.reopenAs(filter.query());
    ds.openRows(rows, std::move(picked));
    refresh.done();
}

} // namespace

void refreshUnsettled(const UnsettledFilter &filter)
{
    refreshFromSnapshot(session().data()->DataTJ_ysk, filter, UnsettledFilter::everyDocument());
}

void refreshGoodsStats(const GoodsStatsFilter &filter)
{
    refreshFromSnapshot(session().data()->DataTJ_sp, filter, GoodsStatsFilter::everyLine());
}

void refreshAging(const AgingFilter &filter, const QList<AgingRange> &ranges)
{
    Dataset &ds = session().data()->DataTJ_zl;
    InMemoryRefresh refresh(ds);
    const Dataset::Snapshot &docs =
        StatisticsSnapshot::current(session().data()->DataTJ_zlmx, AgingFilter::everyDocument());
    std::vector<Column> rows = filter.tally(docs, *session().data(), ranges);
    refresh.reopenAs(filter.query(ranges));
    ds.openColumns(std::move(rows));
    refresh.done();
}

} // namespace kvl
