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

// A refresh from the rows held in memory: the names and those rows made current
// first (the rows of every date read again only when the data file has changed),
// then the filter's rows taken from them, under the guards refreshStatistics
// keeps. The dataset keeps the statement the rows stand for, which requery() runs.
template<typename Filter>
void refreshFromSnapshot(Dataset &ds, const Filter &filter, const StatisticsQuery &all)
{
    WaitCursor wait;
    DatasetFreeze freeze(ds);
    const QString sort = ds.sortText();
    ClosedUnlessDone closed(ds);
    NameSources::ensureCurrent(*DataModKvl);
    const Dataset::Snapshot &rows = StatisticsSnapshot::current(ds, all);
    std::vector<quint32> picked = filter.select(rows, *DataModKvl);
    ds.close();
    filter.query().applyTo(ds);
    ds.openRows(rows, std::move(picked));
    if (!sort.isEmpty())
        ds.setSortText(sort);
    closed.done();
}

} // namespace

void refreshUnsettled(const UnsettledFilter &filter)
{
    refreshFromSnapshot(DataModKvl->DataTJ_ysk, filter, UnsettledFilter::everyDocument());
}

void refreshGoodsStats(const GoodsStatsFilter &filter)
{
    refreshFromSnapshot(DataModKvl->DataTJ_sp, filter, GoodsStatsFilter::everyLine());
}

} // namespace kvl
