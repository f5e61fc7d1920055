// Picking documents into a settlement and taking them out again.
#include "SettlementLinks.h"

#include "Dataset.h"
#include "Tables.h"

namespace kvl {

namespace {

// Sets a candidate's field in memory; the candidates are never written back.
void mark(Dataset &candidates, const QString &field, const Value &v)
{
    candidates.edit();
    candidates.setValue(field, v);
    candidates.post();
}

} // namespace

void LinkCandidate(Dataset &candidates, Dataset &links)
{
    const Value id = candidates.value(Sfk::id);
    if (links.state() != Dataset::State::Browse && !links.modified())
        links.cancel();
    else if (links.state() != Dataset::State::Browse)
        links.post();
    links.append();
    links.setValue(Jzmx::documentId, id);
    links.post();
    mark(candidates, Sfk::settled, Value::boolean(true));
}

void UnlinkCurrent(Dataset &candidates, Dataset &links)
{
    if (links.state() != Dataset::State::Browse && !links.modified())
        links.cancel();
    if (links.isEmpty())
        return;
    if (links.recordCount() < 2)
        links.first();
    const Value picked = links.value(Jzmx::documentId);
    const bool wasFiltered = candidates.filtered();
    candidates.setFiltered(false);
    if (!picked.isNull() && candidates.locate(Sfk::id, picked)) {
        candidates.edit();
        candidates.setValue(Sfk::settled, Value::boolean(false));
        candidates.setValue(Computed::settlementNumber, Value());
        candidates.post();
    }
    candidates.setFiltered(wasFiltered);
    links.deleteRecord();
}

std::optional<Money> SettlementTotal(Dataset &candidates, Dataset &links)
{
    MoneySum total;
    const bool wasFiltered = candidates.filtered();
    candidates.setFiltered(false);
    for (int i = 0; i < links.recordCount(); ++i) {
        const Value picked = links.valueAt(i, links.fieldIndex(Jzmx::documentId));
        if (picked.isNull() || !candidates.locate(Sfk::id, picked))
            continue;
        total += candidates.value(Sfk::receivable).asMoney();
        total -= candidates.value(Sfk::payable).asMoney();
    }
    candidates.setFiltered(wasFiltered);
    return total.total();
}

} // namespace kvl
