#include "AutoBackupOnExit.h"

#include "MaintenanceBoxes.h"
#include "ProgramSession.h"
#include "Zzlsjk.h"

#include <QDateTime>

namespace kvl {

void AutoBackupOnExit(QWidget *parent)
{
    // The data file beside the program is not the books when they are on a server.
    if (session().onServer())
        return;
    MaintenanceBoxes boxes(parent);
    boxes.show(AutoBackupAtExit(TFMzlsjk::dataFilePath(), QDateTime::currentDateTime(), boxes));
}

} // namespace kvl
