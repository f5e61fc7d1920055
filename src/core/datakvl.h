// The one data module: the connections, every shared dataset with its fields
// and write settings, the general query QueAll and the report data links.
#pragma once

#include "Connection.h"
#include "Dataset.h"
#include "ProgramSession.h"

#include <QHash>
#include <QObject>

namespace kvl {

struct StatisticsSources;

class TDataModKvl : public QObject
{
    Q_OBJECT
public:
    // Who tells the user that the data file cannot be opened at all (damaged, or no data
    // file of the program's): the module, or its creator, which has something to offer
    // in its place (the start: a backup restored, or the end).
    enum class Unopenable { Told, LeftToCaller };

    // Runs the creation steps: connect to dataDir() + "KVL.DTA", open the master
    // data, read PH. On failure shows the one message and leaves the session not connected.
    explicit TDataModKvl(QObject *parent = nullptr, Unopenable unopenable = Unopenable::Told);
    ~TDataModKvl() override;

    static constexpr const char *kConnectFailed = "不能连接数据库！请稍后再试 或 咨询我们。";

    Connection ConKVL;
    Connection ConKVL1; // the older data file during an import

    Dataset DataDm_dw{ConKVL};
    // The partners' credit limits by partner id, the partner list's lookup source.
    Dataset DataXyed{ConKVL};
    Dataset DataDm_spcd{ConKVL};
    Dataset DataDm_spdw{ConKVL};
    Dataset DataDm_splb{ConKVL};
    Dataset DataDm_zg{ConKVL};
    Dataset DataKcsp{ConKVL};
    Dataset DataKcmx{ConKVL};
    Dataset DataJzmx{ConKVL};
    Dataset DataSfk{ConKVL};
    Dataset DataSfk_jz{ConKVL};
    Dataset DataTJ_ysk{ConKVL};
    Dataset DataTJ_sp{ConKVL};
    // The names DataTJ_ysk and DataTJ_sp look up, all rows of each table (opened and
    // kept current by the statistics refresh): the shared master-data datasets
    // cannot serve, since pickers narrow them to rows not paused or close them.
    Dataset DataTJ_dw{ConKVL};
    Dataset DataTJ_zg{ConKVL};
    Dataset DataTJ_spzl{ConKVL};
    Dataset DataSfk_kcmx{ConKVL};
    Dataset DataSfk_jzmx{ConKVL};
    // The lines of one partner's statement of account (往来单位对账单) and the
    // aging table (账龄分析); their statements and fields are set by the windows
    // that fill them, since the aging columns follow the stored age ranges.
    Dataset DataDzd{ConKVL};
    Dataset DataTJ_zl{ConKVL};
    // Every shipment and purchase with the date of the settlement linking it, which
    // the aging refresh holds in memory and sums for any as-of date.
    Dataset DataTJ_zlmx{ConKVL};
    Dataset DataReport{ConKVL};
    Dataset QueAll{ConKVL};
    Dataset QueSJ{ConKVL1};

    // DataTJ_ysk, DataTJ_sp, DataTJ_zlmx and the names they look up, as the rules of
    // the statistics read them.
    StatisticsSources statisticsSources();

    // The dataset a report reads under a link name ("RmSfk", "RmKcmx", ...), or null.
    Dataset *reportLink(const QString &name) const;
    QStringList reportLinkNames() const;

    // QueAll as every window uses it: close, clear, set the statement.
    Dataset &query(const QString &sql);

    // Stands `shared`, a master-data dataset the windows and pickers share (DataDm_dw,
    // DataXyed, the code tables, DataDm_zg, DataKcsp), on every row of its table, as defined
    // here, unless it stands so already. A window calls it before it shows what it looks up
    // there: another window may have closed it, or a picker left it on a narrower statement.
    void openWhole(Dataset &shared);

    // The creation failed because the data file is damaged or no data file of the program's.
    bool unopenable() const { return m_unopenable; }

private:
    void defineDatasets();
    void create(Unopenable unopenable);

    bool m_unopenable = false;

    QHash<QString, Dataset *> m_links;
    QHash<const Dataset *, QString> m_wholeSql;
};

// Types, widths, captions and formats of result columns as the schema gives them;
// every dataset of the module uses it.
void resolveFieldFromSchema(FieldDef &field);

// DbErrorText of a failure on the module's main connection, reading its error list.
QString DbErrorText(const QString &message, const QString &context);

} // namespace kvl
