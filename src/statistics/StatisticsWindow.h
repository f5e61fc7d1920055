// The frame both statistics windows share: title, tool bar, report menu, the grid
// over one shared dataset with its context menu, the filter area, and the
// handlers that do not depend on which statistics is shown.
#pragma once

#include "RefreshCoalescer.h"
#include "ReportDataRegistry.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace kvl {

class ButtonEdit;
class DataGrid;
class Dataset;
struct DocumentStatsFilter;
class ReportTemplate;

class StatisticsWindow : public QWidget
{
    Q_OBJECT
public:
    DataGrid *grid() const { return Grid; }
    QMenu *reportMenu() const { return PMPrint; }
    QMenu *contextMenu() const { return PopupMenu2; }
    QDateEdit *startDate() const { return qshrq; }
    QDateEdit *endDate() const { return jzhrq; }
    // The tool button of a window's own command `name` (see ToolCommand).
    QToolButton *toolCommand(const char *name) const;

    // The side bar's opening steps: the dates from 1 January of `today`'s year to
    // `today`, the saved layout, shown, one refresh, the focus on qshrq.
    void openWithDefaults(const QDate &today);

    // qshrqChange: a refresh once the window is open; a quick run of changes
    // (typing) is answered by one refresh with the filters as they then stand.
    void qshrqChange();
    // Runs a pending refresh at once.
    void flushRefresh();
    // The status update (FormActivate, and the last step of every refresh).
    virtual void statusUpdate();

    // Default column widths with room for the footer over ten years of data: a count
    // of millions of rows, and totals of hundreds of billions with their separators.
    static int countWidth(const DataGrid &g);
    static int totalWidth(const DataGrid &g);
    static int nameWidth(const DataGrid &g);

protected:
    // A command of a window's own, placed after 表格 on the tool bar and in the context menu.
    struct ToolCommand
    {
        const char *name;
        QString caption;
        QString hint;
        QKeySequence shortcut;
    };
    StatisticsWindow(const QString &title, Dataset &data, QWidget *parent, const QList<ToolCommand> &commands = {});

    // For a window that looks at one day only: 起始日期 is neither shown nor in the focus
    // order, and 截止日期 takes its place (a window's own filters in row 0 start at column 1).
    void hideStartDate();

    // The window's own refresh statement over its dataset; throws on failure.
    virtual void runRefresh() = 0;
    // The variables the window's reports print from its filters.
    virtual ReportVariables reportVariables() const { return {}; }

    // The filter controls, laid out in rows of label + control pairs.
    QLineEdit *addTextFilter(const QString &name, const QString &label, int row, int col);
    ButtonEdit *addPickFilter(const QString &name, const QString &label, int row, int col,
                              std::function<void()> handler);
    void addFilterWidget(QWidget *control, const QString &label, int row, int col);
    // 类别 (lb): a drop-down list of `kinds`, the first one shown.
    void addKindFilter(const QStringList &kinds, int row, int col);
    // 单位编号 (dwbh), 单位名称 (dw) and 员工姓名 (yw) side by side from `col`, each
    // with its picker: the partner list opens on the name typed, which is what
    // users search by, also for the code.
    void addPartyFilters(int row, int col);
    // The dates, 类别 and the partner and staff texts as the controls stand.
    void readPartyFilters(DocumentStatsFilter &f) const;
    // A widget of the window's own on the tool bar, after 返回.
    void addToolbarWidget(QWidget *w);
    // Puts `control` next in the focus order of the filters, before the grid.
    void chainFocus(QWidget *control);
    void addReport(const QString &name, const QString &caption, bool summary, const QString &sortFields,
                   std::function<void(ReportTemplate &)> adjust = {});
    // A picker's result: when the user chose and the list has rows, `field` of its
    // current row goes into `edit`; the focus moves on in every case.
    void takePicked(QLineEdit *edit, bool chosen, Dataset &list, const QString &field);
    void takePicked(QLineEdit *edit, const std::optional<QString> &chosen);

    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

    Dataset &m_data;
    QString m_title;
    QDateEdit *qshrq;
    QDateEdit *jzhrq;
    QToolButton *Bprint;
    QToolButton *Bsaveto;
    QToolButton *Bzselcol;
    QWidget *ToolbarSep973;
    QToolButton *BReturn;
    QMenu *PMPrint;
    QMenu *PopupMenu2;
    DataGrid *Grid = nullptr;
    QGridLayout *m_filters;
    QWidget *m_toolbarRow;
    QComboBox *lb = nullptr;
    ButtonEdit *dwbh = nullptr;
    ButtonEdit *dw = nullptr;
    ButtonEdit *yw = nullptr;
    QWidget *m_lastFilter = nullptr;
    QList<QToolButton *> m_commands;

private:
    void refreshNow();
    void BprintClick();
    void focusNextFrom(QWidget *w);

    RefreshCoalescer m_coalescer;
    bool m_open = false;
};

} // namespace kvl
