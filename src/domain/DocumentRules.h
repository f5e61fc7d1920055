// Saving and deleting business documents: the checks in the clerk's order, the
// credit question, then one transaction for the counters, the header and its
// lines or links. Every call reads and writes the file through `conn` alone.
#pragma once

#include "DocumentDraft.h"

namespace kvl {

class Connection;

// A shipment or purchase. Refusals name the line and field to put the cursor
// in; a shipment that takes the partner past his credit limit is asked about
// first. A failure of the file rolls everything back and carries DbErrorText's
// text; a stored document or line changed away meanwhile is such a failure.
DocumentResult SaveGoodsDocument(Connection &conn, const DocumentDraft &draft, Questions &questions);

// A settlement of `draft.settles`; its net amount (shipments less purchases) is
// read from the file.
DocumentResult SaveSettlementDocument(Connection &conn, const DocumentDraft &draft);

// A document with its lines or links (a settlement's documents are open again).
// A settled shipment or purchase is refused; the clerk is asked before anything goes.
DocumentResult DeleteDocument(Connection &conn, qint64 id, Questions &questions);

} // namespace kvl
