// The three master lists and the code tables as data.
#include "ListWindowKind.h"

#include "CodeTables.h"
#include "datakvl.h"
#include "dm_dw_edit.h"
#include "dm_qt_edit.h"
#include "dm_sp_edit.h"
#include "dm_zg_edit.h"

namespace kvl {

namespace {

template<class Dialog> void runEdit(QWidget *owner, bool adding, bool editable)
{
    Dialog d(owner);
    if (adding)
        d.runAdding();
    else
        d.runChanging(editable);
}

// Column names as the tables spell them.
QStringList names(std::initializer_list<const char *> fields)
{
    QStringList out;
    for (const char *f : fields)
        out << QString::fromUtf8(f);
    return out;
}

// "按<caption>过滤" for each column filtered, in order.
QList<ListFilterChoice> filtersBy(std::initializer_list<std::pair<const char *, const char *>> captionAndColumn)
{
    QList<ListFilterChoice> out;
    for (const auto &[caption, column] : captionAndColumn)
        out << ListFilterChoice{QStringLiteral("按%1过滤").arg(QString::fromUtf8(caption)), QString::fromUtf8(column)};
    return out;
}

} // namespace

const ListWindowKind &ListWindowKind::partners()
{
    static const ListWindowKind k{
        .objectName = QStringLiteral("TFMdm_dw"),
        .caption = QStringLiteral("往来单位"),
        .dataset = [] { return &session().data()->DataDm_dw; },
        .listSql = QStringLiteral("select * from 往来单位"),
        .pickTitle = QStringLiteral("选择往来单位"),
        .pickSql = QStringLiteral("select * from 往来单位 WHERE 暂停=0 order by 单位编号"),
        .columns =
            names({"单位编号", "单位名称", "联系人", "联系电话", "邮政编码", "通信地址", "备注", "暂停", "信用额度"}),
        .nameField = QStringLiteral("单位名称"),
        .filters = filtersBy({{"单位编号", "单位编号"},
                              {"单位名称", "单位名称"},
                              {"联系人", "联系人"},
                              {"联系电话", "联系电话"},
                              {"邮政编码", "邮政编码"},
                              {"通信地址", "通信地址"},
                              {"备注", "备注"}}),
        .firstPickField = QStringLiteral("单位名称"),
        .secondPickField = QStringLiteral("单位编号"),
        .closeWithoutChoice = true,
        .titleAndFilter = true,
        .footer = true,
        .widthCountsHidden = false,
        .editDialog = runEdit<TFMdm_wldw_edit>,
    };
    return k;
}

const ListWindowKind &ListWindowKind::goods()
{
    static const ListWindowKind k{
        .objectName = QStringLiteral("TFMdm_sp"),
        .caption = QStringLiteral("商品资料"),
        .dataset = [] { return &session().data()->DataKcsp; },
        .listSql = QStringLiteral("select * from 商品资料"),
        .pickTitle = QStringLiteral("选择商品资料"),
        .pickSql = QStringLiteral("select * from 商品资料 WHERE 暂停=0 order by 商品编号"),
        .columns =
            names({"商品编号", "商品名称", "商品类别", "商品产地", "计量单位", "参考进价", "参考销价", "暂停", "备注"}),
        .nameField = QStringLiteral("商品名称"),
        .filters = filtersBy({{"商品编号", "商品编号"},
                              {"商品名称", "商品名称"},
                              {"商品类别", "商品类别"},
                              {"商品产地", "商品产地"},
                              {"计量单位", "计量单位"},
                              {"备注", "备注"}}),
        .firstPickField = QStringLiteral("商品编号"),
        .secondPickField = QStringLiteral("商品名称"),
        .closeWithoutChoice = false,
        .titleAndFilter = true,
        .footer = true,
        .widthCountsHidden = false,
        .editDialog = runEdit<TFMdm_sp_edit>,
    };
    return k;
}

const ListWindowKind &ListWindowKind::staff()
{
    static const ListWindowKind k{
        .objectName = QStringLiteral("TFMdm_zg"),
        .caption = QStringLiteral("公司员工"),
        .dataset = [] { return &session().data()->DataDm_zg; },
        .listSql = QStringLiteral("select * from  公司员工"),
        .pickTitle = QStringLiteral("选择公司员工"),
        .pickSql = QStringLiteral("select * from 公司员工 WHERE 暂停=0 order by 员工编号"),
        .columns = names({"员工编号", "员工姓名", "联系电话", "家庭住址", "备注", "暂停"}),
        .nameField = QStringLiteral("员工姓名"),
        // The name filter has always been captioned 员工名称.
        .filters = filtersBy({{"员工编号", "员工编号"},
                              {"员工名称", "员工姓名"},
                              {"联系电话", "联系电话"},
                              {"家庭住址", "家庭住址"},
                              {"备注", "备注"}}),
        .firstPickField = QStringLiteral("员工姓名"),
        .secondPickField = QStringLiteral("员工编号"),
        .closeWithoutChoice = true,
        .titleAndFilter = true,
        .footer = true,
        .widthCountsHidden = false,
        .editDialog = runEdit<TFMdm_zg_edit>,
    };
    return k;
}

ListWindowKind ListWindowKind::codeTable(const QString &table)
{
    ListWindowKind k;
    k.objectName = QStringLiteral("TFMdm_qt");
    k.caption = QStringLiteral("选择") + table;
    k.dataset = [table] { return CodeTables::dataset(table); };
    k.pickTitle = k.caption;
    k.pickSql = QStringLiteral("select * from %1 order by 拼音简码").arg(table);
    k.listSql = k.pickSql;
    k.columns = QStringList{QStringLiteral("拼音简码"), table};
    k.nameField = table;
    k.firstPickField = table;
    k.secondPickField = QStringLiteral("拼音简码");
    k.closeWithoutChoice = true;
    k.titleAndFilter = false;
    k.footer = false;
    k.widthCountsHidden = true;
    k.editDialog = [table](QWidget *owner, bool adding, bool editable) {
        TFMdm_qt_edit d(owner);
        d.bindTable(table);
        if (adding)
            d.runAdding();
        else
            d.runChanging(editable);
    };
    return k;
}

} // namespace kvl
