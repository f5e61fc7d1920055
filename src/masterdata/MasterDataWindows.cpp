// Registration of the list windows with the working-window registry.
#include "MasterDataWindows.h"

#include "CodeTablePicker.h"
#include "Dataset.h"
#include "DataGrid.h"
#include "Dm_qt.h"
#include "Dm_sp.h"
#include "Dm_zg.h"
#include "GridLayout.h"
#include "WorkingWindows.h"
#include "datakvl.h"
#include "dm_dw.h"

namespace kvl {

namespace {

// The grid layout is loaded under the kind's caption before the window is placed.
// openAsWorkingWindow then replaces any picker query with the full list before the window is
// shown.
template<class Window> QWidget *openList(QWidget *panel)
{
    auto *w = new Window(panel);
    LoadGridLayout(w->kind().caption, *w->Grid);
    WorkingWindows::placeIn(w, panel);
    w->openAsWorkingWindow();
    w->show();
    return w;
}

} // namespace

void RegisterMasterDataWindows()
{
    WorkingWindows::add({10, openList<TFMdm_dw>, {}, {}});
    // Only the goods entry carries a callback. When the data module exists, that callback closes
    // DataKcsp, the goods dataset that goods pickers may leave open.
    WorkingWindows::add({11,
                         openList<TFMdm_sp>,
                         [](QWidget *) {
                             if (session().data())
                                 session().data()->DataKcsp.close();
                         },
                         {}});
    WorkingWindows::add({12, openList<TFMdm_zg>, {}, {}});
    // PickCodeTableValue returns nothing until this line has run.
    SetCodeTablePicker(PickCodeTable);
}

} // namespace kvl
