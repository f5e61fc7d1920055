// The names of the data file's tables and columns, one namespace per table, and the
// columns the program's joined queries compute. Rules, windows and reports use these
// instead of writing the Chinese names again; the statements a table needs live
// beside the rules that run them. test_tables checks every name against the layout
// that creates the file.
#pragma once

#include <QString>

namespace kvl {

// 往来单位: the business partners.
namespace Partner {
inline const QString table = QStringLiteral("往来单位");
inline const QString id = QStringLiteral("id");
inline const QString code = QStringLiteral("单位编号");
inline const QString name = QStringLiteral("单位名称");
inline const QString contact = QStringLiteral("联系人");
inline const QString phone = QStringLiteral("联系电话");
inline const QString postcode = QStringLiteral("邮政编码");
inline const QString address = QStringLiteral("通信地址");
inline const QString note = QStringLiteral("备注");
inline const QString paused = QStringLiteral("暂停");
} // namespace Partner

// 公司员工: the staff who hand documents over.
namespace Staff {
inline const QString table = QStringLiteral("公司员工");
inline const QString id = QStringLiteral("id");
inline const QString code = QStringLiteral("员工编号");
inline const QString name = QStringLiteral("员工姓名");
inline const QString phone = QStringLiteral("联系电话");
inline const QString address = QStringLiteral("家庭住址");
inline const QString note = QStringLiteral("备注");
inline const QString paused = QStringLiteral("暂停");
} // namespace Staff

// 商品资料: the goods.
namespace Goods {
inline const QString table = QStringLiteral("商品资料");
inline const QString id = QStringLiteral("id");
inline const QString code = QStringLiteral("商品编号");
inline const QString name = QStringLiteral("商品名称");
inline const QString category = QStringLiteral("商品类别");
inline const QString origin = QStringLiteral("商品产地");
inline const QString unit = QStringLiteral("计量单位");
inline const QString note = QStringLiteral("备注");
inline const QString paused = QStringLiteral("暂停");
inline const QString buyPrice = QStringLiteral("参考进价");
inline const QString sellPrice = QStringLiteral("参考销价");
} // namespace Goods

// The three code tables (商品类别, 商品产地, 计量单位): a name and its pinyin code; the
// name column carries the table's own name.
namespace CodeTable {
inline const QString categories = QStringLiteral("商品类别");
inline const QString origins = QStringLiteral("商品产地");
inline const QString units = QStringLiteral("计量单位");
inline const QString pinyin = QStringLiteral("拼音简码");
} // namespace CodeTable

// sfk: every document, shipments (出货), purchases (进货) and settlements (结帐).
namespace Sfk {
inline const QString table = QStringLiteral("sfk");
inline const QString id = QStringLiteral("id");
inline const QString date = QStringLiteral("制单日期");
inline const QString kind = QStringLiteral("类别");
inline const QString number = QStringLiteral("单号");
inline const QString partnerId = QStringLiteral("dw_id");
inline const QString staffId = QStringLiteral("xszg_id");
inline const QString receivable = QStringLiteral("应收款金额（出货）");
inline const QString payable = QStringLiteral("结帐、应付款金额（进货）");
inline const QString note = QStringLiteral("备注");
inline const QString settled = QStringLiteral("结帐");
} // namespace Sfk

// kcmx: the goods lines of shipments and purchases.
namespace Kcmx {
inline const QString table = QStringLiteral("kcmx");
inline const QString id = QStringLiteral("id");
inline const QString documentId = QStringLiteral("sf_id");
inline const QString goodsId = QStringLiteral("kcsp_id");
inline const QString quantity = QStringLiteral("sl");
inline const QString price = QStringLiteral("dj");
inline const QString amount = QStringLiteral("je");
inline const QString note = QStringLiteral("备注");
} // namespace Kcmx

// jzmx: the links of a settlement (sf_id) to the documents it settles (sfid_mx).
namespace Jzmx {
inline const QString table = QStringLiteral("jzmx");
inline const QString id = QStringLiteral("id");
inline const QString settlementId = QStringLiteral("sf_id");
inline const QString documentId = QStringLiteral("sfid_mx");
// What the link takes of its document, positive, in the document's own direction.
inline const QString amount = QStringLiteral("结帐金额");
} // namespace Jzmx

// 变更记录: one entry per row written in the tables the statistics read (documents,
// their lines and links, partners, goods, staff), made by the file's own triggers;
// sf_id and sfid_mx name the documents the row belongs to.
namespace Journal {
inline const QString table = QStringLiteral("变更记录");
inline const QString serial = QStringLiteral("序号");
inline const QString tableName = QStringLiteral("表名");
inline const QString rowId = QStringLiteral("记录id");
inline const QString documentId = QStringLiteral("sf_id");
inline const QString linkedId = QStringLiteral("sfid_mx");
} // namespace Journal

// PH: the one row of counters and program values.
namespace Ph {
inline const QString table = QStringLiteral("PH");
inline const QString partners = QStringLiteral("dw");
inline const QString staff = QStringLiteral("zg");
inline const QString goods = QStringLiteral("sp");
inline const QString documents = QStringLiteral("sfk");
inline const QString shipmentNumbers = QStringLiteral("dh_ysk");
inline const QString purchaseNumbers = QStringLiteral("dh_yfk");
inline const QString settlementNumbers = QStringLiteral("dh_sk");
inline const QString companyName = QStringLiteral("UserName");
inline const QString password = QStringLiteral("pass");
inline const QString picture = QStringLiteral("JPEG");
inline const QString version = QStringLiteral("BBH36");
} // namespace Ph

// GridColSelect: the stored column arrangements of the grids.
namespace GridLayout {
inline const QString table = QStringLiteral("GridColSelect");
inline const QString grid = QStringLiteral("Fname");
inline const QString user = QStringLiteral("UserID");
inline const QString caption = QStringLiteral("TitleCaption");
inline const QString width = QStringLiteral("ColWidth");
inline const QString index = QStringLiteral("ColIndex");
} // namespace GridLayout

// report: the print templates by name.
namespace ReportTable {
inline const QString table = QStringLiteral("report");
inline const QString id = QStringLiteral("Id");
inline const QString name = QStringLiteral("Name");
inline const QString templ = QStringLiteral("Template");
} // namespace ReportTable

// Columns the joined queries compute.
namespace Computed {
inline const QString balance = QStringLiteral("应收款余额");
inline const QString settlementNumber = QStringLiteral("结帐单号");
inline const QString settledAmount = QStringLiteral("本次结帐金额");
// The goods statistics' amounts of a line by its document's kind.
inline const QString shippedAmount = QStringLiteral("出货（应收款）金额");
inline const QString purchasedAmount = QStringLiteral("进货（应付款）金额");
// The aging tally's documents: 1 for a purchase, the net amount, the date of the
// earliest settlement linking it; and the total over the ranges of a partner's row.
inline const QString isPurchase = QStringLiteral("进货");
inline const QString netAmount = QStringLiteral("金额");
inline const QString settledOn = QStringLiteral("结帐日期");
inline const QString total = QStringLiteral("合计");
// A statement of account's lines: what each document adds to the partner's balance,
// and the running balance.
inline const QString increase = QStringLiteral("应收增加");
inline const QString decrease = QStringLiteral("应收减少");
inline const QString settlement = QStringLiteral("结帐金额");
inline const QString runningBalance = QStringLiteral("余额");
inline const QString lineOrder = QStringLiteral("序");
inline const QString lineDate = QStringLiteral("日期");
inline const QString creditLimit = QStringLiteral("信用额度"); // the partner list's looked-up limit
} // namespace Computed

// 账龄区间: the age ranges of the aging analysis, in order.
namespace AgingRangeTable {
inline const QString table = QStringLiteral("账龄区间");
inline const QString order = QStringLiteral("序号");
inline const QString from = QStringLiteral("起始天数");
inline const QString to = QStringLiteral("截止天数");
} // namespace AgingRangeTable

// 系统设置: settings kept in the data file, a text under each name (Settings.h).
namespace SettingTable {
inline const QString table = QStringLiteral("系统设置");
inline const QString name = QStringLiteral("名称");
inline const QString value = QStringLiteral("值");
} // namespace SettingTable

// 信用额度: each partner's credit limit, in ten-thousandths; no row, no limit.
namespace CreditLimitTable {
inline const QString table = QStringLiteral("信用额度");
inline const QString partnerId = QStringLiteral("dw_id");
inline const QString limit = QStringLiteral("信用额度");
} // namespace CreditLimitTable

// 单据未结: what is open of every document, computed by the file itself (a view), so every
// list, total and rule reads one figure. A shipment or purchase is open for its amount less
// what links take of it; a settlement for the money that changed hands less what its own links
// take (its advance), less what later settlements take of that.
namespace OpenAmount {
inline const QString table = QStringLiteral("单据未结");
inline const QString id = QStringLiteral("id");
// 1 for what the partner owes (a shipment, money paid ahead), -1 for what is owed to him.
inline const QString direction = QStringLiteral("方向");
inline const QString whole = QStringLiteral("单据金额");
inline const QString settled = QStringLiteral("已结金额");
inline const QString open = QStringLiteral("未结金额");
// The open amount with its direction, as the partner's balance counts it.
inline const QString balance = QStringLiteral("应收款余额");
// The settlement that closed the document (a settlement's own number), NULL while open.
inline const QString closedBy = QStringLiteral("结帐单号");
} // namespace OpenAmount

} // namespace kvl
