// Prepares a report: walks the master sources in their current order, follows the
// details, forms groups, evaluates texts and aggregates and breaks the result into pages.
#pragma once

#include "ReportDataRegistry.h"
#include "ReportDocument.h"
#include "ReportTemplate.h"

#include <functional>

namespace kvl {

class ReportEngine
{
public:
    // Lays out the whole report. Sources are left positioned past their last row;
    // the caller restores them (the report runner keeps a bookmark).
    static ReportDocument prepare(const ReportTemplate &tpl, const ReportDataRegistry &data,
                                  const ReportVariables &variables);

    // Called with the document each time a page is finished; false stops the layout.
    using PageDone = std::function<bool(const ReportDocument &)>;
    // Lays the report out into `doc`, page by page, so a caller can show and use the
    // pages done while the rest follows. False when `pageDone` stopped it; `doc` then
    // holds the pages finished so far and is not complete.
    static bool prepare(const ReportTemplate &tpl, const ReportDataRegistry &data, const ReportVariables &variables,
                        ReportDocument &doc, const PageDone &pageDone);

    // Whether any master band has a row to print, without laying anything out.
    static bool hasRows(const ReportTemplate &tpl, const ReportDataRegistry &data);

    // The widest right edge of the template's objects, in mm from the left margin.
    static double contentWidth(const ReportTemplate &tpl);
    // The factor a report is shrunk by so its columns fit between the margins of its
    // paper: 1 when they fit.
    static double fitScale(const ReportTemplate &tpl);
    // Below this a report is no longer readable on paper; a page setup needing less is refused.
    static constexpr double kMinFitScale = 0.6;

    // The text the page counter shows before the number of pages is known.
    static QString totalPagesMarker();
};

} // namespace kvl
