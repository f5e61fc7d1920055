// The credit limits and the automatic backups as a user sees them, photographed
// under Xvfb: the maintenance dialog with its 自动备份 group and list, the
// partner dialog and list with 信用额度, and the question at a shipment's save.
//
//   credit_shots OUT
#include "AutoBackup.h"
#include "AutoBackupSettings.h"
#include "BaseQueries.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DocumentStart.h"
#include "MainWindowRun.h"
#include "MasterDataWindows.h"
#include "ProgramSession.h"
#include "SampleData.h"
#include "Schema.h"
#include "WorkingWindows.h"
#include "Zzlsjk.h"
#include "datakvl.h"
#include "dm_dw_edit.h"
#include "main.h"
#include "yw_jch.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace kvl;

namespace {

// main points this at its ScreenShots before the first shot, and the timer callbacks below reach
// it through shoot.
bench::ScreenShots *g_shots = nullptr;
// Any failed shot or a missing credit question clears it, and main then returns 1.
bool g_ok = true;

void shoot(const QString &name)
{
    // The shot is taken before the && is evaluated, so every later shot is still taken after a
    // failure.
    g_ok = g_shots->shoot(name) && g_ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: credit_shots OUT\n");
        return 2;
    }
    bench::ScreenShots shots(QString::fromLocal8Bit(argv[1]));
    g_shots = &shots;
    // Removing and remaking the app folder gives each run a new data file and no backups left from
    // an earlier run.
    QDir(shots.folder() + QStringLiteral("/app")).removeRecursively();
    QDir().mkpath(shots.folder() + QStringLiteral("/app"));
    session().setAppDir(shots.folder() + QStringLiteral("/app/"));
    const QString file = session().appDir() + QStringLiteral("KVL.DTA");
    Schema::createDataFile(file, QStringLiteral("样本公司"));
    {
        Connection c;
        c.connect(file, Schema::databasePassword());
        SampleData::write(c, SampleData::small());
        // Partner 1 gets a limit here, and the shipment made for partner 1 further down is
        // expected to raise the credit question at its save.
        c.exec(QStringLiteral("INSERT INTO 信用额度(dw_id, 信用额度) VALUES(1, 1000000), (3, 250000000)"));
        AutoBackupSettings s;
        s.onExit = true;
        s.copies = 5;
        s.write(c);
    }
    const QString folder = AutoBackupSettings::defaultFolder(file);
    // Three backups at fixed moments give the maintenance dialog's 自动备份 list the same entries on
    // every run.
    AutoBackup::make(file, folder, 5, QDateTime(QDate(2026, 12, 9), QTime(17, 42, 5)));
    AutoBackup::make(file, folder, 5, QDateTime(QDate(2026, 12, 10), QTime(18, 1, 33)));
    AutoBackup::make(file, folder, 5, QDateTime(QDate(2026, 12, 11), QTime(18, 30, 0)));

    TFMmain *main = bench::StartMainWindow();
    if (!main)
        return 1;

    {
        // The dialog is shown without a modal loop, so it can be photographed at once and then
        // closed and deleted.
        auto *d = new TFMzlsjk(main);
        d->show();
        shoot(QStringLiteral("maintenance"));
        d->close();
        delete d;
    }

    // Side bar item 10 opens the partner list, which WorkingWindows::window(10) then fetches.
    main->dxSideBar1ItemClick(10);
    // The limit is the last column: the list scrolled to its right end.
    if (QWidget *list = WorkingWindows::window(10))
        if (auto *grid = list->findChild<DataGrid *>())
            grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    shoot(QStringLiteral("partner_list"));
    {
        Dataset &dw = session().data()->DataDm_dw;
        // The current partner is moved to id 1 before the dialog is built, so the dialog shows
        // partner 1.
        dw.locate(QStringLiteral("id"), Value::integer(1));
        TFMdm_wldw_edit d(main);
        // runChanging blocks in the dialog, so the shot and the RzBitBtn2 click are set 300 ms
        // ahead and run inside its loop.
        QTimer::singleShot(300, &d, [&d] {
            shoot(QStringLiteral("partner_dialog"));
            d.RzBitBtn2->click();
        });
        d.runChanging(true);
    }

    {
        Dataset &sfk = session().data()->DataSfk;
        sfk.close();
        // The document list is narrowed to partner 1 before the new shipment is started for that
        // partner.
        sfk.setSql(BaseQueries::dataSfk() + QStringLiteral(" where sfk.dw_id=:Vdw_id order by sfk.id"));
        sfk.setParam(QStringLiteral("Vdw_id"), Value::integer(1));
        sfk.open();
        StartNewDocument(DocumentKind::Shipment, 1);
        TFMyw_jch ed(DocumentKind::Shipment, true, 1, main);
        ed.show();
        Dataset &l = session().data()->DataKcmx;
        // A line is appended only when the lines are browsing; in any other state the values go
        // into the line already being edited.
        if (l.state() == Dataset::State::Browse)
            l.append();
        l.setValue(QStringLiteral("kcsp_id"), Value::integer(2));
        l.setValue(QStringLiteral("sl"), Value::money(30000));
        l.setValue(QStringLiteral("dj"), Value::money(25 * 10000));
        l.setValue(QStringLiteral("je"), Value::money(75 * 10000));
        l.post();
        bench::Settle();
        // Bsave->click blocks inside the question box, so this timer, set first, finds that box as
        // the active modal widget and answers No.
        QTimer::singleShot(400, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shoot(QStringLiteral("credit_question"));
                box->button(QMessageBox::No)->click();
            } else {
                std::printf("no question came\n");
                g_ok = false;
            }
        });
        ed.Bsave->click();
        // Taken once the save returns after No, showing the editor as it stays.
        shoot(QStringLiteral("after_no"));
        ed.QDialog::done(2);
    }
    return g_ok ? 0 : 1;
}
