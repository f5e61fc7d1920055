// Data files of a business after years of use, for the backup benchmark and the
// fault test, scaled to the size wanted.
#pragma once

#include "BenchOptions.h"
#include "Connection.h"
#include "ImportSample.h"
#include "Statement.h"
#include "Timing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>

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

// What a backup benchmark starts from: its options (files in ./bench-backup, scale 2,
// best of 3 runs) and the sample data file of that scale in its folder, written by the
// first run and kept for the next, since it takes minutes.
struct BackupBenchStart : BenchOptions
{
    QString sample;

    static BackupBenchStart read(const QStringList &args)
    {
        BackupBenchStart s;
        static_cast<BenchOptions &>(s) =
            BenchOptions::read(args, {QDir::current().filePath(QStringLiteral("bench-backup")), 2.0, 3});
        QDir().mkpath(s.dir);
        s.sample = s.dir + QStringLiteral("/sample-%1.dta").arg(s.scale);
        if (!QFileInfo::exists(s.sample)) {
            const double gen = onceSeconds([&] { writeSampleDataFile(s.sample, s.scale); });
            std::printf("generated %s in %.1f s\n", qPrintable(s.sample), gen);
        }
        return s;
    }
};

// The bare work beside a compaction: the engine's own VACUUM INTO from `data` to `copy`
// (written afresh each run), the best of `repeat` runs.
inline double vacuumIntoSeconds(const QString &data, const QString &copy, int repeat)
{
    return bestSeconds(
        [&] {
            QFile::remove(copy);
            Connection conn;
            conn.connect(data, kPassword);
            Statement st(conn, QStringLiteral("VACUUM INTO ?"));
            st.bind(1, Value(copy));
            st.exec();
        },
        repeat);
}

// The content of the business tables, independent of how the file lays it out.
inline QByteArray sampleDigest(const QString &path)
{
    return importedDigest(path);
}

} // namespace kvl::bench
