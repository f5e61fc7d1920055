// Preparing the data module's datasets for the document editors.
#include "DocumentStart.h"

#include "BaseQueries.h"
#include "Dataset.h"
#include "DocumentNumber.h"
#include "ProgramSession.h"
#include "SettlementCandidates.h"
#include "datakvl.h"

namespace kvl {

namespace {

void reopen(Dataset &ds, const QString &sql, qint64 documentId = -1)
{
    ds.close();
    ds.clearParams();
    ds.setSql(sql);
    if (documentId >= 0)
        ds.setParam(QStringLiteral("sfkid"), Value::integer(documentId));
    ds.open();
}

} // namespace

void OpenDocumentLines(Dataset &lines, qint64 id)
{
    reopen(lines, BaseQueries::dataKcmx() + QStringLiteral(" where kcmx.sf_id= :sfkid"), id);
}

void OpenSettlementLinks(Dataset &links, qint64 id)
{
    reopen(links, QStringLiteral("select * from jzmx where jzmx.sf_id= :sfkid"), id);
}

void StartNewDocument(DocumentKind kind, qint64 partnerId)
{
    TDataModKvl &dm = *session().data();
    dm.DataSfk.append();
    if (kind == DocumentKind::Settlement) {
        PrepareSettlementCandidates(dm.DataSfk_jz, partnerId);
        reopen(dm.DataJzmx, QStringLiteral("select * from jzmx where id=0 and id<0"));
    } else {
        // The lines' goods names are looked up there, whatever other windows left it on.
        dm.openWhole(dm.DataKcsp);
        reopen(dm.DataKcmx, QStringLiteral("select * from kcmx where id=0 and id<0"));
    }
    dm.DataSfk.setValue(QStringLiteral("单号"), ProposeDocumentNumber(dm.ConKVL, kind));
}

void StartEditDocument(qint64 partnerId)
{
    TDataModKvl &dm = *session().data();
    const qint64 id = dm.DataSfk.value(QStringLiteral("id")).toInt();
    if (dm.DataSfk.value(QStringLiteral("类别")).toString() == QStringLiteral("结帐")) {
        dm.DataSfk.edit();
        PrepareSettlementCandidates(dm.DataSfk_jz, partnerId, id);
        OpenSettlementLinks(dm.DataJzmx, id);
        dm.DataJzmx.first();
    } else {
        dm.openWhole(dm.DataKcsp);
        OpenDocumentLines(dm.DataKcmx, id);
        dm.DataKcmx.first();
        dm.DataSfk.edit();
    }
}

} // namespace kvl
