// Saving a settlement: its header and links in one transaction.
#pragma once

#include "DocumentSave.h"

#include <optional>

namespace kvl {

// `header` stands on the settlement (Insert for a new one), `links` holds its
// links in batch mode. The header takes the date, number, remark, partner and
// the chosen staff member of `entry`; each link takes its 结帐金额 of its document, and
// `money` (received positive, paid negative; none: the net of the links) goes to
// 结帐、应付款金额（进货）, what the links do not take of it the partner's advance. Shows
// its warning itself; a refusal of a link puts `links` on it; a refusal or failure
// leaves the datasets as typed.
DocumentSaveResult SaveSettlement(Dataset &header, Dataset &links, const DocumentEntry &entry,
                                  std::optional<qint64> money = std::nullopt, QWidget *parent = nullptr);

} // namespace kvl
