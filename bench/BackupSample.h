// Data files of a business after years of use, for the backup benchmark and the
// fault test, scaled to the size wanted.
#pragma once

#include "Connection.h"
#include "ImportSample.h"
#include "Statement.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace kvl::bench {

inline const QString kPassword = QStringLiteral("PlumHarbor7|XRZ");

// A data file of the program's own layout (a restore takes no other), filled by
// the sample generator: at scale 1 3,000 partners, 300,000 documents, 1,000,000
// goods lines; `seed` makes files of different content.
inline void writeSampleDataFile(const QString &path, double scale, quint32 seed = 20040305)
{
    SampleData::Shape shape = importShape(scale);
    shape.seed = seed;
    Schema::createDataFile(path, QStringLiteral("杭州测试商行"));
    Connection conn;
    conn.connect(path, kPassword);
    SampleData::write(conn, shape);
}

// The content of the business tables, independent of how the file lays it out.
inline QByteArray sampleDigest(const QString &path)
{
    return importedDigest(path);
}

} // namespace kvl::bench
