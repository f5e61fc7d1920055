// Keeping a statistics snapshot current.
#include "StatisticsSnapshot.h"

#include "ChangeJournal.h"
#include "Connection.h"
#include "DbError.h"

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

bool StatisticsSnapshot::follow(Dataset &ds, const HeldRows &held)
{
    if (m_serial < 0)
        return false;
    ChangeJournal::Since since;
    try {
        since = ChangeJournal::since(ds.connection(), m_serial);
    } catch (const DbError &) {
        return false;
    }
    if (!since.complete || since.documents.size() > kFewDocuments)
        return false;
    // Rows that left the order are kept (a row given out stays valid): once they
    // outnumber the live ones, a whole read gives the memory back.
    if (m_dead > qsizetype(m_rows.rows().size()) + 65536)
        return false;
    if (since.touchesDocuments()) {
        ds.close();
        held.statement(&since.documents).applyTo(ds);
        ds.open();
        const Dataset::Snapshot fresh = ds.snapshot();
        const qsizetype left = m_rows.replaceByKey(held.key, since.documents, fresh);
        ds.close();
        if (left < 0)
            return false;
        m_dead += left;
        m_rowsRead += qint64(fresh.rows().size());
    }
    m_serial = since.last;
    ChangeJournal::trim(ds.connection(), m_serial);
    return true;
}

const Dataset::Snapshot &StatisticsSnapshot::current(Dataset &ds, const HeldRows &held)
{
    StatisticsSnapshot *h = holderOf(ds);
    if (!h)
        h = new StatisticsSnapshot(ds);
    Connection &conn = ds.connection();
    const DataFileState now = DataFileState::of(conn);
    const StatisticsQuery all = held.statement(nullptr);
    if (h->m_rows.isValid() && h->m_statement == all.text()) {
        if (h->m_state == now)
            return h->m_rows;
        if (h->m_state.sameFileAs(now)) {
            h->m_state = DataFileState();
            if (h->follow(ds, held)) {
                h->m_state = DataFileState::ofRowsReadSince(now, conn);
                return h->m_rows;
            }
        }
    }
    // The old rows go first: the file's years are never held twice.
    h->m_rows = Dataset::Snapshot();
    h->m_state = DataFileState();
    // The serial before the rows: whatever is written in between is read again later.
    h->m_serial = ChangeJournal::lastSerial(conn);
    h->m_dead = 0;
    ds.close();
    all.applyTo(ds);
    ds.open();
    h->m_rows = ds.snapshot();
    // Documents read again are added to the rows stored: room for a day's worth of
    // them now, while the clerk waits anyway, rather than a copy of every column at
    // the first save.
    if (h->m_serial >= 0)
        h->m_rows.reserveRows(4096);
    h->m_statement = all.text();
    ++h->m_reads;
    h->m_rowsRead += qint64(h->m_rows.rows().size());
    if (h->m_serial >= 0)
        ChangeJournal::trim(conn, h->m_serial);
    h->m_state = DataFileState::ofRowsReadSince(now, conn);
    // Refreshes no longer read these pages; the engine's cache need not keep years
    // of them, nor the process the memory they and the old rows took.
    if (sqlite3 *db = conn.handle())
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

qint64 StatisticsSnapshot::rowsRead(const Dataset &ds)
{
    const StatisticsSnapshot *h = holderOf(ds);
    return h ? h->m_rowsRead : 0;
}

} // namespace kvl
