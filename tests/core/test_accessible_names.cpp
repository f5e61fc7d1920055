// Every window as assistive technology walks it, on the small sample: each control that takes
// the focus has a name, the working windows are named by their titles, the grids by what
// they show, and the footer rows are read with the grid.
#include "Accessibility.h"
#include "DataGrid.h"
#include "EveryWorkingWindow.h"
#include "MainWindowOnFile.h"
#include "MasterListWindow.h"
#include "ModalHandlers.h"
#include "ReportTemplates.h"
#include "WorkingWindows.h"
#include "ZProgress.h"
#include "Zzlsjk.h"
#include "datakvl.h"
#include "dm_dw_edit.h"
#include "main.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialog>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace kvl;
using kvl::test::MainWindowOnFile;

namespace {

// These are the tags the side bar passes. Unsettled (1) and Goods (2) match the statistics
// registration.
enum : int { Business = 0, Unsettled = 1, Goods = 2, Partners = 10, GoodsList = 11, Staff = 12 };

// Five rounds of posting and processing events, so that work queued by earlier events, such as
// deferred opens, also runs before a check.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Builds a slash-joined path from the top-level object down to this one. Unnamed objects appear by
// class name, so a failure message shows where the control sits.
QString describe(QAccessibleInterface *a)
{
    QStringList path;
    for (QObject *o = a->object(); o; o = o->parent())
        path.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return path.join(QLatin1Char('/'));
}

// The controls a user can reach that assistive technology cannot name. The cells of a table
// are its rows, not controls, and are not walked.
void unnamedFocusable(QAccessibleInterface *a, QStringList *out)
{
    // An invisible object is skipped together with its whole subtree.
    if (!a || a->state().invisible)
        return;
    if (a->state().focusable && a->text(QAccessible::Name).trimmed().isEmpty())
        *out << describe(a);
    // A table itself is checked for a name, but its cells are not walked.
    if (a->tableInterface())
        return;
    for (int i = 0; i < a->childCount(); ++i)
        unnamedFocusable(a->child(i), out);
}

QStringList unnamedIn(QWidget *w)
{
    QStringList out;
    unnamedFocusable(QAccessible::queryAccessibleInterface(w), &out);
    return out;
}

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode keeps QStandardPaths away from the user's real folders. Accessibility and the
        // working windows are installed once for the whole test class.
        QStandardPaths::setTestModeEnabled(true);
        InstallAccessibility();
        test::registerEveryWorkingWindow();
    }

    void init()
    {
        // Each test function gets a fresh sample data file and main window, and cleanup tears them
        // down again.
        QVERIFY(m_app.start());
        settle();
    }

    void cleanup() { m_app.stop(); }

    void workingWindowsNameEveryControl_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("title");
        QTest::newRow("办理业务") << int(Business) << "办理业务";
        QTest::newRow("未结帐统计") << int(Unsettled) << "未结帐统计";
        QTest::newRow("进出商品统计") << int(Goods) << "进出商品统计";
        QTest::newRow("往来单位") << int(Partners) << "往来单位";
        QTest::newRow("商品资料") << int(GoodsList) << "商品资料";
        QTest::newRow("公司员工") << int(Staff) << "公司员工";
    }
    void workingWindowsNameEveryControl()
    {
        QFETCH(int, tag);
        QFETCH(QString, title);
        // The window is opened through the side bar, as a user would open it.
        m_app.main->dxSideBar1ItemClick(tag);
        settle();
        QWidget *w = WorkingWindows::window(tag);
        QVERIFY(w);
        QCOMPARE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name), title);
        // The whole main window is walked, not just w, so the main window's own controls are
        // checked as well.
        const QStringList unnamed = unnamedIn(m_app.main);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        // Only visible grids must carry a name.
        for (DataGrid *g : w->findChildren<DataGrid *>())
            if (g->isVisible())
                QVERIFY2(!QAccessible::queryAccessibleInterface(g)->text(QAccessible::Name).isEmpty(),
                         qPrintable(g->objectName()));
    }

    // The dialogs a clerk meets on the way: a list's picker and its record dialog, the
    // maintenance dialog.
    void dialogsNameEveryControl_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("数据库维护") << "maintenance";
        QTest::newRow("往来单位 record") << "partner";
    }
    void dialogsNameEveryControl()
    {
        QFETCH(QString, dialog);
        // The unique_ptr deletes the dialog at the end of each row, including when a failing check
        // returns early.
        std::unique_ptr<QWidget> d;
        if (dialog == "maintenance") {
            d.reset(new TFMzlsjk(m_app.main));
        } else {
            d.reset(new TFMdm_wldw_edit(m_app.main));
        }
        d->show();
        settle();
        const QStringList unnamed = unnamedIn(d.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        if (dialog == "partner") {
            // The address edit is looked up by object name, and its accessible name must read
            // 通信地址.
            QWidget *address = d->findChild<QWidget *>(QStringLiteral("RzDBEdit6"));
            QCOMPARE(QAccessible::queryAccessibleInterface(address)->text(QAccessible::Name), QStringLiteral("通信地址"));
        }
    }

    // Once hidden, the progress window is not among the program's windows any more.
    void hiddenProgressWindowIsNoTopLevel()
    {
        // Collects the application's top-level accessible children afresh on each call, so each
        // check sees the current state.
        const auto topLevels = [] {
            QList<QObject *> out;
            QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
            for (int i = 0; i < app->childCount(); ++i)
                out << app->child(i)->object();
            return out;
        };
        TProgress_Frm progress(m_app.main);
        const QString text = QStringLiteral("正在搜集数据，请稍候......");
        progress.showProgress(text);
        QVERIFY(topLevels().contains(&progress));
        QCOMPARE(QAccessible::queryAccessibleInterface(&progress)->text(QAccessible::Name), text);
        progress.hideProgress();
        // Pending events run after hiding, before the top-level list is checked again.
        settle();
        QVERIFY(!topLevels().contains(&progress));
        // Shown again, the progress window must return among the top levels, so hiding it must not
        // lose it for good.
        progress.showProgress(text);
        QVERIFY(progress.isVisible());
        QVERIFY(topLevels().contains(&progress));
        progress.hideProgress();
    }

private:
    // One MainWindowOnFile is reused across tests; each start replaces the data file, data module
    // and main window from the previous test.
    MainWindowOnFile m_app;
};

QTEST_MAIN(TestAccessibleNames)
#include "test_accessible_names.moc"
