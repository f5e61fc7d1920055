// The program's main routine: registers the working windows of every subsystem library,
// then runs the start order and the message loop.
#include "Accessibility.h"
#include "AutoBackupOnExit.h"
#include "BusinessNameDialog.h"
#include "DamagedDataFile.h"
#include "DocumentsWindows.h"
#include "MasterDataWindows.h"
#include "ProgramApplication.h"
#include "Startup.h"
#include "StatisticsWindows.h"
#include "WorkingWindows.h"
#include "Zzlsjk.h"
#include "main.h"

#include <QTimer>

int main(int argc, char **argv)
{
    kvl::ProgramApplication app(argc, argv);

    // Each subsystem library that owns a working window or the maintenance dialog offers one
    // registration function, which adds its kinds to kvl::WorkingWindows (WorkingWindows::add,
    // WorkingWindows::setMaintenanceDialog); it is called here, one line each, with its
    // header included above:
    //   kvl::RegisterDocumentsWindows();    // 办理业务 (tag 0)
    //   kvl::RegisterStatisticsWindows();   // 未结帐统计, 进出商品统计 (tags 1, 2)
    //   kvl::RegisterMasterDataWindows();   // 往来单位, 商品资料, 公司员工 (tags 10, 11, 12)
    // Until a window is registered its side-bar item does nothing.
    kvl::RegisterDocumentsWindows();
    kvl::RegisterStatisticsWindows();
    kvl::RegisterMasterDataWindows();
    kvl::WorkingWindows::setMaintenanceDialog(kvl::CreateMaintenanceDialog);
    kvl::TFMmain::setEndingStep(kvl::AutoBackupOnExit);
    kvl::Startup::setDamagedFileStep(kvl::OfferRestoreOfDamagedFile);

    kvl::InstallAccessibility();
    kvl::Startup start;
    if (start.run() != kvl::StartupOutcome::Running)
        return 0;
    // A fresh file asks for the business's name once the main window is there.
    QTimer::singleShot(0, start.mainWindow(), [&start] { kvl::BusinessNameDialog::askOnce(start.mainWindow()); });
    return app.exec();
}
