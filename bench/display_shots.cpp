// The clerk's windows photographed over a dark background picture: the six working
// windows, the partner, staff and goods pickers, the business window on a partner
// whose shipment is worth more than a hundred million, that shipment in its editor,
// and a new settlement with its picker of open documents.
// Run it under Xvfb on a data file (the small sample when DIR has none):
//   xvfb-run -a -s "-screen 0 1280x800x24" display_shots OUT [DIR]
#include "Connection.h"
#include "DataGrid.h"
#include "DocumentsWindows.h"
#include "MainWindowRun.h"
#include "MasterDataWindows.h"
#include "MasterListWindow.h"
#include "ModalHandlers.h"
#include "PickMode.h"
#include "ProgramSession.h"
#include "ReportTemplates.h"
#include "SampleData.h"
#include "Schema.h"
#include "Statement.h"
#include "StatisticsWindows.h"
#include "WorkingWindows.h"
#include "datakvl.h"
#include "main.h"
#include "yw.h"
#include "yw_jch.h"
#include "yw_jz.h"
#include "yw_jz_sfkd.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QAction>
#include <QPushButton>

#include <cstdio>

using namespace kvl;

namespace {

bench::ScreenShots *g_shots = nullptr;

void shoot(const QString &name)
{
    g_shots->shoot(name);
}

// A dark picture with some structure, as a photograph at night would be.
QImage darkPicture()
{
    QImage img(1200, 800, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1200, 800);
    g.setColorAt(0, QColor(10, 14, 40));
    g.setColorAt(1, QColor(40, 20, 10));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(60, 60, 90));
    for (int x = 0; x < 1200; x += 40)
        p.drawLine(x, 0, 1200 - x, 800);
    return img;
}

// Partner 1's first shipment gets a line of 99,999,999.00 and one of 100,000,000.00; the
// partner gets a name of twelve characters.
qint64 makeBigShipment(Connection &c)
{
    Statement pick(c, QStringLiteral("SELECT id FROM sfk WHERE dw_id=1 AND 类别='出货' AND 结帐=0 AND id IN "
                                     "(SELECT sf_id FROM kcmx) ORDER BY id LIMIT 1"));
    if (!pick.next())
        return 0;
    const qint64 id = pick.int64(0);
    Statement first(c, QStringLiteral("SELECT min(id) FROM kcmx WHERE sf_id=%1").arg(id));
    first.next();
    const qint64 line = first.int64(0);
    c.exec(QStringLiteral("DELETE FROM kcmx WHERE sf_id=%1 AND id<>%2").arg(id).arg(line));
    c.exec(QStringLiteral("UPDATE kcmx SET sl=%1, dj=10000, je=%1 WHERE id=%2").arg(qint64(99999999) * 10000).arg(line));
    c.exec(QStringLiteral("INSERT INTO kcmx(sf_id, kcsp_id, sl, dj, je, 备注) SELECT sf_id, kcsp_id, 10000, %1, %1, '' "
                          "FROM kcmx WHERE id=%2").arg(qint64(100000000) * 10000).arg(line));
    c.exec(QStringLiteral("UPDATE sfk SET 应收款金额（出货）=(SELECT sum(je) FROM kcmx WHERE sf_id=%1), 单号='WXCH202612' "
                          "WHERE id=%1").arg(id));
    c.exec(QStringLiteral("UPDATE 往来单位 SET 单位名称='欧阳长沙重庆厦门测试公司' WHERE id=1"));
    return id;
}

ModalHandlers::Handler shootAndReturn(const QString &name)
{
    return [name](QDialog &d) {
        shoot(name);
        if (auto *list = qobject_cast<MasterListWindow *>(&d))
            list->BreturnClick();
        else
            d.reject();
    };
}

} // namespace

// `big`: the shipment of many lines the editor is photographed on.
static int shootDisplay(TFMmain *main, bench::ScreenShots &shots, qint64 big)
{
    g_shots = &shots;
    main->showBackground(darkPicture());
    shoot(QStringLiteral("background"));

    const std::pair<int, const char *> windows[] = {{1, "unsettled"}, {2, "goods_stats"}, {10, "partners"},
                                                    {11, "goods"},     {12, "staff"},      {0, "business"}};
    for (const auto &[tag, name] : windows) {
        main->dxSideBar1ItemClick(tag);
        shoot(QString::fromLatin1(name));
    }
    auto *w = qobject_cast<TFMyw *>(WorkingWindows::window(0));
    if (!w)
        return 1;

    {
        ModalHandlers h;
        h.enqueue(shootAndReturn(QStringLiteral("staff_picker_first")));
        h.enqueue(shootAndReturn(QStringLiteral("staff_picker_again")));
        h.enqueue(shootAndReturn(QStringLiteral("goods_picker")));
        PickStaff(QString(), main);
        PickStaff(QString(), main);
        PickGoods(QString(), main);
    }
    {
        ModalHandlers h;
        h.enqueue([](QDialog &d) {
            shoot(QStringLiteral("partner_picker"));
            auto &list = static_cast<MasterListWindow &>(d);
            list.dataset()->locate(QStringLiteral("id"), Value::integer(1));
            list.BSelectClick();
        });
        w->dwButtonClick();
    }
    session().data()->DataSfk.locate(QStringLiteral("id"), Value::integer(big));
    shoot(QStringLiteral("business_partner"));

    {
        ModalHandlers h;
        h.enqueue([](QDialog &d) {
            shoot(QStringLiteral("shipment_editor"));
            if (auto *cancel = d.findChild<QPushButton *>(QStringLiteral("RzBitBtn2")))
                cancel->click();
        });
        w->BeditClick();
    }
    {
        // A new settlement, its picker of open documents.
        ModalHandlers h;
        h.enqueue([](QDialog &d) {
            auto *ed = qobject_cast<TFMyw_jz *>(&d);
            shoot(QStringLiteral("settlement_editor"));
            if (ed) {
                ModalHandlers inner;
                inner.enqueue([](QDialog &p) {
                    shoot(QStringLiteral("open_documents_picker"));
                    p.reject();
                });
                ed->GridEditButtonClick();
            }
            d.reject();
        });
        w->PMjz->trigger();
    }
    shoot(QStringLiteral("business_after"));
    std::printf("%s\n", shots.allWritten() ? "all written" : "some NOT written");
    return shots.allWritten() ? 0 : 1;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qint64 big = 0;
    bench::ShotsOptions options;
    options.prepare = [&big](const QString &file) {
        Connection c;
        c.connect(file, Schema::databasePassword());
        big = makeBigShipment(c);
        return big != 0;
    };
    return bench::RunShots(
        argc, argv, [&big](TFMmain *main, bench::ScreenShots &shots) { return shootDisplay(main, shots, big); },
        options);
}
