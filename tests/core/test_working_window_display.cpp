// The working windows as the main window shows them on the small sample: over a dark
// background picture, with the side bar opening each of them; the business window's
// grids before and after a partner is chosen; the date boxes' calendars closed by the
// keyboard in the statistics and business windows, which must stay open, as they must when Esc
// closes a combo box's open list.
#include "ButtonEdit.h"
#include "DataGrid.h"
#include "EveryWorkingWindow.h"
#include "MainWindowOnFile.h"
#include "MasterListWindow.h"
#include "Messages.h"
#include "ModalHandlers.h"
#include "ModalRunner.h"
#include "ReportTemplates.h"
#include "StatisticsWindow.h"
#include "WorkingWindows.h"
#include "datakvl.h"
#include "main.h"
#include "yw.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kvl;
using kvl::test::MainWindowOnFile;

namespace {

// The side bar's tags of the working windows.
enum : int { Business = 0, Unsettled = 1, Goods = 2, Aging = 3, Partners = 10, GoodsList = 11, Staff = 12 };

const QColor kPicture(18, 28, 96);

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

bool isPictureColour(QRgb p)
{
    return qAbs(qRed(p) - kPicture.red()) + qAbs(qGreen(p) - kPicture.green()) + qAbs(qBlue(p) - kPicture.blue()) < 16;
}

QStringList shownTitles(const DataGrid &g)
{
    QStringList t;
    const QHeaderView *h = g.horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int s = h->logicalIndex(v);
        if (!h->isSectionHidden(s))
            t << g.model()->headerData(s, Qt::Horizontal).toString();
    }
    return t;
}

int shownWidth(const DataGrid &g)
{
    int w = 0;
    const QHeaderView *h = g.horizontalHeader();
    for (int s = 0; s < h->count(); ++s)
        if (!h->isSectionHidden(s))
            w += h->sectionSize(s);
    return w;
}

// Presses the drop-down arrow of a date box, as the mouse does.
QWidget *dropCalendar(QDateEdit *box)
{
    // The arrow sits at the box's right end.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
    settle();
    return box->calendarWidget()->window();
}

} // namespace

class TestWorkingWindowDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        test::registerEveryWorkingWindow();
    }

    void init()
    {
        QVERIFY(m_app.start());
        QImage dark(400, 300, QImage::Format_RGB32);
        dark.fill(kPicture);
        m_app.main->showBackground(dark);
        settle();
    }

    void cleanup() { m_app.stop(); }

    // With a dark picture behind, every working window covers it: no part of its title
    // strip, tool bar, filter line or grid lets the picture through.
    void workingWindowsHideThePicture_data()
    {
        QTest::addColumn<int>("tag");
        QTest::newRow("办理业务") << int(Business);
        QTest::newRow("未结帐统计") << int(Unsettled);
        QTest::newRow("进出商品统计") << int(Goods);
        QTest::newRow("往来单位") << int(Partners);
        QTest::newRow("商品资料") << int(GoodsList);
        QTest::newRow("公司员工") << int(Staff);
    }
    void workingWindowsHideThePicture()
    {
        QFETCH(int, tag);
        // The picture shows while no window is open.
        QImage bare = m_app.main->Panel2->grab().toImage();
        QVERIFY(isPictureColour(bare.pixel(bare.width() / 2, bare.height() / 2)));

        m_app.main->dxSideBar1ItemClick(tag);
        settle();
        QWidget *w = WorkingWindows::window(tag);
        QVERIFY(w);
        QCOMPARE(w->geometry(), m_app.main->Panel2->rect());
        const QImage shown = m_app.main->Panel2->grab().toImage();
        int through = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                through += isPictureColour(shown.pixel(x, y));
        QCOMPARE(through, 0);
    }

    // A working window whose handler has a box up stays open when something asks it to
    // close meanwhile (its 返回 key, a click past the box): the box, its child on the
    // handler's stack, is not freed under it. Real blocking box; after it, closing works.
    void windowStaysOpenUnderItsBox()
    {
        m_app.main->dxSideBar1ItemClick(Partners);
        settle();
        QPointer<QWidget> w = WorkingWindows::window(Partners);
        QVERIFY(w);
        bool triedWhileUp = false;
        QTimer::singleShot(50, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            w->close();
            triedWhileUp = true;
            // A close that went through would free the window in this loop, box and all.
            QTimer::singleShot(50, box, [box] { box->button(QMessageBox::No)->click(); });
        });
        QCOMPARE(Messages::question(QStringLiteral("删除当前记录吗？"), w), QMessageBox::No);
        QVERIFY(triedWhileUp);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // Between a dialog hiding and its run returning, its caller's code still runs; a
    // close that gets in then (the working window's 返回, the editor's close box under
    // its picker) is refused, so nothing is freed under that code.
    void closeRefusedWhileADialogUnderItEnds()
    {
        m_app.main->dxSideBar1ItemClick(Business);
        settle();
        QPointer<QWidget> w = WorkingWindows::window(Business);
        QVERIFY(w);
        {
            QDialog editor(w);
            QDialog picker(&editor);
            bool editorClosed = true, windowClosed = true;
            QTimer::singleShot(0, &editor, [&] {
                QTimer::singleShot(0, &picker, [&] {
                    picker.accept(); // hidden now; its run ends when this returns
                    QVERIFY(!picker.isVisible());
                    editorClosed = editor.close();
                    windowClosed = w->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                });
                QCOMPARE(ModalRunner::exec(picker), int(QDialog::Accepted));
                editor.reject();
            });
            QCOMPARE(ModalRunner::exec(editor), int(QDialog::Rejected));
            QVERIFY(!editorClosed);
            QVERIFY(!windowClosed);
            QVERIFY(w);
            QVERIFY(w->isVisible());
            // Once the runs are over, they close as ever.
            QVERIFY(editor.close());
        }
        QVERIFY(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // Without a partner the document list shows its titles over no rows, the same titles
    // it shows once a partner's documents are listed; the detail grid's columns fill its
    // width from the first document shown on, and as the window is resized.
    void businessWindowGridsFromTheStart()
    {
        m_app.main->dxSideBar1ItemClick(Business);
        settle();
        auto *w = qobject_cast<TFMyw *>(WorkingWindows::window(Business));
        QVERIFY(w);
        const QStringList before = shownTitles(*w->Grid);
        QVERIFY(!m_app.module->DataSfk.isActive());
        QCOMPARE(before.size(), 10); // with 已结金额
        QVERIFY(!before.contains(QString()));

        const qint64 partner = 1;
        ModalHandlers h;
        h.enqueue([partner](QDialog &d) {
            auto &picker = static_cast<MasterListWindow &>(d);
            QVERIFY(picker.dataset()->locate(QStringLiteral("id"), Value::integer(partner)));
            picker.BSelectClick();
        });
        w->dwButtonClick();
        settle();
        QCOMPARE(h.unexpected(), 0);
        QVERIFY(m_app.module->DataSfk.recordCount() > 0);
        QCOMPARE(shownTitles(*w->Grid), before);
        QCOMPARE(shownWidth(*w->DBGridEh1), w->DBGridEh1->viewport()->width() - 1);

        m_app.main->resize(1250, 780);
        settle();
        QCOMPARE(shownWidth(*w->DBGridEh1), w->DBGridEh1->viewport()->width() - 1);
    }

    // On a screen 1280 pixels wide the aging table's default columns (code, name, the
    // six default ranges, 合计) all show without scrolling sideways, none cut below
    // what its title and its figures need.
    void agingColumnsFitTheScreen()
    {
        m_app.main->resize(1280, 800);
        m_app.main->dxSideBar1ItemClick(Aging);
        settle();
        auto *w = qobject_cast<StatisticsWindow *>(WorkingWindows::window(Aging));
        QVERIFY(w);
        DataGrid &g = *w->grid();
        QCOMPARE(shownTitles(g), QStringList({"单位编号", "单位名称", "0－30天", "31－60天", "61－90天", "91－180天",
                                              "181－365天", "超过365天", "合计"}));
        QVERIFY2(shownWidth(g) <= g.viewport()->width(), qPrintable(QStringLiteral("%1 > %2").arg(shownWidth(g)).arg(g.viewport()->width())));
        QCOMPARE(g.horizontalScrollBar()->maximum(), 0);
        for (int c = 0; c < g.gridColumnCount(); ++c)
            QVERIFY(g.horizontalHeader()->sectionSize(c) >= g.defaultColumnWidth(c));
    }

    // Closing a date box's calendar by the keyboard moves the focus on, as choosing a day
    // with the mouse does.
    void calendarClosedByKeyMovesOn_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("next");
        QTest::newRow("未结帐统计, Enter") << int(Unsettled) << int(Qt::Key_Return) << "jzhrq";
        QTest::newRow("未结帐统计, Esc") << int(Unsettled) << int(Qt::Key_Escape) << "jzhrq";
        QTest::newRow("进出商品统计, Enter") << int(Goods) << int(Qt::Key_Return) << "jzhrq";
        QTest::newRow("进出商品统计, Esc") << int(Goods) << int(Qt::Key_Escape) << "jzhrq";
        QTest::newRow("办理业务, Enter") << int(Business) << int(Qt::Key_Return) << "CheckJZ";
        QTest::newRow("办理业务, Esc") << int(Business) << int(Qt::Key_Escape) << "CheckJZ";
    }
    void calendarClosedByKeyMovesOn()
    {
        QFETCH(int, tag);
        QFETCH(int, key);
        QFETCH(QString, next);
        m_app.main->dxSideBar1ItemClick(tag);
        settle();
        QWidget *w = WorkingWindows::window(tag);
        QVERIFY(w);
        auto *box = w->findChild<QDateEdit *>(QStringLiteral("qshrq"));
        QVERIFY(box);
        box->setFocus();
        settle();
        const QDate before = box->date();
        QWidget *popup = dropCalendar(box);
        QVERIFY(popup->isVisible());
        QCalendarWidget *calendar = box->calendarWidget();
        QWidget *keys = calendar->focusWidget() ? calendar->focusWidget() : calendar;
        QTest::keyClick(keys, Qt::Key(key));
        settle();
        QVERIFY(!popup->isVisible());
        // Esc closed the calendar, not the window.
        QCOMPARE(WorkingWindows::window(tag), w);
        // The window's focus, which the application's follows once the window is active again.
        QVERIFY(m_app.main->focusWidget());
        QCOMPARE(m_app.main->focusWidget()->objectName(), next);
        // Esc keeps the date; Enter takes the day the calendar stood on, the same one.
        QCOMPARE(box->date(), before);
    }

    // Esc in a combo box's open list closes the list; the working window stays, and a
    // second Esc, with nothing on top, closes it.
    void escapeInOpenListClosesOnlyTheList_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const std::pair<const char *, int> windows[] = {{"往来单位", Partners},  {"商品资料", GoodsList},
                                                        {"公司员工", Staff},     {"未结帐统计", Unsettled},
                                                        {"进出商品统计", Goods}, {"账龄分析", Aging}};
        for (const auto &[name, tag] : windows) {
            QTest::addRow("%s, Alt+Down", name) << tag << int(Qt::Key_Down) << int(Qt::AltModifier);
            QTest::addRow("%s, F4", name) << tag << int(Qt::Key_F4) << int(Qt::NoModifier);
        }
    }
    void escapeInOpenListClosesOnlyTheList()
    {
        QFETCH(int, tag);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        m_app.main->dxSideBar1ItemClick(tag);
        settle();
        QPointer<QWidget> w = WorkingWindows::window(tag);
        QVERIFY(w);
        QComboBox *combo = nullptr;
        for (QComboBox *c : w->findChildren<QComboBox *>())
            if (c->isVisible() && !combo)
                combo = c;
        QVERIFY(combo);
        combo->setFocus();
        settle();
        QTest::keyClick(combo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        settle();
        QWidget *list = combo->view()->window();
        QVERIFY(list->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        QVERIFY(!list->isVisible());
        QCOMPARE(WorkingWindows::window(tag), w.data());
        QVERIFY(w && w->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        QVERIFY(!WorkingWindows::window(tag));
    }

private:
    MainWindowOnFile m_app;
};

QTEST_MAIN(TestWorkingWindowDisplay)
#include "test_working_window_display.moc"
