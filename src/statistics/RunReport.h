// The report runner every window prints through: finds the template a request names,
// shows it over the shared datasets in the engine's preview and gives the grid's dataset
// back as it was.
#pragma once

#include "ReportDataRegistry.h"

#include <QString>

#include <functional>

class QWidget;

namespace kvl {

class Dataset;
class ReportTemplate;

// Changes a window makes to its template for one run only, e.g. columns that follow its settings.
using ReportAdjust = std::function<void(ReportTemplate &)>;

// What a window prints: the template's name (the first stored one whose name begins with
// it, blanks around it ignored) and the variables the template prints. The runner adds
// "公司名称" from the session and, when it asks the summary question, "ShowMX".
struct ReportRequest
{
    QString name;
    ReportVariables variables;
    // The window that prints: the preview and the runner's boxes belong to it; null: the
    // active window.
    QWidget *parent = nullptr;
};

// The question before a summary: Yes prints the summary alone, No with its details.
QString SummaryFormatQuestion();

// `data` is the dataset of the grid the window prints from. `freeze` freezes its views
// while the report runs; `askSummary` asks the summary question and sets "ShowMX";
// a non-empty `sortText` orders the rows while printing, so the template's groups follow
// it. On every way out, errors included, `data` has its old sort, its old current row
// and live views again. Errors of the engine propagate to the caller. `adjust`,
// when given, changes the stored template before it is shown; a confirmed page
// setup then stores the template as adjusted.
void RunReport(const ReportRequest &request, Dataset &data, bool freeze, bool askSummary, const QString &sortText,
               const ReportAdjust &adjust = {});

} // namespace kvl
