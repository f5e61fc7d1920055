// The net of a settlement's parts.
#include "SettlementNet.h"

namespace kvl {

std::optional<Money> SettlementPart::net() const
{
    if (!amount)
        return std::nullopt;
    // As the open amounts' view counts a balance: a document without a direction moves none.
    if (direction == 0)
        return Money();
    return direction < 0 ? -*amount : amount;
}

std::optional<Money> SettlementNet(const QList<SettlementPart> &parts)
{
    MoneySum total;
    for (const SettlementPart &p : parts) {
        if (!p.amount)
            continue;
        const std::optional<Money> net = p.net();
        if (!net)
            return std::nullopt;
        total += *net;
    }
    return total.total();
}

} // namespace kvl
