// The eighteen reports as their windows print them, on the largest case of a data
// file: the cases and the loading of each one's dataset, shared by the report benchmarks.
#pragma once

#include "BaseQueries.h"
#include "DocumentStart.h"
#include "GoodsStatsFilter.h"
#include "NameSources.h"
#include "ProgramValues.h"
#include "ReportVariables.h"
#include "Statement.h"
#include "UnsettledFilter.h"
#include "datakvl.h"

#include <QDate>

namespace kvl::bench {

enum class Source { Shipment, Purchase, Settlement, PartnerList, PartnerGoods, Unsettled, GoodsYear };

struct Case
{
    const char *name;
    Source source;
    const char *sort;
};

inline const Case kCases[] = {
    {"出货（应收款）单", Source::Shipment, ""},
    {"进货（应付款）单", Source::Purchase, ""},
    {"结帐单", Source::Settlement, ""},
    {"往来单位业务明细表", Source::PartnerList, ""},
    {"往来单位商品明细表", Source::PartnerGoods, ""},
    {"未结帐明细表", Source::Unsettled, ""},
    {"未结帐汇总表－往来单位", Source::Unsettled, "单位名称"},
    {"未结帐汇总表－类别", Source::Unsettled, "类别"},
    {"未结帐汇总表－业务员", Source::Unsettled, "员工姓名"},
    {"未结帐汇总表－往来单位＋业务员", Source::Unsettled, "单位名称,员工姓名"},
    {"未结帐汇总表－往来单位＋类别", Source::Unsettled, "单位名称,类别"},
    {"未结帐汇总表－业务员＋往来单位", Source::Unsettled, "员工姓名,单位名称"},
    {"未结帐汇总表－业务员＋类别", Source::Unsettled, "员工姓名,类别"},
    {"进出商品明细表", Source::GoodsYear, ""},
    {"进出商品汇总表－往来单位", Source::GoodsYear, "单位名称"},
    {"进出商品汇总表－单号", Source::GoodsYear, "单号"},
    {"进出商品汇总表－商品", Source::GoodsYear, "商品名称,商品编号"},
    {"进出商品汇总表－业务员", Source::GoodsYear, "员工姓名"},
};

inline qint64 scalar(TDataModKvl &dm, const QString &sql)
{
    Statement st(dm.ConKVL, sql);
    return st.next() ? st.int64(0) : -1;
}

inline Dataset &partnerDocuments(TDataModKvl &dm, qint64 partner)
{
    Dataset &d = dm.DataSfk;
    d.close();
    d.setSql(DataSfkBaseSql + QStringLiteral(" where (sfk.dw_id=:Vdw_id) order by sfk.id"));
    d.setParam(QStringLiteral("Vdw_id"), Value::integer(partner));
    d.open();
    return d;
}

// The dataset the window prints from, loaded as that window loads it, on the largest case.
inline Dataset &load(TDataModKvl &dm, Source source)
{
    switch (source) {
    case Source::Shipment:
    case Source::Purchase:
    case Source::Settlement: {
        // The document with the most lines or links, opened as 修改 in 办理业务 opens it: its lines
        // with the goods they name, or its links with the documents it settles.
        const QString sql =
            source == Source::Settlement
                ? QStringLiteral("SELECT sf_id FROM jzmx GROUP BY sf_id ORDER BY count(*) DESC, sf_id LIMIT 1")
                : QStringLiteral("SELECT s.id FROM sfk s JOIN kcmx k ON k.sf_id=s.id WHERE s.类别='%1' "
                                 "GROUP BY s.id ORDER BY count(*) DESC, s.id LIMIT 1")
                      .arg(source == Source::Shipment ? QStringLiteral("出货") : QStringLiteral("进货"));
        const qint64 id = scalar(dm, sql);
        const qint64 partner = scalar(dm, QStringLiteral("SELECT dw_id FROM sfk WHERE id=%1").arg(id));
        Dataset &sfk = partnerDocuments(dm, partner);
        sfk.locate(QStringLiteral("id"), Value::integer(id));
        StartEditDocument(partner);
        return source == Source::Settlement ? dm.DataJzmx : dm.DataKcmx;
    }
    case Source::PartnerList:
    case Source::PartnerGoods: {
        Dataset &sfk = partnerDocuments(dm, scalar(dm, QStringLiteral("SELECT dw_id FROM sfk GROUP BY dw_id ORDER BY count(*) DESC LIMIT 1")));
        sfk.last();
        dm.DataSfk_kcmx.open();
        ReportVars.insert(QStringLiteral("起始日期"), ReportDayCount(QDate(2000, 1, 1)));
        return sfk;
    }
    case Source::Unsettled: {
        Dataset &d = dm.DataTJ_ysk;
        d.close();
        d.setSql(UnsettledFilter::everyDocument().text());
        // The names are lookups into the lists the window's refresh keeps current.
        NameSources::ensureCurrent(dm);
        d.open();
        return d;
    }
    case Source::GoodsYear: {
        Statement st(dm.ConKVL, QStringLiteral("SELECT substr(max(制单日期), 1, 10) FROM sfk"));
        st.next();
        const QDate to = QDate::fromString(st.text(0), Qt::ISODate);
        const QDate from = to.addYears(-1).addDays(1);
        ReportVars.insert(QStringLiteral("单位名"), Value(QStringLiteral("全部往来单位")));
        ReportVars.insert(QStringLiteral("起始日期"), ReportDayCount(from));
        ReportVars.insert(QStringLiteral("截止日期"), ReportDayCount(to));
        Dataset &d = dm.DataTJ_sp;
        d.close();
        d.setSql(
            GoodsStatsFilter::linesSql()
            + QStringLiteral(" where sfk.类别<>'结帐' and sfk.制单日期 >= '%1' and sfk.制单日期 < '%2' order by sfk.id")
                  .arg(from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)));
        NameSources::ensureCurrent(dm);
        d.open();
        return d;
    }
    }
    Q_UNREACHABLE();
}

} // namespace kvl::bench
