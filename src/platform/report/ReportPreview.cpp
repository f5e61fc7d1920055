// The preview window and its commands.
#include "ReportPreview.h"

#include "HelpTopic.h"
#include "Messages.h"
#include "ReportEngine.h"
#include "ReportPageSetupDialog.h"
#include "ReportPageView.h"
#include "ReportPainter.h"
#include "ReportTemplateError.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace kvl {

namespace {

// The longest the window goes without taking its events while pages are laid out or
// written: well under what a clerk notices as a window that does not answer.
constexpr qint64 kEventsEveryMs = 25;

// Zoom steps in percent, ascending; the zoom list shows them, and zoomIn and zoomOut walk them in
// order.
const int kZoomSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

// Sheets are described upright with an orientation, so a landscape A5 reaches the
// printer as A5 turned, not as an unknown wide paper.
QPageLayout pageLayoutOf(const ReportDocument &doc)
{
    // A sheet wider than tall is landscape; a square one counts as portrait. Example: 210 by 148
    // mm becomes an upright 148 by 210 turned landscape.
    const bool landscape = doc.pageWidth > doc.pageHeight;
    const QSizeF upright = landscape ? QSizeF(doc.pageHeight, doc.pageWidth) : QSizeF(doc.pageWidth, doc.pageHeight);
    // No margins: pages are painted from the paper's corner, and paintDocument makes up for any
    // printer margin itself.
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Said beside the page number, so a shrunk printout is no surprise.
QString fitText(const ReportDocument &doc)
{
    // Only a shrunk report gets the note: a scale of 0.87 reads 87%, a scale of 1 gives an empty
    // text.
    return doc.scale < 1 ? QStringLiteral("已缩小到 %1% 以适合纸张宽度").arg(qRound(doc.scale * 100)) : QString();
}

} // namespace

// With AtOnce the pages are prepared here. With WhileShown only the page size is set, so the empty
// view has the sheet's shape until showEvent starts the layout.
ReportPreview::ReportPreview(const ReportTemplate &tpl, const ReportDataRegistry &data, const ReportVariables &variables,
                             ReportPreviewHooks hooks, QWidget *parent, Layout layoutMode)
    : QDialog(parent)
    , m_template(tpl)
    , m_data(data)
    , m_variables(variables)
    , m_hooks(std::move(hooks))
    , m_layout(layoutMode)
{
    setObjectName(QStringLiteral("ReportPreview"));
    HelpTopic::set(this, QStringLiteral("print.html"));
    setWindowTitle(tpl.name.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - %1").arg(tpl.name));
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 760);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes a text-only tool action with an object name, an optional shortcut and a slot; the
    // action is returned so the ones that need every page can be collected.
    auto addTool = [&](const QString &name, const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addTool(QStringLiteral("actPageWidth"), QStringLiteral("页宽"), QKeySequence(), [this] { setZoomMode(ZoomMode::PageWidth); });
    addTool(QStringLiteral("actWholePage"), QStringLiteral("整页"), QKeySequence(), [this] { setZoomMode(ZoomMode::WholePage); });
    m_zoomBox = new QComboBox;
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setAccessibleName(QStringLiteral("显示比例"));
    for (int z : kZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    // The last entry, with data 0 and no text, holds a zoom that is none of the steps; applyZoom
    // writes its text.
    m_zoomBox->addItem(QString(), 0);
    m_zoomBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(m_zoomBox);
    // activated fires only on the user's choice, so applyZoom setting the current index does not
    // call back into setZoomPercent.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { setZoomPercent(m_zoomBox->itemData(i).toInt()); });
    addTool(QStringLiteral("actZoomIn"), QStringLiteral("放大"), QKeySequence::ZoomIn, &ReportPreview::zoomIn);
    addTool(QStringLiteral("actZoomOut"), QStringLiteral("缩小"), QKeySequence::ZoomOut, &ReportPreview::zoomOut);
    bar->addSeparator();
    // Actions collected here are disabled by setBusy while pages are still being prepared.
    m_needsAllPages << addTool(QStringLiteral("actPrint"), QStringLiteral("打印"), QKeySequence::Print, &ReportPreview::print);
    m_findEdit = new QLineEdit;
    m_findEdit->setObjectName(QStringLiteral("findText"));
    m_findEdit->setAccessibleName(QStringLiteral("查找"));
    m_findEdit->setPlaceholderText(QStringLiteral("查找内容"));
    m_findEdit->setMaximumWidth(160);
    bar->addWidget(m_findEdit);
    auto find = [this] { findNext(m_findEdit->text()); };
    m_needsAllPages << addTool(QStringLiteral("actFind"), QStringLiteral("查找"), QKeySequence::FindNext, find);
    connect(m_findEdit, &QLineEdit::returnPressed, this, find);
    // Find moves focus to the search field and selects its text; FindNext, on the find action,
    // runs the search itself.
    auto *focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence::Find);
    connect(focusFind, &QAction::triggered, m_findEdit, [this] { m_findEdit->setFocus(); m_findEdit->selectAll(); });
    addAction(focusFind);
    m_needsAllPages << addTool(QStringLiteral("actPageSetup"), QStringLiteral("页面设置"), QKeySequence(), &ReportPreview::pageSetup);
    m_needsAllPages << addTool(QStringLiteral("actExportPdf"), QStringLiteral("导出PDF"), QKeySequence(), [this] { exportPdf(); });
    bar->addSeparator();
    // Leaving goes through done(), which also stops a layout still running.
    addTool(QStringLiteral("actExit"), QStringLiteral("退出"), QKeySequence(), &QDialog::accept);

    m_view = new ReportPageView;
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::updatePageLabel);

    m_pageLabel = new QLabel;
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_fitLabel = new QLabel;
    m_fitLabel->setObjectName(QStringLiteral("fitLabel"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("layoutProgress"));
    m_progress->setAccessibleName(QStringLiteral("正在准备报表"));
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(260);
    m_progress->setVisible(false);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_pageLabel);
    statusRow->addSpacing(24);
    statusRow->addWidget(m_fitLabel);
    statusRow->addWidget(m_progress);
    statusRow->addStretch();
    statusRow->addWidget(m_status);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(statusRow);

    // AtOnce lays out before the window exists; otherwise layout waits for the first show.
    if (m_layout == Layout::AtOnce) {
        relayout();
    } else {
        m_doc.pageWidth = m_template.page.pageWidth();
        m_doc.pageHeight = m_template.page.pageHeight();
        m_view->setDocument(&m_doc);
    }
}

// Returns BadTemplate with the parse message, NoData when the template has no rows to show, and
// otherwise Shown once the dialog has closed, however it was closed.
ReportOutcome ReportPreview::run(const QByteArray &templateBytes, const QString &reportName, const ReportDataRegistry &data,
                                 const ReportVariables &variables, QWidget *parent,
                                 const std::function<void(const QByteArray &)> &onSave, ReportPreviewHooks hooks)
{
    ReportTemplate tpl;
    try {
        tpl = ReportTemplate::fromJson(templateBytes, reportName);
    } catch (const ReportTemplateError &e) {
        return {ReportOutcome::Status::BadTemplate, e.message()};
    }
    // A template without a name of its own takes the report's name, which the window title and the
    // print and PDF names use.
    if (tpl.name.isEmpty())
        tpl.name = reportName;
    if (!ReportEngine::hasRows(tpl, data))
        return {ReportOutcome::Status::NoData, ReportOutcome::noDataMessage(reportName)};
    ReportPreview preview(tpl, data, variables, std::move(hooks), parent, Layout::WhileShown);
    // onSave hears the template's JSON each time page setup or the print offsets change.
    if (onSave)
        connect(&preview, &ReportPreview::saveReportSetting, &preview, onSave);
    preview.execDialog(&preview);
    return {ReportOutcome::Status::Shown, QString()};
}

// A runDialog hook runs every dialog of the preview in place of the modal loop of exec.
int ReportPreview::execDialog(QDialog *dialog)
{
    return m_hooks.runDialog ? m_hooks.runDialog(dialog) : dialog->exec();
}

void ReportPreview::warn(const QString &text)
{
    // Text passes through Messages::withLineBreaks before it is shown.
    QMessageBox box(QMessageBox::Warning, Messages::title(), Messages::withLineBreaks(text), QMessageBox::Ok, this);
    execDialog(&box);
}

// Returns at once when the state is unchanged, so each setOverrideCursor is matched by exactly one
// restoreOverrideCursor.
void ReportPreview::setBusy(bool busy)
{
    if (busy == m_progress->isVisible())
        return;
    for (QAction *a : std::as_const(m_needsAllPages))
        a->setEnabled(!busy);
    m_findEdit->setEnabled(!busy);
    m_progress->setVisible(busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// m_layingOut keeps findNext off the pages while they grow; m_stop is cleared so an earlier close
// does not stop a new layout.
void ReportPreview::layOutWhileShown()
{
    m_layingOut = true;
    m_stop = false;
    setBusy(true);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    int shown = 0;
    // The first page is shown as soon as it is done; after that the user gets the
    // events every few hundredths of a second, so scrolling and leaving stay at hand.
    ReportEngine::prepare(m_template, m_data, m_variables, m_doc, [&](const ReportDocument &doc) {
        // The callback runs after each page; it updates the window on the first call and then once
        // at least kEventsEveryMs has passed.
        if (shown == 0 || sinceEvents.elapsed() >= kEventsEveryMs) {
            shown = int(doc.pages.size());
            m_view->setDocument(&m_doc);
            // shown pages are done, so the page being prepared is shown + 1.
            m_progress->setFormat(QStringLiteral("正在准备第 %1 页").arg(shown + 1));
            m_progress->setTextVisible(true);
            // Page width and fit scale are known only after the first page, so the fit note and
            // the zoom are set then.
            if (shown == 1) {
                m_fitLabel->setText(fitText(m_doc));
                applyZoom();
            }
            updatePageLabel();
            emit pagesReady(shown);
            // Events let the user scroll or close the window; closing sets m_stop through done(),
            // and the callback's false then stops prepare.
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !m_stop;
    });
    m_layingOut = false;
    setBusy(false);
}

// m_stop is set before the dialog closes, so a layout still running stops at its next page.
void ReportPreview::done(int result)
{
    m_stop = true;
    QDialog::done(result);
}

// Pages are prepared incrementally only once a WhileShown window is visible; otherwise prepare
// runs in one call. A find position is dropped because the pages it pointed at are new.
void ReportPreview::relayout()
{
    if (m_layout == Layout::WhileShown && isVisible())
        layOutWhileShown();
    else
        m_doc = ReportEngine::prepare(m_template, m_data, m_variables);
    m_fitLabel->setText(fitText(m_doc));
    m_view->setDocument(&m_doc);
    m_findPage = -1;
    applyZoom();
}

double ReportPreview::zoom() const
{
    return m_view->zoom();
}

void ReportPreview::applyZoom()
{
    // Fixed mode turns m_percent into pixels per millimetre of the screen; the fit modes work from
    // the room left in the viewport.
    const double screenPxPerMm = logicalDpiX() / 25.4;
    // Reports are taller than the window at page width, so room for the vertical bar
    // is always kept; otherwise the page would not fit once that bar appears.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    // Room leaves out the scroll bar, a gap on each side and two more pixels in width, and a gap
    // above and below.
    const QSize room = m_scroll->maximumViewportSize() - QSize(bar + 2 * ReportPageView::kGap + 2, 2 * ReportPageView::kGap);
    double z = screenPxPerMm * m_percent / 100.0;
    // Example: 800 px of room across a 210 mm page gives 3.81 px per mm; on a 96 dpi screen, 3.78
    // px per mm, that is 101%.
    if (m_mode == ZoomMode::PageWidth)
        z = room.width() / m_doc.pageWidth;
    else if (m_mode == ZoomMode::WholePage)
        z = std::min(room.width() / m_doc.pageWidth, (room.height() + 2) / m_doc.pageHeight);
    // The page is taken before the zoom changes, so the same page is shown again afterwards.
    const int page = currentPage();
    m_view->setZoom(z);
    // The percent is read back from the view, which may not take the zoom exactly as asked.
    m_percent = m_view->zoom() / screenPxPerMm * 100.0;
    // The last entry of the list shows a zoom that is not one of the steps.
    const int step = m_zoomBox->findData(qRound(m_percent));
    // Steps come before the custom entry, so findData finds a step first; the custom entry is
    // rewritten when the zoom is no step, such as 101%.
    const int custom = m_zoomBox->count() - 1;
    if (step >= 0 && step != custom) {
        m_zoomBox->setCurrentIndex(step);
    } else {
        m_zoomBox->setItemText(custom, QStringLiteral("%1%").arg(qRound(m_percent)));
        m_zoomBox->setItemData(custom, qRound(m_percent));
        m_zoomBox->setCurrentIndex(custom);
    }
    showPage(page);
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    applyZoom();
}

void ReportPreview::setZoomPercent(int percent)
{
    m_mode = ZoomMode::Fixed;
    m_percent = percent;
    applyZoom();
}

// Moves to the first step above the current zoom; the half-percent margin stops a 100.3% zoom from
// jumping to 100. At 400% nothing changes.
void ReportPreview::zoomIn()
{
    for (int z : kZoomSteps) {
        if (z > m_percent + 0.5) {
            setZoomPercent(z);
            return;
        }
    }
}

// Moves to the last step below the current zoom: 101% goes to 100%. At 25% nothing changes.
void ReportPreview::zoomOut()
{
    for (int i = int(std::size(kZoomSteps)) - 1; i >= 0; --i) {
        if (kZoomSteps[i] < m_percent - 0.5) {
            setZoomPercent(kZoomSteps[i]);
            return;
        }
    }
}

int ReportPreview::currentPage() const
{
    // The page counted as current is the one a third of the way down the viewport.
    return m_view->pageAt(m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3);
}

void ReportPreview::showPage(int page)
{
    // Clamped to the pages there are; with none, page 0.
    page = std::clamp(page, 0, std::max(0, int(m_doc.pages.size()) - 1));
    // Scrolls so the page's top sits half a gap below the viewport's top.
    m_scroll->verticalScrollBar()->setValue(m_view->pageRect(page).top() - ReportPageView::kGap / 2);
    updatePageLabel();
}

void ReportPreview::updatePageLabel()
{
    // Until layout is complete the count is of pages prepared so far, not the total.
    if (m_doc.complete || m_layout == Layout::AtOnce)
        m_pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(currentPage() + 1).arg(m_doc.pages.size()));
    else
        m_pageLabel->setText(QStringLiteral("第 %1 页 / 已准备 %2 页").arg(currentPage() + 1).arg(m_doc.pages.size()));
    // The pages are painted, so assistive technology reads the page shown from here.
    const QString page = m_doc.pageTexts(currentPage()).join(QLatin1Char('\n'));
    for (QWidget *w : {static_cast<QWidget *>(m_scroll), static_cast<QWidget *>(m_view)}) {
        w->setAccessibleName(m_pageLabel->text());
        if (w->accessibleDescription() != page)
            w->setAccessibleDescription(page);
    }
}

bool ReportPreview::findNext(const QString &text)
{
    // Refused while pages are still being prepared.
    if (text.isEmpty() || m_layingOut)
        return false;
    const int n = int(m_doc.pages.size());
    // Repeating the same search moves on to the next page that holds it.
    const int start = (text == m_lastFind && m_findPage >= 0) ? m_findPage + 1 : currentPage();
    m_lastFind = text;
    for (int k = 0; k < n; ++k) {
        const int p = (start + k) % n;
        const QList<int> hits = m_doc.find(p, text);
        if (!hits.isEmpty()) {
            m_findPage = p;
            m_view->setHighlights(p, hits);
            showPage(p);
            m_status->setText(QStringLiteral("第 %1 页找到 %2 处").arg(p + 1).arg(hits.size()));
            return true;
        }
    }
    // With no hit anywhere the highlights are cleared and the next search starts afresh.
    m_findPage = -1;
    m_view->setHighlights(0, {});
    m_status->setText(QStringLiteral("找不到“%1”").arg(text));
    return false;
}

void ReportPreview::applyPageSetup(const ReportPageSetup &setup)
{
    // The setup is stored in the template first, so the new layout and the saved JSON both carry
    // it.
    m_template.page = setup;
    relayout();
    emit saveReportSetting(m_template.toJson());
}

void ReportPreview::pageSetup()
{
    ReportPageSetupDialog dialog(m_template.page, this);
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    const ReportPageSetup s = dialog.setup();
    // Printable width across the sheet as turned: landscape A4 with 20 mm side margins gives 297 -
    // 40 = 257 mm.
    const double areaW = (s.orientation == ReportPageSetup::Orientation::Portrait ? s.width : s.height)
                         - s.margins.left - s.margins.right;
    const double areaH = (s.orientation == ReportPageSetup::Orientation::Portrait ? s.height : s.width)
                         - s.margins.top - s.margins.bottom;
    // Under 10 mm either way the setup is rejected and the template stays as it was.
    if (areaW < 10 || areaH < 10) {
        warn(QStringLiteral("页边距太大，纸上没有可打印的地方！"));
        return;
    }
    // A little shrinking keeps every column on the paper; much more would be unreadable,
    // and the setup would be stored for every later run.
    ReportTemplate changed = m_template;
    changed.page = s;
    if (ReportEngine::fitScale(changed) < ReportEngine::kMinFitScale) {
        warn(QStringLiteral("纸上可打印的宽度只有 %1 毫米，放不下报表 %2 毫米宽的栏目！\r请减小左右页边距或改用横向。")
                 .arg(areaW, 0, 'f', 1)
                 .arg(ReportEngine::contentWidth(changed), 0, 'f', 1));
        return;
    }
    // Only a setup that passed both checks is applied and saved.
    applyPageSetup(s);
}

bool ReportPreview::printTo(QPrinter &printer, const std::function<bool(int)> &pageDone) const
{
    int from = 0, to = -1;
    // The dialog counts pages from 1 and paintDocument from 0; without a page range, or with no
    // first page given, every page is printed.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = printer.toPage() - 1;
    }
    const bool done = ReportPainter::paintDocument(printer, m_doc, QPointF(m_template.page.offsetX, m_template.page.offsetY),
                                                   from, to, pageDone);
    // A stopped or failed run is aborted, so a partial job is not left to print.
    if (!done)
        printer.abort();
    return done;
}

bool ReportPreview::withProgress(const QString &label, const std::function<bool(const std::function<bool(int)> &)> &work)
{
    // The progress dialog counts in pages and shows only after 300 ms, so short outputs do not
    // flash it.
    QProgressDialog progress(label, QStringLiteral("取消"), 0, int(m_doc.pages.size()), this);
    progress.setObjectName(QStringLiteral("outputProgress"));
    progress.setWindowTitle(Messages::title());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // Progress and events are taken at most every kEventsEveryMs; the cancel button turns the
    // callback's answer to false, which stops painting.
    const bool done = work([&](int pages) {
        if (sinceEvents.elapsed() >= kEventsEveryMs) {
            progress.setValue(pages);
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        return !progress.wasCanceled();
    });
    QApplication::restoreOverrideCursor();
    return done;
}

void ReportPreview::print()
{
    // Full page so painting starts at the paper's corner; the layout is set before the dialog so
    // it opens on the template's sheet.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_template.name);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(m_doc));

    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    // The page range the dialog offers runs from 1 to the number of pages.
    dialog.setMinMax(1, int(m_doc.pages.size()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The offsets move the printout on the sheet for printers that feed off-centre.
    auto *offsets = new QWidget;
    offsets->setWindowTitle(QStringLiteral("打印偏移"));
    auto *form = new QFormLayout(offsets);
    auto offsetBox = [&](const QString &name, double value) {
        auto *b = new QDoubleSpinBox;
        b->setObjectName(name);
        b->setRange(-100, 100);
        b->setDecimals(1);
        b->setSuffix(QStringLiteral(" 毫米"));
        b->setValue(value);
        return b;
    };
    QDoubleSpinBox *dx = offsetBox(QStringLiteral("offsetX"), m_template.page.offsetX);
    QDoubleSpinBox *dy = offsetBox(QStringLiteral("offsetY"), m_template.page.offsetY);
    form->addRow(QStringLiteral("向右偏移："), dx);
    form->addRow(QStringLiteral("向下偏移："), dy);
    dialog.setOptionTabs({offsets});
    if (execDialog(&dialog) != QDialog::Accepted)
        return;
    // Choosing another printer in the dialog resets the sheet to that printer's default;
    // the pages are laid out for the template's sheet.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(m_doc));
    // Compared before the template takes the new values, which it keeps even when printing is
    // cancelled.
    const bool moved = dx->value() != m_template.page.offsetX || dy->value() != m_template.page.offsetY;
    m_template.page.offsetX = dx->value();
    m_template.page.offsetY = dy->value();
    // Any false result from the output is reported in the status row.
    if (!withProgress(QStringLiteral("正在打印……"), [&](const std::function<bool(int)> &pageDone) { return printTo(printer, pageDone); }))
        m_status->setText(QStringLiteral("打印已取消"));
    // The template is saved only when the offsets really changed.
    if (moved)
        emit saveReportSetting(m_template.toJson());
}

bool ReportPreview::writePdf(const QString &path, const std::function<bool(int)> &pageDone) const
{
    // QSaveFile writes aside and replaces the target only on commit, so a stopped or failed export
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        // The writer lives in its own block, so it is gone before the file is committed.
        QPdfWriter writer(&file);
        writer.setTitle(m_template.name);
        writer.setCreator(QStringLiteral("Kavelo"));
        // 600 dpi; paintDocument derives its pixels per millimetre from this resolution.
        writer.setResolution(600);
        writer.setPageLayout(pageLayoutOf(m_doc));
        if (!ReportPainter::paintDocument(writer, m_doc, {}, 0, -1, pageDone)) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

bool ReportPreview::exportPdf()
{
    // The suggested name is the template's name, or 报表 when it has none, with .pdf added.
    const QString suggested = (m_template.name.isEmpty() ? QStringLiteral("报表") : m_template.name) + QStringLiteral(".pdf");
    const QString path = m_hooks.choosePdfFile
                             ? m_hooks.choosePdfFile(suggested)
                             : QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"), suggested,
                                                            QStringLiteral("PDF 文件 (*.pdf)"));
    // An empty path means no file was chosen.
    if (path.isEmpty())
        return false;
    bool cancelled = false;
    const bool written = withProgress(QStringLiteral("正在导出PDF……"), [&](const std::function<bool(int)> &pageDone) {
        // cancelled records whether the progress callback said stop, so a user's cancel is told
        // apart from a file that could not be written.
        return writePdf(path, [&](int pages) { return !(cancelled = !pageDone(pages)); });
    });
    if (cancelled) {
        m_status->setText(QStringLiteral("导出已取消"));
        return false;
    }
    if (!written) {
        warn(QStringLiteral("不能写入文件［%1］！").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    m_status->setText(QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only the fit modes depend on the window's size; a fixed percent stays as it is.
    if (m_mode != ZoomMode::Fixed)
        applyZoom();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The zoom is fitted to the size the window is shown at.
    applyZoom();
    // Layout starts once, from a zero timer, so the window is on screen before the first page is
    // prepared.
    if (m_layout == Layout::WhileShown && !m_layoutStarted) {
        m_layoutStarted = true;
        QTimer::singleShot(0, this, &ReportPreview::relayout);
    }
}

} // namespace kvl
