// What assistive technology does with the shared controls, through Qt's accessibility
// interfaces in this process: a press that opens a modal dialog returns before the dialog
// runs, a menu button offers Press and ShowMenu, date boxes step by a day, a row chosen
// through a grid's selection becomes its current row, and the footer rows can be read.
#include "Accessibility.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "GridTestFile.h"
#include "WindowParts.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDateEdit>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kvl;
using namespace kvl::test;

namespace {

QAccessibleActionInterface *actions(QObject *o)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(o);
    return a ? a->actionInterface() : nullptr;
}

// A real modal dialog, closed by itself once its loop runs; counts the dialogs that ran.
void runDialog(QWidget *parent, int *ran)
{
    QDialog d(parent);
    QTimer::singleShot(0, &d, &QDialog::accept);
    d.exec();
    ++*ran;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        InstallAccessibility();
    }

    void pressReturnsBeforeTheDialogRuns_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("tool button") << "tool";
        QTest::newRow("push button") << "push";
        QTest::newRow("menu button") << "menuButton";
        QTest::newRow("menu entry") << "entry";
    }

    void pressReturnsBeforeTheDialogRuns()
    {
        QFETCH(QString, control);
        QWidget window;
        int ran = 0;
        auto *tool = new QToolButton(&window);
        tool->setText(QStringLiteral("添加"));
        auto *push = new QPushButton(QStringLiteral("数据库维护"), &window);
        auto *menuButton = new QToolButton(&window);
        menuButton->setText(QStringLiteral("打印"));
        auto *menu = new QMenu(&window);
        QAction *entry = menu->addAction(QStringLiteral("出货（应收款）"));
        menuButton->setMenu(menu);
        menuButton->setPopupMode(QToolButton::MenuButtonPopup);
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(tool), static_cast<QAbstractButton *>(push)})
            connect(b, &QAbstractButton::clicked, &window, [&] { runDialog(&window, &ran); });
        connect(menuButton, &QToolButton::clicked, menuButton, &QToolButton::showMenu);
        connect(entry, &QAction::triggered, &window, [&] { runDialog(&window, &ran); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        if (control == "entry") {
            // The entry is pressed while its menu runs, as its button's press left it.
            connect(menu, &QMenu::aboutToShow, menu, [&] {
                QTimer::singleShot(0, menu, [&] {
                    QAccessibleInterface *m = QAccessible::queryAccessibleInterface(menu);
                    QCOMPARE(m->childCount(), 1);
                    QCOMPARE(m->child(0)->text(QAccessible::Name), QStringLiteral("出货（应收款）"));
                    QAccessibleActionInterface *a = m->child(0)->actionInterface();
                    QVERIFY(a);
                    a->doAction(QAccessibleActionInterface::pressAction());
                    QCOMPARE(ran, 0);
                    // As a click on the entry, the menu has closed.
                    QVERIFY(!menu->isVisible());
                    menu->hide();
                });
            });
            menuButton->showMenu();
        } else if (control == "menuButton") {
            int shown = 0;
            connect(menu, &QMenu::aboutToShow, menu, [&] {
                ++shown;
                QTimer::singleShot(0, menu, &QMenu::hide);
            });
            actions(menuButton)->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(shown, 0);
            QTRY_COMPARE(shown, 1);
            QTRY_VERIFY(!menu->isVisible());
            return;
        } else {
            actions(control == "tool" ? static_cast<QObject *>(tool) : static_cast<QObject *>(push))
                ->doAction(QAccessibleActionInterface::pressAction());
        }
        QCOMPARE(ran, 0);
        QTRY_COMPARE(ran, 1);
    }

    void menuButtonOffersPressAndShowMenuOnce()
    {
        QWidget window;
        QToolButton *add = MakeToolButton(&window, "Badd", QStringLiteral("添加"), QStringLiteral("添加新的记录"));
        auto *menu = new QMenu(&window);
        menu->addAction(QStringLiteral("出货（应收款）"));
        add->setMenu(menu);
        add->setPopupMode(QToolButton::MenuButtonPopup);
        const QStringList names = actions(add)->actionNames();
        QCOMPARE(names.count(QAccessibleActionInterface::pressAction()), 1);
        QCOMPARE(names.count(QAccessibleActionInterface::showMenuAction()), 1);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(add);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("添加"));
        QVERIFY(a->state().hasPopup);
        // A pop-up is no window of the program's for assistive technology: its entries are
        // found under the button.
        QCOMPARE(a->childCount(), 1);
        QCOMPARE(a->child(0)->object(), menu);
        QCOMPARE(a->child(0)->child(0)->text(QAccessible::Name), QStringLiteral("出货（应收款）"));

        auto *partner = new QToolButton(&window);
        partner->setText(QStringLiteral("往来单位(&D)"));
        QCOMPARE(QAccessible::queryAccessibleInterface(partner)->text(QAccessible::Name), QStringLiteral("往来单位(D)"));
        QCOMPARE(QAccessible::queryAccessibleInterface(partner)->text(QAccessible::Accelerator), QStringLiteral("Alt+D"));
        partner->setEnabled(false);
        QVERIFY(!actions(partner)->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    // The bridge steps a control by its value and step, as the increase and decrease actions.
    void dateBoxStepsByADay()
    {
        QWidget window;
        QDateEdit *box = MakeDatePicker(&window, "qshrq");
        box->setDate(QDate(2024, 2, 28));
        QAccessibleValueInterface *v = QAccessible::queryAccessibleInterface(box)->valueInterface();
        QVERIFY(v);
        bool number = false;
        const double day = v->currentValue().toDouble(&number);
        QVERIFY(number);
        QCOMPARE(v->minimumStepSize().toDouble(), 1.0);
        QVERIFY(v->minimumValue().toDouble() < day && day < v->maximumValue().toDouble());
        v->setCurrentValue(day + v->minimumStepSize().toDouble());
        QCOMPARE(box->date(), QDate(2024, 2, 29));
        v->setCurrentValue(v->currentValue().toDouble() + 1);
        QCOMPARE(box->date(), QDate(2024, 3, 1));
        v->setCurrentValue(v->currentValue().toDouble() - 2);
        QCOMPARE(box->date(), QDate(2024, 2, 28));
    }

    // Through the table's row selection and through a cell's own action.
    void chosenRowBecomesCurrent()
    {
        GridTestFile file;
        Dataset &ds = file.openDocuments();
        DataGrid grid;
        for (const QString &f : documentColumns())
            grid.addColumn(f);
        grid.setDataset(&ds);
        grid.resize(900, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(ds.recordCount() > 6);
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
        QAccessibleTableInterface *t = table->tableInterface();
        QVERIFY(t);
        QCOMPARE(t->rowCount(), ds.recordCount());

        QVERIFY(t->selectRow(4));
        QCOMPARE(ds.currentIndex(), 4);
        QCOMPARE(grid.currentIndex().row(), 4);
        QCOMPARE(t->selectedRows(), QList<int>{4});

        QAccessibleInterface *cell = t->cellAt(2, grid.sectionOfColumn(1));
        QVERIFY(cell && cell->actionInterface());
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(ds.currentIndex(), 2);
        QCOMPARE(t->selectedRows(), QList<int>{2});

        // Moving the dataset still moves the selection with it.
        ds.moveTo(5);
        QCOMPARE(t->selectedRows(), QList<int>{5});
    }

    void footerRowsCanBeRead()
    {
        GridTestFile file;
        Dataset &ds = file.openDocuments();
        DataGrid grid;
        for (const QString &f : documentColumns())
            grid.addColumn(f);
        grid.setDataset(&ds);
        const int date = grid.columnOfField(QStringLiteral("制单日期"));
        const int number = grid.columnOfField(QStringLiteral("单号"));
        const int balance = grid.columnOfField(QStringLiteral("应收款余额"));
        grid.setFooterRowCount(1);
        grid.setFooter(date, FooterKind::Text, QStringLiteral("合计"));
        grid.setFooter(number, FooterKind::Count);
        grid.setFooter(balance, FooterKind::Sum);
        grid.resize(900, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QString expected = QStringLiteral("合计，单号 %1，应收款余额 %2")
                                     .arg(grid.footerText(0, number), grid.footerText(0, balance));
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&grid);
        QTRY_COMPARE(a->text(QAccessible::Description), expected);

        // It follows the rows shown.
        ds.setFilterText(QStringLiteral("类别='出货'"));
        ds.setFiltered(true);
        QTRY_COMPARE(a->text(QAccessible::Description),
                     QStringLiteral("合计，单号 %1，应收款余额 %2").arg(grid.footerText(0, number), grid.footerText(0, balance)));
        QVERIFY(a->text(QAccessible::Description) != expected);
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
