// Boxes through Messages, so the tests' recorder answers them.
#include "MaintenanceBoxes.h"

#include "Messages.h"

namespace kvl {

bool MaintenanceBoxes::ask(const QString &text)
{
    return Messages::question(text, m_parent) == QMessageBox::Yes;
}

void MaintenanceBoxes::releaseDataFile()
{
    m_cycle.release();
}

// An empty text removes the progress window and then the wait cursor. The first non-empty text
// starts the wait cursor, then the window. Later texts only update the window.
void MaintenanceBoxes::progress(const QString &text)
{
    if (text.isEmpty()) {
        m_progress.reset();
        m_wait.reset();
    } else if (m_progress) {
        m_progress->setText(text);
    } else {
        m_wait.emplace();
        m_progress.emplace(text);
    }
}

void MaintenanceBoxes::tell(const QString &text)
{
    progress(QString());
    Messages::warning(text, m_parent);
}

void MaintenanceBoxes::finish()
{
    progress(QString());
    m_cycle.recreate();
}

// finish() runs first, so the data module is made again before the box appears. An empty message
// shows no box at all.
MaintenanceResult::Outcome MaintenanceBoxes::show(const MaintenanceResult &result)
{
    finish();
    if (result.message.isEmpty())
        return result.outcome;
    if (result.information)
        Messages::information(result.message, m_parent);
    else
        Messages::warning(result.message, m_parent);
    return result.outcome;
}

} // namespace kvl
