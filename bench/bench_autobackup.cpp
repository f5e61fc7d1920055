// The end of the program with the automatic backup on, on a data file of
// realistic size, beside the bare work in the same run: zlib's one-shot
// compress of the same bytes in memory, and the engine's VACUUM INTO alone.
//
//   bench_autobackup [--dir DIR] [--scale S] [--repeat R]   (scale 2, the default, is about 160 MB)
//
// Every figure is the best of R runs (3 by default), since the machine is shared.
#include "AutoBackup.h"
#include "AutoBackupOnExit.h"
#include "AutoBackupSettings.h"
#include "BackupSample.h"
#include "ProgramSession.h"
#include "Statement.h"
#include "Timing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <zlib.h>

#include <algorithm>
#include <cstdio>

using namespace kvl;

namespace {

int g_repeat = 3;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::BackupBenchStart run = bench::BackupBenchStart::read(app.arguments());
    g_repeat = run.repeat;
    const QString app1 = run.dir + QStringLiteral("/auto/");
    QDir(app1).removeRecursively();
    QDir().mkpath(app1);
    session().setAppDir(app1);
    const QString data = app1 + QStringLiteral("KVL.DTA");
    QFile::copy(run.sample, data);
    const QString folder = app1 + QStringLiteral("自动备份");
    {
        Connection conn;
        conn.connect(data, bench::kPassword);
        AutoBackupSettings s;
        s.onExit = true;
        s.copies = 2;
        s.write(conn);
    }
    const qint64 n = QFileInfo(data).size();
    std::printf("data file: %.1f MB (scale %.2f)\n\n", double(n) / 1e6, run.scale);

    // The bare work: VACUUM INTO alone, then one-shot zlib of the compacted bytes.
    const QString bareCopy = run.dir + QStringLiteral("/vacuum-into.dta");
    const double vacuumSecs = bench::vacuumIntoSeconds(data, bareCopy, g_repeat);
    QByteArray raw;
    {
        QFile f(bareCopy);
        f.open(QIODevice::ReadOnly);
        raw = f.readAll();
    }
    QFile::remove(bareCopy);
    QByteArray packed;
    const double compressSecs = bench::bestSeconds([&] {
        uLongf size = compressBound(uLong(raw.size()));
        packed.resize(qsizetype(size));
        compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(raw.constData()),
                  uLong(raw.size()), Z_DEFAULT_COMPRESSION);
        packed.resize(qsizetype(size));
    }, g_repeat);

    // Ours: the whole step after the disconnect, a new backup each time (one
    // second apart, so each has its own name and the rotation has work to do).
    double exitSecs = 0;
    for (int i = 0; i < g_repeat; ++i) {
        if (i > 0)
            QThread::sleep(1);
        const double s = bench::onceSeconds([&] { AutoBackupOnExit(nullptr); });
        exitSecs = i == 0 ? s : std::min(exitSecs, s);
    }
    const QList<AutoBackup::Entry> made = AutoBackup::list(folder);
    bool sameStream = false;
    if (!made.isEmpty()) {
        QFile written(made.first().path);
        written.open(QIODevice::ReadOnly);
        sameStream = written.readAll().mid(4) == packed;
    }
    std::printf("automatic backups kept: %lld (copies 2), newest %.1f MB; stream %s zlib's one-shot compress\n\n",
                qlonglong(made.size()), made.isEmpty() ? 0.0 : double(made.first().size) / 1e6,
                sameStream ? "identical to" : "DIFFERENT FROM");
    std::printf("bare work, same bytes, same run:\n");
    std::printf("  %-40s %8.3f s\n", "engine VACUUM INTO", vacuumSecs);
    std::printf("  %-40s %8.3f s\n", "zlib compress2 (level 6) in memory", compressSecs);
    std::printf("ours:\n");
    std::printf("  %-40s %8.3f s   %6.2fx zlib compress2, %6.2fx VACUUM INTO + compress2\n",
                "exit step (settings, copy, check, encode, rename, rotate)", exitSecs, exitSecs / compressSecs,
                exitSecs / (vacuumSecs + compressSecs));
    return sameStream && made.size() == std::min(g_repeat, 2) ? 0 : 1;
}
