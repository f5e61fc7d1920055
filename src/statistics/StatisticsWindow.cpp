// The shared frame of the statistics windows.
#include "StatisticsWindow.h"

#include "ButtonEdit.h"
#include "CancelKey.h"
#include "ContextMenuMirror.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DocumentStatsFilter.h"
#include "EditButton.h"
#include "EnterAsTab.h"
#include "ExportGrid.h"
#include "GridLayout.h"
#include "GridSort.h"
#include "Messages.h"
#include "PickMode.h"
#include "ProgramSession.h"
#include "RunReport.h"
#include "Tables.h"
#include "WindowParts.h"
#include "datakvl.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvl {

StatisticsWindow::StatisticsWindow(const QString &title, Dataset &data, QWidget *parent,
                                   const QList<ToolCommand> &commands)
    : QWidget(parent), m_data(data), m_title(title), m_coalescer(this)
{
    setWindowTitle(title);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);

    outer->addWidget(MakeTitleLabel(this, "Title", title));

    m_toolbarRow = new QWidget(this);
    auto *bar = new QHBoxLayout(m_toolbarRow);
    bar->setContentsMargins(0, 0, 0, 0);
    Bprint = MakeToolButton(m_toolbarRow, "Bprint", QStringLiteral("打印"), QStringLiteral("打印单据或报表 Ctrl+P"),
                            QKeySequence(QStringLiteral("Ctrl+P")));
    Bsaveto = MakeToolButton(m_toolbarRow, "Bsaveto", QStringLiteral("导出"),
                             QStringLiteral("将表格中的数据导出为其它文件 Ctrl+S"), QKeySequence(QStringLiteral("Ctrl+S")));
    Bzselcol = MakeToolButton(m_toolbarRow, "Bzselcol", QStringLiteral("表格"), QStringLiteral("表格设定 Ctrl+G"),
                              QKeySequence(QStringLiteral("Ctrl+G")));
    // A window's own commands come after 表格, in the order given, and before the separator and 返回.
    for (const ToolCommand &c : commands)
        m_commands << MakeToolButton(m_toolbarRow, c.name, c.caption, c.hint, c.shortcut);
    ToolbarSep973 = MakeToolSeparator(m_toolbarRow, "ToolbarSep973");
    BReturn = MakeToolButton(m_toolbarRow, "BReturn", QStringLiteral("返回"), QStringLiteral("Esc"), {});
    for (QWidget *w : {static_cast<QWidget *>(Bprint), static_cast<QWidget *>(Bsaveto), static_cast<QWidget *>(Bzselcol)})
        bar->addWidget(w);
    for (QToolButton *b : std::as_const(m_commands))
        bar->addWidget(b);
    for (QWidget *w : {ToolbarSep973, static_cast<QWidget *>(BReturn)})
        bar->addWidget(w);
    // The stretch must stay last in the row; addToolbarWidget inserts before it.
    bar->addStretch(1);
    outer->addWidget(m_toolbarRow);

    auto *filterBox = new QWidget(this);
    m_filters = new QGridLayout(filterBox);
    m_filters->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(filterBox);
    // Both dates sit in row 0. Filter column 0 is grid columns 0 and 1, and filter column 1 is
    // grid columns 2 and 3.
    qshrq = MakeDatePicker(this, "qshrq");
    jzhrq = MakeDatePicker(this, "jzhrq");
    addFilterWidget(qshrq, QStringLiteral("起始日期"), 0, 0);
    addFilterWidget(jzhrq, QStringLiteral("截止日期"), 0, 1);

    Grid = new DataGrid(this);
    // Grid was still null when the dates were chained, so chainFocus could not put the grid after
    // them; this line does it.
    setTabOrder(jzhrq, Grid);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(title);
    Grid->setReadOnly(true);
    Grid->setMultiSortMarking(true);
    Grid->setDataset(&m_data);
    outer->addWidget(Grid, 1);

    PMPrint = new QMenu(this);
    PMPrint->setObjectName(QStringLiteral("PMPrint"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    auto *mirror = new ContextMenuMirror(PopupMenu2, this);
    mirror->mirror(Bprint, QKeySequence(QStringLiteral("Ctrl+P")));
    mirror->mirror(Bsaveto, QKeySequence(QStringLiteral("Ctrl+S")));
    mirror->mirror(Bzselcol, QKeySequence(QStringLiteral("Ctrl+G")));
    // m_commands was built from `commands` in the same order, so index i names the same command in
    // both lists.
    for (int i = 0; i < m_commands.size(); ++i)
        mirror->mirror(m_commands[i], commands[i].shortcut);
    mirror->addSeparator(QStringLiteral("N13"), ToolbarSep973);
    mirror->mirror(BReturn, QKeySequence(Qt::Key_Escape));
    // The mirror's items carry the shortcuts now; the buttons keep them only as hints.
    for (QToolButton *b : {Bprint, Bsaveto, Bzselcol})
        b->setShortcut({});
    for (QToolButton *b : std::as_const(m_commands))
        b->setShortcut({});
    Grid->setPopupMenu(PopupMenu2);

    connect(Bprint, &QToolButton::clicked, this, &StatisticsWindow::BprintClick);
    // The window title is the key under which the export and the saved column layout are kept.
    connect(Bsaveto, &QToolButton::clicked, this, [this] { ExportGrid(m_title, *Grid); });
    connect(Bzselcol, &QToolButton::clicked, this, [this] { EditGridLayout(m_title, *Grid); });
    // Closing goes through closeEvent, which cancels refreshes and closes the dataset.
    connect(BReturn, &QToolButton::clicked, this, &QWidget::close);
    CancelKey::attach(BReturn, this);
    EnterAsTab::install(this);

    // A change of the sort marks re-sorts the dataset by them.
    connect(Grid, &DataGrid::sortMarkingChanged, this, [this] { ApplyGridSort(*Grid); });
    for (QDateEdit *d : {qshrq, jzhrq}) {
        connect(d, &QDateEdit::dateChanged, this, &StatisticsWindow::qshrqChange);
        // When a date's calendar closes, the focus moves on to the next control.
        WhenCalendarClosed(d, this, [this, d] { focusNextFrom(d); });
    }
    // A failed refresh leaves the dataset closed, so the buttons are updated before the message
    // that waits for the user.
    connect(&m_coalescer, &RefreshCoalescer::failed, this, [this](const QString &message) {
        statusUpdate();
        Messages::warning(message, this);
    });
    statusUpdate();
}

void StatisticsWindow::hideStartDate()
{
    // With focus policy NoFocus the date leaves the tab order, and openWithDefaults puts the first
    // focus on jzhrq instead.
    qshrq->hide();
    qshrq->setFocusPolicy(Qt::NoFocus);
    // 截止日期 moves into the first place of the row, so no empty place stands before it.
    QLabel *endLabel = nullptr;
    // The labels are found by their buddy. The start date's label is hidden and taken out of the
    // layout, and the end date's label is kept for the move.
    for (QLabel *l : findChildren<QLabel *>()) {
        if (l->buddy() == qshrq) {
            l->hide();
            m_filters->removeWidget(l);
        } else if (l->buddy() == jzhrq) {
            endLabel = l;
        }
    }
    m_filters->removeWidget(qshrq);
    m_filters->removeWidget(jzhrq);
    if (endLabel) {
        m_filters->removeWidget(endLabel);
        m_filters->addWidget(endLabel, 0, 0, Qt::AlignRight);
    }
    m_filters->addWidget(jzhrq, 0, 1);
}

QToolButton *StatisticsWindow::toolCommand(const char *name) const
{
    // This is a linear search by object name, and it gives null when no command has that name.
    for (QToolButton *b : m_commands)
        if (b->objectName() == QLatin1String(name))
            return b;
    return nullptr;
}

void StatisticsWindow::addFilterWidget(QWidget *control, const QString &label, int row, int col)
{
    auto *l = new QLabel(label, control->parentWidget());
    l->setBuddy(control);
    // Each filter column takes two grid columns: for example, col 2 puts the label in grid column
    // 4 and the control in column 5.
    m_filters->addWidget(l, row, col * 2, Qt::AlignRight);
    m_filters->addWidget(control, row, col * 2 + 1);
    chainFocus(control);
}

void StatisticsWindow::chainFocus(QWidget *control)
{
    // Each new filter follows the one added before it, and the grid follows the newest, so tabbing
    // runs through the filters in the order they were added, then into the grid.
    if (m_lastFilter)
        setTabOrder(m_lastFilter, control);
    m_lastFilter = control;
    if (Grid)
        setTabOrder(control, Grid);
}

QLineEdit *StatisticsWindow::addTextFilter(const QString &name, const QString &label, int row, int col)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    addFilterWidget(e, label, row, col);
    // Each keystroke asks for a refresh; the coalescer folds a quick run of them into one.
    connect(e, &QLineEdit::textChanged, this, &StatisticsWindow::qshrqChange);
    return e;
}

ButtonEdit *StatisticsWindow::addPickFilter(const QString &name, const QString &label, int row, int col,
                                            std::function<void()> handler)
{
    auto *e = new ButtonEdit(this);
    e->setObjectName(name);
    e->button()->action()->setToolTip(QStringLiteral("F4"));
    addFilterWidget(e, label, row, col);
    connect(e, &QLineEdit::textChanged, this, &StatisticsWindow::qshrqChange);
    connect(e->button(), &EditButton::clicked, this, std::move(handler));
    return e;
}

void StatisticsWindow::addKindFilter(const QStringList &kinds, int row, int col)
{
    // A second call replaces lb, and readPartyFilters reads only the newest list.
    lb = new QComboBox(this);
    lb->setObjectName(QStringLiteral("lb"));
    lb->addItems(kinds);
    addFilterWidget(lb, QStringLiteral("类别"), row, col);
    connect(lb, &QComboBox::currentIndexChanged, this, &StatisticsWindow::qshrqChange);
}

void StatisticsWindow::addPartyFilters(int row, int col)
{
    dwbh = addPickFilter(QStringLiteral("dwbh"), QStringLiteral("单位编号"), row, col, [this] {
        // The code's picker opens on the typed name, not the typed code; the chosen partner's code
        // is taken from DataDm_dw.
        takePicked(dwbh, PickPartner(dw->text(), this), session().data()->DataDm_dw, Partner::code);
    });
    dw = addPickFilter(QStringLiteral("dw"), QStringLiteral("单位名称"), row, col + 1, [this] {
        takePicked(dw, PickPartner(dw->text(), this), session().data()->DataDm_dw, Partner::name);
    });
    yw = addPickFilter(QStringLiteral("yw"), QStringLiteral("员工姓名"), row, col + 2, [this] {
        takePicked(yw, PickStaff(yw->text(), this), session().data()->DataDm_zg, Staff::name);
    });
}

void StatisticsWindow::readPartyFilters(DocumentStatsFilter &f) const
{
    // This needs addKindFilter and addPartyFilters to have run, since it reads lb, dwbh, dw and yw
    // directly.
    f.qshrq = qshrq->date();
    f.jzhrq = jzhrq->date();
    f.lb = lb->currentText();
    f.dwbh = dwbh->text();
    f.dw = dw->text();
    f.yw = yw->text();
}

void StatisticsWindow::addToolbarWidget(QWidget *w)
{
    // The cast holds because the constructor gave m_toolbarRow a QHBoxLayout.
    auto *bar = static_cast<QHBoxLayout *>(m_toolbarRow->layout());
    // Before the stretch that closes the row.
    bar->insertWidget(bar->count() - 1, w);
}

void StatisticsWindow::addReport(const QString &name, const QString &caption, bool summary,
                                 const QString &sortFields, std::function<void(ReportTemplate &)> adjust)
{
    QAction *a = PMPrint->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, caption, summary, sortFields, adjust = std::move(adjust)] {
        // With the dataset closed there is nothing to print, so the menu item does nothing.
        if (!m_data.isActive())
            return;
        // The caption, not `name`, is the report name looked up; `name` serves only as the
        // action's object name. The grid's views are frozen while the report runs.
        RunReport({caption, reportVariables(), this}, m_data, true, summary, sortFields, adjust);
    });
}

void StatisticsWindow::takePicked(QLineEdit *edit, bool chosen, Dataset &list, const QString &field)
{
    // When the user chose from an empty or closed list, the text stays as it was.
    if (chosen && list.isActive() && list.recordCount() > 0)
        edit->setText(list.value(field).toString());
    focusNextFrom(edit);
}

void StatisticsWindow::takePicked(QLineEdit *edit, const std::optional<QString> &chosen)
{
    if (chosen)
        edit->setText(*chosen);
    focusNextFrom(edit);
}

void StatisticsWindow::focusNextFrom(QWidget *w)
{
    // Focus first goes to `w`, so focusNextChild moves to the control after `w`, whatever had the
    // focus before.
    w->setFocus();
    focusNextChild();
}

void StatisticsWindow::openWithDefaults(const QDate &today)
{
    // The period runs from 1 January of today's year to today. m_open is still false, so these
    // date changes ask for no refresh.
    qshrq->setDate(QDate(today.year(), 1, 1));
    jzhrq->setDate(today);
    // The saved layout is loaded before the window is shown.
    LoadGridLayout(m_title, *Grid);
    show();
    m_open = true;
    // Through the coalescer, so that a refused first refresh is reported like any other.
    m_coalescer.request([this] { refreshNow(); });
    // Flushing runs the first refresh at once, inside this call, instead of on the next pass of
    // the event loop.
    m_coalescer.flush();
    (qshrq->focusPolicy() == Qt::NoFocus ? jzhrq : qshrq)->setFocus();
}

void StatisticsWindow::qshrqChange()
{
    // Changes made while the window is being built or opened are not refreshes.
    if (!m_open)
        return;
    m_coalescer.request([this] { refreshNow(); });
}

void StatisticsWindow::flushRefresh()
{
    m_coalescer.flush();
}

void StatisticsWindow::refreshNow()
{
    // On failure the buttons are updated and the error is rethrown, so the coalescer can report it
    // through failed.
    try {
        runRefresh();
    } catch (...) {
        statusUpdate();
        throw;
    }
    statusUpdate();
}

void StatisticsWindow::statusUpdate()
{
    // Printing and export are enabled only while the dataset is open and has at least one row.
    const bool rows = m_data.isActive() && m_data.recordCount() > 0;
    Bprint->setEnabled(rows);
    Bsaveto->setEnabled(rows);
}

int StatisticsWindow::countWidth(const DataGrid &g)
{
    // The width is seven digits plus 16 pixels of padding.
    return g.fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16;
}

int StatisticsWindow::nameWidth(const DataGrid &g)
{
    // Computed columns carry no size to measure; a name of twelve Chinese characters
    // is common among partners and goods.
    return g.fontMetrics().horizontalAdvance(QString(12, QChar(0x6C49))) + 16;
}

int StatisticsWindow::totalWidth(const DataGrid &g)
{
    // The width is a sign, twelve digits with separators and two decimals, plus padding, and never
    // under 140 pixels.
    return qMax(140, g.fontMetrics().horizontalAdvance(QStringLiteral("-000,000,000,000.00")) + 16);
}

void StatisticsWindow::BprintClick()
{
    // The report menu opens just below the print button.
    PMPrint->popup(Bprint->mapToGlobal(QPoint(0, Bprint->height())));
}

void StatisticsWindow::closeEvent(QCloseEvent *event)
{
    // The pending refresh is dropped and later changes are ignored before the shared dataset is
    // closed, so no refresh opens it again after the window has gone.
    m_coalescer.cancel();
    m_open = false;
    m_data.close();
    QWidget::closeEvent(event);
}

bool StatisticsWindow::event(QEvent *event)
{
    // The dataset is shared with other windows, so the buttons are checked again whenever this
    // window is shown or activated.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        statusUpdate();
    return QWidget::event(event);
}

} // namespace kvl
