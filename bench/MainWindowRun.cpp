// The sample data file, the main window and the screenshots of the Xvfb programs.
#include "MainWindowRun.h"

#include "Connection.h"
#include "DocumentsWindows.h"
#include "MasterDataWindows.h"
#include "ProgramSession.h"
#include "ReportTemplates.h"
#include "SampleData.h"
#include "Schema.h"
#include "StatisticsWindows.h"
#include "datakvl.h"
#include "main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace kvl::bench {

QString UseSampleDataFile(const QString &dir, bool large)
{
    QDir().mkpath(dir);
    // The trailing slash lets the file name be appended directly on the next line.
    session().setAppDir(QDir(dir).absolutePath() + u'/');
    QString file = session().appDir() + QStringLiteral("KVL.DTA");
    // An existing KVL.DTA is used whatever it holds; `large` decides only what a new file gets.
    if (!QFileInfo::exists(file)) {
        Schema::createDataFile(file, QStringLiteral("样本公司"));
        Connection c;
        c.connect(file, Schema::databasePassword());
        SampleData::write(c, large ? SampleData::large() : SampleData::small());
        ReportTemplates::store(c);
    }
    return file;
}

TFMmain *StartMainWindow(int width, int height)
{
    // The check below reads session().connected() right after the data module is constructed, so
    // that construction is what connects to the file in session().appDir().
    new TDataModKvl;
    if (!session().connected())
        return nullptr;
    RegisterDocumentsWindows();
    RegisterStatisticsWindows();
    RegisterMasterDataWindows();
    auto *main = new TFMmain;
    // A window size is used only when both sides are positive; otherwise the window fills the
    // primary screen's available area, if there is one, and is maximized.
    if (width > 0 && height > 0) {
        main->resize(width, height);
        main->show();
    } else {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            main->setGeometry(screen->availableGeometry());
        main->showMaximized();
    }
    Settle();
    return main;
}

void Settle()
{
    // Ten rounds of pending events, each followed by a 40 ms wait that keeps processing events, so
    // at least 400 ms pass.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(40);
    }
}

ScreenShots::ScreenShots(const QString &outDir)
    : m_out(QDir(outDir).absolutePath())
{
    QDir().mkpath(m_out);
}

bool ScreenShots::shoot(const QString &name)
{
    Settle();
    // The counter is raised first, so the first picture is 01_name.png; after 99 the number takes
    // three digits.
    const QString file = m_out + QStringLiteral("/%1_%2.png").arg(++m_count, 2, 10, QLatin1Char('0')).arg(name);
    // Runs the `import` tool on the root window, capturing the whole screen; any non-zero exit,
    // including failure to start, counts as not written.
    const int rc = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    QWidget *f = QApplication::focusWidget();
    // Flushing before the line as well as after keeps the log in order when other processes write
    // to the same stdout.
    std::fflush(stdout);
    std::printf("%s %s focus=%s(%s)\n", qPrintable(file), rc == 0 ? "written" : "NOT written",
                f ? f->metaObject()->className() : "none", f ? qPrintable(f->objectName()) : "");
    std::fflush(stdout);
    // Once one picture fails, allWritten() stays false for the rest of the run.
    m_ok = m_ok && rc == 0;
    return rc == 0;
}

std::optional<ShotsRun> OpenShotsRun(int argc, char **argv, bool largeSample, const QString &belowOut)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT [DIR]\n", qPrintable(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName()));
        return std::nullopt;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    ScreenShots shots(out);
    // `belowOut` is appended to OUT as it stands, so "/app" gives OUT/app.
    const QString file = UseSampleDataFile(argc > 2 ? QString::fromLocal8Bit(argv[2]) : out + belowOut, largeSample);
    return ShotsRun{shots, file};
}

int RunShots(int argc, char **argv, const std::function<int(TFMmain *main, ScreenShots &shots)> &shoot,
             const ShotsOptions &options)
{
    std::optional<ShotsRun> run = OpenShotsRun(argc, argv, options.largeSample, options.belowOut);
    if (!run)
        return 2;
    // `prepare` sees the data file before the main window opens it; a false result ends the run
    // with 1.
    if (options.prepare && !options.prepare(run->dataFile))
        return 1;
    TFMmain *main = StartMainWindow();
    if (!main)
        return 1;
    return shoot(main, run->shots);
}

} // namespace kvl::bench
