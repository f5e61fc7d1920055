// The program's one session: the run's paths and PH values (Session), with the data module,
// the main window and the maintenance dialog of this run where code needs to reach them.
#pragma once

#include "Session.h"

#include <QString>

namespace kvl {

class TDataModKvl;
class TFMmain;
class TFMzlsjk;

class ProgramSession : public Session
{
public:
    // The data module of this run; null before start-up creates it and while the
    // maintenance operations re-create it. Its ConKVL is the session's connection.
    TDataModKvl *data() const { return m_data; }
    void setData(TDataModKvl *module);

    // The main window of this run, or null.
    TFMmain *mainWindow() const { return m_mainWindow; }
    void setMainWindow(TFMmain *window) { m_mainWindow = window; }

    // The open 数据库维护 dialog, or null.
    TFMzlsjk *maintenanceDialog() const { return m_maintenanceDialog; }
    void setMaintenanceDialog(TFMzlsjk *dialog) { m_maintenanceDialog = dialog; }

    // Where the last export went, offered again to the next one.
    const QString &lastExportDir() const { return m_lastExportDir; }
    void setLastExportDir(const QString &dir) { m_lastExportDir = dir; }

private:
    TDataModKvl *m_data = nullptr;
    TFMmain *m_mainWindow = nullptr;
    TFMzlsjk *m_maintenanceDialog = nullptr;
    QString m_lastExportDir;
};

// The session of this run.
ProgramSession &session();

} // namespace kvl
