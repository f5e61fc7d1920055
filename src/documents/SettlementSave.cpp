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
QList<qint64> linkedDocuments(Dataset &links, QHash<qint64, qint64> *amounts, QHash<qint64, QString> *numbers)
{
    if (links.state() != Dataset::State::Browse) {
        if (links.modified())
            links.post();
        else
            links.cancel();
    }
    QList<qint64> ids;
    const int field = links.fieldIndex(Jzmx::documentId), amount = links.fieldIndex(Jzmx::amount);
    const int number = links.fieldIndex(QStringLiteral("sfk_dh"));
    for (int i = 0; i < links.recordCount(); ++i) {
        const Value id = links.valueAt(i, field);
        if (id.isNull())
            continue;
        ids << id.toInt();
        // A part cleared is none: the rules refuse it rather than take all that is open.
        const std::optional<Money> taken = links.valueAt(i, amount).toMoney();
        amounts->insert(id.toInt(), taken ? taken->units() : 0);
        if (number >= 0)
            numbers->insert(id.toInt(), links.valueAt(i, number).toString());
    }
    return ids;
}

} // namespace

DocumentSaveResult SaveSettlement(Dataset &header, Dataset &links, const DocumentEntry &entry,
                                  std::optional<qint64> money, QWidget *parent)
{
    if (DocumentSaveResult result; DocumentSaving::unchanged(header, &result))
        return result;
    DocumentDraft draft = DocumentSaving::headerDraft(header, entry);
    // The settlement belongs to the business window's partner, whatever it held.
    draft.partnerId = entry.partnerId;
    draft.settles = linkedDocuments(links, &draft.settleAmounts, &draft.settleNumbers);
    draft.money = money;
    const DocumentResult r = SaveSettlementDocument(header.connection(), draft);
    DocumentSaveResult result = DocumentSaving::finish(header, links, draft, r, OpenSettlementLinks, parent);
    if (r.outcome == DocumentResult::Refused && r.line >= 0 && r.line < links.recordCount())
        links.moveTo(r.line);
    result.line = r.line;
    result.field = r.field;
    return result;
}

} // namespace kvl
