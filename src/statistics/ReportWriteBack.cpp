// The template write-back.
#include "ReportWriteBack.h"

#include "DbErrorText.h"
#include "Messages.h"
#include "ProgramSession.h"
#include "ReportLookup.h"
#include "datakvl.h"

#include <QApplication>

namespace kvl {

void RMReport1SaveReportSetting(const QString &reportName, const QByteArray &templateBytes, QWidget *parent)
{
    // Without a data module nothing is written and no message is shown.
    if (!session().data())
        return;
    Dataset &reports = session().data()->DataReport;
    const QString name = reportName.trimmed();
    try {
        if (!reports.isActive())
            reports.open();
        // LocateReport puts DataReport on the row to write; the template goes into that current
        // row.
        if (!LocateReport(reports, name)) {
            Messages::warning(ReportNotFoundText(name), parent ? parent : QApplication::activeWindow());
            return;
        }
        reports.edit();
        reports.setValue(QStringLiteral("Template"), Value::bytes(templateBytes));
        reports.post();
        // Close runs only after a successful post; a failure skips it.
        reports.close();
    } catch (const DbError &e) {
        // A failure while opening or locating leaves no edit to cancel; a failed post is
        // cancelled, so the stored template stays as it was.
        if (reports.state() == Dataset::State::Edit || reports.state() == Dataset::State::Insert)
            reports.cancel();
        Messages::warning(DbErrorText(e.message(), QStringLiteral("报表")),
                          parent ? parent : QApplication::activeWindow());
    }
}

} // namespace kvl
