// The long fault test of backup, restore, compaction and import. Each run starts
// the operation in a child process and kills it with SIGKILL: half of the runs
// after a random delay, half at a chosen step of a file replacement (the child
// stops there a moment), so every step is hit however fast the machine is. After
// each kill the program's own start-up step runs on the folder (it takes the
// hold, plays back a journal, removes leftovers); then KVL.DTA must pass the
// gate and the integrity check and hold the old or the new content, nothing but
// the data file and the user's own files may lie beside it, the backup under the
// chosen name must be the earlier one or a whole new one, and an import's older
// file must be the same byte for byte. The table reports, per operation, where
// the kills landed; a step never hit fails the test. Not part of ctest:
//
//   fault_maintenance [--runs N] [--dir DIR] [--scale S] [--seed X]   (N runs per operation)
#include "BackupRestore.h"
#include "BackupSample.h"
#include "DataFileCheck.h"
#include "ImportOlderData.h"
#include "ImportSample.h"
#include "MaintenanceOperations.h"
#include "MaintenanceTexts.h"
#include "MessageRecorder.h"
#include "ProgramSession.h"
#include "SafeFile.h"
#include "Startup.h"
#include "datakvl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace kvl;

namespace {

const QStringList kOperations = {QStringLiteral("backup"), QStringLiteral("restore"), QStringLiteral("compact"),
                                 QStringLiteral("import")};

const char *stepName(SafeFile::Step step)
{
    switch (step) {
    case SafeFile::Step::Opened:
        return "opened";
    case SafeFile::Step::Flushed:
        return "flushed";
    case SafeFile::Step::Replaced:
        return "replaced";
    }
    return "?";
}

// The steps a kill can land in, in the order an operation passes them.
QStringList stepsOf(const QString &op)
{
    QStringList replace = {QStringLiteral("KVL.DTA opened"), QStringLiteral("KVL.DTA flushed"),
                           QStringLiteral("KVL.DTA replaced")};
    if (op == QLatin1String("backup"))
        return replace + QStringList{QStringLiteral("chosen.kvl opened"), QStringLiteral("chosen.kvl flushed"),
                                     QStringLiteral("chosen.kvl replaced")};
    if (op == QLatin1String("import"))
        return QStringList{QStringLiteral("copying")} + replace;
    return replace;
}

// What the table calls each step.
QString phaseText(const QString &step)
{
    if (step.endsWith(QLatin1String("opened")))
        return step.section(QLatin1Char(' '), 0, 0) + QStringLiteral(": temporary not complete");
    if (step.endsWith(QLatin1String("flushed")))
        return step.section(QLatin1Char(' '), 0, 0) + QStringLiteral(": flushed, before rename");
    if (step.endsWith(QLatin1String("replaced")))
        return step.section(QLatin1Char(' '), 0, 0) + QStringLiteral(": after rename");
    if (step == QLatin1String("copying"))
        return QStringLiteral("import transaction");
    return step;
}

// The child: one operation as the maintenance dialog runs it on a released data
// module. It tells each step on stdout and, at the step named in KVL_FAULT_STOP,
// stops a moment so the parent's kill lands there.
int runChild(const QString &op, const QString &dir)
{
    const QString data = dir + QStringLiteral("/KVL.DTA");
    const QByteArray stopAt = qgetenv("KVL_FAULT_STOP");
    auto tell = [&](const QByteArray &step) {
        std::fputs((step + '\n').constData(), stdout);
        std::fflush(stdout);
        if (step == stopAt)
            QThread::msleep(3000);
    };
    SafeFile::setStepObserver([&](const QString &target, SafeFile::Step step) {
        const QString name = QFileInfo(target).fileName();
        if (name == QLatin1String("KVL.DTA") || name == QLatin1String("chosen.kvl"))
            tell(name.toUtf8() + ' ' + stepName(step));
    });
    // The parent times its kill from here, so process start-up does not eat the delay.
    tell("go");
    // The operations as the maintenance dialog calls them, the question answered 是 and
    // the data module long released.
    struct Child : MaintenanceHost
    {
        Connection *held = nullptr; // the child's own connection to the data file, if any
        bool ask(const QString &) override { return true; }
        void releaseDataFile() override
        {
            if (held)
                held->disconnect();
        }
        void progress(const QString &) override {}
        void tell(const QString &) override {}
    } host;
    MaintenanceResult r;
    if (op == QLatin1String("backup")) {
        r = BackupDataFile(data, dir + QStringLiteral("/chosen.kvl"), host);
        if (r.outcome == MaintenanceResult::Done && r.message != MaintenanceTexts::backupDone())
            return 2; // not compacted, backed up as it was
    } else if (op == QLatin1String("restore")) {
        r = RestoreDataFile(dir + QStringLiteral("/new.kvl"), data, host);
    } else if (op == QLatin1String("import")) {
        // The copy in one transaction, then the compaction with both files closed.
        Connection current, older;
        current.connect(data, Schema::databasePassword());
        host.held = &current;
        tell("copying");
        r = ImportOlderDataFile(older, current, dir + QStringLiteral("/OLD.DTA"), data, host);
        if (r.outcome == MaintenanceResult::Done && !r.message.isEmpty())
            return 2; // imported, not compacted
    } else {
        r = TidyDataFile(nullptr, SettledPurge::None, QDate(), data, host);
    }
    if (r.outcome != MaintenanceResult::Done) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return 3;
    }
    tell("done");
    return 0;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void resetFolder(const QString &dir)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
}

struct Tally
{
    int runs = 0, killed = 0, completed = 0, oldContent = 0, newContent = 0, bad = 0;
    int oldBackup = 0, newBackup = 0, leftovers = 0;
    double calibrationMs = 0;
    std::map<QString, int> landed; // step -> kills that landed after it
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    // The start-up step may show its message box; no screen is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();

    int runs = 300;
    double scale = 0.02;
    quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    QString dir = QDir::current().filePath(QStringLiteral("fault-maintenance"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--dir"))
            dir = args[i + 1];
        else if (args[i] == QLatin1String("--scale"))
            scale = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toUInt();
    }
    QRandomGenerator random(seed);

    // The old file A (with deleted rows, so compaction has work), the backup of
    // another file B to restore, and an earlier backup under the chosen name.
    const QString setup = dir + QStringLiteral("/setup");
    const QString work = dir + QStringLiteral("/run");
    const QString scratch = dir + QStringLiteral("/scratch");
    resetFolder(setup);
    const QString fileA = setup + QStringLiteral("/A.DTA"), fileB = setup + QStringLiteral("/B.DTA");
    bench::writeSampleDataFile(fileA, scale, 1);
    {
        Connection conn;
        conn.connect(fileA, bench::kPassword);
        conn.exec(QStringLiteral("DELETE FROM kcmx WHERE id % 3 = 0"));
    }
    bench::writeSampleDataFile(fileB, scale, 2);
    const QByteArray digestA = bench::sampleDigest(fileA), digestB = bench::sampleDigest(fileB);
    BackupRestore::backup(fileB, setup + QStringLiteral("/new.kvl"));
    BackupRestore::backup(fileB, setup + QStringLiteral("/old.kvl"));
    const QByteArray oldBackup = bytesOf(setup + QStringLiteral("/old.kvl"));
    // For the import: an empty data file of the program's tables and an older file.
    const QString fileEmpty = setup + QStringLiteral("/EMPTY.DTA"), fileOlder = setup + QStringLiteral("/OLD.DTA");
    Schema::createDataFile(fileEmpty, QStringLiteral("本公司"));
    bench::writeOlderFile(fileOlder, bench::importShape(scale));
    const QByteArray digestEmpty = bench::importedDigest(fileEmpty), digestOlder = bench::importedDigest(fileOlder);
    const QByteArray olderBytes = bytesOf(fileOlder);
    std::printf("data file %.1f MB, %d runs per operation, seed %u\n", double(QFileInfo(fileA).size()) / 1e6, runs, seed);

    // The user's own files in each operation's folder; anything else beside KVL.DTA is debris.
    auto ownFiles = [](const QString &op) {
        QStringList own{QStringLiteral("KVL.DTA")};
        if (op == QLatin1String("import"))
            own << QStringLiteral("OLD.DTA");
        if (op == QLatin1String("restore"))
            own << QStringLiteral("new.kvl");
        if (op == QLatin1String("backup"))
            own << QStringLiteral("chosen.kvl");
        return own;
    };
    auto prepare = [&](const QString &op) {
        resetFolder(work);
        if (op == QLatin1String("import")) {
            QFile::copy(fileEmpty, work + QStringLiteral("/KVL.DTA"));
            QFile::copy(fileOlder, work + QStringLiteral("/OLD.DTA"));
            return;
        }
        QFile::copy(fileA, work + QStringLiteral("/KVL.DTA"));
        if (op == QLatin1String("restore"))
            QFile::copy(setup + QStringLiteral("/new.kvl"), work + QStringLiteral("/new.kvl"));
        if (op == QLatin1String("backup"))
            QFile::copy(setup + QStringLiteral("/old.kvl"), work + QStringLiteral("/chosen.kvl"));
    };
    // Starts the child and waits for its first word, or for `step` when one is given.
    auto startChild = [&](QProcess &p, const QString &op, const QString &step, QStringList &told) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVL_FAULT_STOP"), step);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(app.applicationFilePath(), {QStringLiteral("--child"), op, work});
        p.waitForStarted();
        const QString awaited = step.isEmpty() ? QStringLiteral("go") : step;
        while (!told.contains(awaited) && p.state() == QProcess::Running) {
            if (!p.canReadLine())
                p.waitForReadyRead(1000);
            while (p.canReadLine())
                told << QString::fromUtf8(p.readLine()).trimmed();
        }
    };

    std::map<QString, Tally> tally;
    // The longest of three uncut runs bounds the delays, so kills cover the whole operation.
    for (const QString &op : kOperations) {
        for (int i = 0; i < 3; ++i) {
            prepare(op);
            QProcess p;
            QElapsedTimer t;
            QStringList told;
            startChild(p, op, QString(), told);
            t.start();
            p.waitForFinished(-1);
            tally[op].calibrationMs = std::max(tally[op].calibrationMs, double(t.elapsed()));
            if (p.exitCode() != 0) {
                std::printf("%s does not complete without a kill (exit %d)\n", qPrintable(op), p.exitCode());
                return 1;
            }
        }
    }

    int failures = 0;
    for (int run = 0; run < runs * int(kOperations.size()); ++run) {
        const QString &op = kOperations.at(run % kOperations.size());
        Tally &t = tally[op];
        prepare(op);
        QProcess p;
        QStringList told;
        // Every other run of an operation stops at the next of its steps in turn.
        const int nth = run / int(kOperations.size());
        const QStringList steps = stepsOf(op);
        const QString stopAt = nth % 2 ? steps.at((nth / 2) % steps.size()) : QString();
        const int delay = stopAt.isEmpty() ? int(random.bounded(int(t.calibrationMs * 1.1) + 1))
                                           : int(random.bounded(40));
        startChild(p, op, stopAt, told);
        if (p.waitForFinished(delay)) {
            ++t.completed;
        } else {
            p.kill();
            p.waitForFinished(-1);
            ++t.killed;
        }
        ++t.runs;
        told += QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString last = told.isEmpty() ? QStringLiteral("go") : told.last().trimmed();
        if (last != QLatin1String("done"))
            ++t.landed[last == QLatin1String("go") ? QStringLiteral("before any step") : last];

        QString problem;
        const QString data = work + QStringLiteral("/KVL.DTA");
        // The program starts on the folder as the user would start it next.
        {
            session().setAppDir(work + QLatin1Char('/'));
            MessageRecorder messages;
            Startup::openDataFile();
            if (!session().connected())
                problem = QStringLiteral("the start-up could not use KVL.DTA: %1").arg(messages.texts().join(QLatin1Char(' ')));
            delete session().data();
        }
        QStringList debris = QDir(work).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &own : ownFiles(op))
            debris.removeAll(own);
        if (!debris.isEmpty()) {
            ++t.leftovers;
            if (problem.isEmpty())
                problem = QStringLiteral("left beside the data file after start-up: %1").arg(debris.join(QLatin1Char(' ')));
        }
        if (op == QLatin1String("import")) {
            try {
                DataFileCheck::verify(data, bench::kPassword);
                const QByteArray digest = bench::importedDigest(data);
                if (digest == digestEmpty)
                    ++t.oldContent;
                else if (digest == digestOlder)
                    ++t.newContent;
                else if (problem.isEmpty())
                    problem = QStringLiteral("KVL.DTA holds neither the empty file nor the imported one");
            } catch (const std::exception &e) {
                problem = QStringLiteral("after an import: %1").arg(QString::fromUtf8(e.what()));
            }
            if (bytesOf(work + QStringLiteral("/OLD.DTA")) != olderBytes)
                problem = QStringLiteral("the older file changed");
        } else {
            try {
                DataFileCheck::verify(data, bench::kPassword);
                const QByteArray digest = bench::sampleDigest(data);
                if (digest == digestA)
                    ++t.oldContent;
                else if (digest == digestB && op == QLatin1String("restore"))
                    ++t.newContent;
                else if (problem.isEmpty())
                    problem = QStringLiteral("KVL.DTA holds neither the old nor the new content");
            } catch (const std::exception &e) {
                problem = QStringLiteral("KVL.DTA: %1").arg(QString::fromUtf8(e.what()));
            }
        }
        if (op == QLatin1String("backup") && problem.isEmpty()) {
            const QString chosen = work + QStringLiteral("/chosen.kvl");
            if (!QFileInfo::exists(chosen)) {
                problem = QStringLiteral("the earlier backup under the chosen name is gone");
            } else if (bytesOf(chosen) == oldBackup) {
                ++t.oldBackup;
            } else {
                resetFolder(scratch);
                try {
                    BackupRestore::restore(chosen, scratch + QStringLiteral("/KVL.DTA"));
                    if (bench::sampleDigest(scratch + QStringLiteral("/KVL.DTA")) != digestA)
                        problem = QStringLiteral("the new backup holds other content");
                    ++t.newBackup;
                } catch (const std::exception &e) {
                    problem = QStringLiteral("the file under the chosen name is no whole backup: %1").arg(QString::fromUtf8(e.what()));
                }
            }
        }
        if (!problem.isEmpty()) {
            ++t.bad;
            ++failures;
            std::printf("run %d (%s, %s, killed after %s): %s\n", run, qPrintable(op),
                        stopAt.isEmpty() ? qPrintable(QStringLiteral("%1 ms").arg(delay)) : qPrintable(QStringLiteral("stop at ") + stopAt),
                        qPrintable(last), qPrintable(problem));
        }
    }

    std::printf("\n%-8s %6s %7s %9s %6s %6s %10s %10s %6s %9s\n", "", "runs", "killed", "completed", "old", "new",
                "old backup", "new backup", "bad", "debris");
    int total = 0, killed = 0, missed = 0;
    for (const QString &op : kOperations) {
        const Tally &t = tally[op];
        total += t.runs;
        killed += t.killed;
        std::printf("%-8s %6d %7d %9d %6d %6d %10d %10d %6d %9d   (uncut %.0f ms after start-up)\n", qPrintable(op), t.runs,
                    t.killed, t.completed, t.oldContent, t.newContent, t.oldBackup, t.newBackup, t.bad, t.leftovers,
                    t.calibrationMs);
    }
    std::printf("\nwhere the kills landed (the last step the child had passed):\n");
    for (const QString &op : kOperations) {
        const Tally &t = tally[op];
        std::printf("%s\n", qPrintable(op));
        auto count = [&](const QString &step) {
            const auto it = t.landed.find(step);
            return it == t.landed.end() ? 0 : it->second;
        };
        std::printf("  %-40s %5d\n", "before any step", count(QStringLiteral("before any step")));
        for (const QString &step : stepsOf(op)) {
            const int n = count(step);
            std::printf("  %-40s %5d%s\n", qPrintable(phaseText(step)), n, n == 0 ? "   NEVER HIT" : "");
            missed += n == 0 ? 1 : 0;
        }
    }
    std::printf("\n%d runs, %d killed mid-way, %d with a damaged or lost file or debris, %d steps never hit\n", total,
                killed, failures, missed);
    QDir(dir).removeRecursively();
    return failures == 0 && missed == 0 ? 0 : 1;
}
