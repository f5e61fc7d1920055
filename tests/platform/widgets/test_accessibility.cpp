// What assistive technology does with the shared controls, through Qt's accessibility
// interfaces in this process: a press that opens a modal dialog returns before the dialog
// runs, a menu button offers Press and ShowMenu, date boxes step by a day, a row chosen
// through a grid's selection becomes its current row, a grid shows its columns as the user
// sees them, its cells take typed text and press their buttons, and the footer rows can be read.
#include "Accessibility.h"
#include "AccessibleGrid.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "GridTestFile.h"
#include "MessageRecorder.h"
#include "WindowParts.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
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
        DataGrid grid;
        Dataset &ds = file.openDocumentsIn(grid);
        QVERIFY(showGrid(grid, {900, 400}));
        QVERIFY(ds.recordCount() > 6);
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
        QAccessibleTableInterface *t = table->tableInterface();
        QVERIFY(t);
        QCOMPARE(t->rowCount(), ds.recordCount());

        QVERIFY(t->selectRow(4));
        QCOMPARE(ds.currentIndex(), 4);
        QCOMPARE(grid.currentIndex().row(), 4);
        QCOMPARE(t->selectedRows(), QList<int>{4});

        QAccessibleInterface *cell = t->cellAt(2, 1);
        QVERIFY(cell && cell->actionInterface());
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(ds.currentIndex(), 2);
        QCOMPARE(t->selectedRows(), QList<int>{2});

        // Moving the dataset still moves the selection with it.
        ds.moveTo(5);
        QCOMPARE(t->selectedRows(), QList<int>{5});
    }

    // The table is the grid as drawn: only the columns shown, in the order shown, whatever
    // the dataset holds and however the columns got where they are.
    void columnsInTheOrderShown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as added") << "none";
        QTest::newRow("hidden") << "hide";
        QTest::newRow("moved") << "move";
        QTest::newRow("dragged at the titles") << "drag";
        QTest::newRow("stored layout") << "layout";
    }

    void columnsInTheOrderShown()
    {
        QFETCH(QString, change);
        GridTestFile file;
        DataGrid grid;
        Dataset &ds = file.openDocumentsIn(grid);
        QVERIFY(showGrid(grid, {1200, 400}));
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
        QAccessibleTableInterface *t = table->tableInterface();
        QCOMPARE(t->columnCount(), grid.gridColumnCount());   // asked before the change, too

        const DocumentGridColumns columns = documentGridColumns(grid);
        if (change == "hide") {
            grid.setColumnShown(columns.number, false);
            grid.setColumnShown(grid.columnOfField(QStringLiteral("类别")), false);
        } else if (change == "move") {
            grid.moveColumn(columns.remark, 0);
        } else if (change == "drag") {
            QHeaderView *h = grid.horizontalHeader();
            h->moveSection(h->visualIndex(grid.sectionOfColumn(columns.remark)), 1);
        } else if (change == "layout") {
            QList<int> order;
            for (int c = grid.gridColumnCount() - 1; c >= 0; --c)
                order << c;
            QList<bool> shown(grid.gridColumnCount(), true);
            shown[columns.number] = false;
            grid.setColumnLayout(order, shown, QList<int>(grid.gridColumnCount(), 0));
        }

        QList<int> drawn;   // by position on the screen
        const QHeaderView *h = grid.horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                drawn << grid.gridColumnOfSection(h->logicalIndex(v));
        QCOMPARE(drawn, grid.visibleColumns());
        if (change != "none")
            QVERIFY(drawn != QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));

        QCOMPARE(t->columnCount(), drawn.size());
        int left = -1;
        for (int i = 0; i < drawn.size(); ++i) {
            const QString title = grid.columnTitle(drawn[i]);
            QCOMPARE(t->columnDescription(i), title);
            QAccessibleInterface *cell = t->cellAt(3, i);
            QVERIFY(cell);
            QCOMPARE(cell->text(QAccessible::Name), ds.displayTextAt(3, ds.fieldIndex(grid.fieldNameOf(drawn[i]))));
            QCOMPARE(cell->tableCellInterface()->columnIndex(), i);
            QCOMPARE(cell->tableCellInterface()->rowIndex(), 3);
            QAccessibleInterface *header = cell->tableCellInterface()->columnHeaderCells().value(0);
            QVERIFY(header);
            QCOMPARE(header->role(), QAccessible::ColumnHeader);
            QCOMPARE(header->text(QAccessible::Name), title);
            QVERIFY(!header->rect().isEmpty());
            QVERIFY(header->rect().left() > left);   // left to right, as drawn
            left = header->rect().left();
            QCOMPARE(cell->rect().left(), header->rect().left());
            QCOMPARE(table->child(table->indexOfChild(header)), header);
            QCOMPARE(table->child(table->indexOfChild(cell)), cell);
        }
        QVERIFY(!t->cellAt(0, drawn.size()));
        // The children, as a client lists them: the titles of the columns shown, then each row's
        // cells, all in the order shown, and no empty places.
        QCOMPARE(table->childCount(), drawn.size() * (t->rowCount() + 1));
        for (int i = 0; i < table->childCount(); ++i) {
            QAccessibleInterface *c = table->child(i);
            QVERIFY2(c, qPrintable(QString::number(i)));
            QCOMPARE(table->indexOfChild(c), i);
            const int row = i / int(drawn.size()) - 1;
            const int column = i % int(drawn.size());
            if (row < 0) {
                QCOMPARE(c->role(), QAccessible::ColumnHeader);
                QCOMPARE(c->text(QAccessible::Name), grid.columnTitle(drawn[column]));
            } else {
                QCOMPARE(c, t->cellAt(row, column));
            }
        }
    }

    // The view announces its current cell and its selection by a number of its own: QTableView
    // counts a place for the row titles in every row and a row for the column titles, shown or
    // not, and the model's columns in the model's order. Renumbered on the way to the bridge,
    // the announcement must name the cell meant, whatever is hidden or moved.
    void announcedChildIsTheCellMeant_data()
    {
        QTest::addColumn<bool>("rowTitles");
        QTest::newRow("row titles shown") << true;
        QTest::newRow("row titles hidden") << false;
    }
    void announcedChildIsTheCellMeant()
    {
        QFETCH(bool, rowTitles);
        GridTestFile file;
        DataGrid grid;
        file.openDocumentsIn(grid);
        const DocumentGridColumns columns = documentGridColumns(grid);
        grid.setColumnShown(columns.kind, false);
        grid.moveColumn(columns.remark, 0);
        grid.verticalHeader()->setVisible(rowTitles);
        QVERIFY(showGrid(grid, {1200, 400}));
        QAccessibleTableInterface *t = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
        using Seen = QPair<QAccessible::Event, QAccessibleInterface *>;
        QList<Seen> seen;
        auto announce = [&](QAccessible::Event type, int row, int column) {
            QAccessibleEvent event(&grid, type);
            event.setChild((row + 1) * (grid.model()->columnCount() + 1) + grid.sectionOfColumn(column) + 1);
            AccessibleGrid::renumberAnnouncement(&event);
            seen.append({type, event.accessibleInterface()});
        };
        announce(QAccessible::Focus, 4, columns.remark);
        announce(QAccessible::SelectionAdd, 4, columns.number);
        announce(QAccessible::Focus, 2, columns.kind);
        const int numberAt = int(grid.visibleColumns().indexOf(columns.number));
        QCOMPARE(seen, (QList<Seen>{{QAccessible::Focus, t->cellAt(4, 0)},
                                    {QAccessible::SelectionAdd, t->cellAt(4, numberAt)},
                                    // A hidden column's place: the table itself.
                                    {QAccessible::Focus, QAccessible::queryAccessibleInterface(&grid)}}));
    }

    // Through the editable text of a cell, as typed into its editor and confirmed: the
    // field's own refusal included, and the column left when another cell is chosen.
    void cellTakesTypedText()
    {
        GridTestFile file;
        Dataset ds(file.dm->ConKVL);
        DataGrid grid;
        const auto [sl, je, id] = file.openLinesIn(grid, ds, true);
        QVERIFY(ds.recordCount() > 2);
        QVERIFY(showGrid(grid, {600, 300}));
        QSignalSpy committed(&grid, &DataGrid::cellCommitted);
        QSignalSpy exited(&grid, &DataGrid::columnExited);
        MessageRecorder messages;
        QAccessibleTableInterface *t = QAccessible::queryAccessibleInterface(&grid)->tableInterface();

        QVERIFY(!t->cellAt(1, 2)->editableTextInterface());   // the read-only id
        QAccessibleInterface *amount = t->cellAt(1, 1);
        QAccessibleEditableTextInterface *e = amount->editableTextInterface();
        QVERIFY(e && amount->textInterface());
        QVERIFY(amount->state().editable);
        e->replaceText(0, amount->textInterface()->characterCount(), QStringLiteral("12.5"));
        QCOMPARE(ds.currentIndex(), 1);
        QCOMPARE(ds.value(QStringLiteral("je")), Value::money(125000));
        QCOMPARE(amount->text(QAccessible::Name), ds.displayTextAt(1, ds.fieldIndex(QStringLiteral("je"))));
        QCOMPARE(committed.count(), 1);
        QCOMPARE(committed.first().first().toInt(), je);
        QVERIFY(!grid.isEditing());

        // A text the field cannot take: refused with the field's reason, the row untouched.
        e->replaceText(0, -1, QStringLiteral("12x"));
        QTRY_COMPARE(messages.transcript().size(), 1);
        QCOMPARE(messages.transcript().first().kind, MessageKind::Warning);
        QCOMPARE(ds.value(QStringLiteral("je")), Value::money(125000));
        QVERIFY(grid.isEditing());
        qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()))->setText(QStringLiteral("3"));

        // Choosing another cell leaves the column, as a click there does.
        t->cellAt(1, 0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(ds.value(QStringLiteral("je")), Value::money(30000));
        QVERIFY(!exited.isEmpty());
        QCOMPARE(exited.last().first().toInt(), je);
        QCOMPARE(grid.currentColumn(), sl);
    }

    // A cell chosen through its toggle takes the keyboard focus, as a click does: what the user
    // types next goes into the grid, not into the box that had the focus before.
    void chosenCellTakesTheKeyboardFocus()
    {
        GridTestFile file;
        Dataset ds(file.dm->ConKVL);
        QWidget window;
        auto *date = new QLineEdit(QStringLiteral("2024-03-05"), &window);
        auto *grid = new DataGrid(&window);
        const int quantity = file.openLinesIn(*grid, ds).sl;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(date);
        layout->addWidget(grid);
        window.resize(600, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        date->setFocus();
        QAccessibleTableInterface *t = QAccessible::queryAccessibleInterface(grid)->tableInterface();
        QAccessibleInterface *cell = t->cellAt(2, 0);
        QVERIFY(!cell->state().focused);
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
        QCOMPARE(grid->currentIndex().row(), 2);
        QCOMPARE(grid->currentColumn(), quantity);
        QVERIFY(cell->state().focused);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QCOMPARE(date->text(), QStringLiteral("2024-03-05"));
        QVERIFY(grid->isEditing());
    }

    // The open cell editor is the child of the cell it edits and is named by the column's
    // title, so a screen reader says which column the user types in; text set through it is
    // typed into the editor.
    void cellEditorIsNamedAndInsideItsCell()
    {
        GridTestFile file;
        Dataset ds(file.dm->ConKVL);
        DataGrid grid;
        const int amount = file.openLinesIn(grid, ds).je;
        grid.moveColumn(amount, 0);
        QVERIFY(showGrid(grid, {600, 300}));
        grid.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
        QAccessibleTableInterface *t = table->tableInterface();
        QAccessibleInterface *cell = t->cellAt(1, 0);
        QCOMPARE(cell->childCount(), 0);

        const QModelIndex at = grid.model()->index(1, grid.sectionOfColumn(amount));
        grid.setCurrentIndex(at);
        grid.edit(at);
        auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(at));
        QVERIFY(editor && editor->hasFocus());
        QAccessibleInterface *e = QAccessible::queryAccessibleInterface(editor);
        QCOMPARE(e->role(), QAccessible::EditableText);
        QCOMPARE(e->text(QAccessible::Name), grid.columnTitle(amount));
        QVERIFY(e->state().focused && e->state().editable);
        QCOMPARE(e->parent(), cell);
        QCOMPARE(cell->childCount(), 1);
        QCOMPARE(cell->child(0), e);
        QCOMPARE(cell->indexOfChild(e), 0);
        QCOMPARE(t->cellAt(1, 1)->childCount(), 0);

        QAccessibleEditableTextInterface *typing = e->editableTextInterface();
        QVERIFY(typing && e->textInterface());
        typing->replaceText(0, e->textInterface()->characterCount(), QStringLiteral("8.5"));
        QCOMPARE(editor->text(), QStringLiteral("8.5"));
        QCOMPARE(e->text(QAccessible::Value), QStringLiteral("8.5"));
        QCOMPARE(e->textInterface()->text(0, -1), QStringLiteral("8.5"));
        QVERIFY(grid.commitEdit());
        QCOMPARE(ds.valueAt(1, ds.fieldIndex(QStringLiteral("je"))), Value::money(85000));
        QCOMPARE(cell->childCount(), 0);
    }

    // A table without rows still shows its column titles, and clients reach a column's title
    // through the cell at its top, as the bridge does.
    void emptyTableExposesItsColumnTitles()
    {
        GridTestFile file;
        Dataset &ds = file.openDocuments();
        ds.setFilterText(QStringLiteral("类别='无此类别'"));
        ds.setFiltered(true);
        DataGrid grid;
        addDocumentColumns(grid);
        grid.setDataset(&ds);
        grid.moveColumn(grid.columnOfField(QStringLiteral("备注")), 0);
        QVERIFY(showGrid(grid, {1200, 400}));
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
        QAccessibleTableInterface *t = table->tableInterface();
        QCOMPARE(t->rowCount(), 0);
        const QList<int> drawn = grid.visibleColumns();
        QCOMPARE(t->columnCount(), drawn.size());
        QCOMPARE(table->childCount(), drawn.size());
        for (int i = 0; i < drawn.size(); ++i) {
            QCOMPARE(table->child(i)->role(), QAccessible::ColumnHeader);
            QCOMPARE(table->child(i)->text(QAccessible::Name), grid.columnTitle(drawn[i]));
            QAccessibleInterface *top = t->cellAt(0, i);
            QVERIFY(top && top->tableCellInterface());
            QCOMPARE(top->tableCellInterface()->columnHeaderCells().value(0), table->child(i));
        }
        QVERIFY(!t->cellAt(1, 0));
    }

    // The refusal of a text typed through accessibility is a real message box, shown after
    // the request has returned; once read, the cell's editor still holds the text.
    void refusedTypedTextShowsARealBox()
    {
        GridTestFile file;
        Dataset ds(file.dm->ConKVL);
        DataGrid grid;
        file.openLinesIn(grid, ds);
        QVERIFY(showGrid(grid, {600, 300}));
        const Value before = ds.valueAt(1, ds.fieldIndex(QStringLiteral("je")));
        QStringList seen;
        QTimer reader;
        reader.setInterval(20);
        connect(&reader, &QTimer::timeout, &grid, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                seen << box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        reader.start();
        QAccessibleTableInterface *t = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
        t->cellAt(1, 1)->editableTextInterface()->replaceText(0, -1, QStringLiteral("12x"));
        QVERIFY(seen.isEmpty());
        QTRY_COMPARE(seen.size(), 1);
        QVERIFY(seen.first().contains(grid.columnTitle(1)));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(grid.isEditing());
        QCOMPARE(qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()))->text(), QStringLiteral("12x"));
        QCOMPARE(ds.valueAt(1, ds.fieldIndex(QStringLiteral("je"))), before);
    }

    // A cell's ellipsis button pressed through accessibility: the request returns before
    // the picker it opens runs, and the window acts on the cell's own row.
    void cellButtonPressReturnsFirst()
    {
        GridTestFile file;
        DataGrid grid;
        const int number = file.openDocumentsWithNumberButton(grid, true);
        Dataset &ds = file.dm->DataSfk;
        QVERIFY(showGrid(grid, {900, 400}));
        int ran = 0;
        int rowSeen = -1;
        connect(&grid, &DataGrid::editButtonClicked, &grid, [&](int column) {
            QCOMPARE(column, number);
            rowSeen = ds.currentIndex();
            runDialog(&grid, &ran);
        });
        QAccessibleTableInterface *t = QAccessible::queryAccessibleInterface(&grid)->tableInterface();
        const int at = int(grid.visibleColumns().indexOf(number));
        QVERIFY(!t->cellAt(3, 0)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QAccessibleActionInterface *a = t->cellAt(3, at)->actionInterface();
        QVERIFY(a->actionNames().contains(QAccessibleActionInterface::pressAction()));
        a->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(ran, 0);
        QTRY_COMPARE(ran, 1);
        QCOMPARE(rowSeen, 3);
    }

    // The grid's context menu, where lines are added and removed, is its last child and
    // pops up through ShowMenu after the request has returned.
    void contextMenuInReach()
    {
        GridTestFile file;
        DataGrid grid;
        file.openDocumentsIn(grid);
        QVERIFY(showGrid(grid, {900, 400}));
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
        QVERIFY(!table->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        const int cells = table->childCount();

        QMenu menu;
        QAction *add = menu.addAction(QStringLiteral("添加新的单据"));
        grid.setPopupMenu(&menu);
        QCOMPARE(table->childCount(), cells + 1);
        QAccessibleInterface *last = table->child(cells);
        QVERIFY(last && last->object() == &menu);
        QCOMPARE(table->indexOfChild(last), cells);
        QCOMPARE(last->child(0)->text(QAccessible::Name), add->text());

        int shown = 0;
        connect(&menu, &QMenu::aboutToShow, &menu, [&] {
            ++shown;
            QTimer::singleShot(0, &menu, &QMenu::hide);
        });
        table->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QCOMPARE(shown, 0);
        QTRY_COMPARE(shown, 1);
    }

    void footerRowsCanBeRead()
    {
        GridTestFile file;
        DataGrid grid;
        Dataset &ds = file.openDocumentsIn(grid);
        const DocumentGridColumns columns = documentGridColumns(grid);
        grid.setFooterRowCount(1);
        grid.setFooter(columns.date, FooterKind::Text, QStringLiteral("合计"));
        grid.setFooter(columns.number, FooterKind::Count);
        grid.setFooter(columns.balance, FooterKind::Sum);
        QVERIFY(showGrid(grid, {900, 400}));
        const QString expected = QStringLiteral("合计，单号 %1，应收款余额 %2")
                                     .arg(grid.footerText(0, columns.number), grid.footerText(0, columns.balance));
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&grid);
        QTRY_COMPARE(a->text(QAccessible::Description), expected);

        // It follows the rows shown.
        ds.setFilterText(QStringLiteral("类别='出货'"));
        ds.setFiltered(true);
        QTRY_COMPARE(a->text(QAccessible::Description),
                     QStringLiteral("合计，单号 %1，应收款余额 %2")
                         .arg(grid.footerText(0, columns.number), grid.footerText(0, columns.balance)));
        QVERIFY(a->text(QAccessible::Description) != expected);
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
