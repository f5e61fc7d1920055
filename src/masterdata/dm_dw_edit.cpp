// The partner dialog's rows, counter and pinyin button.
#include "dm_dw_edit.h"

#include "CreditLimits.h"
#include "HelpTopic.h"
#include "ProgramSession.h"
#include "Tables.h"
#include "datakvl.h"

namespace kvl {

// Builds the description that RecordEditDialog works from: which dataset and table the dialog
// edits, which fields hold the code and name, the ordered rows of controls, and one side value
// (the credit limit) that is not a field of the record but is read and written by record id
// through CreditLimits.
RecordEditForm TFMdm_wldw_edit::form()
{
    RecordEditForm f;
    f.objectName = QStringLiteral("TFMdm_wldw_edit");
    f.title = Partner::table;
    // The dataset is looked up when the lambda is called, not when the form is built, so a session
    // without data gives a null dataset instead of a pointer taken too early.
    f.dataset = [] { return session().data() ? &session().data()->DataDm_dw : nullptr; };
    f.table = MasterTable::Partners;
    f.codeField = Partner::code;
    f.nameField = Partner::name;
    f.pinyinCaption = QStringLiteral("“单位名称”的拼音简码(&P)");
    using R = EditRow;
    using namespace Partner;
    // Rows appear in this order; the address row has an empty caption and is placed beside the
    // postcode row, whose caption "邮编地址" covers both.
    f.rows = {
        R::make(R::Text, "RzDBEdit1", code, code, "Label1").tipColour().fixed(200),
        R::make(R::Text, "RzDBEdit2", name, name, "Label2").tipColour().hint("单位名称或个人姓名"),
        R::make(R::Text, "RzDBEdit3", contact, contact, "Label3"),
        R::make(R::Text, "RzDBEdit4", phone, phone, "Label4"),
        R::make(R::Text, "RzDBEdit5", postcode, "邮编地址", "Label5").fixed(80),
        R::make(R::Text, "RzDBEdit6", address, QString()).beside(),
        R::make(R::Check, "RzDBCheckBox1", paused, "暂停使用"),
        R::make(R::Memo, "RzDBMemo1", note, "备注：", "Label6"),
    };
    SideValue limit;
    limit.objectName = QStringLiteral("xyed");
    limit.label = Computed::creditLimit;
    limit.labelName = QStringLiteral("Label7");
    limit.width = 160;
    limit.read = [](Connection &conn, qint64 id) { return CreditLimits::shown(CreditLimits::read(conn, id)); };
    // An empty string accepts the text; otherwise the error text from CreditLimits::parse is
    // returned as the refusal.
    limit.refusal = [](const QString &text) {
        std::optional<qint64> value;
        QString error;
        return CreditLimits::parse(text, &value, &error) ? QString() : error;
    };
    // Parses the text again to get the value to store, starting from an empty optional; parse's
    // own result is not checked here.
    limit.write = [](Connection &conn, qint64 id, const QString &text) {
        std::optional<qint64> value;
        QString error;
        CreditLimits::parse(text, &value, &error);
        CreditLimits::write(conn, id, value);
    };
    // Does nothing when the session has no data.
    limit.saved = [] {
        if (session().data()) {
            // The list shows the new limit at once.
            session().data()->DataXyed.close();
            session().data()->DataXyed.open();
        }
    };
    f.side = limit;
    return f;
}

TFMdm_wldw_edit::TFMdm_wldw_edit(QWidget *parent)
    : RecordEditDialog(form(), parent)
{
    HelpTopic::set(this, QStringLiteral("partners.html"));
}

} // namespace kvl
