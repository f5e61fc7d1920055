// The rules of books on a server that hang on the clerks' roles, beside the rules both
// engines keep (BooksRules): the change journal is written by the books' own triggers alone
// (they run as the books' owner, and no clerk writes it himself, a 管理员 neither); the
// shared settings (账龄区间, report templates, 系统设置) are changed by a 管理员 only; a
// 业务员 never marks a document 结帐 himself. Each refusal names itself in Chinese in any
// client, psql included.
#pragma once

#include <QString>

namespace kvl {

class Connection;

namespace ServerRules {

// Makes them in the server's books (again: made twice, they stand once), with the grants
// of both groups; books without the clerks' groups get nothing here. Throws DbError.
void create(Connection &server);

// Whether the server's books trim their journal through kvl_journal_trim (below).
bool trimsJournal(Connection &server);

// The statement that trims the journal on a server, as any clerk may run it: it drops
// only entries older than the newest `kept` (ChangeJournal::kKept), which no reader needs.
QString trimJournalSql();

// The refusals, as the clerk reads them.
QString journalText();
QString agingRangesText();
QString templatesText();
QString settingsText();
QString settledMarkText();

} // namespace ServerRules
} // namespace kvl
