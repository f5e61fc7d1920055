// The rows a statistics dataset's refreshes select from: its statement over every
// date and without filters, read once into memory and kept current after that by
// the change journal: when the data file has changed since (DataFileState), only
// the rows of the documents written since are read again, by the same statement
// narrowed to their ids, and put in place. A file replaced or made anew (restore,
// import, rebuild, compaction, an upgrade) is read whole again. A refresh then takes
// its rows from memory, sharing the stored values, instead of running its statement
// on the file.
#pragma once

#include "DataFileState.h"
#include "Dataset.h"
#include "StatisticsQuery.h"

#include <QObject>

#include <vector>

namespace kvl {

// What a snapshot holds: the statement of every row, or of the rows of some
// documents, and the column of the document's id, by which the rows ascend.
struct HeldRows
{
    QString key;
    StatisticsQuery (*statement)(const std::vector<qint64> *documents) = nullptr;
};

class StatisticsSnapshot : public QObject
{
    Q_OBJECT
public:
    // The rows `held` gives in `ds`'s fields, as the data file now holds them. When
    // they must be read whole, `ds` is closed, runs the statement and is left open
    // with them; when some documents are read again, `ds` is left closed.
    // The snapshot lives as long as `ds`, or until a later call replaces it.
    static const Dataset::Snapshot &current(Dataset &ds, const HeldRows &held);

    // Times the rows of `ds` were read whole so far (for tests that a file unchanged,
    // or changed in a few documents, is not read again).
    static int readCount(const Dataset &ds);
    // Rows read from the file for `ds` so far, whole reads and documents read again alike.
    static qint64 rowsRead(const Dataset &ds);

    // More documents written at once than this (a tidy of years) are not read one by one.
    static constexpr size_t kFewDocuments = 2000;

private:
    explicit StatisticsSnapshot(Dataset &ds);
    // Puts the documents the journal names since m_serial in place; false when the
    // rows must be read whole instead.
    bool follow(Dataset &ds, const HeldRows &held);

    Dataset::Snapshot m_rows;
    DataFileState m_state;
    QString m_statement;
    qint64 m_serial = -1; // the journal's serial the rows stand at; -1: no journal
    qsizetype m_dead = 0; // rows stored that left the order
    int m_reads = 0;
    qint64 m_rowsRead = 0;
};

} // namespace kvl
