// Deleting a document with its lines or links.
#include "DocumentDelete.h"

#include "BoxQuestions.h"
#include "Dataset.h"
#include "DocumentRules.h"
#include "Messages.h"
#include "ProgressScope.h"
#include "Tables.h"

namespace kvl {

void ReloadDocumentList(Dataset &list)
{
    list.requery();
}

DeleteOutcome DeleteCurrentDocument(Dataset &list, QWidget *parent)
{
    if (!list.isActive() || list.isEmpty())
        return DeleteOutcome::Nothing;
    // With a single row the cursor is put on it before its id is read; with more rows the current
    // row is the one deleted.
    if (list.recordCount() < 2)
        list.first();
    BoxQuestions questions(parent);
    const DocumentResult r = DeleteDocument(list.connection(), list.value(Sfk::id).toInt(), questions);
    if (r.outcome == DocumentResult::Refused) {
        Messages::warning(r.message, parent);
        return DeleteOutcome::Refused;
    }
    if (r.outcome == DocumentResult::Declined)
        return DeleteOutcome::Declined;
    // Only Refused and Declined leave the list as it was. After a deletion or a failure the list
    // is read again and the cursor goes to its last row; a failure's message is shown first.
    ProgressScope progress(QStringLiteral("正在刷新表格，请稍候......"));
    if (r.outcome == DocumentResult::Failed)
        Messages::warning(r.message, parent);
    ReloadDocumentList(list);
    list.last();
    return r.outcome == DocumentResult::Failed ? DeleteOutcome::Failed : DeleteOutcome::Deleted;
}

} // namespace kvl
