// The question before a shipment takes a partner past his credit limit.
#pragma once

#include <QtGlobal>

class QWidget;

namespace kvl {

class Dataset;

// `header` stands on the shipment being saved (new or edited), `total` is its
// new amount and `partnerId` its partner. True when the save may go on: the
// partner has no limit, stays within it, or the user answered 是 to the
// question. Reads only; nothing is written and no counter moves.
bool ShipmentWithinCreditLimit(Dataset &header, qint64 partnerId, qint64 total, QWidget *parent);

} // namespace kvl
