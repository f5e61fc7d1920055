// The pictures of the manual (help/images) and the README's main window, taken from the
// real windows on the small sample: each working window in the main window, each dialog
// by itself, grabbed from the window (no desktop, no other program) and kept narrow enough
// for a help page. Run it under Xvfb with the data file in a folder a shop would use, so
// no temporary folder shows in a picture:
//   xvfb-run -a -s "-screen 0 1280x800x24" help_shots OUT /home/kavelo/Kavelo
#include "AgingRanges.h"
#include "AgingRangesDialog.h"
#include "Dm_qt.h"
#include "MainWindowRun.h"
#include "ReportPageSetupDialog.h"
#include "StatementPeriodDialog.h"
#include "WorkingWindows.h"
#include "ZGridColSelect.h"
#include "Zlogin.h"
#include "Zzlsjk.h"
#include "datakvl.h"
#include "dm_dw_edit.h"
#include "dm_sp_edit.h"
#include "dm_zg_edit.h"
#include "main.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <functional>
#include <memory>

using namespace kvl;

namespace {

QString g_out;
bool g_ok = true;

void save(QWidget *w, const QString &name, int width)
{
    bench::Settle();
    QPixmap picture = w->grab();
    if (picture.width() > width)
        picture = picture.scaledToWidth(width, Qt::SmoothTransformation);
    const QString file = g_out + u'/' + name + QStringLiteral(".png");
    const bool ok = picture.save(file, "PNG", 9);
    std::printf("%s %s\n", qPrintable(file), ok ? "written" : "NOT written");
    g_ok = g_ok && ok;
}

void dialog(const QString &name, const std::function<QDialog *()> &make)
{
    std::unique_ptr<QDialog> d(make());
    d->show();
    save(d.get(), name, 760);
    d->hide(); // not closed: closing the login dialog checks the password
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: help_shots OUT DIR\n");
        return 2;
    }
    g_out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(g_out);
    bench::UseSampleDataFile(QString::fromLocal8Bit(argv[2]));
    TFMmain *main = bench::StartMainWindow(1280, 800);
    if (!main)
        return 1;
    save(main, QStringLiteral("main"), 1280);
    const struct
    {
        int tag;
        const char *name;
    } working[] = {{0, "business"},  {1, "unsettled"}, {2, "goodsstats"}, {3, "aging"},
                   {10, "partners"}, {11, "goods"},    {12, "staff"}};
    for (const auto &w : working) {
        main->dxSideBar1ItemClick(w.tag);
        save(main, QString::fromLatin1(w.name), 900);
    }
    WorkingWindows::closeAll();
    dialog(QStringLiteral("partner-record"), [&] { return new TFMdm_wldw_edit(main); });
    dialog(QStringLiteral("goods-record"), [&] { return new TFMdm_sp_edit(main); });
    dialog(QStringLiteral("staff-record"), [&] { return new TFMdm_zg_edit(main); });
    dialog(QStringLiteral("codetable"), [&] { return new TFMdm_qt(QStringLiteral("商品类别"), main); });
    dialog(QStringLiteral("maintenance"), [&] { return new TFMzlsjk(main); });
    dialog(QStringLiteral("columns"), [&] { return new TFMGridColSelect(main); });
    dialog(QStringLiteral("aging-ranges"),
           [&] { return new AgingRangesDialog(DataModKvl->ConKVL, AgingRanges::defaults(), main); });
    dialog(QStringLiteral("statement-period"), [&] {
        return new StatementPeriodDialog(QDate(QDate::currentDate().year(), 1, 1), QDate::currentDate(), main);
    });
    dialog(QStringLiteral("page-setup"), [&] { return new ReportPageSetupDialog(ReportPageSetup{}, main); });
    dialog(QStringLiteral("login"), [&] { return new TFmLogin(QStringLiteral("x"), TFmLogin::startCaption(), main); });
    return g_ok ? 0 : 1;
}
