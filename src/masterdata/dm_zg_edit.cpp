// The staff dialog's rows, counter and pinyin button.
#include "dm_zg_edit.h"

#include "HelpTopic.h"
#include "ProgramSession.h"
#include "Tables.h"
#include "datakvl.h"

namespace kvl {

// Builds the staff dialog's description: the DataDm_zg dataset, its code and name fields, the
// pinyin button's caption and the rows in display order.
RecordEditForm TFMdm_zg_edit::form()
{
    RecordEditForm f;
    f.objectName = QStringLiteral("TFMdm_zg_edit");
    f.title = Staff::table;
    f.dataset = [] { return session().data() ? &session().data()->DataDm_zg : nullptr; };
    f.table = MasterTable::Staff;
    f.codeField = Staff::code;
    f.nameField = Staff::name;
    f.pinyinCaption = QStringLiteral("“员工姓名”的拼音简码(&P)");
    using R = EditRow;
    using namespace Staff;
    // Only code and name take the tip colour and fixed widths.
    f.rows = {
        R::make(R::Text, "RzDBEdit1", code, code, "Label1").tipColour().fixed(120),
        R::make(R::Text, "RzDBEdit2", name, name, "Label2").tipColour().fixed(200),
        R::make(R::Text, "RzDBEdit3", phone, phone, "Label3"),
        R::make(R::Text, "RzDBEdit4", address, address, "Label4"),
        R::make(R::Check, "RzDBCheckBox1", paused, "暂停使用"),
        R::make(R::Memo, "RzDBMemo1", note, "备注：", "Label5"),
    };
    return f;
}

TFMdm_zg_edit::TFMdm_zg_edit(QWidget *parent)
    : RecordEditDialog(form(), parent)
{
    HelpTopic::set(this, QStringLiteral("staff.html"));
}

} // namespace kvl
