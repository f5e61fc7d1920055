// The settlement candidates opened in the editor's dataset.
#include "SettlementCandidates.h"

#include "BaseQueries.h"
#include "Dataset.h"
#include "DocumentOpening.h"
#include "DocumentStart.h"
#include "ProgramSession.h"

namespace kvl {

// Clearing the parameters after the close drops any left from an earlier partner or settlement,
// and the filter text is set but switched off, so every candidate row shows until the filter is
// turned on.
void PrepareSettlementCandidates(Dataset &candidates, qint64 partnerId, qint64 settlementId)
{
    const DatasetQuery q = SettlementCandidatesQuery(partnerId, settlementId);
    candidates.close();
    candidates.clearParams();
    candidates.setSql(q.sql);
    candidates.setFilterText(q.filter);
    for (const auto &[name, value] : q.params)
        candidates.setParam(name, value);
    candidates.setFiltered(false);
    candidates.open();
}

} // namespace kvl
