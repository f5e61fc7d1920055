// The main window: its controls, creation steps, exit question, background picture in
// PH.JPEG, help and the web link.
#include "AppEvents.h"
#include "BackgroundImage.h"
#include "ClockPane.h"
#include "CoreTestData.h"
#include "FileDialogAnswers.h"
#include "KeyStatePane.h"
#include "LinkPane.h"
#include "MessageRecorder.h"
#include "NamedPipe.h"
#include "ProgramHelp.h"
#include "SideBar.h"
#include "SizePanel.h"
#include "StandInPrograms.h"
#include "StatusPane.h"
#include "UrlOpener.h"
#include "datakvl.h"
#include "main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

using namespace kvl;
using kvl::test::StandInPrograms;

namespace {

// Records what would have been opened, and whether the wait cursor was up meanwhile.
class OpenedUrls
{
public:
    // Swaps in a handler that records each URL, and whether the wait cursor is up, instead of
    // opening anything; it returns true as the opener's result. The previous handler is kept and
    // restored by the destructor.
    OpenedUrls()
    {
        m_before = UrlOpener::setHandler([this](const QUrl &url) {
            urls << url;
            waitCursor << (QApplication::overrideCursor()
                           && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            return true;
        });
    }
    ~OpenedUrls() { UrlOpener::setHandler(m_before); }
    // urls and waitCursor grow together, with one entry per open request.
    QList<QUrl> urls;
    QList<bool> waitCursor;

private:
    UrlOpener::Handler m_before;
};

// A single-colour image, so any pixel can be compared with the colour after a lossy JPEG round
// trip.
QImage filled(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Reads PH.JPEG straight from the database, so tests see what was stored rather than what is on
// screen.
QByteArray storedJpeg()
{
    Dataset &q = DataModKvl->query(QStringLiteral("SELECT JPEG from PH"));
    q.open();
    QByteArray bytes = q.value(QStringLiteral("JPEG")).toBytes();
    q.close();
    return bytes;
}

// A tolerance of 24 per channel absorbs JPEG loss and gradient shading. For example, (200,30,30)
// read back as (195,34,28) still counts as near.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controls();
    void sideBarGroupsAndItems();
    void sideBarGradientAndTextFit();
    void formCreate_data();
    void formCreate();
    void countersRepairedWhenAllZero();
    void statusPaneFollowsReplacedModule();
    void exitQuestion_data();
    void exitQuestion();
    void backgroundPictureRoundTrip();
    void undecodablePictureLeavesBackground_data();
    void undecodablePictureLeavesBackground();
    void help_data();
    void help();
    void helpViewerOnce();
    void webLink();

private:
    void start();
    std::unique_ptr<CoreTestData> m_data;
    std::unique_ptr<TDataModKvl> m_module;
    QPointer<TFMmain> m_main;
};

// Each test gets a fresh data set. start() is kept separate so a test can change PH before the
// window is built.
void TestMainWindow::init()
{
    m_data = std::make_unique<CoreTestData>();
    m_data->create(QStringLiteral("远航贸易"));
}

// The data module must be connected (DbConnected) before TFMmain is created, because the window
// shows PH data from its creation onward, as formCreate checks.
void TestMainWindow::start()
{
    m_module = std::make_unique<TDataModKvl>();
    QVERIFY(DbConnected);
    m_main = new TFMmain;
    // A fixed size keeps the pane widths in controls() reproducible; at 1000 pixels wide the
    // company pane exceeds 500.
    m_main->resize(1000, 700);
    m_main->show();
}

void TestMainWindow::cleanup()
{
    // QPointer makes this a no-op when a test has already freed the window. Flushing deferred
    // deletes removes anything queued with deleteLater before the module and data it may use are
    // destroyed.
    delete m_main.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_module.reset();
    m_data.reset();
}

void TestMainWindow::controls()
{
    start();
    QCOMPARE(m_main->windowTitle(), QStringLiteral("《Kavelo》应收应付款管理系统 3.6"));
    // The global FMmain must point at the window just created.
    QCOMPARE(FMmain, m_main.data());
    auto *panel = m_main->findChild<SizePanel *>("RzSizePanel1");
    QCOMPARE(m_main->centralWidget(), panel);
    QCOMPARE(panel->sideWidth(), 98);
    QCOMPARE(m_main->dxSideBar1->parentWidget(), panel);
    QCOMPARE(m_main->findChild<QFrame *>("Bevel1")->toolTip(), QStringLiteral("请设定背景图片！"));
    QCOMPARE(m_main->Image1->parentWidget(), m_main->Panel2);
    // Image1 must cover the whole of Panel2.
    QCOMPARE(m_main->Image1->geometry(), m_main->Panel2->rect());

    QStatusBar *bar = m_main->findChild<QStatusBar *>("RzStatusBar1");
    QCOMPARE(bar->height(), 21);
    auto *clock = m_main->findChild<ClockPane *>("RzClockStatus");
    auto *company = m_main->findChild<StatusPane *>("RzStatusPane1");
    auto *link = m_main->findChild<LinkPane *>("RzGlyphStatus1");
    auto *num = m_main->findChild<KeyStatePane *>("RzKeyStatus1");
    auto *caps = m_main->findChild<KeyStatePane *>("RzKeyStatus");
    QCOMPARE(clock->width(), 124);
    QCOMPARE(link->width(), 23);
    QCOMPARE(num->text(), QStringLiteral("数字"));
    QCOMPARE(num->key(), LockKey::NumLock);
    QCOMPARE(caps->text(), QStringLiteral("大写"));
    QCOMPARE(caps->key(), LockKey::CapsLock);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(link->toolTip().contains(QStringLiteral("网站")));
    QVERIFY(!link->pixmap().isNull());
    // Left to right, the company pane taking the free width.
    QVERIFY(clock->x() < company->x() && company->x() < link->x() && link->x() < num->x() && num->x() < caps->x());
    QVERIFY(company->width() > 500);
    // Every pane's caption fits.
    for (QLabel *pane : {static_cast<QLabel *>(num), static_cast<QLabel *>(caps), static_cast<QLabel *>(clock)})
        QVERIFY2(pane->fontMetrics().horizontalAdvance(pane->text()) <= pane->contentsRect().width(),
                 qPrintable(pane->text()));
}

// Three groups with non-consecutive tags. Captions are consumed in the order the tags are walked,
// with n running across groups, so tag 22 is the ninth item, 设定背景图片, which the picture tests
// click.
void TestMainWindow::sideBarGroupsAndItems()
{
    start();
    SideBar *bar = m_main->dxSideBar1;
    QCOMPARE(bar->groupCount(), 3);
    const QStringList groups = {"收付款管理", "基础资料", "系统管理"};
    const QList<QList<int>> tags = {{0, 1, 2, 3}, {10, 11, 12}, {21, 22, 87, 88}};
    const QStringList captions = {"办理业务", "未结帐统计", "进出商品统计", "账龄分析", "往来单位", "商品资料",
                                  "公司员工", "数据库维护", "设定背景图片", "帮助", "退出本系统"};
    int n = 0;
    for (int g = 0; g < 3; ++g) {
        QCOMPARE(bar->groupHeader(g)->text(), groups[g]);
        QCOMPARE(bar->tags(g), tags[g]);
        for (int tag : tags[g]) {
            QToolButton *item = bar->item(tag);
            QCOMPARE(item->text(), captions[n++]);
            QVERIFY(!item->icon().isNull());
            QVERIFY(!item->isCheckable());
        }
    }
}

void TestMainWindow::sideBarGradientAndTextFit()
{
    start();
    SideBar *bar = m_main->dxSideBar1;
    for (int g = 0; g < bar->groupCount(); ++g) {
        // Each group is activated and events are processed so its buttons have real widths before
        // the text is measured, with a 4-pixel margin.
        bar->setActiveGroup(g);
        QCoreApplication::processEvents();
        for (int tag : bar->tags(g)) {
            QToolButton *item = bar->item(tag);
            QVERIFY2(item->fontMetrics().horizontalAdvance(item->text()) <= item->width() - 4, qPrintable(item->text()));
        }
    }
    // Silver at the left, orange (255, 128, 0) at the right, below the last item.
    bar->setActiveGroup(2);
    QCoreApplication::processEvents();
    const QImage shot = bar->grab().toImage();
    const int y = bar->height() - 40;
    // Columns 1 and width-2 sit just inside the bar's edges, and 40 pixels above the bottom lies
    // under the last item of group 2.
    QVERIFY(near(shot.pixelColor(1, y), QColor(192, 192, 192)));
    QVERIFY(near(shot.pixelColor(shot.width() - 2, y), QColor(255, 128, 0)));
}

void TestMainWindow::formCreate_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<bool>("picture");
    QTest::newRow("company name and picture") << QStringLiteral("远航贸易") << true;
    QTest::newRow("neither") << QString() << false;
}

// PH is changed before start() because the window takes the company name and picture when it is
// created.
void TestMainWindow::formCreate()
{
    QFETCH(QString, company);
    QFETCH(bool, picture);
    m_data->update(QStringLiteral("UPDATE PH SET UserName=?"), Value(company));
    if (picture)
        m_data->update(QStringLiteral("UPDATE PH SET JPEG=?"),
                       Value::bytes(BackgroundImage::toJpeg(filled({64, 48}, QColor(200, 30, 30)))));
    start();
    QCOMPARE(m_main->RzStatusPane1->text(), company);
    const QPixmap shown = m_main->Image1->pixmap();
    QCOMPARE(shown.isNull(), !picture);
    if (picture) {
        QCOMPARE(shown.size(), QSize(64, 48));
        QVERIFY(near(shown.toImage().pixelColor(32, 24), QColor(200, 30, 30)));
        // Stretched over the whole panel.
        const QImage panel = m_main->Panel2->grab().toImage();
        QVERIFY(near(panel.pixelColor(panel.width() - 10, panel.height() - 10), QColor(200, 30, 30)));
    }
    QVERIFY(BackgroundPicture.isEmpty()); // freed once shown
}

// The data set is rebuilt and its counters zeroed. Only dw is checked: after start() it must equal
// the largest id in 往来单位, and that id must be positive.
void TestMainWindow::countersRepairedWhenAllZero()
{
    m_data.reset();
    m_data = std::make_unique<CoreTestData>();
    m_data->create(QStringLiteral("远航贸易"), QString(), true);
    m_data->update(QStringLiteral("UPDATE PH SET dw=?, zg=0, sp=0, sfk=0"), Value::integer(0));
    start();
    Dataset &q = DataModKvl->query(QStringLiteral("SELECT PH.dw, (SELECT MAX(id) FROM 往来单位) AS m FROM PH"));
    q.open();
    QVERIFY(q.value(QStringLiteral("m")).toInt() > 0);
    QCOMPARE(q.value(QStringLiteral("dw")).toInt(), q.value(QStringLiteral("m")).toInt());
    q.close();
}

// The status pane rereads CompanyName each time dataModuleReplaced is emitted, and that includes
// clearing it.
void TestMainWindow::statusPaneFollowsReplacedModule()
{
    start();
    QCOMPARE(m_main->RzStatusPane1->text(), QStringLiteral("远航贸易"));
    CompanyName = QStringLiteral("远航贸易（新）");
    emit AppEvents::instance()->dataModuleReplaced();
    QCOMPARE(m_main->RzStatusPane1->text(), CompanyName);
    CompanyName.clear();
    emit AppEvents::instance()->dataModuleReplaced();
    QCOMPARE(m_main->RzStatusPane1->text(), QString());
}

void TestMainWindow::exitQuestion_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("yes") << QMessageBox::Yes << true;
    QTest::newRow("no") << QMessageBox::No << false;
}

// Closing asks a question. On Yes the connection is closed and the window is freed. On No both
// remain and the window stays visible.
void TestMainWindow::exitQuestion()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, ends);
    start();
    MessageRecorder messages;
    messages.queueAnswer(answer);
    m_main->close(); // the close box
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("现在退出系统吗?")});
    QCOMPARE(messages.transcript().constFirst().kind, MessageKind::Question);
    QCOMPARE(DataModKvl->ConKVL.isConnected(), !ends);
    // Freeing happens through deferred deletion, so without this flush m_main would still be
    // non-null after Yes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_main.isNull(), ends); // freed on Yes
    if (!ends)
        QVERIFY(m_main->isVisible());
}

// Item 22 opens a file dialog that is answered with the PNG. The picture is shown at its own size
// and stored as JPEG. The 20 transparent columns come back white, which the pixel at (5,30)
// checks.
void TestMainWindow::backgroundPictureRoundTrip()
{
    start();
    const QString file = m_data->folder() + QStringLiteral("风景.png");
    // Transparent pixels too: JPEG has none, they must not turn black.
    QImage png(80, 60, QImage::Format_ARGB32);
    png.fill(QColor(20, 90, 200));
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 60; ++y)
            png.setPixelColor(x, y, Qt::transparent);
    QVERIFY(png.save(file, "PNG"));

    FileDialogAnswers files;
    files.choose(file);
    MessageRecorder messages;
    m_main->dxSideBar1ItemClick(22);
    QCOMPARE(files.requests().size(), 1);
    const QString filter = files.requests().constFirst().filter;
    for (const char *pattern : {"*.png", "*.jpg", "*.bmp", "*.gif"})
        QVERIFY2(filter.contains(QLatin1String(pattern)), pattern);

    QCOMPARE(m_main->Image1->pixmap().size(), QSize(80, 60));
    const QByteArray jpeg = storedJpeg();
    // FF D8 is the JPEG start-of-image marker.
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    const QImage back = BackgroundImage::fromJpeg(jpeg);
    QCOMPARE(back.size(), QSize(80, 60));
    QVERIFY(near(back.pixelColor(60, 30), QColor(20, 90, 200)));
    QVERIFY(near(back.pixelColor(5, 30), Qt::white));
    QVERIFY(messages.texts().isEmpty());

    // The next start shows the stored picture.
    delete m_main.data();
    m_module.reset();
    start();
    QCOMPARE(m_main->Image1->pixmap().size(), QSize(80, 60));
}

void TestMainWindow::undecodablePictureLeavesBackground_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("not really a picture") << false;
    // A named pipe would hold the program in open() until a writer came.
    QTest::newRow("a named pipe, refused at once") << true;
}

// A known picture is stored first. Loading a broken file, and then cancelling the dialog, must
// change neither the display nor PH.JPEG, and must show no message.
void TestMainWindow::undecodablePictureLeavesBackground()
{
    QFETCH(bool, pipe);
    const QByteArray before = BackgroundImage::toJpeg(filled({30, 20}, QColor(10, 160, 40)));
    m_data->update(QStringLiteral("UPDATE PH SET JPEG=?"), Value::bytes(before));
    start();
    const QImage shownBefore = m_main->Image1->pixmap().toImage();
    QVERIFY(!shownBefore.isNull());

    const QString file = m_data->folder() + QStringLiteral("broken.jpg");
    std::optional<test::NamedPipe> fifo;
    if (pipe) {
        // made() must succeed, or the pipe case would test nothing.
        QVERIFY(fifo.emplace(file).made());
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xD8\xFF\xE0 not really a picture");
    }
    FileDialogAnswers files;
    files.choose(file).cancel();
    MessageRecorder messages;
    QElapsedTimer took;
    took.start();
    m_main->dxSideBar1ItemClick(22);
    // The 2-second bound shows the pipe is refused without waiting for a writer.
    QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
    m_main->dxSideBar1ItemClick(22); // and a cancelled dialog
    // No queued answers left means both clicks really opened the file dialog.
    QCOMPARE(files.pending(), 0);
    QCOMPARE(m_main->Image1->pixmap().toImage(), shownBefore);
    QCOMPARE(storedJpeg(), before);
    QVERIFY(messages.texts().isEmpty());
}

void TestMainWindow::help_data()
{
    QTest::addColumn<bool>("helpFile");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("opened");  // empty: nothing
    QTest::addColumn<bool>("asked");
    QTest::newRow("help file there") << true << QMessageBox::NoButton << QStringLiteral("KVL.CHM") << false;
    QTest::newRow("missing, download") << false << QMessageBox::Yes << ProgramHelp::webSite() << true;
    QTest::newRow("missing, no") << false << QMessageBox::No << QString() << true;
}

// The three rows cover: the help file is present, the file is missing and the user accepts the
// download, and the file is missing and the user declines.
void TestMainWindow::help()
{
    QFETCH(bool, helpFile);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, opened);
    QFETCH(bool, asked);
    if (helpFile) {
        QFile chm(m_data->folder() + QStringLiteral("KVL.CHM"));
        QVERIFY(chm.open(QIODevice::WriteOnly));
        // A small file named KVL.CHM in the data folder stands in for the help file.
        chm.write("ITSF");
    }
    // A help viewer that opens a page is there; it is never started, the test's opener
    // takes what it would show.
    StandInPrograms programs;
    QVERIFY(programs.add(QStringLiteral("xchm")));
    start();
    OpenedUrls urls;
    MessageRecorder messages;
    if (answer != QMessageBox::NoButton)
        messages.queueAnswer(answer);
    // F1 anywhere in the active main window.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    // F1 is sent to the side bar, a child widget, to show that it works anywhere in the active
    // main window.
    QTest::keyClick(m_main->dxSideBar1, Qt::Key_F1);
    if (asked) {
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("找不到帮助文件，下载最新的帮助文件？\n\n下载的文件请直接拷贝到本系统的运行目录即可。")});
        QCOMPARE(messages.transcript().constFirst().buttons, MessageButtons::YesNo);
    } else {
        QVERIFY(messages.texts().isEmpty());
    }
    if (opened.isEmpty()) {
        QVERIFY(urls.urls.isEmpty());
    } else if (helpFile) {
        // The main window's own page, in the help file.
        QUrl page = QUrl::fromLocalFile(m_data->folder() + opened);
        // With the help file present, the opener receives the local file with the main.html
        // fragment, and no question is asked.
        page.setFragment(QStringLiteral("main.html"));
        QCOMPARE(urls.urls, QList<QUrl>{page});
    } else {
        QCOMPARE(urls.urls, QList<QUrl>{QUrl(opened)});
        // The wait cursor is up only while the web site is being opened.
        QCOMPARE(urls.waitCursor, QList<bool>{true});
    }
    // In every row the override cursor must be removed again afterward.
    QVERIFY(!QApplication::overrideCursor());
}

// The first F1 starts the viewer with "file:<path>#xchm:/main.html". While the viewer runs,
// further F1 presses or NhelpClick start no second copy. After the viewer is closed, F1 starts it
// again.
void TestMainWindow::helpViewerOnce()
{
    QFile chm(m_data->folder() + QStringLiteral("KVL.CHM"));
    QVERIFY(chm.open(QIODevice::WriteOnly));
    chm.write("ITSF");
    chm.close();
    // The help viewer on PATH is a stand-in that notes each start and, like a viewer, runs
    // until it is closed.
    StandInPrograms programs;
    QVERIFY(programs.addRunning(QStringLiteral("xchm")));
    const auto starts = [&] { return programs.starts(QStringLiteral("xchm")); };

    start();
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QTest::keyClick(m_main->dxSideBar1, Qt::Key_F1);
    QTRY_COMPARE(starts().size(), 1);
    QCOMPARE(starts().constFirst(), QStringLiteral("file:%1#xchm:/main.html").arg(chm.fileName()));
    QVERIFY(ProgramHelp::viewerRunning());
    QTest::keyClick(m_main->dxSideBar1, Qt::Key_F1);
    m_main->NhelpClick();
    QTest::qWait(300); // a second start would have written by now
    QCOMPARE(starts().size(), 1);

    // Once the viewer is closed, F1 opens it again.
    programs.closeAll();
    QTRY_VERIFY(!ProgramHelp::viewerRunning());
    QTest::keyClick(m_main->dxSideBar1, Qt::Key_F1);
    QTRY_COMPARE(starts().size(), 2);
    QTRY_VERIFY(!ProgramHelp::viewerRunning());
}

void TestMainWindow::webLink()
{
    start();
    OpenedUrls urls;
    // Clicking the link pane opens the program's web site through the opener with the wait cursor
    // shown, and the cursor is removed afterward.
    QTest::mouseClick(m_main->RzGlyphStatus1, Qt::LeftButton);
    QCOMPARE(urls.urls, QList<QUrl>{QUrl(ProgramHelp::webSite())});
    QCOMPARE(urls.urls.constFirst().host(), QStringLiteral("www.example.com"));
    QCOMPARE(urls.waitCursor, QList<bool>{true});
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
