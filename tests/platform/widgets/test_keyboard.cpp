// Enter as Tab and Esc as cancel, on real controls of a shown window.
#include "CancelKey.h"
#include "EnterAsTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace kvl;

namespace {
// An edit dialog in the program's manner: edits, a memo, a grid and 保存/返回.
class EditDialog : public QDialog
{
public:
    // The widgets are added in this order and no tab order is set, so the focus chain runs dh,
    // hidden, off, zdrq, sl, dw, CheckJZ, bz, Grid, Bsave, BReturn.
    EditDialog()
    {
        auto *l = new QVBoxLayout(this);
        // add names each control and returns it, so a row can hide or disable it on the same line.
        // The tests look controls up by these names.
        auto add = [&](QWidget *w, const char *name) {
            w->setObjectName(QString::fromLatin1(name));
            l->addWidget(w);
            return w;
        };
        add(new QLineEdit, "dh");
        // The hidden and the disabled edit sit between dh and zdrq in the chain. This lets the
        // first row check that Enter skips both.
        add(new QLineEdit, "hidden")->hide();
        add(new QLineEdit, "off")->setEnabled(false);
        add(new QDateEdit, "zdrq");
        add(new QSpinBox, "sl");
        auto *combo = new QComboBox;
        combo->setEditable(true);
        add(combo, "dw");
        add(new QCheckBox("已结帐"), "CheckJZ");
        add(new QPlainTextEdit, "bz");
        auto *grid = new QTableView;
        // The model is parented to the grid and is deleted with it. Its 2×2 cells give
        // escapeLeftToGridEditor a cell to open an editor on.
        grid->setModel(new QStandardItemModel(2, 2, grid));
        add(grid, "Grid");
        add(new QPushButton("保存"), "Bsave");
        add(new QPushButton("返回"), "BReturn");
        // EnterAsTab is installed with this dialog as the root. enterOutsideRootUntouched checks
        // that a window outside it keeps the normal Enter.
        EnterAsTab::install(this);
    }
    // c looks a child up by object name and type, and returns null when either does not match.
    template<class T> T *c(const char *name) { return findChild<T *>(QString::fromLatin1(name)); }
};
} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void enterMovesAlongTabChain_data();
    void enterMovesAlongTabChain();
    void enterStaysWithControlsThatWantIt_data();
    void enterStaysWithControlsThatWantIt();
    void enterOnButtonClicksIt();
    void enterLeftToMarkedControl();
    void enterOutsideRootUntouched();
    void escapeClicksCancelButton();
    void escapeIgnoredWhileButtonDisabled();
    void escapeLeftToGridEditor();

private:
    // Each test function and each data row gets a fresh dialog from init, which cleanup deletes.
    // Focus and attached keys therefore never carry over between tests.
    EditDialog *m_d = nullptr;
};

void TestKeyboard::init()
{
    m_d = new EditDialog;
    m_d->show();
    QApplication::setActiveWindow(m_d);
}

void TestKeyboard::cleanup()
{
    delete m_d;
    m_d = nullptr;
}

void TestKeyboard::enterMovesAlongTabChain_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("key");
    // From dh, Enter must land on zdrq, passing over the hidden and the disabled edit.
    QTest::newRow("edit skips hidden and disabled") << "dh" << "zdrq" << int(Qt::Key_Return);
    // In the date edit, Enter must leave the control rather than step to its next date section.
    QTest::newRow("date edit leaves, not next section") << "zdrq" << "sl" << int(Qt::Key_Return);
    QTest::newRow("keypad enter") << "sl" << "dw" << int(Qt::Key_Enter);
    QTest::newRow("editable combo") << "dw" << "CheckJZ" << int(Qt::Key_Return);
    QTest::newRow("check box") << "CheckJZ" << "bz" << int(Qt::Key_Return);
}

void TestKeyboard::enterMovesAlongTabChain()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, key);
    auto *start = m_d->findChild<QWidget *>(from);
    start->setFocus();
    QCOMPARE(QApplication::focusWidget(), start);
    // Key_Enter is the keypad key, so it is sent with KeypadModifier as a real keypad sends it.
    // Return goes with no modifier.
    QTest::keyClick(start, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget(), m_d->findChild<QWidget *>(to));
}

void TestKeyboard::enterStaysWithControlsThatWantIt_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("memo") << "bz";
    QTest::newRow("grid") << "Grid";
}

void TestKeyboard::enterStaysWithControlsThatWantIt()
{
    QFETCH(QString, control);
    auto *w = m_d->findChild<QWidget *>(control);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
    // The memo keeps Enter, so its empty text becomes a single newline. The grid has no text to
    // check, only the focus.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        QCOMPARE(memo->toPlainText(), QStringLiteral("\n"));
    QCOMPARE(QApplication::focusWidget(), w);
}

void TestKeyboard::enterOnButtonClicksIt()
{
    auto *save = m_d->c<QPushButton>("Bsave");
    QSignalSpy clicked(save, &QPushButton::clicked);
    save->setFocus();
    // Enter on a button clicks it once and does not move the focus away from it.
    QTest::keyClick(save, Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(QApplication::focusWidget(), save);
}

void TestKeyboard::enterLeftToMarkedControl()
{
    auto *dh = m_d->c<QLineEdit>("dh");
    // Once dh is marked as wanting Enter, the key reaches the edit and returnPressed fires.
    EnterAsTab::setWantsEnter(dh);
    QSignalSpy returned(dh, &QLineEdit::returnPressed);
    dh->setFocus();
    QTest::keyClick(dh, Qt::Key_Return);
    QCOMPARE(returned.count(), 1);
}

void TestKeyboard::enterOutsideRootUntouched()
{
    // This window has no EnterAsTab installed, so Enter keeps its default effect: returnPressed
    // fires and the focus stays on a.
    QWidget other;
    auto *a = new QLineEdit(&other);
    new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    a->setFocus();
    QSignalSpy returned(a, &QLineEdit::returnPressed);
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(returned.count(), 1);
    QCOMPARE(QApplication::focusWidget(), a);
}

void TestKeyboard::escapeClicksCancelButton()
{
    auto *back = m_d->c<QPushButton>("BReturn");
    CancelKey::attach(back);
    QSignalSpy clicked(back, &QPushButton::clicked);
    QSignalSpy rejected(m_d, &QDialog::rejected);
    auto *dh = m_d->c<QLineEdit>("dh");
    dh->setFocus();
    QTest::keyClick(dh, Qt::Key_Escape);
    // The click, which may ask a question, comes after the key has been handled.
    QCOMPARE(clicked.count(), 0);
    QTRY_COMPARE(clicked.count(), 1);
    QCOMPARE(rejected.count(), 0);   // the button decides, not the dialog's own Esc
}

void TestKeyboard::escapeIgnoredWhileButtonDisabled()
{
    auto *back = m_d->c<QPushButton>("BReturn");
    CancelKey::attach(back);
    // With the button disabled, Esc must not click it. Processing events lets any posted click
    // happen before the count is checked.
    back->setEnabled(false);
    QSignalSpy clicked(back, &QPushButton::clicked);
    auto *dh = m_d->c<QLineEdit>("dh");
    dh->setFocus();
    QTest::keyClick(dh, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(clicked.count(), 0);
}

void TestKeyboard::escapeLeftToGridEditor()
{
    auto *back = m_d->c<QPushButton>("BReturn");
    CancelKey::attach(back);
    QSignalSpy clicked(back, &QPushButton::clicked);
    auto *grid = m_d->c<QTableView>("Grid");
    grid->setFocus();
    // edit opens the delegate's editor for cell (0,0), which takes the focus. The Esc sent to that
    // editor closes the edit and must not reach the button.
    grid->edit(grid->model()->index(0, 0));
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(clicked.count(), 0);
    // The edit is over; now Esc reaches the button.
    QTest::keyClick(grid, Qt::Key_Escape);
    // The click is posted after the key, so QTRY waits for it.
    QTRY_COMPARE(clicked.count(), 1);
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
