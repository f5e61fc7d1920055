// The side-bar dispatcher against working-window kinds registered through the registry:
// which windows open, close and come to the front, and in what order.
#include "CoreTestData.h"
#include "FileDialogAnswers.h"
#include "LoggedWindow.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "SideBar.h"
#include "WorkingWindows.h"
#include "datakvl.h"
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace kvl;

namespace {
// Only direct children of the panel, so widgets inside a working window are not counted.
QList<LoggedWindow *> windowsIn(QWidget *panel)
{
    return panel->findChildren<LoggedWindow *>(QString(), Qt::FindDirectChildrenOnly);
}

// Delivers pending deferred deletions, so windows closed with deleteLater are really destroyed and
// QPointers to them become null.
void freeClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class TestDispatcher : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void choosingItems_data();
    void choosingItems();
    void sameItemTwiceLeavesOneWindow();
    void windowClosedByItselfIsGone();
    void sideBarItemsAndF1ReachTheDispatcher();
    void helpLeavesTheWindowOpen();
    void exitClosesTheWindowBeforeTheQuestion();
    void maintenanceAfterClosingTheWindow();
    void maintenanceNotRegistered();
    void backgroundPictureClosesTheWindowFirst();
    void itemsWithoutWindowsDoNothing();

private:
    std::unique_ptr<CoreTestData> m_data;
    std::unique_ptr<TDataModKvl> m_module;
    QPointer<TFMmain> m_main;
    // Filled by the logged kinds with "open N", "before N", "close N" and "front N" entries, in
    // the order the dispatcher caused them.
    QStringList m_log;
};

// The order matters: the data file first, then the module, which connects the session, then the
// main window, then the logged kinds.
void TestDispatcher::init()
{
    m_data = std::make_unique<CoreTestData>();
    m_data->create();
    m_module = std::make_unique<TDataModKvl>();
    QVERIFY(session().connected());
    m_main = new TFMmain;
    m_main->show();
    m_log.clear();
    registerLoggedKinds(m_log);
}

// Runs in the reverse order of init. The main window goes first, its deleted windows are freed,
// and only then are the kinds removed and the module released.
void TestDispatcher::cleanup()
{
    delete m_main.data();
    freeClosedWindows();
    removeAllKinds();
    m_module.reset();
    m_data.reset();
}

void TestDispatcher::choosingItems_data()
{
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<int>("openTag");       // -1: none open
    QTest::addColumn<QStringList>("log");

    // openTag is the one window expected to remain, and log is the exact sequence of entries.
    QTest::newRow("business") << QList<int>{0} << 0 << QStringList{"open 0"};
    // The steps run in their fixed order: the statistics window is made before the partner
    // list is closed.
    QTest::newRow("partners, then unsettled")
        << QList<int>{10, 1} << 1 << QStringList{"open 10", "open 1", "before 10", "close 10"};
    QTest::newRow("unsettled, then partners")
        << QList<int>{1, 10} << 10 << QStringList{"open 1", "before 1", "close 1", "open 10"};
    QTest::newRow("goods, then staff")
        << QList<int>{11, 12} << 12 << QStringList{"open 11", "before 11", "close 11", "open 12"};
    QTest::newRow("every window in turn")
        << QList<int>{0, 1, 2, 10, 11, 12} << 12
        << QStringList{"open 0",  "before 0", "close 0",  "open 1",  "before 1",  "close 1",
                       "open 2",  "before 2", "close 2",  "open 10", "before 10", "close 10",
                       "open 11", "before 11", "close 11", "open 12"};
}

void TestDispatcher::choosingItems()
{
    QFETCH(QList<int>, chosen);
    QFETCH(int, openTag);
    QFETCH(QStringList, log);
    // Calls the click handler directly, without the side bar's buttons.
    for (int tag : chosen)
        m_main->dxSideBar1ItemClick(tag);
    QCOMPARE(m_log, log);
    // Only openTag's window is known to the registry, and every other tag gives nullptr.
    for (int tag : WorkingWindows::tags()) {
        QWidget *w = WorkingWindows::window(tag);
        QCOMPARE(w != nullptr, tag == openTag);
    }
    // Closed windows stay children of Panel2 until deferred deletion runs, so they would be
    // counted without this.
    freeClosedWindows();
    const QList<LoggedWindow *> left = windowsIn(m_main->Panel2);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.constFirst(), WorkingWindows::window(openTag));
    // In the client panel, filling it, above the background picture.
    QWidget *w = left.constFirst();
    QVERIFY(w->isVisible());
    QVERIFY(!w->isWindow());
    QCOMPARE(w->geometry(), m_main->Panel2->rect());
    QVERIFY(m_main->Panel2->children().indexOf(w) > m_main->Panel2->children().indexOf(static_cast<QObject *>(m_main->Image1)));
}

void TestDispatcher::sameItemTwiceLeavesOneWindow()
{
    // 11 brings itself to the front its own way, 10 through the registry's default.
    for (int tag : {11, 10}) {
        m_log.clear();
        m_main->dxSideBar1ItemClick(tag);
        // Held as a QPointer, so a window deleted and made again by the second click would show up
        // as a mismatch.
        QPointer<QWidget> first = WorkingWindows::window(tag);
        QVERIFY(first);
        m_main->dxSideBar1ItemClick(tag);
        freeClosedWindows();
        QCOMPARE(WorkingWindows::window(tag), first.data());
        QCOMPARE(windowsIn(m_main->Panel2).size(), 1);
        QVERIFY(first->isVisible());
        // One "open" and no "close": the second click brings back the same window instead of
        // making another.
        QCOMPARE(m_log.filter(QStringLiteral("open")), QStringList{QStringLiteral("open %1").arg(tag)});
        QVERIFY(m_log.filter(QStringLiteral("close %1").arg(tag)).isEmpty());
        if (tag == 11)
            QCOMPARE(m_log.constLast(), QStringLiteral("front 11"));
    }
}

void TestDispatcher::windowClosedByItselfIsGone()
{
    m_main->dxSideBar1ItemClick(2);
    QPointer<QWidget> first = WorkingWindows::window(2);
    // Closing a window on its own removes it from the registry at once, before deferred deletion
    // frees it.
    first->close(); // its own 返回
    QVERIFY(!WorkingWindows::window(2));
    QVERIFY(!WorkingWindows::current());
    freeClosedWindows();
    QVERIFY(!first); // freed itself
    m_main->dxSideBar1ItemClick(2);
    QVERIFY(WorkingWindows::window(2));
    // The second click makes a new window, logged as a second "open 2".
    QCOMPARE(m_log, (QStringList{"open 2", "close 2", "open 2"}));
}

void TestDispatcher::sideBarItemsAndF1ReachTheDispatcher()
{
    SideBar *bar = m_main->dxSideBar1;
    // The goods item sits in group 1, so its button is only visible once that group is active.
    bar->setActiveGroup(1);
    QToolButton *goods = bar->item(11);
    QVERIFY(goods->isVisible());
    QTest::mouseClick(goods, Qt::LeftButton);
    QVERIFY(WorkingWindows::window(11));
    // The button doesn't stay checked after the click.
    QVERIFY(!goods->isChecked());

    MessageRecorder messages;
    m_main->Nhelp->trigger();
    QCOMPARE(m_main->Nhelp->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(messages.transcript().size(), 1);
    // One message, because no help file exists beside the temporary data file.
    QVERIFY(messages.texts().constFirst().startsWith(QStringLiteral("找不到帮助文件")));
}

void TestDispatcher::helpLeavesTheWindowOpen()
{
    m_main->dxSideBar1ItemClick(10);
    QWidget *partners = WorkingWindows::window(10);
    MessageRecorder messages;
    messages.queueAnswer(QMessageBox::No);
    // Item 87 asks one question, answered No. It leaves the open window untouched, with no
    // "before" or "close" in the log.
    m_main->dxSideBar1ItemClick(87);
    QCOMPARE(messages.transcript().size(), 1);
    QCOMPARE(WorkingWindows::window(10), partners);
    QVERIFY(partners->isVisible());
    QCOMPARE(m_log, QStringList{"open 10"});
}

void TestDispatcher::exitClosesTheWindowBeforeTheQuestion()
{
    m_main->dxSideBar1ItemClick(11);
    auto *goods = static_cast<LoggedWindow *>(WorkingWindows::window(11));
    // Guards that the window object still exists, so messagesAtClose can be read after the close.
    QPointer<LoggedWindow> guard(goods);
    MessageRecorder messages;
    messages.queueAnswer(QMessageBox::No);
    m_main->dxSideBar1ItemClick(88);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("现在退出系统吗?")});
    QCOMPARE(messages.transcript().constFirst().kind, MessageKind::Question);
    QCOMPARE(messages.transcript().constFirst().buttons, MessageButtons::YesNo);
    QVERIFY(guard);
    // messagesAtClose counts the messages shown by the time the window closed.
    QCOMPARE(goods->messagesAtClose, 0); // closed before the question was asked
    QCOMPARE(m_log, (QStringList{"open 11", "before 11", "close 11"}));
    // No: the main window stays, without its working window.
    QVERIFY(m_main && m_main->isVisible());
    QVERIFY(!WorkingWindows::current());
    // Answering No keeps the data connection open.
    QVERIFY(session().data()->ConKVL.isConnected());
}

void TestDispatcher::maintenanceAfterClosingTheWindow()
{
    bool windowOpenAtCreation = true;
    QPointer<QDialog> made;
    // The factory records whether a working window was still open when the dialog was made, and
    // keeps a QPointer to the dialog to see it freed.
    WorkingWindows::setMaintenanceDialog([&](QWidget *owner) {
        windowOpenAtCreation = WorkingWindows::current() != nullptr;
        auto *d = new QDialog(owner);
        d->setObjectName(QStringLiteral("FMzlsjk"));
        made = d;
        return d;
    });
    m_main->dxSideBar1ItemClick(0);
    ModalHandlers dialogs;
    bool secondRefused = false;
    bool knownWhileOpen = false;
    // Runs while the dialog is modal: it checks that the registry knows the dialog, tries to open
    // a second one, then accepts.
    dialogs.enqueue([&](QDialog &d) {
        knownWhileOpen = WorkingWindows::maintenanceDialog() == &d;
        // No second maintenance dialog while one is open.
        secondRefused = !WorkingWindows::runMaintenanceDialog(m_main);
        d.done(QDialog::Accepted);
    });
    // Item 21 closes working window 0 before it builds the maintenance dialog.
    m_main->dxSideBar1ItemClick(21);
    QCOMPARE(dialogs.shown(), QStringList{QStringLiteral("FMzlsjk")});
    QVERIFY(!windowOpenAtCreation);
    QVERIFY(knownWhileOpen);
    QVERIFY(secondRefused);
    QVERIFY(!made); // freed on closing
    QVERIFY(!WorkingWindows::maintenanceDialog());
    QCOMPARE(m_log, (QStringList{"open 0", "before 0", "close 0"}));
}

void TestDispatcher::maintenanceNotRegistered()
{
    // Without a registered maintenance dialog, item 21 shows nothing, yet it still closes the
    // working window.
    m_main->dxSideBar1ItemClick(12);
    ModalHandlers dialogs;
    m_main->dxSideBar1ItemClick(21);
    QVERIFY(dialogs.shown().isEmpty());
    QVERIFY(!WorkingWindows::current());
}

void TestDispatcher::backgroundPictureClosesTheWindowFirst()
{
    m_main->dxSideBar1ItemClick(1);
    FileDialogAnswers files;
    // The single file request is answered with cancel, so no picture changes and no message
    // follows.
    files.cancel();
    MessageRecorder messages;
    m_main->dxSideBar1ItemClick(22);
    QCOMPARE(files.requests().size(), 1);
    QCOMPARE(files.pending(), 0);
    QVERIFY(!WorkingWindows::current());
    // The working window was closed before the file dialog was asked for.
    QCOMPARE(m_log, (QStringList{"open 1", "before 1", "close 1"}));
    QVERIFY(messages.texts().isEmpty());
}

void TestDispatcher::itemsWithoutWindowsDoNothing()
{
    // With no kinds registered, every tag, including the maintenance item 21, must leave Panel2,
    // the messages, the dialogs and the log unchanged.
    removeAllKinds();
    MessageRecorder messages;
    ModalHandlers dialogs;
    const QObjectList before = m_main->Panel2->children();
    for (int tag : {0, 1, 2, 10, 11, 12, 21})
        m_main->dxSideBar1ItemClick(tag);
    QCOMPARE(m_main->Panel2->children(), before);
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(dialogs.shown().isEmpty());
    QVERIFY(m_log.isEmpty());
}

QTEST_MAIN(TestDispatcher)
#include "test_dispatcher.moc"
