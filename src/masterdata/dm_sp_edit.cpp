// The goods dialog's rows, counter, pinyin button and code-table boxes.
#include "dm_sp_edit.h"

#include "DbButtonEdit.h"
#include "HelpTopic.h"
#include "ProgramSession.h"
#include "Tables.h"
#include "datakvl.h"

namespace kvl {

// Builds the goods dialog's description: the DataKcsp dataset, its code and name fields, three
// Pick rows for category, origin and unit, two numeric price rows and the paused and note rows, in
// display order.
RecordEditForm TFMdm_sp_edit::form()
{
    RecordEditForm f;
    f.objectName = QStringLiteral("TFMdm_sp_edit");
    f.title = Goods::table;
    f.dataset = [] { return session().data() ? &session().data()->DataKcsp : nullptr; };
    f.table = MasterTable::Goods;
    f.codeField = Goods::code;
    f.nameField = Goods::name;
    f.pinyinCaption = QStringLiteral("“商品名称”的拼音简码(&P)");
    // One format shared by the buy and sell price rows.
    const QString money = QStringLiteral(",0.00");
    using R = EditRow;
    using namespace Goods;
    f.rows = {
        R::make(R::Text, "RzDBEdit1", code, code, "Label1").tipColour().fixed(200),
        R::make(R::Text, "RzDBEdit2", name, name, "Label2").tipColour(),
        R::make(R::Pick, "splb", category, category, "Label3").fixed(200),
        R::make(R::Pick, "spcd", origin, origin, "Label4").fixed(200),
        R::make(R::Pick, "spdw", unit, unit, "Label5").fixed(200),
        R::make(R::Numeric, "RzDBNumericEdit1", buyPrice, buyPrice, "Label6").fixed(140).format(money),
        R::make(R::Numeric, "RzDBNumericEdit2", sellPrice, sellPrice, "Label7").fixed(140).format(money),
        R::make(R::Check, "RzDBCheckBox1", paused, "暂停使用"),
        R::make(R::Memo, "RzDBMemo1", note, "备注：", "Label8"),
    };
    return f;
}

// Each box is found by the object name its row was given in form(); qobject_cast yields null if
// that control is not a DbButtonEdit.
TFMdm_sp_edit::TFMdm_sp_edit(QWidget *parent)
    : RecordEditDialog(form(), parent)
    , splb(qobject_cast<DbButtonEdit *>(control(QStringLiteral("splb"))))
    , spcd(qobject_cast<DbButtonEdit *>(control(QStringLiteral("spcd"))))
    , spdw(qobject_cast<DbButtonEdit *>(control(QStringLiteral("spdw"))))
{
    HelpTopic::set(this, QStringLiteral("goods.html"));
}

} // namespace kvl
