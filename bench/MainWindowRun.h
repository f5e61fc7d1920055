// What the programs that photograph or drive the real main window share: a sample
// data file as the program's own, the main window started on it as the program
// starts it, and numbered screenshots of the whole screen (under Xvfb).
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace kvl {

class TFMmain;

namespace bench {

// Makes `dir` the program's folder (session().appDir()) with a sample KVL.DTA and the report
// templates in it, unless a data file is there already; returns the file's path.
QString UseSampleDataFile(const QString &dir, bool large = false);

// The data module and the main window with every working window registered, maximized
// on the screen (or `width` x `height` when given); null when the file does not connect.
TFMmain *StartMainWindow(int width = 0, int height = 0);

// Lets the windows paint: events for a while, as a clerk's eye needs.
void Settle();

// Numbered pictures OUT/NN_name.png of the whole screen; each line printed names the
// file and the widget that had the focus.
class ScreenShots
{
public:
    explicit ScreenShots(const QString &outDir);
    bool shoot(const QString &name);
    bool allWritten() const { return m_ok; }
    const QString &folder() const { return m_out; }

private:
    QString m_out;
    int m_count = 0;
    bool m_ok = true;
};

// The opening of a program that photographs the main window, "NAME OUT [DIR]": the
// pictures go to OUT, the data file is DIR's, or OUT + `belowOut`'s when no DIR is
// given (see UseSampleDataFile). Nothing, after the usage line on stderr, when OUT is
// missing.
struct ShotsRun
{
    ScreenShots shots;
    QString dataFile;
};
std::optional<ShotsRun> OpenShotsRun(int argc, char **argv, bool largeSample = false, const QString &belowOut = {});

// The whole of such a program after its QApplication: OpenShotsRun, `prepare` on the data
// file (when given), the main window started on it, then `shoot`. The exit code: 2 without
// OUT, 1 when preparing or the start failed, else what `shoot` returns.
struct ShotsOptions
{
    bool largeSample = false;
    QString belowOut{};
    std::function<bool(const QString &dataFile)> prepare{};
};
int RunShots(int argc, char **argv, const std::function<int(TFMmain *main, ScreenShots &shots)> &shoot,
             const ShotsOptions &options = {});

} // namespace bench
} // namespace kvl
