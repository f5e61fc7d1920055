// Keeping a statistics snapshot current.
#include "StatisticsSnapshot.h"

#include "Connection.h"
#include "StatisticsQuery.h"

#include <sqlite3.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kvl {

namespace {

StatisticsSnapshot *holderOf(const Dataset &ds)
{
    return ds.findChild<StatisticsSnapshot *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

StatisticsSnapshot::StatisticsSnapshot(Dataset &ds) : QObject(&ds) {}

const Dataset::Snapshot &StatisticsSnapshot::current(Dataset &ds, const StatisticsQuery &all)
{
    StatisticsSnapshot *h = holderOf(ds);
    if (!h)
        h = new StatisticsSnapshot(ds);
    const DataFileState now = DataFileState::of(ds.connection());
    if (h->m_rows.isValid() && h->m_state == now && h->m_statement == all.text())
        return h->m_rows;
    // The old rows go first: the file's years are never held twice.
    h->m_rows = Dataset::Snapshot();
    h->m_state = DataFileState();
    ds.close();
    all.applyTo(ds);
    ds.open();
    h->m_rows = ds.snapshot();
    h->m_state = now;
    h->m_statement = all.text();
    ++h->m_reads;
    // Refreshes no longer read these pages; the engine's cache need not keep years
    // of them, nor the process the memory they and the old rows took.
    if (sqlite3 *db = ds.connection().handle())
        sqlite3_db_release_memory(db);
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return h->m_rows;
}

int StatisticsSnapshot::readCount(const Dataset &ds)
{
    const StatisticsSnapshot *h = holderOf(ds);
    return h ? h->m_reads : 0;
}

} // namespace kvl
