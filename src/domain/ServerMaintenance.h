// The maintenance of books on a server that works there: the tidy's purge of settled
// business and the rebuild, each with the books to itself (ServerExclusive), so refused
// while another clerk is signed in, naming his computer. The server compacts its own
// pages; nothing here touches the data file beside the program.
#pragma once

#include "MaintenanceOperations.h"

namespace kvl {

// After the question: settled business removed as `purge` says (none: nothing to remove).
MaintenanceResult TidyServerBooks(Connection &server, SettledPurge purge, const QDate &day, MaintenanceHost &host);

// After the question: every business and master-data row removed, the counters set to 0.
MaintenanceResult RebuildServerBooks(Connection &server, MaintenanceHost &host);

} // namespace kvl
