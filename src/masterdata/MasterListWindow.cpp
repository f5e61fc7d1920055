// The shared list window: building the controls, the commands and the pick mode.
#include "MasterListWindow.h"

#include "BoxQuestions.h"
#include "ContextMenuMirror.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DbError.h"
#include "EnterAsTab.h"
#include "ExportGrid.h"
#include "GridLayout.h"
#include "GridSort.h"
#include "ListFilter.h"
#include "Messages.h"
#include "ModalResult.h"
#include "PickerPlacement.h"
#include "ToolBarButton.h"
#include "datakvl.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvl {

MasterListWindow::MasterListWindow(ListWindowKind kind, QWidget *parent)
    : QDialog(parent), m_kind(std::move(kind))
{
    setObjectName(m_kind.objectName);
    // The code tables have no title strip, so they start under pickTitle. Because every pickTitle
    // begins with 选择, such a window counts as a picker from construction on.
    setWindowTitle(m_kind.titleAndFilter ? m_kind.caption : m_kind.pickTitle);
    build();
    // FormCreate: a filter left behind by another window must not narrow this list.
    if (Dataset *ds = dataset()) {
        // Both the filter text and the filtered flag are cleared, so the shared dataset shows
        // every row.
        ds->setFilterText(QString());
        ds->setFiltered(false);
    }
}

MasterListWindow::~MasterListWindow() = default;

Dataset *MasterListWindow::dataset() const
{
    // Null when the kind has no dataset function, or when that function returns null, for example
    // before the data module exists.
    return m_kind.dataset ? m_kind.dataset() : nullptr;
}

bool MasterListWindow::isPicker() const
{
    // Every pickTitle in ListWindowKind begins with 选择, so this turns true once setUpPickMode has
    // set the title.
    return windowTitle().contains(QStringLiteral("选择"));
}

QToolButton *MasterListWindow::toolButton(const char *name, const QString &caption, const QString &hint)
{
    return ToolBarButton(this, QString::fromLatin1(name), caption, hint);
}

QWidget *MasterListWindow::separator(const char *name)
{
    return ToolBarSeparator(this, QString::fromLatin1(name));
}

void MasterListWindow::build()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);

    // Panel2 and Formname are created only here. Without a title strip they stay null, and
    // layoutKey and setUpPickMode check for that.
    if (m_kind.titleAndFilter) {
        Panel2 = new QWidget(this);
        Panel2->setObjectName(QStringLiteral("Panel2"));
        Panel2->setFixedHeight(28);
        Panel2->setAutoFillBackground(true);
        auto *strip = new QHBoxLayout(Panel2);
        strip->setContentsMargins(6, 0, 6, 0);
        Formname = new QLabel(m_kind.caption, Panel2);
        Formname->setObjectName(QStringLiteral("Formname"));
        QFont f(QStringLiteral("黑体"));
        f.setPixelSize(25);
        Formname->setFont(f);
        strip->addWidget(Formname);
        strip->addStretch();
        top->addWidget(Panel2);
    }

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(2, 2, 2, 2);
    p3->setSpacing(2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    BSelect = toolButton("BSelect", QStringLiteral("选定"), QStringLiteral("选定当前的记录 Enter"));
    ToolbarSep971 = separator("ToolbarSep971");
    Badd = toolButton("Badd", QStringLiteral("添加"), QStringLiteral("添加新的记录 Ctrl+Ins"));
    Bedit = toolButton("Bedit", QStringLiteral("修改"), QStringLiteral("修改当前的记录 Ctrl+E"));
    Bcut = toolButton("Bcut", QStringLiteral("删除"), QStringLiteral("删除当前的记录 Ctrl+Del"));
    ToolbarSep972 = separator("ToolbarSep972");
    Bsaveto = toolButton("Bsaveto", QStringLiteral("导出"), QStringLiteral("将表格中的数据导出为其它文件 Ctrl+S"));
    Bzselcol = toolButton("Bzselcol", QStringLiteral("表格"), QStringLiteral("表格设定 Ctrl+G"));
    ToolbarSep973 = separator("ToolbarSep973");
    BReturn = toolButton("BReturn", QStringLiteral("返回"), QStringLiteral("Esc"));
    // The order of this list is the order of the buttons on the tool bar.
    for (QWidget *w : {static_cast<QWidget *>(BSelect), ToolbarSep971, static_cast<QWidget *>(Badd),
                       static_cast<QWidget *>(Bedit), static_cast<QWidget *>(Bcut), ToolbarSep972,
                       static_cast<QWidget *>(Bsaveto), static_cast<QWidget *>(Bzselcol), ToolbarSep973,
                       static_cast<QWidget *>(BReturn)})
        bar->addWidget(w);
    bar->addStretch();
    p3->addLayout(bar);
    // 选定 and its separator stay hidden and disabled until setUpPickMode shows them, so a working
    // window offers no choice.
    BSelect->setVisible(false);
    BSelect->setEnabled(false);
    ToolbarSep971->setVisible(false);

    // ComboBox1 and gltj exist only with the filter line; gltjChange returns early when gltj is
    // null.
    if (m_kind.titleAndFilter) {
        Panel3->setFixedHeight(70);
        auto *line = new QHBoxLayout;
        ComboBox1 = new QComboBox(Panel3);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->setEditable(true);
        ComboBox1->setInsertPolicy(QComboBox::NoInsert);
        for (const ListFilterChoice &f : m_kind.filters)
            ComboBox1->addItem(f.item);
        // Item 0 is the first filter. If the kind has no filters, the combo has no items and the
        // index stays -1.
        ComboBox1->setCurrentIndex(0);
        gltj = new QLineEdit(Panel3);
        gltj->setObjectName(QStringLiteral("gltj"));
        // No caption stands beside them: the names say what a screen reader should announce.
        ComboBox1->setAccessibleName(QStringLiteral("过滤条件"));
        // An editable combo has its own line edit, which gets the same accessible name.
        ComboBox1->lineEdit()->setAccessibleName(ComboBox1->accessibleName());
        gltj->setAccessibleName(QStringLiteral("过滤内容"));
        line->addWidget(ComboBox1);
        line->addWidget(gltj, 1);
        p3->addLayout(line);
        // Enter in the filter line moves focus to the next control instead of choosing.
        EnterAsTab::install(Panel3);
        connect(gltj, &QLineEdit::textChanged, this, &MasterListWindow::gltjChange);
        // Both typing and picking another column re-run the filter.
        connect(ComboBox1, &QComboBox::currentIndexChanged, this, &MasterListWindow::gltjChange);
    }
    top->addWidget(Panel3);

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(m_kind.caption);
    Grid->setReadOnly(true);
    for (const QString &c : m_kind.columns)
        Grid->addColumn(c);
    if (m_kind.footer) {
        // The footer row shows 合计 under the first column and a row count under the second;
        // setUpPickMode takes the footer away again.
        Grid->setFooterRowCount(1);
        Grid->setFooterColour(palette().color(QPalette::ToolTipBase));
        Grid->setFooter(0, FooterKind::Text, QStringLiteral("合计"));
        Grid->setFooter(1, FooterKind::Count);
    }
    // The dataset may be null here, as for a code table before the data module exists.
    Grid->setDataset(dataset());
    top->addWidget(Grid, 1);
    connect(Grid, &DataGrid::rowDoubleClicked, this, &MasterListWindow::GridDblClick);
    connect(Grid, &DataGrid::sortMarkingChanged, this, &MasterListWindow::GridSortMarkingChanged);
    // Enter in the grid is NBSelect's shortcut; elsewhere Enter moves to the next control.
    connect(Grid, &DataGrid::enterPressed, this, [this] {
        // Enter in the grid acts only in pick mode with a record, the one case in which
        // FormActivate leaves 选定 enabled.
        if (BSelect->isVisible() && BSelect->isEnabled())
            BSelect->click();
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_mirror = new ContextMenuMirror(PopupMenu1, this);
    // The Return action is limited to WidgetShortcut, so Return does not trigger 选定 from every
    // control in the window; Enter in the grid is handled through enterPressed.
    m_mirror->mirror(BSelect, QKeySequence(Qt::Key_Return))->setShortcutContext(Qt::WidgetShortcut);
    // Each menu separator is paired with its tool-bar separator.
    m_mirror->addSeparator(QStringLiteral("N11"), ToolbarSep971);
    m_mirror->mirror(Badd, QKeySequence(Qt::CTRL | Qt::Key_Insert));
    m_mirror->mirror(Bedit, QKeySequence(Qt::CTRL | Qt::Key_E));
    m_mirror->mirror(Bcut, QKeySequence(Qt::CTRL | Qt::Key_Delete));
    m_mirror->addSeparator(QStringLiteral("N12"), ToolbarSep972);
    m_mirror->mirror(Bsaveto, QKeySequence(Qt::CTRL | Qt::Key_S));
    m_mirror->mirror(Bzselcol, QKeySequence(Qt::CTRL | Qt::Key_G));
    m_mirror->addSeparator(QStringLiteral("N13"), ToolbarSep973);
    m_mirror->mirror(BReturn, QKeySequence(Qt::Key_Escape));
    Grid->setPopupMenu(PopupMenu1);

    connect(BSelect, &QToolButton::clicked, this, &MasterListWindow::BSelectClick);
    connect(Badd, &QToolButton::clicked, this, &MasterListWindow::BaddClick);
    connect(Bedit, &QToolButton::clicked, this, &MasterListWindow::BeditClick);
    connect(Bcut, &QToolButton::clicked, this, &MasterListWindow::BcutClick);
    connect(Bsaveto, &QToolButton::clicked, this, &MasterListWindow::BsavetoClick);
    connect(Bzselcol, &QToolButton::clicked, this, &MasterListWindow::BzselcolClick);
    connect(BReturn, &QToolButton::clicked, this, &MasterListWindow::BreturnClick);
}

QString MasterListWindow::layoutKey() const
{
    // After setUpPickMode, Formname's text is pickTitle. Export and grid settings therefore use
    // the same key as the picker's LoadGridLayout.
    return Formname ? Formname->text() : windowTitle();
}

void MasterListWindow::openAsWorkingWindow()
{
    if (ComboBox1)
        ComboBox1->setCurrentIndex(0);
    // A picker may have left the shared dataset on its query (records not paused); the
    // working window lists every record, so a paused one can be found and resumed.
    if (Dataset *ds = dataset()) {
        // The dataset is closed first so that the new SQL applies on the next open.
        ds->close();
        ds->setSql(m_kind.listSql());
        ds->open();
    }
    // Runs after the query, so the buttons match whether the new list is empty.
    FormActivate();
}

int MasterListWindow::pickerWidth(int columnWidths)
{
    // For example, widths of 200 give 350, widths of 400 give 445 and widths of 700 give 600.
    return PickerWidth(columnWidths);
}

int MasterListWindow::pickerWidth() const
{
    int sum = 0;
    // Code tables count hidden columns as well; the other kinds count only the visible ones.
    if (m_kind.widthCountsHidden) {
        for (int c = 0; c < Grid->gridColumnCount(); ++c)
            sum += Grid->columnWidthOf(c);
    } else {
        for (int c : Grid->visibleColumns())
            sum += Grid->columnWidthOf(c);
    }
    return pickerWidth(sum);
}

void MasterListWindow::setUpPickMode()
{
    setWindowTitle(m_kind.pickTitle);
    setSizeGripEnabled(true);
    if (Formname)
        Formname->setText(m_kind.pickTitle);
    if (ComboBox1)
        ComboBox1->setCurrentIndex(0);
    // Applied even when the kind has a footer.
    Grid->setFooterRowCount(0);
    // A picker keeps a layout of its own, apart from the working window's.
    LoadGridLayout(m_kind.pickTitle, *Grid);
    if (Panel2)
        Panel2->hide();
    ToolbarSep971->show();
    BSelect->show();
    BSelect->setEnabled(true);
}

void MasterListWindow::placePicker()
{
    PlacePicker(*this, pickerWidth());
}

void MasterListWindow::openPickQuery(const QString &text, bool anyCase)
{
    Dataset *ds = dataset();
    if (!ds)
        return;
    // The dataset is closed first so that the picker's SQL takes effect.
    ds->close();
    ds->setSql(m_kind.pickSql());
    ds->open();
    // PartialKey matches the text at the start of the field; letter case is ignored only with
    // `anyCase`.
    const Dataset::LocateOptions how = anyCase ? Dataset::PartialKey | Dataset::CaseInsensitive
                                               : Dataset::LocateOptions(Dataset::PartialKey);
    // The second field is searched only when the first finds nothing. For example, "zg" with
    // anyCase finds no name but matches pinyin "ZGX"; with no match in either field, or with empty
    // text, the cursor goes to the first row.
    if (text.isEmpty() || (!ds->locate(m_kind.firstPickField, Value(text), how)
                           && !ds->locate(m_kind.secondPickField, Value(text), how)))
        ds->first();
}

void MasterListWindow::preparePicker(const QString &text, bool anyCase)
{
    setUpPickMode();
    openPickQuery(text, anyCase);
    // Sized with the pick query open: the columns' default widths come from the dataset's
    // fields, so a picker sized before would open narrower the first time than the next.
    placePicker();
    FormActivate();
}

void MasterListWindow::FormActivate()
{
    const Dataset *ds = dataset();
    // No dataset, a closed dataset and an empty dataset all count as empty.
    const bool empty = !ds || !ds->isActive() || ds->isEmpty();
    if (empty) {
        BSelect->setEnabled(false);
        Bcut->setEnabled(false);
        Bedit->setEnabled(false);
        Bsaveto->setEnabled(false);
    } else {
        // Even with records, 选定 is enabled only in pick mode.
        BSelect->setEnabled(isPicker());
        Bcut->setEnabled(true);
        Bedit->setEnabled(true);
        Bsaveto->setEnabled(true);
    }
    // The context menu follows the buttons' new state.
    m_mirror->sync();
}

void MasterListWindow::gltjChange()
{
    Dataset *ds = dataset();
    if (!ds || !gltj)
        return;
    const QString text = gltj->text();
    // An item index only while the text is one of the items: typed over, the column is
    // unknown and the previous expression stays.
    const int i = ComboBox1->findText(ComboBox1->currentText());
    try {
        // Text of spaces only clears the filter. Other text is applied as typed, without trimming.
        if (text.trimmed().isEmpty())
            ListFilter::apply(*ds, QString(), QString());
        else if (i >= 0 && i < m_kind.filters.size())
            ListFilter::apply(*ds, m_kind.filters[i].column, text);
        else if (!ds->filterText().isEmpty())
            ds->setFiltered(true);
    } catch (const DbError &) {
        // The filter line never raises: the list stays as it was.
    }
    FormActivate();
}

void MasterListWindow::BaddClick()
{
    // A list closed under the window (a picker of the same table let it go) takes no new row.
    const Dataset *ds = dataset();
    if (!ds || !ds->isActive())
        return;
    // Adding always runs as editable.
    m_kind.editDialog(this, true, true);
    FormActivate();
}

void MasterListWindow::BeditClick()
{
    const Dataset *ds = dataset();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    // `editable` follows Bedit, which FormActivate enables whenever there are records.
    m_kind.editDialog(this, false, Bedit->isEnabled());
}

void MasterListWindow::BcutClick()
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    // With a single record, the cursor is set on it before the row is read.
    if (ds->recordCount() < 2)
        ds->first();
    // The record as the file holds it, with the columns of its table.
    MasterValues stored;
    const std::vector<Value> row = ds->storedCurrentRow();
    const QString table = MasterTableName(m_kind.table);
    // Only fields that are not lookups and that come from this window's table are kept, matched
    // without regard to case. Each is paired by its origin column with the value at the same index
    // of the stored row.
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const FieldDef &f = ds->fields()[i];
        if (!f.isLookup() && f.originTable.compare(table, Qt::CaseInsensitive) == 0)
            stored << std::pair{f.originColumn, row[size_t(i)]};
    }
    // Confirmation questions go to a message box over this window, and only a Yes counts as
    // agreement.
    BoxQuestions questions(this);
    // The delete runs against the dataset's connection, not through the dataset.
    const MasterResult r = DeleteMasterRecord(ds->connection(), m_kind.table, stored, questions);
    // Refused and Failed show the result's message; any other outcome that is not Done only
    // refreshes the buttons.
    if (r.outcome == MasterResult::Refused || r.outcome == MasterResult::Failed)
        Messages::warning(r.message, this);
    else if (r.outcome == MasterResult::Done && ds->isActive()) // the list may have closed under the box
        ds->deleteWritten();
    FormActivate();
}

void MasterListWindow::BsavetoClick()
{
    ExportGrid(layoutKey(), *Grid);
}

void MasterListWindow::BzselcolClick()
{
    EditGridLayout(layoutKey(), *Grid);
}

void MasterListWindow::GridSortMarkingChanged()
{
    ApplyGridSort(*Grid);
}

void MasterListWindow::BSelectClick()
{
    // Set before done(), so that FormClose sees the choice and leaves the dataset open.
    m_chosen = true;
    done(mrOk);
}

void MasterListWindow::BreturnClick()
{
    m_chosen = false;
    // A picker is a top-level window and ends with mrAbort; a working window placed inside a panel
    // is only closed.
    if (isWindow())
        done(mrAbort);
    else
        close();
}

void MasterListWindow::GridDblClick()
{
    if (isPicker()) {
        m_chosen = true;
        done(mrOk);
    } else {
        BeditClick();
    }
}

void MasterListWindow::FormClose()
{
    // The shared dataset is closed only when no choice was made and the kind asks for it; goods
    // keeps DataKcsp open.
    if (!m_chosen && m_kind.closeWithoutChoice)
        if (Dataset *ds = dataset())
            ds->close();
}

void MasterListWindow::done(int result)
{
    // FormClose runs before QDialog::done, while m_chosen still holds this close's answer.
    FormClose();
    QDialog::done(result);
}

void MasterListWindow::closeEvent(QCloseEvent *e)
{
    // Shown, the dialog answers a close as a rejection, which comes through done(); a
    // working window inside a hidden panel is closed without it.
    if (!isVisible())
        FormClose();
    QDialog::closeEvent(e);
}

void MasterListWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Focus starts in the grid, so Enter goes to enterPressed and arrow keys move through the
    // rows.
    Grid->setFocus(Qt::OtherFocusReason);
}

} // namespace kvl
