// The report run: template lookup, the summary question, the sort while printing and
// the dataset's state given back on every path.
#include "RunReport.h"

#include "Dataset.h"
#include "FileDialogs.h"
#include "Messages.h"
#include "ModalRunner.h"
#include "ProgramSession.h"
#include "ReportLinks.h"
#include "ReportLookup.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"
#include "ReportTemplateError.h"
#include "ReportWriteBack.h"
#include "datakvl.h"

#include <QApplication>

namespace kvl {

namespace {

// What a run changes on the grid's dataset, undone in the order the grid needs:
// its sort first, then its views live again, then back to the row it stood on.
class DatasetRestore
{
public:
    explicit DatasetRestore(Dataset &ds) : m_ds(ds), m_sort(ds.sortText()), m_mark(ds.bookmark()) {}
    DatasetRestore(const DatasetRestore &) = delete;
    DatasetRestore &operator=(const DatasetRestore &) = delete;

    void freeze()
    {
        m_ds.disableControls();
        m_frozen = true;
    }
    void sortBy(const QString &sortText)
    {
        m_sorted = true;
        m_ds.setSortText(sortText);
    }

    ~DatasetRestore()
    {
        // Each step on its own: a failing one must not keep the others from running,
        // nor throw out of a destructor while an engine error is on its way.
        if (m_sorted && m_ds.isActive()) {
            try {
                m_ds.setSortText(m_sort);
            } catch (...) {
            }
        }
        if (m_frozen)
            m_ds.enableControls();
        try {
            m_ds.gotoBookmark(m_mark);
        } catch (...) {
        }
        m_ds.freeBookmark(m_mark);
    }

private:
    Dataset &m_ds;
    const QString m_sort;
    Dataset::Bookmark m_mark;
    bool m_frozen = false;
    bool m_sorted = false;
};

ReportPreviewHooks previewHooks(QWidget *parent)
{
    ReportPreviewHooks hooks;
    hooks.runDialog = [](QDialog *dialog) { return ModalRunner::exec(*dialog); };
    hooks.choosePdfFile = [parent](const QString &suggested) {
        const FileDialogResult r =
            FileDialogs::save(QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)|*.pdf"), suggested,
                              session().lastExportDir(), QStringLiteral("pdf"), parent);
        return r.accepted ? r.file : QString();
    };
    return hooks;
}

} // namespace

QString SummaryFormatQuestion()
{
    return QStringLiteral("汇总表有两种格式  1、不带明细的汇总表\u30002、带明细的分类汇总表\r\r\u3000\u3000"
                          "如果您选 1 请按［是(Y)］键，  选 2 请按［否(N)］键。");
}

void RunReport(const ReportRequest &request, Dataset &data, bool freeze, bool askSummary, const QString &sortText,
               const ReportAdjust &adjust)
{
    if (!session().data())
        return;
    QWidget *const parent = request.parent ? request.parent : QApplication::activeWindow();
    Dataset &reports = session().data()->DataReport;
    if (!reports.isActive())
        reports.open();
    const QString name = request.name.trimmed();
    if (!LocateReport(reports, name)) {
        Messages::warning(ReportNotFoundText(name), parent);
        return;
    }
    QByteArray templateBytes = reports.value(QStringLiteral("Template")).toBytes();
    if (adjust) {
        try {
            ReportTemplate t = ReportTemplate::fromJson(templateBytes, name);
            adjust(t);
            templateBytes = t.toJson();
        } catch (const ReportTemplateError &) {
            // The preview reads the stored bytes again and says what is wrong with them.
        }
    }
    // A summary prints the grid's own rows; with none there is nothing to ask about.
    if (askSummary && data.isActive() && data.recordCount() == 0) {
        Messages::warning(ReportOutcome::noDataMessage(name), parent);
        return;
    }

    ReportVariables variables = request.variables;
    ReportOutcome outcome;
    {
        DatasetRestore restore(data);
        if (freeze)
            restore.freeze();
        if (askSummary)
            variables.insert(QStringLiteral("ShowMX"),
                             Value::boolean(Messages::question(SummaryFormatQuestion(), parent) != QMessageBox::Yes));
        if (!sortText.isEmpty())
            restore.sortBy(sortText);

        // The one place the company name enters the report variables: as the file holds it
        // now, since the maintenance dialog may have renamed the company meanwhile.
        variables.insert(QStringLiteral("公司名称"), Value(session().companyName()));
        const ReportLinks links(*session().data());
        outcome = ReportPreview::run(
            templateBytes, name, links.registry(), variables, parent,
            [&name, parent](const QByteArray &changed) { RMReport1SaveReportSetting(name, changed, parent); },
            previewHooks(parent));
    }
    // Told once the grid is live again, since the message waits for the user.
    if (outcome.status != ReportOutcome::Status::Shown)
        Messages::warning(outcome.message, parent);
}

} // namespace kvl
