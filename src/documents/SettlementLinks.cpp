// Picking documents into a settlement and taking them out again.
#include "SettlementLinks.h"

#include "Dataset.h"
#include "Tables.h"

namespace kvl {

void LinkCandidate(Dataset &candidates, Dataset &links)
{
    const Value id = candidates.value(Sfk::id);
    if (links.state() != Dataset::State::Browse && !links.modified())
        links.cancel();
    else if (links.state() != Dataset::State::Browse)
        links.post();
    links.append();
    links.setValue(Jzmx::documentId, id);
    // All that is open of it, unless the clerk types less.
    links.setValue(Jzmx::amount, candidates.value(OpenAmount::open));
    links.post();
    candidates.edit();
    candidates.setValue(Sfk::settled, Value::boolean(true));
    candidates.setValue(Computed::settledAmount, candidates.value(Computed::balance));
    candidates.post();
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
        candidates.setValue(Computed::settledAmount, Value());
        candidates.post();
    }
    candidates.setFiltered(wasFiltered);
    links.deleteRecord();
}

void TakeLinkAmount(Dataset &candidates, Dataset &links)
{
    const Value picked = links.value(Jzmx::documentId);
    const bool wasFiltered = candidates.filtered();
    candidates.setFiltered(false);
    if (!picked.isNull() && candidates.locate(Sfk::id, picked)) {
        const std::optional<Money> taken = links.value(Jzmx::amount).toMoney();
        const qint64 direction = candidates.value(OpenAmount::direction).toInt();
        candidates.edit();
        candidates.setValue(Computed::settledAmount, taken ? Value::money(direction * taken->units()) : Value());
        candidates.post();
    }
    candidates.setFiltered(wasFiltered);
}

std::optional<Money> SettlementTotal(Dataset &candidates, Dataset &links)
{
    MoneySum total;
    const bool wasFiltered = candidates.filtered();
    candidates.setFiltered(false);
    const int amount = links.fieldIndex(Jzmx::amount);
    for (int i = 0; i < links.recordCount(); ++i) {
        const Value picked = links.valueAt(i, links.fieldIndex(Jzmx::documentId));
        if (picked.isNull() || !candidates.locate(Sfk::id, picked))
            continue;
        const std::optional<Money> taken = links.valueAt(i, amount).toMoney();
        if (!taken) // a part not typed is none
            continue;
        if (candidates.value(OpenAmount::direction).toInt() < 0)
            total -= *taken;
        else
            total += *taken;
    }
    candidates.setFiltered(wasFiltered);
    return total.total();
}

} // namespace kvl
