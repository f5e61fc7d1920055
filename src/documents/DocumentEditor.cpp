// Building the document editors' frame, the staff picker and the close codes.
#include "DocumentEditor.h"

#include "AccessibleBuddy.h"
#include "ButtonEdit.h"
#include "CalendarDropDown.h"
#include "CancelKey.h"
#include "CentreOnMainWindow.h"
#include "DataGrid.h"
#include "DataLink.h"
#include "Dataset.h"
#include "DbDateEdit.h"
#include "DbEdit.h"
#include "DocumentSave.h"
#include "EditButton.h"
#include "EnterAsTab.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "PickMode.h"
#include "ProgramSession.h"
#include "Tables.h"
#include "datakvl.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace kvl {

namespace {

// The fixed size of both editors (the business window makes them 720 wide).
constexpr int kWidth = 720;
// Only the width changes later: fitWidthToColumns() may widen the window once it is shown, but the
// height stays 470.
constexpr int kHeight = 470;

// A right-aligned caption made the accessible buddy of `box`; the caller places it in a layout.
QLabel *boxLabel(const QString &text, QWidget *box, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AccessibleBuddy::attach(l, box);
    return l;
}

QPushButton *closeButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(96);
    // Enter belongs to the boxes and the grid, never to a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

// CustomizeWindowHint with these explicit hints gives a title bar with only the system menu and
// the close box.
DocumentEditor::DocumentEditor(const QString &objectName, const QString &n1Caption, const QString &n2Caption,
                               QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(objectName);
    build(n1Caption, n2Caption);
}

DocumentEditor::~DocumentEditor() = default;

void DocumentEditor::build(const QString &n1Caption, const QString &n2Caption)
{
    Formname = new QLabel(this);
    Formname->setObjectName(QStringLiteral("Formname"));
    QFont heading = Formname->font();
    // The heading is bold and 1.8 times the dialog font, so 9 pt becomes 16.2 pt.
    heading.setPointSizeF(heading.pointSizeF() * 1.8);
    heading.setBold(true);
    Formname->setFont(heading);
    m_headingRow = new QHBoxLayout;
    m_headingRow->addStretch(1);
    m_headingRow->addWidget(Formname);
    m_headingRow->addStretch(1);

    zdrq = new DbDateEdit(this);
    zdrq->setObjectName(QStringLiteral("zdrq"));
    zdrq->setFixedWidth(130);
    m_calendar = CalendarDropDown::attach(zdrq);
    // Picking a day in the calendar moves the focus on from the date box, as Tab would.
    connect(m_calendar, &CalendarDropDown::closedUp, this, [this] { focusNextFrom(zdrq); });
    dh = new DbEdit(this);
    dh->setObjectName(QStringLiteral("dh"));
    dh->setFixedWidth(150);

    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(6);
    boxes->addWidget(boxLabel(QStringLiteral("日期"), zdrq, this));
    boxes->addWidget(zdrq);
    boxes->addSpacing(18);
    boxes->addWidget(boxLabel(QStringLiteral("单号"), dh, this));
    boxes->addWidget(dh);
    boxes->addStretch(1);
    m_boxRow = boxes;

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setAccessibleName(QStringLiteral("商品明细"));
    Grid->setReadOnly(false);
    Grid->setFooterRowCount(1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(n1Caption);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    N2 = PopupMenu1->addAction(n2Caption);
    N2->setObjectName(QStringLiteral("N2"));
    N2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The shortcuts work while the grid has the focus, as the menu's keys did.
    for (QAction *a : {N1, N2}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Grid->addAction(a);
    }
    Grid->setPopupMenu(PopupMenu1);

    yw = new ButtonEdit(this);
    yw->setObjectName(QStringLiteral("yw"));
    yw->setFixedWidth(150);
    // Enter in the staff box triggers its button too, and that ends in ywButtonClick(); the
    // tooltip only names the key.
    yw->setEnterTriggers(true);
    yw->button()->action()->setToolTip(QStringLiteral("F4"));
    connect(yw->button(), &EditButton::clicked, this, &DocumentEditor::ywButtonClick);
    bz = new DbEdit(this);
    bz->setObjectName(QStringLiteral("bz"));

    auto *lower = new QHBoxLayout;
    lower->setSpacing(6);
    lower->addWidget(boxLabel(QStringLiteral("员工姓名"), yw, this));
    lower->addWidget(yw);
    lower->addSpacing(18);
    lower->addWidget(boxLabel(QStringLiteral("备注"), bz, this));
    lower->addWidget(bz, 1);

    Bprint = closeButton("Bprint", QStringLiteral("打印(&Prt)"), this);
    Bsave = closeButton("Bsave", QStringLiteral("保存(&Save)"), this);
    RzBitBtn2 = closeButton("RzBitBtn2", QStringLiteral("取消(&Esc)"), this);
    // The buttons never close the dialog themselves: each passes its close code to the overridden
    // done(), which closes only when the derived editor agrees.
    connect(Bprint, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Bsave, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { done(mrAbort); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Bprint);
    buttons->addWidget(Bsave);
    buttons->addWidget(RzBitBtn2);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(12, 10, 12, 10);
    frame->setSpacing(8);
    frame->addLayout(m_headingRow);
    frame->addLayout(boxes);
    frame->addWidget(Grid, 1);
    frame->addLayout(lower);
    frame->addLayout(buttons);

    setTabOrder(zdrq, dh);
    setTabOrder(dh, Grid);
    setTabOrder(Grid, yw);
    setTabOrder(yw, bz);
    setTabOrder(bz, Bprint);
    setTabOrder(Bprint, Bsave);
    setTabOrder(Bsave, RzBitBtn2);

    EnterAsTab::install(this);
    // Esc is tied to the cancel button, so it closes with mrAbort like a click.
    CancelKey::attach(RzBitBtn2, this);
    setFixedSize(kWidth, kHeight);
}

void DocumentEditor::bindDocument(Dataset *header, Dataset *details)
{
    // The datasets are kept for header(), details() and isOpen(); until this runs, isOpen() is
    // false.
    m_header = header;
    m_details = details;
    zdrq->bind(header, Sfk::date);
    dh->bind(header, Sfk::number);
    bz->bind(header, Sfk::note);
    Grid->setDataset(details);
}

void DocumentEditor::setHeading(const QString &text, const QColor &colour)
{
    Formname->setText(text);
    QPalette p = Formname->palette();
    // An invalid colour takes the dialog's own text colour, so a heading coloured earlier can be
    // reset.
    p.setColor(QPalette::WindowText, colour.isValid() ? colour : palette().color(QPalette::WindowText));
    Formname->setPalette(p);
}

void DocumentEditor::setStaffName(const QString &name)
{
    yw->setText(name);
}

QString DocumentEditor::staffName() const
{
    return yw->text();
}

void DocumentEditor::setDate(const QDate &day)
{
    // The day goes through the box's data link into the header, as a date-time at the start of
    // that day.
    zdrq->dataLink()->write(Value::dateTime(day.startOfDay()));
}

QDate DocumentEditor::date() const
{
    // Committing first writes typed but unwritten text into the header; a null value gives an
    // invalid QDate.
    zdrq->commit();
    const Value v = zdrq->dataLink()->value();
    return v.isNull() ? QDate() : v.toDateTime().date();
}

bool DocumentEditor::commitBoxes()
{
    return DataLink::updateAll(this);
}

void DocumentEditor::ywButtonClick()
{
    // While the editor is closing or its datasets are closed, the picker is not opened.
    if (!isOpen())
        return;
    // isOpen() is checked again after the picker, because a close posted while it ran may have
    // closed the editor; the choice is read from the staff dataset's current row.
    if (PickStaff(yw->text(), this) && isOpen()) {
        const Dataset &staff = session().data()->DataDm_zg;
        yw->setText(staff.value(Staff::name).toString());
        m_staffId = staff.value(Staff::id).toInt();
        staffChosen(m_staffId);
    }
    focusNextFrom(yw);
}

void DocumentEditor::focusNextFrom(QWidget *from)
{
    from->setFocus(Qt::OtherFocusReason);
    focusNextChild();
}

bool DocumentEditor::isOpen() const
{
    // This is false until bindDocument() has run, while done() runs a close routine, and once
    // either dataset is closed.
    return isVisible() && !m_closing && m_header && m_header->isActive() && m_details && m_details->isActive();
}

void DocumentEditor::done(int result)
{
    // A question asked while closing cannot start a second close, and a picker still
    // running over the editor goes on to write into its document: a close posted
    // meanwhile (Esc) waits for the clerk to leave the picker first.
    if (m_closing || ModalRunner::runsUnder(this))
        return;
    // m_closing and m_closeCode hold only while the routine runs; closeCode() reads them from
    // inside it.
    m_closing = true;
    m_closeCode = result;
    bool mayClose = false;
    try {
        // mrOk and mrYes run the save; every other code, such as mrAbort or mrCancel, runs the
        // leave check.
        mayClose = result == mrOk || result == mrYes ? saveDocument() : canLeaveDocument();
    } catch (...) {
        // The flags are reset before the exception goes on, so a later close is not blocked for
        // good.
        m_closing = false;
        m_closeCode = mrNone;
        throw;
    }
    m_closing = false;
    m_closeCode = mrNone;
    if (mayClose)
        QDialog::done(agreedCloseCode(result));
}

void DocumentEditor::noteSave(const DocumentSaveResult &result)
{
    if (result.outcome == DocumentSaveResult::Saved) {
        // m_saved stays true once set; a refused or failed save keeps the old stamp.
        m_saved = true;
        m_stamp = result.stamp;
    }
}

void DocumentEditor::reject()
{
    // The close box and reject() go through done() with mrCancel, so they also need
    // canLeaveDocument() to agree.
    done(mrCancel);
}

void DocumentEditor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The width is fitted once the grid is shown, and only then is the dialog centred on its final
    // size.
    fitWidthToColumns();
    CentreOnMainWindow(this);
}

void DocumentEditor::fitWidthToColumns()
{
    // Columns sized for amounts of a hundred million may not fit the form's width: the
    // window grows so the lines show whole without scrolling sideways.
    int columns = 0;
    for (int c : Grid->visibleColumns())
        columns += Grid->columnWidthOf(c);
    // chrome is all width outside the grid's viewport. A scroll bar not yet shown is counted in
    // case it appears. For example, width 720, viewport 680 and a 17-pixel bar give chrome 57;
    // columns of 700 then need 757 > 720, so the window becomes 757 wide and never narrower.
    int chrome = width() - Grid->viewport()->width();
    if (!Grid->verticalScrollBar()->isVisible())
        chrome += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
    if (columns + chrome > width())
        setFixedSize(columns + chrome, height());
}

} // namespace kvl
