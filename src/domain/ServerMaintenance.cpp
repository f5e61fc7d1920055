// Tidy and rebuild on a server, under the books' exclusive hold.
#include "ServerMaintenance.h"

#include "Connection.h"
#include "DataPurge.h"
#include "DbErrorText.h"
#include "MaintenanceTexts.h"
#include "ServerExclusive.h"

namespace kvl {

namespace {

// The books held for `work` after `question`; refused before the question while another
// clerk is signed in.
template<typename Work>
MaintenanceResult alone(Connection &server, MaintenanceHost &host, const QString &question, const QString &progress,
                        const QString &context, const QString &done, Work work)
{
    // The hold is taken before the question, so a clerk is not asked to confirm work that cannot
    // run while another clerk is signed in. Its destructor gives the exclusive lock back on every
    // return below, and only when it was acquired.
    ServerExclusive::Hold hold(server);
    if (!hold.held())
        return {MaintenanceResult::Refused, hold.refused(), false};
    // Declining still passes through the hold's destructor, which returns the books to the shared
    // hold of a signed-in program.
    if (!host.ask(question))
        return {MaintenanceResult::Declined, QString(), false};
    host.progress(progress);
    try {
        work();
    } catch (const DbError &e) {
        // The progress text is cleared before the failure is returned, so the host stops showing
        // the work as under way.
        host.progress(QString());
        return {MaintenanceResult::Failed, DbErrorText(e.message(), context, e.errors()), false};
    }
    host.progress(QString());
    return {MaintenanceResult::Done, done, true};
}

} // namespace

MaintenanceResult TidyServerBooks(Connection &server, SettledPurge purge, const QDate &day, MaintenanceHost &host)
{
    return alone(server, host, MaintenanceTexts::tidyQuestion(), MaintenanceTexts::tidyProgress(),
                 MaintenanceTexts::tidyContext(), MaintenanceTexts::tidyDone(), [&] {
                     // With SettledPurge set to neither All nor UpToDay, nothing is purged, yet
                     // the result is still Done with the done text.
                     if (purge == SettledPurge::All)
                         DataPurge::purgeAllSettled(server);
                     else if (purge == SettledPurge::UpToDay)
                         DataPurge::purgeSettledUpTo(server, day);
                 });
}

MaintenanceResult RebuildServerBooks(Connection &server, MaintenanceHost &host)
{
    return alone(server, host, MaintenanceTexts::rebuildQuestion(), MaintenanceTexts::rebuildProgress(),
                 MaintenanceTexts::rebuildContext(), MaintenanceTexts::rebuildDone(),
                 [&] { DataPurge::rebuild(server); });
}

} // namespace kvl
