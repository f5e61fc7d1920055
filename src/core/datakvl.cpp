// The data module's datasets: base queries, field lists in order with their
// captions and formats, lookups, master/detail, write settings, and the
// creation steps that connect and read the parameter row.
#include "datakvl.h"

#include "BackupRestore.h"
#include "BaseQueries.h"
#include "ChangeJournal.h"
#include "DbErrorText.h"
#include "MaintenanceTexts.h"
#include "Messages.h"
#include "ProgramSession.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "ServerClerks.h"
#include "ServerExclusive.h"
#include "Statement.h"
#include "Statistics.h"
#include "Tables.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace kvl {

namespace {

// Books the user made read-only (the file or its folder) are opened for reading: the clerk
// can look them through and keep a copy (数据库维护 → 数据备份), while every save is refused
// with the read-only text. Told once for each file in a run, not again each time an
// operation lets the file go and takes it back.
void tellReadOnlyBooks(const QString &path, BackupRestore::ReadOnlyPlace place)
{
    static QSet<QString> told;
    const QFileInfo file(path);
    if (told.contains(file.absoluteFilePath()))
        return;
    told.insert(file.absoluteFilePath());
    Messages::warning(place == BackupRestore::ReadOnlyPlace::File
                          ? MaintenanceTexts::readOnlyBooks(QDir::toNativeSeparators(file.absoluteFilePath()))
                          : MaintenanceTexts::readOnlyBooksFolder(QDir::toNativeSeparators(file.absolutePath())));
}

} // namespace

// Stored columns take what the schema says of them; the computed money columns
// of the joined queries are known by name.
void resolveFieldFromSchema(FieldDef &f)
{
    const QString column = f.originColumn.isEmpty() ? f.name : f.originColumn;
    if (!f.originTable.isEmpty()) {
        if (const auto info = Schema::column(f.originTable, column)) {
            f.type = info->type;
            if (info->type == ValueType::Text && info->width > 0)
                f.size = info->width;
            f.label = info->caption;
            f.displayFormat = info->displayFormat;
            f.currency = info->currency;
            return;
        }
    }
    if (Schema::isComputedMoney(f.name)) {
        f.type = ValueType::Money;
        f.displayFormat = QStringLiteral(",0.00;;#");
    }
}

namespace {

FieldDef field(const QString &name)
{
    FieldDef f;
    f.name = name;
    return f;
}

FieldDef captioned(const QString &name, const QString &label)
{
    FieldDef f = field(name);
    f.label = label;
    return f;
}

FieldDef hidden(const QString &name)
{
    FieldDef f = field(name);
    f.visible = false;
    return f;
}

FieldDef balance(const QString &name)
{
    FieldDef f = field(name);
    f.readOnly = true;
    f.type = ValueType::Money;
    f.displayFormat = QStringLiteral(",0.00;;#");
    return f;
}

FieldDef lookup(const QString &name, const QString &label, const QString &key, Dataset &source, const QString &result,
                int gbkBytes = -1)
{
    FieldDef f = captioned(name, label);
    f.lookup = LookupDef{key, &source, QStringLiteral("id"), result};
    f.size = gbkBytes;
    return f;
}

// A name taken by key from a dataset of that table, with the caption the table's column carries.
FieldDef nameLookup(const QString &name, const QString &key, Dataset &source, const QString &table)
{
    FieldDef f = lookup(name, QString(), key, source, name);
    if (const auto info = Schema::column(table, name))
        f.label = info->caption;
    return f;
}

QList<FieldDef> named(std::initializer_list<const char *> names)
{
    QList<FieldDef> r;
    for (const char *n : names)
        r << field(QString::fromUtf8(n));
    return r;
}

const QString kPurchaseCaption = QStringLiteral("进货（应付款）金额");
const QString kPayable = QStringLiteral("结帐、应付款金额（进货）");

} // namespace

TDataModKvl::TDataModKvl(QObject *parent, Unopenable unopenable) : QObject(parent)
{
    session().setData(this);
    defineDatasets();
    create(unopenable);
}

TDataModKvl::~TDataModKvl()
{
    ConKVL.disconnect();
    ConKVL1.disconnect();
    if (session().data() == this)
        session().setData(nullptr);
}

void TDataModKvl::defineDatasets()
{
    for (Dataset *d :
         {&DataDm_dw,    &DataXyed,     &DataDm_spcd, &DataDm_spdw, &DataDm_splb, &DataDm_zg,  &DataKcsp,  &DataKcmx,
          &DataJzmx,     &DataSfk,      &DataSfk_jz,  &DataTJ_ysk,  &DataTJ_sp,   &DataTJ_dw,  &DataTJ_zg, &DataTJ_spzl,
          &DataSfk_kcmx, &DataSfk_jzmx, &DataDzd,     &DataTJ_zl,   &DataTJ_zlmx, &DataReport, &QueAll,    &QueSJ})
        d->setFieldResolver(resolveFieldFromSchema);

    DataDm_dw.setSql(QStringLiteral("select * from 往来单位"));
    DataXyed.setSql(QStringLiteral("select %1 as id, %2 from %3")
                        .arg(CreditLimitTable::partnerId, CreditLimitTable::limit, CreditLimitTable::table));
    DataDm_spcd.setSql(QStringLiteral("select * from 商品产地"));
    DataDm_spdw.setSql(QStringLiteral("select * from 计量单位"));
    DataDm_splb.setSql(QStringLiteral("select * from 商品类别"));
    DataDm_zg.setSql(QStringLiteral("select * from  公司员工"));
    DataKcsp.setSql(QStringLiteral("select * from 商品资料"));
    for (const Dataset *d : {&DataDm_dw, &DataXyed, &DataDm_spcd, &DataDm_spdw, &DataDm_splb, &DataDm_zg, &DataKcsp})
        m_wholeSql.insert(d, d->sql());
    DataKcmx.setSql(BaseQueries::dataKcmx());
    DataJzmx.setSql(QStringLiteral("select * from jzmx"));
    DataSfk.setSql(BaseQueries::dataSfk());
    DataSfk_jz.setSql(BaseQueries::dataSfkJz());
    statisticsSources().define();
    DataSfk_kcmx.setSql(BaseQueries::dataSfkKcmx());
    DataSfk_jzmx.setSql(BaseQueries::dataSfkJzmx());
    DataReport.setSql(QStringLiteral("select * from report"));

    // The limit is looked up rather than joined, so the list's statement and the
    // rows it posts stay those of table 往来单位 alone.
    {
        QList<FieldDef> limits = named({"id"});
        limits << balance(CreditLimitTable::limit);
        DataXyed.setFieldDefs(limits);
        QList<FieldDef> f =
            named({"id", "单位编号", "单位名称", "联系人", "联系电话", "邮政编码", "通信地址", "备注", "暂停"});
        FieldDef limit = lookup(Computed::creditLimit, Computed::creditLimit, QStringLiteral("id"), DataXyed,
                                CreditLimitTable::limit);
        limit.type = ValueType::Money;
        limit.displayFormat = QStringLiteral(",0.00;;#");
        f << limit;
        DataDm_dw.setFieldDefs(f);
    }

    // The code tables list the quick code first, then the value.
    DataDm_spcd.setFieldDefs(named({"拼音简码", "商品产地"}));
    DataDm_spdw.setFieldDefs(named({"拼音简码", "计量单位"}));
    DataDm_splb.setFieldDefs(named({"拼音简码", "商品类别"}));

    // Goods lines of the open document, with the goods' names looked up.
    {
        QList<FieldDef> f;
        FieldDef name = lookup(QStringLiteral("kcsp_spmc"), QStringLiteral("商品名称"), QStringLiteral("kcsp_id"),
                               DataKcsp, QStringLiteral("商品名称"), 30);
        name.required = true;
        f << name
          << lookup(QStringLiteral("kcsp_splb"), QStringLiteral("商品类别"), QStringLiteral("kcsp_id"), DataKcsp,
                    QStringLiteral("商品类别"), 10)
          << lookup(QStringLiteral("kcsp_spcd"), QStringLiteral("商品产地"), QStringLiteral("kcsp_id"), DataKcsp,
                    QStringLiteral("商品产地"), 10)
          << lookup(QStringLiteral("kcsp_spdw"), QStringLiteral("计量单位"), QStringLiteral("kcsp_id"), DataKcsp,
                    QStringLiteral("计量单位"), 10)
          << named({"id", "sf_id", "kcsp_id"});
        FieldDef sl = field(QStringLiteral("sl"));
        sl.displayWidth = 10;
        FieldDef dj = field(QStringLiteral("dj"));
        dj.displayWidth = 12;
        f << sl << dj << named({"je", "备注"});
        DataKcmx.setFieldDefs(f);
    }

    // Links of the open settlement, showing the settled documents' columns.
    {
        QList<FieldDef> f;
        FieldDef date = lookup(QStringLiteral("sfk_zdrq"), QStringLiteral("制单日期"), QStringLiteral("sfid_mx"),
                               DataSfk_jz, QStringLiteral("制单日期"));
        date.type = ValueType::DateTime;
        date.displayFormat = QStringLiteral("yyyy/mm/dd");
        FieldDef kind = lookup(QStringLiteral("sfk_lb"), QStringLiteral("类别"), QStringLiteral("sfid_mx"), DataSfk_jz,
                               QStringLiteral("类别"));
        kind.displayWidth = 4;
        FieldDef number = lookup(QStringLiteral("sfk_dh"), QStringLiteral("单号"), QStringLiteral("sfid_mx"),
                                 DataSfk_jz, QStringLiteral("单号"));
        number.displayWidth = 10;
        f << date << kind << number;
        // 结帐净额: what the link takes with its document's direction (purchases and
        // advances received negative), kept on the candidate in memory while editing.
        const std::pair<const char *, QString> amounts[] = {{"sfk_je_sk", kPayable},
                                                            {"sfk_je_fk", QStringLiteral("应收款金额（出货）")},
                                                            {"sfk_je_jy", Computed::settledAmount},
                                                            {"sfk_wjje", OpenAmount::open}};
        const QString captions[] = {kPurchaseCaption, QStringLiteral("出货（应收款）金额"), QStringLiteral("结帐净额"),
                                    OpenAmount::open};
        for (int i = 0; i < 4; ++i) {
            FieldDef a = lookup(QString::fromUtf8(amounts[i].first), captions[i], QStringLiteral("sfid_mx"), DataSfk_jz,
                                amounts[i].second);
            a.type = ValueType::Money;
            a.displayFormat = QStringLiteral(",0.00;;#");
            a.displayWidth = 15;
            f << a;
        }
        // The document's direction, for the settlement's net (not shown).
        FieldDef direction = lookup(OpenAmount::direction, OpenAmount::direction, QStringLiteral("sfid_mx"), DataSfk_jz,
                                    OpenAmount::direction);
        direction.type = ValueType::Integer;
        f << direction;
        f << named({"id", "sf_id", "sfid_mx"});
        FieldDef taken = captioned(Jzmx::amount, Computed::settledAmount);
        taken.type = ValueType::Money;
        taken.displayFormat = QStringLiteral(",0.00;;#");
        taken.displayWidth = 15;
        f << taken;
        DataJzmx.setFieldDefs(f);
    }

    {
        QList<FieldDef> f = named(
            {"id", "制单日期", "类别", "单号", "dw_id", "xszg_id", "应收款金额（出货）", "结帐、应付款金额（进货）"});
        f << balance(QStringLiteral("应收款余额")) << named({"员工姓名", "备注", "结帐", "单位名称"});
        FieldDef number = field(QStringLiteral("结帐单号"));
        number.size = 10;
        f << number;
        DataSfk.setFieldDefs(f);
        // Posting through the joined list writes table sfk alone, finds the row by
        // sfk.id and reads the whole joined row again.
        DataSfk.setUpdateTable(QStringLiteral("sfk"));
        DataSfk.setKeyFields({QStringLiteral("id")});
        DataSfk.setRereadSql(BaseQueries::dataSfk() + QStringLiteral(" where sfk.id=?"));
    }
    {
        // The date keeps the schema's format, so the picker of open documents shows dates
        // as every other list does.
        QList<FieldDef> f = named({"id", "制单日期"});
        f << named({"类别", "单号", "dw_id", "xszg_id", "应收款金额（出货）"}) << captioned(kPayable, kPurchaseCaption)
          << balance(QStringLiteral("应收款余额")) << named({"员工姓名", "备注", "结帐", "结帐单号"});
        DataSfk_jz.setFieldDefs(f);
    }
    // The statistics run over years of documents and lines: partner, staff and
    // goods names come from the name datasets held in memory rather than from
    // joins repeated on every row.
    const QString partners = QStringLiteral("往来单位"), staff = QStringLiteral("公司员工"),
                  goods = QStringLiteral("商品资料");
    {
        QList<FieldDef> f;
        f << nameLookup(QStringLiteral("单位编号"), QStringLiteral("dw_id"), DataTJ_dw, partners)
          << nameLookup(QStringLiteral("单位名称"), QStringLiteral("dw_id"), DataTJ_dw, partners)
          << named({"id", "制单日期", "类别", "单号", "dw_id", "xszg_id", "应收款金额（出货）"});
        f << captioned(kPayable, kPurchaseCaption) << named({"备注", "结帐"}) << balance(QStringLiteral("应收款余额"))
          << nameLookup(QStringLiteral("员工姓名"), QStringLiteral("xszg_id"), DataTJ_zg, staff);
        DataTJ_ysk.setFieldDefs(f);
    }
    {
        QList<FieldDef> f = named(
            {"id", "制单日期", "类别", "单号", "dw_id", "xszg_id", "应收款金额（出货）", "结帐、应付款金额（进货）"});
        FieldDef docRemark = field(QStringLiteral("sfk.备注"));
        docRemark.size = 60;
        f << docRemark << field(QStringLiteral("结帐"))
          << nameLookup(QStringLiteral("员工姓名"), QStringLiteral("xszg_id"), DataTJ_zg, staff)
          << field(QStringLiteral("结帐单号"));
        for (const char *n : {"商品编号", "商品名称", "商品类别", "商品产地", "计量单位"})
            f << nameLookup(QString::fromUtf8(n), QStringLiteral("kcsp_id"), DataTJ_spzl, goods);
        f << named({"sl", "dj", "备注"})
          << nameLookup(QStringLiteral("单位编号"), QStringLiteral("dw_id"), DataTJ_dw, partners)
          << nameLookup(QStringLiteral("单位名称"), QStringLiteral("dw_id"), DataTJ_dw, partners)
          << balance(QStringLiteral("应收款余额")) << balance(QStringLiteral("出货（应收款）金额"))
          << balance(QStringLiteral("进货（应付款）金额")) << hidden(QStringLiteral("kcsp_id"));
        DataTJ_sp.setFieldDefs(f);
    }
    {
        QList<FieldDef> f;
        f << hidden(QStringLiteral("商品编号"))
          << named({"商品名称", "商品类别", "商品产地", "计量单位", "sl", "dj", "je", "备注"})
          << hidden(QStringLiteral("sf_id"));
        DataSfk_kcmx.setFieldDefs(f);
        DataSfk_kcmx.setMaster(&DataSfk, QStringLiteral("id"), QStringLiteral("id"));
    }
    {
        QList<FieldDef> f = named({"制单日期", "类别", "单号", "应收款金额（出货）"});
        f << captioned(kPayable, kPurchaseCaption) << balance(QStringLiteral("本次结帐金额"));
        for (const char *n : {"员工姓名", "备注", "结帐", "id", "dw_id", "xszg_id", "sf_id"})
            f << hidden(QString::fromUtf8(n));
        DataSfk_jzmx.setFieldDefs(f);
        DataSfk_jzmx.setMaster(&DataSfk, QStringLiteral("id"), QStringLiteral("id"));
    }
    DataReport.setFieldDefs(named({"Id", "Name", "Template"}));

    for (Dataset *d : {&DataKcmx, &DataJzmx, &DataSfk_jz, &DataTJ_sp})
        d->setBatchMode(true);

    // The document editor relies on its lines standing in edit state, on the
    // first line or on a new empty one, as soon as they are opened.
    connect(&DataKcmx, &Dataset::opened, this, [this] { DataKcmx.edit(); });

    m_links = {{QStringLiteral("RmSfk"), &DataSfk},           {QStringLiteral("RmKcmx"), &DataKcmx},
               {QStringLiteral("RmJzmx"), &DataJzmx},         {QStringLiteral("RmTJ_ysk"), &DataTJ_ysk},
               {QStringLiteral("RmSfk_kcmx"), &DataSfk_kcmx}, {QStringLiteral("RmSfk_jzmx"), &DataSfk_jzmx},
               {QStringLiteral("RmTJ_sp"), &DataTJ_sp},       {QStringLiteral("RmDzd"), &DataDzd},
               {QStringLiteral("RmTJ_zl"), &DataTJ_zl}};
}

void TDataModKvl::create(Unopenable unopenable)
{
    session().setConnected(false);
    m_unopenable = false;
    try {
        ConKVL.disconnect();
        const QString path = QDir(session().dataDir()).filePath(QStringLiteral("KVL.DTA"));
        BackupRestore::ReadOnlyPlace readOnly = BackupRestore::ReadOnlyPlace::None;
        if (session().onServer()) {
            ConKVL.connectServer(*session().server());
            // Held for as long as the program is signed in: no operation takes the books to
            // itself meanwhile; refused while one has them.
            if (const QString held = ServerExclusive::signIn(ConKVL); !held.isEmpty()) {
                ConKVL.disconnect();
                Messages::warning(held);
                return;
            }
        } else if (readOnly = BackupRestore::readOnlyPlace(path); readOnly != BackupRestore::ReadOnlyPlace::None) {
            ConKVL.connectReadOnly(path, Schema::databasePassword());
        } else {
            ConKVL.connect(path, Schema::databasePassword());
        }
        session().setRole(ServerClerks::roleOf(ConKVL));
        SchemaUpgrade::upgrade(ConKVL);
        // Nothing in memory follows the journal yet: what it held before this run goes.
        if (readOnly == BackupRestore::ReadOnlyPlace::None)
            ChangeJournal::trim(ConKVL, ChangeJournal::lastSerial(ConKVL));
        for (Dataset *d : {&DataXyed, &DataDm_dw, &DataDm_spdw, &DataDm_spcd, &DataDm_splb, &DataDm_zg, &DataKcsp})
            d->open();
        session().readProgramValues(ConKVL);
        session().setConnected(true);
        if (readOnly != BackupRestore::ReadOnlyPlace::None)
            tellReadOnlyBooks(path, readOnly);
    } catch (const DbError &e) {
        // A file the program cannot use is not held either.
        ConKVL.disconnect();
        m_unopenable = e.firstNative() == NativeError::Damaged || e.firstNative() == NativeError::NotDataFile;
        if (m_unopenable && unopenable == Unopenable::LeftToCaller)
            return;
        // A file of a later version is refused with its own words; what the user can mend
        // (a read-only file, a full disk...) is named, with what to do.
        const QString condition = ConditionText(e);
        if (e.firstNative() == NativeError::NewerLayout)
            Messages::warning(e.message());
        else
            Messages::warning(condition.isEmpty() ? QString::fromUtf8(kConnectFailed) : condition);
    }
}

void TDataModKvl::openWhole(Dataset &shared)
{
    const QString sql = m_wholeSql.value(&shared);
    Q_ASSERT(!sql.isEmpty());
    if (shared.isActive() && shared.sql() == sql)
        return;
    shared.close();
    shared.setSql(sql);
    shared.open();
}

Dataset &TDataModKvl::query(const QString &sql)
{
    QueAll.close();
    QueAll.clearParams();
    QueAll.setSql(sql);
    return QueAll;
}

StatisticsSources TDataModKvl::statisticsSources()
{
    return {DataTJ_ysk, DataTJ_sp, DataTJ_zlmx, {DataTJ_dw, DataTJ_zg, DataTJ_spzl}};
}

Dataset *TDataModKvl::reportLink(const QString &name) const
{
    return m_links.value(name, nullptr);
}

QStringList TDataModKvl::reportLinkNames() const
{
    return m_links.keys();
}

QString DbErrorText(const QString &message, const QString &context)
{
    static const QList<EngineError> none;
    return DbErrorText(message, context, session().data() ? session().data()->ConKVL.errors() : none);
}

} // namespace kvl
