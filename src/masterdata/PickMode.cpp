// The pick-mode protocol for partners, goods and staff: one routine, three lists.
#include "PickMode.h"

#include "Dataset.h"
#include "Dm_sp.h"
#include "Dm_zg.h"
#include "MasterListWindow.h"
#include "ModalRunner.h"
#include "WaitCursor.h"
#include "dm_dw.h"

#include <optional>

namespace kvl {

namespace {

// Builds the list window given as Window with the caller as its parent argument, then runs it
// through RunPicker with exact-case positioning and no reader for the choice.
template<class Window> bool pick(const QString &text, QWidget *caller)
{
    return RunPicker([caller] { return std::make_unique<Window>(caller); }, text);
}

} // namespace

bool RunPicker(const std::function<std::unique_ptr<MasterListWindow>()> &make, const QString &text, bool anyCase,
               const std::function<void(const Dataset &)> &take)
{
    // The wait cursor lives in an optional so it can be dropped before the modal loop, leaving the
    // normal cursor while the user chooses.
    std::optional<WaitCursor> wait(std::in_place);
    const std::unique_ptr<MasterListWindow> w = make();
    w->preparePicker(text, anyCase);
    wait.reset();
    ModalRunner::exec(*w);
    const Dataset *ds = w->dataset();
    // The choice is read from this window's own chosen() flag and dataset.
    if (!w->chosen() || !ds || !ds->isActive() || ds->isEmpty())
        return false;
    if (take)
        take(*ds);
    return true;
}

bool PickPartner(const QString &text, QWidget *caller)
{
    return pick<TFMdm_dw>(text, caller);
}

bool PickGoods(const QString &text, QWidget *caller)
{
    return pick<TFMdm_sp>(text, caller);
}

bool PickStaff(const QString &text, QWidget *caller)
{
    return pick<TFMdm_zg>(text, caller);
}

} // namespace kvl
