// What a settlement takes of its documents, added up one way wherever it shows or is
// stored: the settlement editor's 结帐净额 column and its footer, a document picked in
// from the picker, the candidates' sum, and the save's check of the money.
#pragma once

#include "Money.h"

#include <QList>

#include <optional>

namespace kvl {

struct SettlementPart
{
    qint64 document = 0;
    // 1: the partner owes it (a shipment, money paid ahead); -1: it is owed to him
    // (a purchase, money received ahead); 0: neither (it moves no balance).
    int direction = 0;
    // What the settlement takes of it, in its own direction; none: a part not typed,
    // which takes nothing.
    std::optional<Money> amount;

    // What the part moves the partner's balance by; none for a part not typed or one
    // whose sign cannot be turned.
    std::optional<Money> net() const;
};

// The settlement's net amount: the parts' nets added, what the partner owed counting
// positive and what was owed to him negative; nullopt when the sum leaves the range.
std::optional<Money> SettlementNet(const QList<SettlementPart> &parts);

} // namespace kvl
