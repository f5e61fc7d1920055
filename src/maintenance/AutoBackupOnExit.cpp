#include "AutoBackupOnExit.h"

#include "MaintenanceBoxes.h"
#include "Zzlsjk.h"

#include <QDateTime>

namespace kvl {

void AutoBackupOnExit(QWidget *parent)
{
    MaintenanceBoxes boxes(parent);
    boxes.show(AutoBackupAtExit(TFMzlsjk::dataFilePath(), QDateTime::currentDateTime(), boxes));
}

} // namespace kvl
