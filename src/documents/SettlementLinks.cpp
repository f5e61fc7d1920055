// Picking documents into a settlement and taking them out again.
#include "SettlementLinks.h"

#include "Dataset.h"
#include "SettlementNet.h"
#include "Tables.h"

namespace kvl {

namespace {

// What a link taking `amount` takes of the candidate `candidates` stands on.
SettlementPart partOfCurrent(Dataset &candidates, const Value &amount)
{
    return {candidates.value(Sfk::id).toInt(), int(candidates.value(OpenAmount::direction).toInt()), amount.toMoney()};
}

// The candidate's 结帐净额: the part with its direction, empty for none.
void showNet(Dataset &candidates, const SettlementPart &part)
{
    const std::optional<Money> net = part.net();
    candidates.setValue(Computed::settledAmount, net ? Value::money(*net) : Value());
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
    // All that is open of it, unless the clerk types less.
    const Value open = candidates.value(OpenAmount::open);
    links.setValue(Jzmx::amount, open);
    links.post();
    candidates.edit();
    candidates.setValue(Sfk::settled, Value::boolean(true));
    showNet(candidates, partOfCurrent(candidates, open));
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
        candidates.edit();
        showNet(candidates, partOfCurrent(candidates, links.value(Jzmx::amount)));
        candidates.post();
    }
    candidates.setFiltered(wasFiltered);
}

std::optional<Money> SettlementTotal(const Dataset &links)
{
    QList<SettlementPart> parts;
    const int document = links.fieldIndex(Jzmx::documentId), amount = links.fieldIndex(Jzmx::amount),
              direction = links.fieldIndex(OpenAmount::direction);
    for (int i = 0; i < links.recordCount(); ++i) {
        // The empty row left for the next choice names no document and takes nothing.
        const Value picked = links.valueAt(i, document);
        if (!picked.isNull())
            parts << SettlementPart{picked.toInt(), int(links.valueAt(i, direction).toInt()),
                                    links.valueAt(i, amount).toMoney()};
    }
    return SettlementNet(parts);
}

} // namespace kvl
