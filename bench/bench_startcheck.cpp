// The engine's quick check that the start runs on the data file, on the large sample,
// beside the bare engine opening the same file (reading its list of tables) and running
// the same check. Each figure with the file's pages in the system's cache (a start after
// earlier work) and without them (the first start after the machine came up).
//
//   bench_startcheck [FILE] [--repeat R]     (FILE: the large sample, written when missing)
//
// Wall clock and this thread's processor time, each the best of R runs (3 by default).
#include "LargeSample.h"
#include "Timing.h"

#include "Connection.h"
#include "Schema.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace kvl;

namespace {

// Asks the system to forget the file's pages, so the next read comes from the disk.
void dropFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void bareStatement(const QString &path, const char *sql, int flags = SQLITE_OPEN_READONLY)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

struct Figure
{
    double wall = 1e9;
    double cpu = 1e9;
};

Figure best(int runs, bool cold, const QString &path, const std::function<void()> &work)
{
    Figure f;
    for (int i = 0; i < runs; ++i) {
        if (cold)
            dropFromCache(path);
        double cpu = 0;
        const double wall = bench::onceSeconds([&] { cpu = bench::onceCpuSeconds(work); });
        f.wall = std::min(f.wall, wall);
        f.cpu = std::min(f.cpu, cpu);
    }
    return f;
}

void line(const char *what, const Figure &f, const Figure &bare)
{
    std::printf("  %-44s %7.0f ms wall %7.0f ms cpu   %6.2fx the bare open\n", what, f.wall * 1e3, f.cpu * 1e3,
                f.wall / bare.wall);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int repeat = 3;
    if (const qsizetype at = args.indexOf(QStringLiteral("--repeat")); at >= 0 && at + 1 < args.size()) {
        repeat = std::max(1, args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    const QString path = bench::largeSample(args.value(0));
    std::printf("data file: %.1f MB\n", double(QFileInfo(path).size()) / 1e6);

    for (const bool cold : {false, true}) {
        std::printf("\n%s\n", cold ? "pages not in the system's cache:" : "pages in the system's cache:");
        if (!cold)
            bareStatement(path, "PRAGMA quick_check");
        const Figure bareOpen =
            best(repeat, cold, path, [&] { bareStatement(path, "SELECT count(*) FROM sqlite_master"); });
        const Figure bareCheck = best(repeat, cold, path, [&] { bareStatement(path, "PRAGMA quick_check"); });
        // Opened for writing, as the program opens it, the engine's check costs more.
        const Figure bareWritable = best(repeat, cold, path, [&] {
            bareStatement(path, "PRAGMA quick_check", SQLITE_OPEN_READWRITE);
        });
        Connection conn;
        const Figure connect = best(repeat, cold, path, [&] {
            conn.disconnect();
            conn.connect(path, Schema::databasePassword());
        });
        QStringList problems;
        const Figure check = best(repeat, cold, path, [&] {
            conn.disconnect();
            conn.connect(path, Schema::databasePassword());
            problems = Startup::damageOf(conn);
        });
        line("bare engine: open, read the list of tables", bareOpen, bareOpen);
        line("bare engine: open and PRAGMA quick_check", bareCheck, bareOpen);
        line("bare engine: open for writing and quick_check", bareWritable, bareOpen);
        line("program: connect (gate, hold, side file)", connect, bareOpen);
        line("program: connect and the start's quick check", check, bareOpen);
        std::printf("  the check found %s\n", problems.isEmpty() ? "nothing wrong" : qPrintable(problems.join(u';')));
    }
    return 0;
}
