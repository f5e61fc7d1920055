// Registration of the statistics windows with the main window's dispatcher.
#include "StatisticsWindows.h"

#include "WorkingWindows.h"
#include "yw_tj_sp.h"
#include "yw_tj_wjz.h"
#include "yw_tj_zl.h"

#include <QDate>

namespace kvl {

namespace {

// The opener that every statistics kind shares: it creates the window with the main window's panel
// as parent, places it in that panel, and then hands today's date to openWithDefaults, so the
// defaults depend on the day the window is opened.
template <class Window>
QWidget *openStatistics(QWidget *panel)
{
    auto *w = new Window(panel);
    WorkingWindows::placeIn(w, panel);
    w->openWithDefaults(QDate::currentDate());
    return w;
}

} // namespace

void RegisterStatisticsWindows()
{
    // The side bar passes its item's tag when an item is clicked, so tags 1, 2 and 3 here must
    // stay in step with the side bar's items and with the tags the tests use.
    WorkingWindowKind unsettled;
    unsettled.tag = 1;
    unsettled.open = &openStatistics<TFMyw_tj_wjz>;
    WorkingWindows::add(unsettled);

    WorkingWindowKind goods;
    goods.tag = 2;
    goods.open = &openStatistics<TFMyw_tj_sp>;
    WorkingWindows::add(goods);

    WorkingWindowKind aging;
    aging.tag = 3;
    aging.open = &openStatistics<TFMyw_tj_zl>;
    WorkingWindows::add(aging);
}

} // namespace kvl
