// The settlement editor's side of a save.
#include "SettlementSave.h"

#include "Dataset.h"
#include "DocumentRules.h"
#include "DocumentStart.h"
#include "Tables.h"

namespace kvl {

namespace {

// The documents the links name; untouched empty link rows (left by the picker
// for the next choice) are no links.
QList<qint64> linkedDocuments(Dataset &links)
{
    if (links.state() != Dataset::State::Browse) {
        if (links.modified())
            links.post();
        else
            links.cancel();
    }
    QList<qint64> ids;
    const int field = links.fieldIndex(Jzmx::documentId);
    for (int i = 0; i < links.recordCount(); ++i) {
        const Value id = links.valueAt(i, field);
        if (!id.isNull())
            ids << id.toInt();
    }
    return ids;
}

} // namespace

DocumentSaveResult SaveSettlement(Dataset &header, Dataset &links, const DocumentEntry &entry, QWidget *parent)
{
    if (DocumentSaveResult result; DocumentSaving::unchanged(header, &result))
        return result;
    DocumentDraft draft = DocumentSaving::headerDraft(header, entry);
    // The settlement belongs to the business window's partner, whatever it held.
    draft.partnerId = entry.partnerId;
    draft.settles = linkedDocuments(links);
    const DocumentResult r = SaveSettlementDocument(header.connection(), draft);
    return DocumentSaving::finish(header, links, draft, r, OpenSettlementLinks, parent);
}

} // namespace kvl
