// What one record dialog consists of, as data: its title, dataset, the rows of labels and
// data controls in tab order, the table it writes (whose rules trim the fields and give
// the id) and the pinyin button. The partner, goods, staff and code-table dialogs differ
// only here.
#pragma once

#include "MasterData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kvl {

class Connection;
class Dataset;

struct EditRow
{
    enum Kind { Text, Pick, Numeric, Check, Memo };

    Kind kind = Text;
    QString objectName;        // RzDBEdit1, splb, RzDBNumericEdit1, RzDBCheckBox1, RzDBMemo1
    QString field;             // the dataset field the control edits
    QString label;             // the caption beside it; for a check box its own text
    QString labelName;         // objectName of the label; empty: none given
    QString labelHint{};       // tool tip of the label
    bool highlighted = false;  // code and name fields: the background of tool tips
    bool besidePrevious = false; // stands on the previous row, right of its control
    int width = 0;             // fixed width in pixels; 0: as wide as the row allows
    QString displayFormat{};   // overrides the field's format (numeric edits)

    static EditRow make(Kind kind, const QString &objectName, const QString &field, const QString &label,
                        const QString &labelName = QString())
    {
        return {.kind = kind, .objectName = objectName, .field = field, .label = label, .labelName = labelName};
    }
    EditRow &tipColour() { highlighted = true; return *this; }
    EditRow &fixed(int pixels) { width = pixels; return *this; }
    EditRow &hint(const QString &text) { labelHint = text; return *this; }
    EditRow &beside() { besidePrevious = true; return *this; }
    EditRow &format(const QString &f) { displayFormat = f; return *this; }
};

// A value kept beside the record in a table of its own, keyed by the record's id
// (a partner's credit limit): a box of its own below the rows, read when a record
// is shown, checked before the save and written in the save's transaction.
struct SideValue
{
    QString objectName;
    QString label;
    QString labelName;
    int width = 0;
    std::function<QString(Connection &, qint64 id)> read;       // the text shown
    std::function<QString(const QString &text)> refusal;        // why the text cannot be kept; empty: it can
    std::function<void(Connection &, qint64 id, const QString &text)> write;
    std::function<void()> saved; // after the transaction that wrote it committed
};

struct RecordEditForm
{
    QString objectName;        // TFMdm_wldw_edit
    QString title;             // 往来单位
    std::function<Dataset *()> dataset; // the shared dataset; may be bound later
    QString codeField;         // where the pinyin button writes
    QString nameField;         // what it reads
    MasterTable table = MasterTable::Partners; // where the record is written
    QString pinyinCaption;     // caption of SpeedButton3; empty: no pinyin button
    // After a refused change of an existing record the focus goes back to the first box.
    bool focusFirstAfterRefusedChange = true;
    QList<EditRow> rows;
    std::optional<SideValue> side;
};

} // namespace kvl
