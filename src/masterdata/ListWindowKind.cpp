// The three master lists and the code tables as data.
#include "ListWindowKind.h"

#include "CodeTables.h"
#include "ProgramSession.h"
#include "Tables.h"
#include "datakvl.h"
#include "dm_dw_edit.h"
#include "dm_qt_edit.h"
#include "dm_sp_edit.h"
#include "dm_zg_edit.h"

namespace kvl {

namespace {

// Shared by runEdit and the code-table dialog. An add goes to runAdding and ignores `editable`,
// which is passed on only to runChanging.
template<class Dialog>
void run(Dialog &d, bool adding, bool editable)
{
    if (adding)
        d.runAdding();
    else
        d.runChanging(editable);
}

template<class Dialog>
void runEdit(QWidget *owner, bool adding, bool editable)
{
    // The dialog lives on the stack for the length of the run and is destroyed once run returns.
    Dialog d(owner);
    run(d, adding, editable);
}

// "按<caption>过滤" for each column filtered, in order.
QList<ListFilterChoice> filtersBy(std::initializer_list<std::pair<QString, QString>> captionAndColumn)
{
    QList<ListFilterChoice> out;
    // Each pair gives one item. For example, ("单位编号", "单位编号") becomes the item "按单位编号过滤", which
    // filters column 单位编号.
    for (const auto &[caption, column] : captionAndColumn)
        out << ListFilterChoice{QStringLiteral("按%1过滤").arg(caption), column};
    return out;
}

// The filter choices captioned by their own column.
QList<ListFilterChoice> filtersBy(std::initializer_list<QString> columns)
{
    QList<ListFilterChoice> out;
    // Each column serves as both the caption and the filtered column, through the pair overload.
    // The order of `columns` is ComboBox1's order.
    for (const QString &column : columns)
        out << filtersBy({{column, column}});
    return out;
}

} // namespace

const ListWindowKind &ListWindowKind::partners()
{
    using namespace Partner;
    // A function-local static, built on the first call and returned by reference after that. The
    // paused flag and the computed credit limit are shown as columns but get no filter choice.
    static const ListWindowKind k{
        .objectName = QStringLiteral("TFMdm_dw"),
        .table = MasterTable::Partners,
        .caption = Partner::table,
        .dataset = [] { return &session().data()->DataDm_dw; },
        .pickTitle = QStringLiteral("选择往来单位"),
        .columns = {code, name, contact, phone, postcode, address, note, paused, Computed::creditLimit},
        .nameField = name,
        .filters = filtersBy({code, name, contact, phone, postcode, address, note}),
        .firstPickField = name,
        .secondPickField = code,
        .editDialog = runEdit<TFMdm_wldw_edit>,
    };
    return k;
}

const ListWindowKind &ListWindowKind::goods()
{
    using namespace Goods;
    // Unlike partners and staff, the goods picker looks for the caller's text in the code first
    // and then in the name. Because closeWithoutChoice is false, a goods picker closed without a
    // choice leaves DataKcsp open.
    static const ListWindowKind k{
        .objectName = QStringLiteral("TFMdm_sp"),
        .table = MasterTable::Goods,
        .caption = Goods::table,
        .dataset = [] { return &session().data()->DataKcsp; },
        .pickTitle = QStringLiteral("选择商品资料"),
        .columns = {code, name, category, origin, unit, buyPrice, sellPrice, paused, note},
        .nameField = name,
        .filters = filtersBy({code, name, category, origin, unit, note}),
        .firstPickField = code,
        .secondPickField = name,
        .closeWithoutChoice = false,
        .editDialog = runEdit<TFMdm_sp_edit>,
    };
    return k;
}

const ListWindowKind &ListWindowKind::staff()
{
    using namespace Staff;
    static const ListWindowKind k{
        .objectName = QStringLiteral("TFMdm_zg"),
        .table = MasterTable::Staff,
        .caption = Staff::table,
        .dataset = [] { return &session().data()->DataDm_zg; },
        .pickTitle = QStringLiteral("选择公司员工"),
        .columns = {code, name, phone, address, note, paused},
        .nameField = name,
        // The name filter has always been captioned 员工名称.
        .filters = filtersBy(
            {{code, code}, {QStringLiteral("员工名称"), name}, {phone, phone}, {address, address}, {note, note}}),
        .firstPickField = name,
        .secondPickField = code,
        .editDialog = runEdit<TFMdm_zg_edit>,
    };
    return k;
}

// Built anew on each call, since it depends on `table`. The dataset lambda captures the name by
// value, so it still works after the argument is gone.
ListWindowKind ListWindowKind::codeTable(const QString &table)
{
    ListWindowKind k;
    k.objectName = QStringLiteral("TFMdm_qt");
    // A name MasterTableNamed does not recognise falls back to Categories, so 删除 then works on
    // that table.
    k.table = MasterTableNamed(table).value_or(MasterTable::Categories);
    k.caption = QStringLiteral("选择") + table;
    k.dataset = [table] { return CodeTables::dataset(table); };
    k.pickTitle = k.caption;
    // Two columns: the pinyin initials, then the value column, which is named after the table
    // itself.
    k.columns = QStringList{CodeTable::pinyin, table};
    k.nameField = table;
    k.firstPickField = table;
    k.secondPickField = CodeTable::pinyin;
    k.closeWithoutChoice = true;
    // No title strip and no filter line, so Panel2, Formname, ComboBox1 and gltj stay null in
    // these windows.
    k.titleAndFilter = false;
    k.footer = false;
    k.widthCountsHidden = true;
    // Unlike the master lists, this dialog must be bound to its table before it runs, so runEdit
    // cannot be used here.
    k.editDialog = [table](QWidget *owner, bool adding, bool editable) {
        TFMdm_qt_edit d(owner);
        d.bindTable(table);
        run(d, adding, editable);
    };
    return k;
}

} // namespace kvl
