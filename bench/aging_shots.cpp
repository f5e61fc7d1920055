// The aging analysis and the statement of account as a user sees them, under Xvfb:
// the main window on the large sample (or the data file in DIR), side-bar item
// 账龄分析 opened, its 账龄区间 dialog, a partner's row double-clicked into
// 办理业务, the statement's period dialog and its preview; the statement's and the
// aging table's pages are also written to OUT/*.pdf for pdftoppm, the aging table
// once more with three ranges stored (the defaults are stored again at the end).
//   xvfb-run -a -s "-screen 0 1280x800x24" aging_shots OUT [DIR]
#include "AgingRangesDialog.h"
#include "DataGrid.h"
#include "MainWindowRun.h"
#include "ModalHandlers.h"
#include "ReportPreview.h"
#include "StatementPeriodDialog.h"
#include "WorkingWindows.h"
#include "datakvl.h"
#include "main.h"
#include "yw.h"
#include "yw_tj_zl.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>

using namespace kvl;

// The preview lays its pages out once it shows; the files are written after that.
static void waitForLayout(const kvl::ReportPreview &preview)
{
    QElapsedTimer t;
    t.start();
    while (!preview.document().complete && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

static int shootAging(TFMmain *main, bench::ScreenShots &shots)
{
    bench::Settle();
    bool ok = true;
    // The preview's pages as shots/NAME.pdf, once laid out.
    auto writePdf = [&](const ReportPreview &preview, const QString &name) {
        const QString pdf = shots.folder() + QLatin1Char('/') + name + QStringLiteral(".pdf");
        const bool written = preview.writePdf(pdf);
        std::printf("%s %s, %lld pages\n", qPrintable(pdf), written ? "written" : "NOT written",
                    static_cast<long long>(preview.document().pages.size()));
        ok = written && ok;
    };
    auto printAging = [&](QDialog &d, const QString &name) {
        auto *preview = qobject_cast<ReportPreview *>(&d);
        waitForLayout(*preview);
        writePdf(*preview, name);
        d.accept();
    };

    main->dxSideBar1ItemClick(3);
    auto *aging = qobject_cast<TFMyw_tj_zl *>(WorkingWindows::window(3));
    if (!aging)
        return 1;
    ok = shots.shoot(QStringLiteral("aging")) && ok;

    {
        ModalHandlers h;
        h.enqueue([&](QDialog &d) {
            bench::Settle();
            ok = shots.shoot(QStringLiteral("aging_ranges")) && ok;
            static_cast<AgingRangesDialog &>(d).RzBitBtn2->click();
        });
        aging->toolCommand("Bzlqj")->click();
    }

    // The partner owing most over a year: his row, double-clicked.
    Dataset &rows = session().data()->DataTJ_zl;
    int best = 0;
    qint64 most = 0;
    for (int i = 0; i < rows.recordCount(); ++i) {
        const qint64 v = rows.valueAt(i, rows.fieldIndex(QStringLiteral("区间6"))).moneyUnits();
        if (v > most) {
            most = v;
            best = i;
        }
    }
    rows.moveTo(best);
    aging->GridDblClick();
    bench::Settle();
    auto *business = qobject_cast<TFMyw *>(WorkingWindows::window(0));
    if (!business)
        return 1;
    ok = shots.shoot(QStringLiteral("business_from_aging")) && ok;

    {
        ModalHandlers h;
        h.enqueue([&](QDialog &d) {
            auto &period = static_cast<StatementPeriodDialog &>(d);
            period.qshrq->setDate(QDate::currentDate().addMonths(-3));
            bench::Settle();
            ok = shots.shoot(QStringLiteral("statement_period")) && ok;
            period.RzBitBtn1->click();
        });
        h.enqueue([&](QDialog &d) {
            auto *preview = qobject_cast<ReportPreview *>(&d);
            waitForLayout(*preview);
            bench::Settle();
            ok = shots.shoot(QStringLiteral("statement_preview")) && ok;
            writePdf(*preview, QStringLiteral("statement"));
            d.accept();
        });
        business->findChild<QAction *>(QStringLiteral("Ndzd"))->trigger();
    }

    // The aging table's pages too.
    main->dxSideBar1ItemClick(3);
    aging = qobject_cast<TFMyw_tj_zl *>(WorkingWindows::window(3));
    {
        ModalHandlers h;
        h.enqueue([&](QDialog &d) { printAging(d, QStringLiteral("aging")); });
        aging->findChild<QAction *>(QStringLiteral("N1"))->trigger();
    }

    // The same table with three ranges stored (0-30, 31-90, over 90 days), its window
    // and its pages; the default ranges are stored again afterwards.
    auto storeRanges = [&](const QStringList &typed) {
        ModalHandlers h;
        h.enqueue([&](QDialog &d) {
            auto &dlg = static_cast<AgingRangesDialog &>(d);
            if (typed.isEmpty()) {
                dlg.Bdefault->click();
            } else {
                while (dlg.rowCount() > typed.size() / 2)
                    dlg.Bcut->click();
                for (int i = 0; i < dlg.rowCount(); ++i) {
                    dlg.fromEdit(i)->setText(typed[2 * i]);
                    dlg.toEdit(i)->setText(typed[2 * i + 1]);
                }
            }
            dlg.RzBitBtn1->click();
        });
        aging->toolCommand("Bzlqj")->click();
        bench::Settle();
    };
    storeRanges({QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("31"), QStringLiteral("90"), QStringLiteral("91"),
                 QString()});
    ok = shots.shoot(QStringLiteral("aging_three_ranges")) && ok;
    {
        ModalHandlers h;
        h.enqueue([&](QDialog &d) { printAging(d, QStringLiteral("aging_three_ranges")); });
        aging->findChild<QAction *>(QStringLiteral("N1"))->trigger();
    }
    storeRanges({});
    main->closeWithoutQuestion();
    return ok && shots.allWritten() ? 0 : 1;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return bench::RunShots(argc, argv, shootAging, {.largeSample = true, .belowOut = QStringLiteral("/app")});
}
