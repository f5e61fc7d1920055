// Backup, restore and compaction of a data file of realistic size, each beside
// the bare work in the same run: zlib's one-shot compress and uncompress of the
// same bytes in memory, the engine's own integrity check and VACUUM INTO.
//
//   bench_backup [--dir DIR] [--scale S] [--repeat R]   (scale 2, the default, is about 200 MB)
//
// Every figure is the best of R runs (3 by default), since the machine is shared.
#include "Timing.h"
#include "BackupCodec.h"
#include "BackupRestore.h"
#include "BackupSample.h"
#include "CompactDataFile.h"
#include "DataFileCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kvl;

namespace {

int g_repeat = 3;

// Times `work` exactly once, for steps that must be rebuilt before every run and so cannot go
// through `seconds`.
double once(const std::function<void()> &work)
{
    return bench::onceSeconds(work);
}

// Best of `g_repeat` runs. `main` sets `g_repeat` from the command line before the first call, so
// every figure below uses the same count.
double seconds(const std::function<void()> &work)
{
    return bench::bestSeconds(work, g_repeat);
}

// When `bareSecs` is 0 the row is bare work and prints no ratio. Otherwise the ratio is ours over
// the bare figure: 1.2 s against 0.4 s prints "3.00x".
void line(const char *what, double secs, double bareSecs, const char *bare)
{
    if (bareSecs > 0)
        std::printf("  %-34s %8.3f s   %6.2fx %s\n", what, secs, secs / bareSecs, bare);
    else
        std::printf("  %-34s %8.3f s\n", what, secs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::BackupBenchStart run = bench::BackupBenchStart::read(app.arguments());
    g_repeat = run.repeat;
    const QString data = run.dir + QStringLiteral("/KVL.DTA");
    const QString backup = run.dir + QStringLiteral("/bench.kvl");

    // The old data file is removed first so the copy gets a fresh file.
    QFile::remove(data);
    QFile::copy(run.sample, data);
    const qint64 n = QFileInfo(data).size();
    std::printf("data file: %.1f MB (scale %.2f)\n\n", double(n) / 1e6, run.scale);

    // The bare work: one-shot zlib at the default level on the bytes in memory.
    QByteArray raw;
    // Each run re-reads the whole file, so `raw` ends up holding the last read, and every later
    // step works on those bytes.
    const double readSecs = seconds([&] {
        QFile f(data);
        f.open(QIODevice::ReadOnly);
        raw = f.readAll();
    });
    QByteArray packed;
    const double compressSecs = seconds([&] {
        // `compressBound` is the largest output for this input, so the buffer is sized to it.
        // `compress2` then shrinks `size` to the real length, which the second resize keeps.
        uLongf size = compressBound(uLong(raw.size()));
        packed.resize(qsizetype(size));
        compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
                  uLong(raw.size()), Z_DEFAULT_COMPRESSION);
        packed.resize(qsizetype(size));
    });
    // The output buffer is allocated once, outside the timed work, because `uncompress` needs a
    // destination of known length.
    QByteArray unpacked(raw.size(), '\0');
    const double uncompressSecs = seconds([&] {
        uLongf size = uLongf(unpacked.size());
        uncompress(reinterpret_cast<Bytef *>(unpacked.data()), &size, reinterpret_cast<const Bytef *>(packed.constData()),
                   uLong(packed.size()));
    });
    // The zlib round trip must give back the exact input; the result goes into the exit code.
    const bool sameBytes = unpacked == raw;
    unpacked.clear();

    const double backupSecs = seconds([&] { BackupRestore::backup(data, backup); });
    QFile written(backup);
    written.open(QIODevice::ReadOnly);
    // The first four bytes of the backup file are skipped. The rest must equal, byte for byte,
    // what one-shot `compress2` produced at the default level.
    const bool sameStream = written.readAll().mid(4) == packed;
    written.close();
    // Decoding into `/dev/null` times the inflate alone, with no file to write or replace.
    const double decodeSecs = seconds([&] {
        QFile in(backup), sink(QStringLiteral("/dev/null"));
        in.open(QIODevice::ReadOnly);
        sink.open(QIODevice::WriteOnly);
        BackupCodec::decode(in, sink);
    });
    // Restore writes the backup back over `data`, so the next check reads the restored file, not
    // the copied sample.
    const double restoreSecs = seconds([&] { BackupRestore::restore(backup, data); });
    QFile restored(data);
    restored.open(QIODevice::ReadOnly);
    const bool restoredSame = restored.readAll() == raw;
    restored.close();
    const double checkSecs = seconds([&] { DataFileCheck::verify(data, bench::kPassword); });

    // Compaction beside the engine's VACUUM INTO alone, on a file with a tenth of its lines deleted.
    const QString thinned = run.dir + QStringLiteral("/thinned.dta");
    // `thinned` is a separate copy, so the deletion below leaves `data` as the restored file.
    QFile::remove(thinned);
    QFile::copy(data, thinned);
    {
        Connection conn;
        conn.connect(thinned, bench::kPassword);
        // Deletes every row whose id is a multiple of 10, about a tenth, so compaction has free
        // pages to give back.
        conn.exec(QStringLiteral("DELETE FROM kcmx WHERE id % 10 = 0"));
    }
    const QString bareCopy = run.dir + QStringLiteral("/vacuum-into.dta");
    const double vacuumSecs = bench::vacuumIntoSeconds(thinned, bareCopy, g_repeat);
    QFile::remove(bareCopy);
    // The size is taken from `thinned`, which every run copies over `data`, so it is the size
    // before compaction.
    const qint64 beforeCompact = QFileInfo(thinned).size();
    CompactResult compacted;
    double compactSecs = 0;
    // `CompactDataFile` changes `data` itself, so each run starts from a fresh copy of `thinned`.
    // Only the compaction is timed, and the last run's result is kept.
    for (int i = 0; i < g_repeat; ++i) {
        QFile::remove(data);
        QFile::copy(thinned, data);
        const double s = once([&] { compacted = CompactDataFile(data); });
        compactSecs = i == 0 ? s : std::min(compactSecs, s);
    }
    QFile::remove(thinned);

    std::printf("backup file: %.1f MB, %.1f%% of the data file; stream %s zlib's one-shot compress\n",
                double(QFileInfo(backup).size()) / 1e6, 100.0 * double(QFileInfo(backup).size()) / double(n),
                sameStream ? "identical to" : "DIFFERENT FROM");
    std::printf("round trips: zlib %s, restore %s\n\n", sameBytes ? "exact" : "WRONG", restoredSame ? "byte for byte" : "DIFFERENT");
    std::printf("bare work, same bytes, same run:\n");
    line("read the file into memory", readSecs, 0, "");
    line("zlib compress2 (level 6)", compressSecs, 0, "");
    line("zlib uncompress", uncompressSecs, 0, "");
    line("engine integrity check", checkSecs, 0, "");
    line("engine VACUUM INTO", vacuumSecs, 0, "");
    std::printf("ours:\n");
    line("backup (read, deflate, write, sync)", backupSecs, compressSecs, "zlib compress2");
    line("decode only (inflate in chunks)", decodeSecs, uncompressSecs, "zlib uncompress");
    line("restore (decode, check, replace)", restoreSecs, uncompressSecs, "zlib uncompress");
    // An empty label prints a second ratio under the row above it, against the sum of two pieces
    // of bare work.
    line("", restoreSecs, uncompressSecs + checkSecs, "zlib uncompress + integrity check");
    line("CompactDataFile", compactSecs, vacuumSecs, "VACUUM INTO");
    line("", compactSecs, vacuumSecs + checkSecs, "VACUUM INTO + integrity check");
    std::printf("  compaction %s: %.1f MB -> %.1f MB\n", compacted.replaced ? "done" : "FAILED",
                double(beforeCompact) / 1e6, double(QFileInfo(data).size()) / 1e6);
    QFile::remove(backup);
    // The run fails unless the stream matches, both round trips are exact and the compaction
    // replaced the file.
    return sameStream && sameBytes && restoredSame && compacted.replaced ? 0 : 1;
}
