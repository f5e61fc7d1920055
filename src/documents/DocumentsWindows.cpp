// Registration of the business window with the main window's dispatcher.
#include "DocumentsWindows.h"

#include "WorkingWindows.h"
#include "yw.h"
#include "yw_tj_zl.h"

#include <QDate>

namespace kvl {

void RegisterDocumentsWindows()
{
    WorkingWindowKind business;
    business.tag = 0;
    business.open = [](QWidget *panel) -> QWidget * {
        auto *w = new TFMyw(panel);
        WorkingWindows::placeIn(w, panel);
        w->openWithDefaults(QDate::currentDate());
        return w;
    };
    WorkingWindows::add(business);

    // The aging window's double click: this window, on that partner's open documents.
    TFMyw_tj_zl::setBusinessOpener([](QWidget *panel, qint64 partnerId) {
        if (!panel)
            return;
        WorkingWindows::dispatch(0, panel);
        if (auto *w = qobject_cast<TFMyw *>(WorkingWindows::window(0)))
            w->showPartner(partnerId);
    });
}

} // namespace kvl
