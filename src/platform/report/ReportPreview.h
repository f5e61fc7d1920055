// The modal preview of a prepared report: page-width zoom at first, zoom, print through
// the system's print dialog, find, page setup, export to PDF and exit.
#pragma once

#include "ReportDataRegistry.h"
#include "ReportDocument.h"
#include "ReportOutcome.h"
#include "ReportTemplate.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QAction;
class QScrollArea;

namespace kvl {

class ReportPageView;

// The seams through which the preview meets its user: the modal runner that shows its
// dialogs (print, page setup, messages) and the file dialog that names a PDF.
struct ReportPreviewHooks
{
    std::function<int(QDialog *)> runDialog;                       // default: exec()
    std::function<QString(const QString &suggested)> choosePdfFile; // empty: cancelled
};

class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    enum class ZoomMode { PageWidth, WholePage, Fixed };
    // AtOnce lays every page out before the constructor returns; WhileShown starts once
    // the window shows, shows the first page as soon as it is done and lays out the rest
    // in steps between events (the user may look, zoom, scroll or leave meanwhile).
    enum class Layout { AtOnce, WhileShown };

    ReportPreview(const ReportTemplate &tpl, const ReportDataRegistry &data, const ReportVariables &variables,
                  ReportPreviewHooks hooks = {}, QWidget *parent = nullptr, Layout layout = Layout::AtOnce);

    // Parses the template, prepares it and, when the master data has rows, shows the
    // preview modally. `onSave` receives the changed template whenever the user confirms
    // a page setup or prints with changed offsets.
    static ReportOutcome run(const QByteArray &templateBytes, const QString &reportName,
                             const ReportDataRegistry &data, const ReportVariables &variables, QWidget *parent,
                             const std::function<void(const QByteArray &)> &onSave, ReportPreviewHooks hooks = {});

    const ReportDocument &document() const { return m_doc; }
    bool isLayingOut() const { return m_layingOut; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    const ReportVariables &variables() const { return m_variables; }
    double zoom() const;
    ZoomMode zoomMode() const { return m_mode; }
    int currentPage() const;
    ReportPageView *pageView() const { return m_view; }

    void setZoomMode(ZoomMode mode);
    void setZoomPercent(int percent);
    void zoomIn();
    void zoomOut();
    void showPage(int page);
    // Highlights the matches of the next page holding the text, from the current page on;
    // false when no page holds it.
    bool findNext(const QString &text);
    void print();
    void pageSetup();
    bool exportPdf();
    // Takes a new page setup: lays the report out again and raises saveReportSetting.
    void applyPageSetup(const ReportPageSetup &setup);
    // Writes every page; `pageDone` (pages written so far) returning false cancels,
    // and then nothing is written.
    bool writePdf(const QString &path, const std::function<bool(int)> &pageDone = {}) const;
    // Prints every page, or the range the printer names, with the template's offsets.
    // False when `pageDone` cancelled it (the job is aborted) or printing could not start.
    bool printTo(QPrinter &printer, const std::function<bool(int)> &pageDone = {}) const;

signals:
    void saveReportSetting(const QByteArray &templateBytes);
    // While laying out in steps: the pages done so far are ready to be shown.
    void pagesReady(int pages);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

public:
    // Leaving stops a layout still running; the pages stay unfinished.
    void done(int result) override;

private:
    void relayout();
    void layOutWhileShown();
    void setBusy(bool busy);
    // Runs a long output with a progress window that can cancel it; `work` reports
    // through the callback it is given. False when cancelled.
    bool withProgress(const QString &label, const std::function<bool(const std::function<bool(int)> &)> &work);
    void applyZoom();
    void updatePageLabel();
    int execDialog(QDialog *dialog);
    void warn(const QString &text);

    ReportTemplate m_template;
    const ReportDataRegistry &m_data;
    ReportVariables m_variables;
    ReportPreviewHooks m_hooks;
    ReportDocument m_doc;
    ZoomMode m_mode = ZoomMode::PageWidth;
    double m_percent = 100;
    QString m_lastFind;
    int m_findPage = -1;

    QScrollArea *m_scroll;
    ReportPageView *m_view;
    QComboBox *m_zoomBox;
    QLineEdit *m_findEdit;
    QLabel *m_pageLabel;
    QLabel *m_status;
    QLabel *m_fitLabel;
    QProgressBar *m_progress;
    QList<QAction *> m_needsAllPages; // commands that read every page
    Layout m_layout;
    bool m_layoutStarted = false;
    bool m_layingOut = false;
    bool m_stop = false;
};

} // namespace kvl
