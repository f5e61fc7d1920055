// The partner dialog's rows, counter and pinyin button.
#include "dm_dw_edit.h"

#include "CreditLimits.h"
#include "HelpTopic.h"
#include "datakvl.h"

namespace kvl {

RecordEditForm TFMdm_wldw_edit::form()
{
    RecordEditForm f;
    f.objectName = QStringLiteral("TFMdm_wldw_edit");
    f.title = QStringLiteral("往来单位");
    f.dataset = [] { return DataModKvl ? &DataModKvl->DataDm_dw : nullptr; };
    f.codeField = QStringLiteral("单位编号");
    f.nameField = QStringLiteral("单位名称");
    f.trimmed = {QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("联系人"),
                 QStringLiteral("联系电话"), QStringLiteral("邮政编码"), QStringLiteral("通信地址")};
    f.counter = NumberedRow::Partner;
    f.pinyinCaption = QStringLiteral("“单位名称”的拼音简码(&P)");
    using R = EditRow;
    f.rows = {
        R::make(R::Text, "RzDBEdit1", "单位编号", "单位编号", "Label1").tipColour().fixed(200),
        R::make(R::Text, "RzDBEdit2", "单位名称", "单位名称", "Label2").tipColour().hint("单位名称或个人姓名"),
        R::make(R::Text, "RzDBEdit3", "联系人", "联系人", "Label3"),
        R::make(R::Text, "RzDBEdit4", "联系电话", "联系电话", "Label4"),
        R::make(R::Text, "RzDBEdit5", "邮政编码", "邮编地址", "Label5").fixed(80),
        R::make(R::Text, "RzDBEdit6", "通信地址", QString()).beside(),
        R::make(R::Check, "RzDBCheckBox1", "暂停", "暂停使用"),
        R::make(R::Memo, "RzDBMemo1", "备注", "备注：", "Label6"),
    };
    SideValue limit;
    limit.objectName = QStringLiteral("xyed");
    limit.label = QStringLiteral("信用额度");
    limit.labelName = QStringLiteral("Label7");
    limit.width = 160;
    limit.read = [](Connection &conn, qint64 id) { return CreditLimits::shown(CreditLimits::read(conn, id)); };
    limit.refusal = [](const QString &text) {
        std::optional<qint64> value;
        QString error;
        return CreditLimits::parse(text, &value, &error) ? QString() : error;
    };
    limit.write = [](Connection &conn, qint64 id, const QString &text) {
        std::optional<qint64> value;
        QString error;
        CreditLimits::parse(text, &value, &error);
        CreditLimits::write(conn, id, value);
    };
    limit.saved = [] {
        if (DataModKvl) {
            // The list shows the new limit at once.
            DataModKvl->DataXyed.close();
            DataModKvl->DataXyed.open();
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
