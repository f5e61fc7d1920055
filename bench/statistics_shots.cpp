// Pictures of the two statistics windows as a user sees them: the main window
// on a data file (the large sample unless another is given), the side bar's
// items 未结帐统计 and 进出商品统计 opened in turn, each photographed whole
// once painted (OUT/NN_wjz.png, NN_sp.png), and again over ten years scrolled
// to its last row and column. Run it under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x800x24" statistics_shots OUT [DIR]
#include "MainWindowRun.h"
#include "StatisticsWindow.h"
#include "StatisticsWindows.h"
#include "WorkingWindows.h"
#include "DataGrid.h"
#include "datakvl.h"
#include "main.h"

#include <QApplication>
#include <QDateEdit>
#include <QScrollBar>

using namespace kvl;

static int shootStatistics(TFMmain *main, bench::ScreenShots &shots)
{

    // Each window as it opens, then over all ten years (the largest footer totals),
    // the goods window also scrolled to its last row and column.
    bool ok = true;
    const QDate tenYears = QDate::currentDate().addYears(-10);
    for (int tag : {1, 2}) {
        const QString name = tag == 1 ? QStringLiteral("wjz") : QStringLiteral("sp");
        main->dxSideBar1ItemClick(tag);
        ok = shots.shoot(name) && ok;
        auto *w = qobject_cast<StatisticsWindow *>(WorkingWindows::window(tag));
        if (!w)
            return 1;
        w->startDate()->setDate(tenYears);
        w->flushRefresh();
        QScrollBar *h = w->grid()->horizontalScrollBar();
        h->setValue(h->maximum());
        QScrollBar *v = w->grid()->verticalScrollBar();
        v->setValue(v->maximum());
        ok = shots.shoot(name + QStringLiteral("_ten_years")) && ok;
    }
    main->closeWithoutQuestion();
    return ok ? 0 : 1;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return bench::RunShots(argc, argv, shootStatistics, {.largeSample = true});
}
