// The windows' side of a maintenance operation: its question as a box, its progress in
// the progress window under the wait cursor, the data module let go when the operation
// needs the file and made again when it is over, and its text shown.
#pragma once

#include "DataModuleCycle.h"
#include "MaintenanceOperations.h"
#include "ProgressScope.h"
#include "WaitCursor.h"

#include <optional>

class QWidget;

namespace kvl {

class MaintenanceBoxes : public MaintenanceHost
{
public:
    explicit MaintenanceBoxes(QWidget *parent) : m_parent(parent) {}

    bool ask(const QString &text) override;
    void releaseDataFile() override;
    void progress(const QString &text) override;
    void tell(const QString &text) override;

    // The progress gone and the data module made again when it was let go.
    void finish();
    // finish(), then the result's text shown. Returns the result's outcome.
    MaintenanceResult::Outcome show(const MaintenanceResult &result);

private:
    QWidget *m_parent;
    DataModuleCycle m_cycle; // before the progress: made again after the progress is gone
    std::optional<ProgressScope> m_progress;
    std::optional<WaitCursor> m_wait;
};

} // namespace kvl
