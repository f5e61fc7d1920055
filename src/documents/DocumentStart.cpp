// Preparing the data module's datasets for the document editors.
#include "DocumentStart.h"

#include "BaseQueries.h"
#include "Dataset.h"
#include "DbError.h"
#include "DocumentKind.h"
#include "DocumentNumber.h"
#include "DocumentOpening.h"
#include "ProgramSession.h"
#include "RecordStamp.h"
#include "SettlementCandidates.h"
#include "Tables.h"
#include "datakvl.h"

namespace kvl {

void OpenOnQuery(Dataset &ds, const DatasetQuery &query)
{
    ds.close();
    ds.clearParams();
    ds.setSql(query.sql);
    for (const auto &[name, value] : query.params)
        ds.setParam(name, value);
    ds.open();
}

void OpenDocumentLines(Dataset &lines, qint64 id)
{
    OpenOnQuery(lines, DocumentLinesQuery(id));
}

void OpenSettlementLinks(Dataset &links, qint64 id)
{
    OpenOnQuery(links, SettlementLinksQuery(id));
}

void StartNewDocument(DocumentKind kind, qint64 partnerId)
{
    TDataModKvl &dm = *session().data();
    dm.DataSfk.append();
    if (kind == DocumentKind::Settlement) {
        PrepareSettlementCandidates(dm.DataSfk_jz, partnerId);
        OpenOnQuery(dm.DataJzmx, NoSettlementLinksQuery());
    } else {
        // The lines' goods names are looked up there, whatever other windows left it on.
        dm.openWhole(dm.DataKcsp);
        OpenOnQuery(dm.DataKcmx, NoDocumentLinesQuery());
    }
    dm.DataSfk.setValue(Sfk::number, StartDocument(dm.ConKVL, kind).number);
}

QByteArray StartEditDocument(qint64 partnerId)
{
    TDataModKvl &dm = *session().data();
    const qint64 id = dm.DataSfk.value(Sfk::id).toInt();
    // The editor shows what the books hold now, not what the list read earlier: another
    // clerk may have changed the document since, or deleted it.
    QByteArray stamp = RecordStamp::ofDocument(dm.ConKVL, id);
    if (stamp.isEmpty())
        throw DbError(QStringLiteral("{B}") + RecordStamp::documentDeletedText() + QStringLiteral("{E}"));
    dm.DataSfk.edit();
    dm.DataSfk.postWritten();
    if (dm.DataSfk.value(Sfk::kind).toString() == DocumentKindName(DocumentKind::Settlement)) {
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
    return stamp;
}

} // namespace kvl
