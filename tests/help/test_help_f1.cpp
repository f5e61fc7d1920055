// F1 and the help: the page each window asks for, a window in front of another winning
// and a box borrowing the page of the window it stands over, F1 inside a modal dialog,
// and the order in which the help is shown (a viewer that opens the page, the desktop's
// viewer, the pages in a browser, a message naming what to install), with the desktop's
// programs replaced by stand-ins on PATH.
#include "AgingRanges.h"
#include "AgingRangesDialog.h"
#include "BusinessNameDialog.h"
#include "Dm_qt.h"
#include "EveryWorkingWindow.h"
#include "HelpTopic.h"
#include "MainWindowOnFile.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ProgramHelp.h"
#include "ReportPageSetupDialog.h"
#include "SideBar.h"
#include "StandInPrograms.h"
#include "StatementPeriodDialog.h"
#include "UrlOpener.h"
#include "WorkingWindows.h"
#include "ZGridColSelect.h"
#include "Zlogin.h"
#include "Zzlsjk.h"
#include "dm_dw_edit.h"
#include "dm_qt_edit.h"
#include "dm_sp_edit.h"
#include "dm_zg_edit.h"
#include "yw.h"
#include "yw_jz_sfkd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

using namespace kvl;
using kvl::test::MainWindowOnFile;
using kvl::test::StandInPrograms;

namespace {

using Opener = std::function<QDialog *(QWidget *main)>;

// Posted and queued events are delivered in five rounds rather than one, because handling an event
// can post more, such as the focus or activation changes that decide HelpTopic::front(). The count
// is a fixed bound, not a wait until the queue is empty.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// This is true only when the page exists as a regular file under help/ in the source tree, so each
// expected page name is also checked against the manual itself.
bool inManual(const QString &page)
{
    return QFileInfo(QStringLiteral(KVL_SOURCE_DIR "/help/") + page).isFile();
}

// Parent folders are created first so that paths such as kvl-help/business.html can be written. An
// open failure is ignored, so a missing file shows up later as a failed check rather than here.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

// This registration lets QTest::addColumn<Opener> and QFETCH store a dialog factory in the data
// table.
Q_DECLARE_METATYPE(Opener)

class TestHelpF1 : public QObject
{
    Q_OBJECT

private slots:
    // Test mode makes QStandardPaths use test locations instead of the user's own. The working
    // windows are registered once for every test function.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        test::registerEveryWorkingWindow();
    }
    // Each test function, and each of its data rows, gets a freshly started main window, which is
    // stopped afterwards; a failed start aborts the row.
    void init() { QVERIFY(m_app.start()); }
    void cleanup() { m_app.stop(); }

    void workingWindowsAskForTheirPages_data()
    {
        QTest::addColumn<int>("tag"); // -1: none open
        QTest::addColumn<QString>("page");
        // Each tag is passed to dxSideBar1ItemClick, and the row's page is what HelpTopic::front()
        // must return once that window is open.
        QTest::newRow("主窗口") << -1 << "main.html";
        QTest::newRow("办理业务") << 0 << "business.html";
        QTest::newRow("未结帐统计") << 1 << "unsettled.html";
        QTest::newRow("进出商品统计") << 2 << "goodsstats.html";
        QTest::newRow("账龄分析") << 3 << "aging.html";
        QTest::newRow("往来单位") << 10 << "partners.html";
        QTest::newRow("商品资料") << 11 << "goods.html";
        QTest::newRow("公司员工") << 12 << "staff.html";
    }
    void workingWindowsAskForTheirPages()
    {
        QFETCH(int, tag);
        QFETCH(QString, page);
        // The main window is made active first so that it is the window in front; the wait fails
        // the row if activation never happens.
        m_app.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app.main));
        if (tag >= 0)
            m_app.main->dxSideBar1ItemClick(tag);
        settle();
        QCOMPARE(HelpTopic::front(), page);
        // Also with the focus on the side bar, beside the working window.
        m_app.main->dxSideBar1->setFocus();
        // Moving the focus to the side bar must not change the answer, so the page is checked a
        // second time.
        settle();
        QCOMPARE(HelpTopic::front(), page);
        QVERIFY2(inManual(page), qPrintable(page));
    }

    void dialogsInFrontWin_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QString>("page");
        // The dialogs are built through factories so that each one is created inside the test,
        // after init(), with the running main window as its parent.
        QTest::newRow("往来单位 record") << Opener([](QWidget *m) -> QDialog * { return new TFMdm_wldw_edit(m); })
                                         << "partners.html";
        QTest::newRow("商品资料 record") << Opener([](QWidget *m) -> QDialog * { return new TFMdm_sp_edit(m); })
                                         << "goods.html";
        QTest::newRow("公司员工 record") << Opener([](QWidget *m) -> QDialog * { return new TFMdm_zg_edit(m); })
                                         << "staff.html";
        QTest::newRow("商品类别 list") << Opener([](QWidget *m) -> QDialog * {
            return new TFMdm_qt(QStringLiteral("商品类别"), m);
        }) << "codetables.html";
        QTest::newRow("code record") << Opener([](QWidget *m) -> QDialog * { return new TFMdm_qt_edit(m); })
                                     << "codetables.html";
        QTest::newRow("结帐 picker") << Opener([](QWidget *m) -> QDialog * { return new TFMyw_jz_sfkd(m); })
                                     << "settlement.html";
        QTest::newRow("数据库维护") << Opener([](QWidget *m) -> QDialog * { return new TFMzlsjk(m); })
                                    << "maintenance.html";
        QTest::newRow("表格") << Opener([](QWidget *m) -> QDialog * { return new TFMGridColSelect(m); })
                              << "columns.html";
        QTest::newRow("账龄区间") << Opener([](QWidget *m) -> QDialog * {
            // The aging-ranges dialog needs the session's connection and is filled with the
            // default ranges.
            return new AgingRangesDialog(session().data()->ConKVL, AgingRanges::defaults(), m);
        }) << "aging.html";
        QTest::newRow("对账单 period") << Opener([](QWidget *m) -> QDialog * {
            // The dates only fill the period fields; the row checks the dialog's page, not its
            // contents.
            return new StatementPeriodDialog(QDate(2026, 1, 1), QDate(2026, 12, 31), m);
        }) << "statement.html";
        QTest::newRow("页面设置") << Opener([](QWidget *m) -> QDialog * {
            return new ReportPageSetupDialog(ReportPageSetup{}, m);
        }) << "print.html";
        QTest::newRow("公司名称") << Opener([](QWidget *m) -> QDialog * { return new BusinessNameDialog(m); })
                                  << "start.html";
        QTest::newRow("系统登录") << Opener([](QWidget *m) -> QDialog * {
            return new TFmLogin(QStringLiteral("x"), TFmLogin::startCaption(), m);
        }) << "login.html";
    }
    // The dialog in front names its page over the working window behind it, and a box over
    // the dialog, which names none, borrows the dialog's.
    void dialogsInFrontWin()
    {
        QFETCH(Opener, open);
        QFETCH(QString, page);
        // The business working window is opened behind the dialog, so the dialog's page has to win
        // over business.html.
        m_app.main->dxSideBar1ItemClick(0);
        settle();
        // The unique_ptr deletes the dialog at the end of the row, including when a QVERIFY
        // returns early.
        std::unique_ptr<QDialog> dialog(open(m_app.main));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QCOMPARE(HelpTopic::front(), page);
        QVERIFY2(inManual(page), qPrintable(page));

        // The box is a child of the dialog and is declared after it. It is therefore destroyed
        // first, before the unique_ptr deletes the dialog along with its children, which avoids
        // deleting the box twice.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("x"), QStringLiteral("x"), QMessageBox::Ok, dialog.get());
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QCOMPARE(HelpTopic::front(), page);
    }

    // The editors a clerk opens from 办理业务 (modal, through the modal runner) name theirs.
    void editorsInFrontWin_data()
    {
        QTest::addColumn<int>("kind"); // 0 出货, 1 进货, 2 结帐
        QTest::addColumn<QString>("page");
        QTest::newRow("出货（应收款）") << 0 << "shipment.html";
        QTest::newRow("进货（应付款）") << 1 << "shipment.html";
        QTest::newRow("结帐") << 2 << "settlement.html";
    }
    void editorsInFrontWin()
    {
        QFETCH(int, kind);
        QFETCH(QString, page);
        m_app.main->dxSideBar1ItemClick(0);
        settle();
        // After the click, working window 0 must be a TFMyw; the null check stops the row before
        // the casts below are used.
        auto *business = qobject_cast<TFMyw *>(WorkingWindows::window(0));
        QVERIFY(business);
        // Partner 1 is put in the business window before any editor is opened.
        business->showPartner(1);
        settle();
        // Up to four confirmation boxes raised by the commands are answered Yes, so none of them
        // blocks the row.
        MessageRecorder messages;
        for (int i = 0; i < 4; ++i)
            messages.queueAnswer(QMessageBox::Yes);
        QString seen;
        // The handler runs when the editor's modal loop starts. It records the page while the
        // editor is active, then rejects so the command returns without saving.
        ModalHandlers handlers;
        handlers.enqueue([&](QDialog &d) {
            d.activateWindow();
            QTest::qWaitForWindowActive(&d);
            seen = HelpTopic::front();
            d.done(QDialog::Rejected);
        });
        // Both kind 0 and kind 1 expect shipment.html, so the two shipment editors share one page.
        if (kind == 0)
            business->PMyskClick();
        else if (kind == 1)
            business->PMyfkClick();
        else
            business->PMjzClick();
        // No pending handler means an editor really opened and the handler ran, so the empty
        // `seen` is not what is being compared.
        QCOMPARE(handlers.pending(), 0);
        QCOMPARE(seen, page);
        QVERIFY2(inManual(page), qPrintable(page));
    }

    // F1 inside a modal dialog, which the main window's 帮助 does not reach, opens the
    // dialog's page after the key.
    void f1InAModalDialog()
    {
        writeFile(session().appDir() + QStringLiteral("KVL.CHM"), "ITSF");
        StandInPrograms programs;
        QVERIFY(programs.addRunning(QStringLiteral("xchm")));
        TFMdm_wldw_edit dialog(m_app.main);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // F1 goes to whichever widget has the focus, or to the dialog itself when none has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_F1);
        // The expected start is polled for: one argument, a file URL to KVL.CHM whose #xchm:/
        // fragment names the partner page.
        QTRY_COMPARE(programs.starts(QStringLiteral("xchm")),
                     QStringList{QStringLiteral("file:%1KVL.CHM#xchm:/partners.html").arg(session().appDir())});
        // F1 again in another window: the one help window is opened anew on that page.
        dialog.close();
        m_app.main->dxSideBar1ItemClick(1);
        settle();
        m_app.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app.main));
        QTest::keyClick(m_app.main->dxSideBar1, Qt::Key_F1);
        // The check waits for exactly two starts, then requires the second one to name the
        // unsettled-accounts page.
        QTRY_COMPARE(programs.starts(QStringLiteral("xchm")).size(), 2);
        QCOMPARE(programs.starts(QStringLiteral("xchm")).constLast(),
                 QStringLiteral("file:%1KVL.CHM#xchm:/unsettled.html").arg(session().appDir()));
        programs.closeAll();
        QTRY_VERIFY(!ProgramHelp::viewerRunning());
    }

    void shownByTheFirstThatCan_data()
    {
        QTest::addColumn<QStringList>("programs"); // stand-ins on PATH
        QTest::addColumn<QString>("mimeDefaults"); // what xdg-mime names: "chm", "html", "both"
        QTest::addColumn<QString>("started");      // the stand-in started, empty: none
        QTest::addColumn<QString>("arguments");    // its arguments, %1 the program folder
        QTest::addColumn<bool>("message");
        // Each later row removes the program that won the row before it, to show the next choice
        // in the order taking over.
        const QStringList all{"xchm", "kchmviewer", "xdg-open", "xdg-mime"};
        QTest::newRow("xchm on the page") << all << "both"
                                          << "xchm"
                                          << "file:%1KVL.CHM#xchm:/business.html" << false;
        QTest::newRow("kchmviewer on the page") << QStringList{"kchmviewer", "xdg-open", "xdg-mime"} << "both"
                                                << "kchmviewer"
                                                << "-showPage business.html %1KVL.CHM" << false;
        // With neither CHM viewer on PATH, but a CHM default named by xdg-mime, xdg-open gets the
        // CHM file itself.
        QTest::newRow("the desktop's viewer") << QStringList{"xdg-open", "xdg-mime"} << "both"
                                              << "xdg-open"
                                              << "%1KVL.CHM" << false;
        // With only an HTML default, xdg-open gets the extracted page under kvl-help instead of
        // the CHM.
        QTest::newRow("the browser on the page") << QStringList{"xdg-open", "xdg-mime"} << "html"
                                                 << "xdg-open"
                                                 << "%1kvl-help/business.html" << false;
        // With no default named by xdg-mime but firefox-esr on PATH, the page is still opened
        // through xdg-open.
        QTest::newRow("a browser by name") << QStringList{"xdg-open", "xdg-mime", "firefox-esr"} << ""
                                           << "xdg-open"
                                           << "%1kvl-help/business.html" << false;
        // xdg-open alone, with no default and no browser on PATH, starts nothing, and the message
        // is shown instead.
        QTest::newRow("xdg-open without a browser") << QStringList{"xdg-open", "xdg-mime"} << ""
                                                    << ""
                                                    << "" << true;
        QTest::newRow("nothing at all") << QStringList{} << ""
                                        << ""
                                        << "" << true;
    }
    void shownByTheFirstThatCan()
    {
        QFETCH(QStringList, programs);
        QFETCH(QString, mimeDefaults);
        QFETCH(QString, started);
        QFETCH(QString, arguments);
        QFETCH(bool, message);
        // Both the CHM and the extracted page are written, so the programs present are all that
        // decides each row.
        writeFile(session().appDir() + QStringLiteral("KVL.CHM"), "ITSF");
        writeFile(session().appDir() + QStringLiteral("kvl-help/business.html"), "<html></html>");
        StandInPrograms path;
        // BROWSER is saved and cleared so the caller's environment cannot choose a browser. It is
        // put back right after the run.
        const QByteArray browser = qgetenv("BROWSER");
        qunsetenv("BROWSER");
        for (const QString &p : programs) {
            if (p == QLatin1String("xdg-mime")) {
                QString body = QStringLiteral("case \"$3\" in\n");
                if (mimeDefaults == QLatin1String("chm") || mimeDefaults == QLatin1String("both"))
                    body += QStringLiteral("application/vnd.ms-htmlhelp) echo xchm.desktop;;\n");
                if (mimeDefaults == QLatin1String("html") || mimeDefaults == QLatin1String("both"))
                    body += QStringLiteral("text/html) echo firefox-esr.desktop;;\n");
                QVERIFY(path.add(p, body + QStringLiteral("esac")));
            } else {
                QVERIFY(path.add(p));
            }
        }
        MessageRecorder messages;
        // The help is run directly for business.html, with no window involved, so only the choice
        // of program is tested.
        ProgramHelp::run(QStringLiteral("business.html"), nullptr);
        if (!browser.isNull())
            qputenv("BROWSER", browser);
        if (!started.isEmpty())
            QTRY_COMPARE(path.starts(started), QStringList{arguments.arg(session().appDir())});
        QTest::qWait(200); // a stand-in started by mistake would have written by now
        for (const QString &p : programs)
            if (p != started && p != QLatin1String("xdg-mime"))
                QVERIFY2(path.starts(p).isEmpty(), qPrintable(p));
        if (message) {
            // The message names both the viewer package and a browser package, and it appears
            // exactly once.
            QCOMPARE(messages.texts(),
                     QStringList{QStringLiteral("找不到显示帮助的程序！\n\n请安装帮助查看器 xchm（软件包 xchm），"
                                                "或者安装网页浏览器（例如软件包 firefox-esr），然后再按 F1。")});
        } else {
            QVERIFY(messages.texts().isEmpty());
        }
        // Each row ends only when no viewer is reported running, so the next row starts clean.
        QTRY_VERIFY(!ProgramHelp::viewerRunning());
    }

private:
    // The main window runs on a file; it is started in init() and stopped in cleanup() around
    // every test function.
    MainWindowOnFile m_app;
};

// QTEST_MAIN creates the QApplication and runs the private slots. The moc include is needed
// because Q_OBJECT is used inside this .cpp.
QTEST_MAIN(TestHelpF1)
#include "test_help_f1.moc"
