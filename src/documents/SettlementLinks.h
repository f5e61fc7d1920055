// The links of a settlement being edited, and the picked marks they keep on
// the candidate documents (in memory only; the file learns of them at save).
#pragma once

#include "Money.h"

#include <optional>

namespace kvl {

class Dataset;

// Adds a link to the candidate `candidates` stands on, taking all that is open of it,
// and marks it picked.
void LinkCandidate(Dataset &candidates, Dataset &links);

// Removes the current link and offers its document in the picker again.
void UnlinkCurrent(Dataset &candidates, Dataset &links);

// The current link's 结帐金额 was typed: its candidate shows the part with its direction.
void TakeLinkAmount(Dataset &candidates, Dataset &links);

// The settlement's net amount: what the links take, each with its document's direction
// (shipments positive, purchases and advances received negative); nullopt when it leaves
// the range. The editor's footer and its 实收/实付金额 box show it; the save figures the
// same from the file.
std::optional<Money> SettlementTotal(const Dataset &links);

} // namespace kvl
