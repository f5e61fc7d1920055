#include "AutoBackupOnExit.h"

#include "MaintenanceBoxes.h"
#include "ProgramSession.h"
#include "ServerBooks.h"
#include "Zzlsjk.h"

#include <QDateTime>

namespace kvl {

void AutoBackupOnExit(QWidget *parent)
{
    MaintenanceBoxes boxes(parent);
    // On a server the books are read from it, into the same folder beside the program.
    if (session().onServer()) {
        boxes.show(
            AutoBackupServerAtExit(*session().server(), TFMzlsjk::dataFilePath(), QDateTime::currentDateTime(), boxes));
        return;
    }
    boxes.show(AutoBackupAtExit(TFMzlsjk::dataFilePath(), QDateTime::currentDateTime(), boxes));
}

} // namespace kvl
