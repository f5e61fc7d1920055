// The rows a statistics dataset's refreshes select from: its statement over every
// date and without filters, read once into memory and read again only when the
// data file has changed since (DataFileState). A refresh then takes its rows from
// memory, sharing the stored values, instead of running its statement on the file.
#pragma once

#include "DataFileState.h"
#include "Dataset.h"

#include <QObject>

namespace kvl {

class StatisticsQuery;

class StatisticsSnapshot : public QObject
{
    Q_OBJECT
public:
    // The rows `all` gives in `ds`'s fields, as the data file now holds them. When
    // they must be read, `ds` is closed, runs `all` and is left open with them.
    // The snapshot lives as long as `ds`, or until a later call replaces it.
    static const Dataset::Snapshot &current(Dataset &ds, const StatisticsQuery &all);

    // Times the rows of `ds` were read so far (for tests that a file unchanged is not read again).
    static int readCount(const Dataset &ds);

private:
    explicit StatisticsSnapshot(Dataset &ds);

    Dataset::Snapshot m_rows;
    DataFileState m_state;
    QString m_statement;
    int m_reads = 0;
};

} // namespace kvl
