// Building the dialog from its form, and the save, leave and move routines every
// master-data dialog shares.
#include "RecordEditDialog.h"

#include "AccessibleBuddy.h"
#include "CancelKey.h"
#include "CodeTablePicker.h"
#include "Connection.h"
#include "DataLink.h"
#include "Dataset.h"
#include "DbButtonEdit.h"
#include "DbCheckBox.h"
#include "DbEdit.h"
#include "DbErrorText.h"
#include "DbLineEdit.h"
#include "DbMemo.h"
#include "DbNumericEdit.h"
#include "EnterAsTab.h"
#include "Messages.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "TextBlanks.h"
#include "WaitCursor.h"
#include "ZPY.h"
#include "datakvl.h"

#include <optional>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace kvl {

namespace {

// Passed to DbErrorText when a database error during a save is turned into the warning text.
const QString kContext = QStringLiteral("基础资料");

QToolButton *speedButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Speed buttons take no focus, so the box being typed in keeps it (and its text).
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Dispatches on the widget's class through qobject_cast; a widget of none of the three classes, or
// a null one from an unknown objectName, is left unbound without complaint.
void bindControl(QWidget *w, Dataset *d, const QString &field)
{
    if (auto *e = qobject_cast<DbLineEdit *>(w))
        e->bind(d, field);
    else if (auto *m = qobject_cast<DbMemo *>(w))
        m->bind(d, field);
    else if (auto *c = qobject_cast<DbCheckBox *>(w))
        c->bind(d, field);
}

} // namespace

// The controls are built before binding so that bindRecord finds each row's widget in m_controls;
// with no dataset getter in the form the dialog stays unbound until a subclass calls bindRecord.
RecordEditDialog::RecordEditDialog(RecordEditForm form, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , m_form(std::move(form))
{
    setObjectName(m_form.objectName);
    setWindowTitle(m_form.title);
    build();
    if (m_form.dataset)
        bindRecord(m_form.dataset());
}

RecordEditDialog::~RecordEditDialog()
{
    // A dialog that goes away without being closed leaves no record half edited behind.
    if (editing())
        m_dataset->cancel();
}

// Lays out one grid row per EditRow, labels right-aligned in column 0 and a horizontal line of
// controls in column 1; a besidePrevious row joins the line before it. m_order gathers the widgets
// in creation order and becomes the tab order.
void RecordEditDialog::build()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    QHBoxLayout *line = nullptr;
    QList<QHBoxLayout *> lines;
    // Starts at -1 so the first ++row places the first row at grid row 0.
    int row = -1;
    const QPalette tipPalette = QToolTip::palette();

    for (const EditRow &r : std::as_const(m_form.rows)) {
        QWidget *w = nullptr;
        switch (r.kind) {
        case EditRow::Text:
            w = new DbEdit(this);
            break;
        case EditRow::Pick: {
            auto *b = new DbButtonEdit(this);
            b->setToolTip(QStringLiteral("F4"));
            b->setEnterTriggers(true);
            // The lambda captures b so the handler knows which pick box's button was pressed.
            connect(b->button(), &EditButton::clicked, this, [this, b] { pickButtonClicked(b); });
            w = b;
            break;
        }
        case EditRow::Numeric: {
            auto *n = new DbNumericEdit(this);
            if (!r.displayFormat.isEmpty())
                n->setDisplayFormat(r.displayFormat);
            w = n;
            break;
        }
        case EditRow::Check:
            w = new DbCheckBox(r.label, this);
            break;
        case EditRow::Memo: {
            auto *m = new DbMemo(this);
            m->setMaxLength(1000);
            m->setEnterMovesFocus(true);
            m->setFixedHeight(72);
            w = m;
            break;
        }
        }
        // The objectName also keys m_controls and m_labels; QHash::insert replaces, so two rows
        // sharing a name leave only the later widget reachable through control().
        w->setObjectName(r.objectName);
        if (r.highlighted) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, tipPalette.color(QPalette::ToolTipBase));
            p.setColor(QPalette::Text, tipPalette.color(QPalette::ToolTipText));
            w->setPalette(p);
        }
        if (r.width > 0)
            w->setFixedWidth(r.width);
        m_controls.insert(r.objectName, w);
        m_order << w;

        // Needs an existing line: a besidePrevious flag on the very first row is ignored and that
        // row starts a grid row of its own.
        if (r.besidePrevious && line) {
            // No caption of its own: named by its field, as the list's column title reads.
            if (r.label.isEmpty())
                w->setAccessibleName(r.field);
            // Stretch 0 for a fixed-width box and 1 otherwise; the loop after the rows reads these
            // factors to decide whether a line needs trailing stretch.
            line->addWidget(w, r.width > 0 ? 0 : 1);
            continue;
        }
        ++row;
        // A check box shows r.label as its own text, so no separate label is made for it.
        if (r.kind != EditRow::Check) {
            auto *label = new QLabel(r.label, this);
            if (!r.labelName.isEmpty())
                label->setObjectName(r.labelName);
            label->setToolTip(r.labelHint);
            // Memo labels sit at the top because the memo is 72 pixels tall.
            label->setAlignment(r.kind == EditRow::Memo ? Qt::AlignRight | Qt::AlignTop : Qt::AlignRight | Qt::AlignVCenter);
            AccessibleBuddy::attach(label, w);
            m_labels.insert(r.objectName, label);
            grid->addWidget(label, row, 0);
        }
        line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(w, r.width > 0 ? 0 : 1);
        grid->addLayout(line, row, 1);

        // The pinyin button goes only beside the first row whose field is codeField, and only when
        // a caption is given; the null check stops a second one.
        if (!m_form.pinyinCaption.isEmpty() && r.field == m_form.codeField && !SpeedButton3) {
            SpeedButton3 = speedButton(QStringLiteral("SpeedButton3"), m_form.pinyinCaption, this);
            connect(SpeedButton3, &QToolButton::clicked, this, &RecordEditDialog::SpeedButton3Click);
            line->addWidget(SpeedButton3);
        }
        lines << line;
    }
    // The side value gets its own grid row after all EditRows; it is a plain QLineEdit, not bound
    // to the dataset, and its text is handled by showSide, sideChanged and sideWrite.
    if (m_form.side) {
        const SideValue &sv = *m_form.side;
        m_side = new QLineEdit(this);
        m_side->setObjectName(sv.objectName);
        m_side->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (sv.width > 0)
            m_side->setFixedWidth(sv.width);
        auto *label = new QLabel(sv.label, this);
        if (!sv.labelName.isEmpty())
            label->setObjectName(sv.labelName);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        AccessibleBuddy::attach(label, m_side);
        m_labels.insert(sv.objectName, label);
        m_controls.insert(sv.objectName, m_side);
        m_order << m_side;
        grid->addWidget(label, ++row, 0);
        line = new QHBoxLayout;
        line->addWidget(m_side, sv.width > 0 ? 0 : 1);
        grid->addLayout(line, row, 1);
        lines << line;
    }
    // Rows of fixed-width boxes keep them at the left; a stretching box fills its row.
    for (QHBoxLayout *l : std::as_const(lines)) {
        // One item with positive stretch means a box already fills the row, so no spacer is added.
        bool stretches = false;
        for (int k = 0; k < l->count(); ++k)
            stretches = stretches || l->stretch(k) > 0;
        if (!stretches)
            l->addStretch(1);
    }

    SpeedButton1 = speedButton(QStringLiteral("SpeedButton1"), QStringLiteral("上一条记录(&U)"), this);
    SpeedButton2 = speedButton(QStringLiteral("SpeedButton2"), QStringLiteral("下一条记录(&M)"), this);
    // Holding a move button repeats it, first after 400 ms and then every 120 ms; each repeat is a
    // full moveTo, questions included.
    for (QToolButton *b : {SpeedButton1, SpeedButton2}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(120);
    }
    connect(SpeedButton1, &QToolButton::clicked, this, &RecordEditDialog::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &RecordEditDialog::SpeedButton2Click);

    RzBitBtn1 = new QPushButton(QStringLiteral("确定(&Yes)"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn2 = new QPushButton(QStringLiteral("取消(&Esc)"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    for (QPushButton *b : {RzBitBtn1, RzBitBtn2})
        b->setMinimumWidth(88);
    // Both buttons go through done: OK saves, Cancel asks about unsaved changes; mrAbort keeps
    // Cancel apart from the close box, which arrives as mrCancel through reject.
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { done(mrAbort); });
    m_order << RzBitBtn1 << RzBitBtn2;

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(14, 14, 14, 12);
    frame->setSpacing(12);
    frame->addLayout(grid);
    frame->addLayout(buttons);
    // A fixed border: the dialog is as large as its contents need.
    frame->setSizeConstraint(QLayout::SetFixedSize);

    // Chains each widget to the next: data rows, side box, then OK and Cancel. The speed buttons
    // take no focus and are not in the chain.
    for (int i = 1; i < m_order.size(); ++i)
        setTabOrder(m_order[i - 1], m_order[i]);

    EnterAsTab::install(this);
    CancelKey::attach(RzBitBtn2, this);
}

// Binds each row under its current field, so a setRowField change takes effect only when
// bindRecord runs after it.
void RecordEditDialog::bindRecord(Dataset *dataset)
{
    m_dataset = dataset;
    for (const EditRow &r : std::as_const(m_form.rows))
        bindControl(m_controls.value(r.objectName), dataset, r.field);
}

// Changes every row carrying that objectName; controls already bound keep their old field until
// bindRecord is called again.
void RecordEditDialog::setRowField(const QString &objectName, const QString &field)
{
    for (EditRow &r : m_form.rows)
        if (r.objectName == objectName)
            r.field = field;
}

// The first row editing the field wins; the side box is not a row, so it is never found here.
QWidget *RecordEditDialog::controlFor(const QString &field) const
{
    for (const EditRow &r : std::as_const(m_form.rows))
        if (r.field == field)
            return control(r.objectName);
    return nullptr;
}

QWidget *RecordEditDialog::firstControl() const
{
    return m_order.isEmpty() ? nullptr : m_order.first();
}

bool RecordEditDialog::editing() const
{
    // False without a dataset; true only in edit or insert state, the states cancel() backs out
    // of.
    return m_dataset && (m_dataset->state() == Dataset::State::Edit || m_dataset->state() == Dataset::State::Insert);
}

void RecordEditDialog::setDataControlsEnabled(bool enabled)
{
    // OK and Cancel stay enabled so a read-only record can still be closed; SpeedButton3 is not in
    // m_order and is handled on its own.
    for (QWidget *w : std::as_const(m_order))
        if (w != RzBitBtn1 && w != RzBitBtn2)
            w->setEnabled(enabled);
    if (SpeedButton3)
        SpeedButton3->setEnabled(enabled);
}

void RecordEditDialog::startAdding()
{
    // The new record is in insert state, for which showSide reads nothing and clears the box;
    // moving to another record is switched off meanwhile.
    m_dataset->append();
    showSide();
    SpeedButton1->setEnabled(false);
    SpeedButton2->setEnabled(false);
}

bool RecordEditDialog::startChanging(bool editable)
{
    // An inactive or empty dataset has no current record to edit.
    if (!m_dataset || !m_dataset->isActive() || m_dataset->isEmpty())
        return false;
    m_dataset->edit();
    showSide();
    setDataControlsEnabled(editable);
    return true;
}

int RecordEditDialog::runAdding()
{
    startAdding();
    return ModalRunner::exec(*this);
}

int RecordEditDialog::runChanging(bool editable)
{
    // No record to change: the dialog is not shown and mrNone comes back.
    if (!startChanging(editable))
        return mrNone;
    return ModalRunner::exec(*this);
}

void RecordEditDialog::focusFirst()
{
    if (QWidget *w = firstControl())
        w->setFocus(Qt::OtherFocusReason);
}

void RecordEditDialog::trimFields()
{
    // Only the table's listed fields, and only text values; a value is written back only when
    // trimming altered it.
    for (const QString &f : MasterTrimmedFields(m_form.table)) {
        const Value v = m_dataset->value(f);
        if (v.type() != ValueType::Text)
            continue;
        const QString t = trimBlanks(v.toString());
        if (t != v.toString())
            m_dataset->setValue(f, Value(t));
    }
}

// Keeps the dataset fields whose origin table matches the table name case-insensitively and that
// have an origin column, skipping lookups; row is indexed by field position, so it must follow the
// dataset's field order. With toStore a null or empty text becomes '', without it a null stays
// null.
MasterValues RecordEditDialog::tableValues(const std::vector<Value> &row, bool toStore) const
{
    const QString table = MasterTableName(m_form.table);
    MasterValues out;
    const QList<FieldDef> &fields = m_dataset->fields();
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields[i];
        if (f.isLookup() || f.originColumn.isEmpty() || f.originTable.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // The file keeps an empty text as '', as the dataset itself would write it.
        const Value &v = row[size_t(i)];
        const bool emptyText = f.type == ValueType::Text && (v.isNull() || v.toString().isEmpty());
        out << std::pair{f.originColumn, toStore && emptyText ? Value(QStringLiteral("")) : v};
    }
    return out;
}

MasterSideWrite RecordEditDialog::sideWrite() const
{
    if (!m_side)
        return {};
    // The box text is captured when sideWrite is called, so the writer stores that text even if
    // the box changes later.
    return [this, text = m_side->text()](Connection &conn, qint64 id) { m_form.side->write(conn, id, text); };
}

bool RecordEditDialog::SaveRecord()
{
    if (!m_dataset)
        return true;
    // Boxes with text not yet written (the one typed in, or one left for this button) first.
    if (!DataLink::updateAll(this))
        return false;
    if (!sideAcceptable())
        return false;
    Dataset &ds = *m_dataset;
    // Nothing to store: the edit state is ended and no database call is made.
    if (!ds.modified() && !sideChanged()) {
        if (editing())
            ds.cancel();
        return true;
    }
    Connection &conn = ds.connection();
    // The error list describes this save's failure only, not an earlier one.
    conn.clearErrors();
    // Taken before the try block because the outcome handling below branches on it.
    const bool adding = ds.state() == Dataset::State::Insert;
    MasterResult r;
    try {
        // Only an insert shows the wait cursor; the optional ends with the try block, so the
        // warning below appears with the normal cursor.
        std::optional<WaitCursor> wait;
        if (adding)
            wait.emplace();
        trimFields();
        // The dataset refuses what does not fit a field, as when it wrote the row itself.
        const bool changed = ds.modified();
        // When only the side value changed, the stored row gives the values, so the record's
        // columns are written as they already were.
        const std::vector<Value> row = changed || adding ? ds.checkedRow() : ds.storedCurrentRow();
        const MasterValues values = tableValues(row, true);
        // A change passes both the stored old values and the new ones; an add passes only the new
        // values.
        r = adding ? AddMasterRecord(conn, m_form.table, values, sideWrite())
                   : ChangeMasterRecord(conn, m_form.table, tableValues(ds.storedCurrentRow(), false), values,
                                        sideWrite());
        // The dataset row is marked written only when it actually differed; after a side-only
        // change the cancel further down ends the edit state.
        if (r.outcome == MasterResult::Done && (adding || changed)) {
            // A nonzero id from the add is copied into the id field before the row is marked
            // written.
            if (adding && r.id)
                ds.setValue(QStringLiteral("id"), Value::integer(r.id));
            ds.postWritten();
        }
    } catch (const DbError &e) {
        // A database error is reported like a refused save, with the message shaped by DbErrorText
        // in this file's context.
        r.outcome = MasterResult::Failed;
        r.message = DbErrorText(e.message(), kContext);
    }
    if (r.outcome != MasterResult::Done) {
        // Nothing was stored: PH keeps its counter, the record stays as typed.
        Messages::warning(r.message, this);
        // After a failed add the focus always returns to the first box; after a failed change only
        // when the form asks for it.
        if (adding || m_form.focusFirstAfterRefusedChange)
            focusFirst();
        return false;
    }
    if (m_side && m_form.side->saved)
        m_form.side->saved();
    // A successful add returns false so the dialog stays open on a fresh empty record; the series
    // ends through Cancel or the close box.
    if (adding) {
        // The series goes on with the next empty record.
        ds.append();
        showSide();
        focusFirst();
        return false;
    }
    if (editing())
        ds.cancel();
    // Records the saved text as the baseline, so sideChanged reports no change afterwards.
    if (m_side)
        m_sideShown = m_side->text();
    return true;
}

bool RecordEditDialog::CanLeaveRecord()
{
    if (!m_dataset)
        return true;
    // A box typed wrong is asked about, not refused, on leaving; a save (Yes) refuses it.
    const bool unread = DbLineEdit::anyHoldsUnreadableText(this);
    // With unreadable text, updateAll is skipped because it would refuse; the record then counts
    // as changed and the user is asked instead.
    if (!unread && !DataLink::updateAll(this))
        return false;
    Dataset &ds = *m_dataset;
    const bool changed = unread || ds.modified() || sideChanged();
    // A new record with changes can only be kept or discarded here; Yes discards it and allows the
    // leave.
    if (ds.state() == Dataset::State::Insert && changed) {
        if (Messages::question(QStringLiteral("正在添加记录，确定放弃吗？"), this) != QMessageBox::Yes)
            return false;
        ds.cancel();
        showSide();
        return true;
    }
    if (changed) {
        // Yes leaves only when the save succeeds; No discards the edits and re-reads the side
        // value; Cancel keeps the user on the record.
        switch (Messages::questionWithCancel(QStringLiteral("当前数据已经更改，保存吗？"), this)) {
        case QMessageBox::Yes:
            return SaveRecord();
        case QMessageBox::No:
            ds.cancel();
            showSide();
            return true;
        default:
            return false;
        }
    }
    // Nothing changed: the edit state is ended quietly.
    if (editing())
        ds.cancel();
    return true;
}

void RecordEditDialog::moveTo(bool previous)
{
    if (!m_dataset || !m_dataset->isActive())
        return;
    // When the leave is refused the position stays, but the steps below still run on the current
    // record.
    if (CanLeaveRecord()) {
        if (previous)
            m_dataset->prior();
        else
            m_dataset->next();
    }
    // edit() is skipped on an empty dataset, which has no record to edit.
    if (!m_dataset->isEmpty())
        m_dataset->edit();
    showSide();
    updateMoveButtons();
}

void RecordEditDialog::showSide()
{
    if (!m_side)
        return;
    QString text;
    // In insert state, or with an inactive or empty dataset, the box is cleared rather than read.
    if (m_dataset && m_dataset->isActive() && !m_dataset->isEmpty() && m_dataset->state() != Dataset::State::Insert) {
        try {
            text = m_form.side->read(m_dataset->connection(), m_dataset->value(QStringLiteral("id")).toInt());
        } catch (const DbError &) {
            // Shown empty; a save then writes what the user typed.
        }
    }
    m_side->setText(text);
    // The shown text becomes the baseline sideChanged compares against.
    m_sideShown = text;
}

bool RecordEditDialog::sideChanged() const
{
    // Compared trimmed: "100 " against "100" counts as unchanged.
    return m_side && m_side->text().trimmed() != m_sideShown.trimmed();
}

bool RecordEditDialog::sideAcceptable()
{
    if (!m_side)
        return true;
    // An empty refusal means the text can be kept.
    const QString refusal = m_form.side->refusal(m_side->text());
    if (refusal.isEmpty())
        return true;
    Messages::warning(refusal, this);
    m_side->setFocus(Qt::OtherFocusReason);
    m_side->selectAll();
    return false;
}

void RecordEditDialog::updateMoveButtons()
{
    // recNo is treated as 1-based: on record 1 of 5 previous is off and next on; on 5 of 5 next is
    // off.
    SpeedButton1->setEnabled(m_dataset->recNo() > 1);
    SpeedButton2->setEnabled(m_dataset->recNo() < m_dataset->recordCount());
}

void RecordEditDialog::SpeedButton1Click()
{
    moveTo(true);
}

void RecordEditDialog::SpeedButton2Click()
{
    moveTo(false);
}

void RecordEditDialog::SpeedButton3Click()
{
    // The name is read from the box's text rather than the dataset, so a name typed but not yet
    // written counts; a missing control or one of another class makes the button do nothing.
    auto *name = qobject_cast<QLineEdit *>(controlFor(m_form.nameField));
    auto *code = qobject_cast<DbLineEdit *>(controlFor(m_form.codeField));
    if (!name || !code)
        return;
    // Written whole, also when longer than the code field: saving then says so.
    code->dataLink()->write(Value(GetPinyinCode(trimBlanks(name->text()), pyKeepOther)));
}

void RecordEditDialog::pickButtonClicked(DbButtonEdit *edit)
{
    const QString field = edit->dataLink()->fieldName();
    // No choice (nullopt) leaves the field untouched.
    if (const std::optional<QString> chosen = PickCodeTableValue(field, edit->text(), this))
        edit->dataLink()->write(Value(*chosen));
    // Chosen or not, the user goes on with the next box.
    edit->setFocus(Qt::OtherFocusReason);
    // Focusing the pick box first makes focusNextChild start from it, not from wherever the picker
    // left the focus.
    focusNextChild();
}

void RecordEditDialog::done(int result)
{
    // mrOk closes only on a successful save; after a successful add SaveRecord returns false, so
    // the dialog stays open. Every other code closes only when CanLeaveRecord agrees.
    const bool mayClose = result == mrOk ? SaveRecord() : CanLeaveRecord();
    if (mayClose)
        QDialog::done(result);
}

void RecordEditDialog::reject()
{
    // The close box goes through done as mrCancel, so unsaved changes are asked about there too.
    done(mrCancel);
}

void RecordEditDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centred on the window the user works in (the main window), not on the screen.
    QWidget *anchor = parentWidget() ? parentWidget()->window() : nullptr;
    if (!anchor)
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && !qobject_cast<QDialog *>(w) && w->isWindow()) {
                anchor = w;
                break;
            }
    if (anchor && anchor != this)
        move(anchor->frameGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    // The first control gets the focus only when no child already holds it, so an existing focus
    // is kept.
    if (QWidget *w = firstControl(); w && !focusWidget())
        w->setFocus(Qt::OtherFocusReason);
}

} // namespace kvl
