// A random-input soak of the clerk's windows: the business window with its three
// editors and pickers, and the three master-data lists with their edit dialogs,
// driven by thousands of random keys, clicks and cell entries. Every box and
// dialog is real and modal (no recorder, no handler queue); a chain of one-shot
// timers keeps acting inside whatever nested event loop is running, as a clerk's
// hands would, and answers boxes at random. Afterwards the data file must pass
// the engine's integrity check and every stored document must agree with its
// lines and its settled documents; a figure confirmed in a settlement's 本次结帐金额 must
// be in its link as soon as the key is handled. An error that reaches the event loop
// uncaught is shown by the program's own application object, and counted as a fault.
//   soak_editors [--actions N] [--seed S] [--dir DIR] [--check-each]
// Build it with -DKVL_SANITIZE=ON to run it under the sanitizers.
#include "DataGrid.h"
#include "Dataset.h"
#include "Formatter.h"
#include "LineRules.h"
#include "MainWindowRun.h"
#include "ProgramApplication.h"
#include "Statement.h"
#include "Tables.h"
#include "WorkingWindows.h"
#include "datakvl.h"
#include "main.h"
#include "yw.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sqlite3.h>

#include <cstdio>
#include <map>

using namespace kvl;

namespace {

struct Soak
{
    QRandomGenerator rng;
    TFMmain *main = nullptr;
    int budget = 0;
    int done = 0;
    bool draining = false;
    bool finished = false;
    bool stuck = false;
    std::map<QString, int> counts; // what was done, by kind of action
    QPointer<QWidget> lastDialog;
    int inDialog = 0;

    bool checkEach = false;      // look for a wrong stored line after every action
    QStringList recent;          // the last actions, shown with a fault found that way
    QSet<qint64> reportedLines;
    int lostEntries = 0; // figures typed and confirmed that never reached their row

    int pick(int n) { return int(rng.bounded(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    void count(const QString &what)
    {
        ++counts[what];
        if (checkEach) {
            QWidget *modal = QApplication::activeModalWidget();
            recent.append(QStringLiteral("%1 %2 [%3]").arg(done).arg(what,
                          modal ? QString::fromLatin1(modal->metaObject()->className()) : QStringLiteral("main")));
            if (recent.size() > 40)
                recent.removeFirst();
        }
    }
    void checkStoredLines();

    void step();
    void finish();
    void actOnBox(QMessageBox *box);
    void actOnDialog(QWidget *dialog);
    void actOnMain();
    void actOnPopup(QMenu *menu);
    void randomKey(QWidget *scope);
    void randomCell(QWidget *scope);
    void randomEntry(QWidget *scope);
    void randomButton(QWidget *scope);
};

template <typename T>
QList<T *> visibleChildren(QWidget *scope)
{
    QList<T *> found;
    for (T *w : scope->findChildren<T *>())
        if (w->isVisible() && w->isEnabled() && w->window() == scope->window())
            found.append(w);
    return found;
}

// QTest types ASCII only; other text arrives as an input method's commit, as it does
// from a Chinese input method.
void typeText(QWidget *target, const QString &text)
{
    QPointer<QWidget> alive(target);
    for (const QChar c : text) {
        if (!alive)
            return;
        if (c.unicode() < 128) {
            QTest::keyClick(target, char(c.unicode()));
        } else {
            QInputMethodEvent ime;
            ime.setCommitString(QString(c));
            QCoreApplication::sendEvent(target, &ime);
        }
    }
}

// While the soak lets the activation of a window through, the windows that were up
// already are not acted on: a clerk's hands act between events, never inside the
// handling of one. Only a window that comes up meanwhile (a posted box) is.
QList<QSet<QWidget *>> settling;

bool actingWaits()
{
    if (settling.isEmpty())
        return false;
    QWidget *modal = QApplication::activeModalWidget();
    return !modal || settling.last().contains(modal);
}

void settle()
{
    QSet<QWidget *> up;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            up.insert(w);
    settling.append(up);
    QCoreApplication::processEvents();
    settling.removeLast();
}

// Keys reach the window on top, as the window system gives them: a window that has
// just come up is activated first (the offscreen platform leaves that to us), so a
// key never goes to a window a modal box covers.
QWidget *keyTarget(QWidget *scope)
{
    QWidget *f = QApplication::focusWidget();
    if (f && (f == scope || scope->isAncestorOf(f)))
        return f;
    scope->window()->activateWindow();
    settle();
    f = QApplication::focusWidget();
    if (f && (f == scope || scope->isAncestorOf(f)))
        return f;
    return scope;
}

void Soak::randomKey(QWidget *scope)
{
    QWidget *target = keyTarget(scope);
    struct Key
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *name;
    };
    static const Key keys[] = {
        {Qt::Key_Return, Qt::NoModifier, "Enter"},   {Qt::Key_Tab, Qt::NoModifier, "Tab"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"}, {Qt::Key_Escape, Qt::NoModifier, "Esc"},
        {Qt::Key_Insert, Qt::ControlModifier, "Ctrl+Ins"}, {Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Del"},
        {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},  {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Up, Qt::NoModifier, "Up"},                {Qt::Key_Left, Qt::NoModifier, "Left"},
        {Qt::Key_Right, Qt::NoModifier, "Right"},          {Qt::Key_Delete, Qt::NoModifier, "Del"},
        {Qt::Key_F2, Qt::NoModifier, "F2"},
    };
    const int r = pick(100);
    if (r < 45) {
        const Key &k = keys[pick(int(std::size(keys)))];
        // Esc and Enter close dialogs; keep them rarer so editors live long enough.
        if ((k.key == Qt::Key_Escape || k.key == Qt::Key_Return) && !draining && chance(50))
            return;
        count(QStringLiteral("key ") + QLatin1String(k.name));
        QTest::keyClick(target, k.key, k.mods);
    } else if (r < 85) {
        static const char chars[] = "0123456789.-abcxyz ,";
        const char c = chars[pick(int(sizeof chars - 1))];
        count(QStringLiteral("key char"));
        QTest::keyClick(target, c);
    } else {
        static const QString texts[] = {QStringLiteral("测试"), QStringLiteral("１２"), QStringLiteral("五"),
                                        QStringLiteral("欧阳")};
        QInputMethodEvent ime;
        ime.setCommitString(texts[pick(int(std::size(texts)))]);
        count(QStringLiteral("key Chinese"));
        QCoreApplication::sendEvent(target, &ime);
    }
}

void Soak::randomCell(QWidget *scope)
{
    const QList<DataGrid *> grids = visibleChildren<DataGrid>(scope);
    if (grids.isEmpty())
        return randomKey(scope);
    DataGrid *g = grids[pick(int(grids.size()))];
    QAbstractItemModel *m = g->model();
    if (!m || m->rowCount() == 0 || m->columnCount() == 0) {
        count(QStringLiteral("click empty grid"));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        return;
    }
    const QModelIndex idx = m->index(pick(m->rowCount()), pick(m->columnCount()));
    const QRect rect = g->visualRect(idx);
    if (!rect.isValid() || !g->viewport()->rect().contains(rect.center())) {
        g->setCurrentIndex(idx);
        return;
    }
    if (chance(15)) {
        count(QStringLiteral("double click cell"));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, rect.center());
    } else {
        count(QStringLiteral("click cell"));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rect.center());
    }
}

void Soak::randomEntry(QWidget *scope)
{
    const QList<DataGrid *> grids = visibleChildren<DataGrid>(scope);
    if (grids.isEmpty())
        return randomKey(scope);
    DataGrid *g = grids[pick(int(grids.size()))];
    if (!g->model() || g->model()->columnCount() == 0)
        return;
    static const QString entries[] = {
        QStringLiteral("5"),        QStringLiteral("12.5"),     QStringLiteral("abc"),   QStringLiteral("1.2.3"),
        QStringLiteral("-50"),      QStringLiteral("１２"),     QStringLiteral("0"),     QStringLiteral("0.00001"),
        QStringLiteral("99999999999999999"), QStringLiteral("100000000"), QStringLiteral("3"), QStringLiteral("测试"),
        QStringLiteral(""),         QStringLiteral("2.5"),
    };
    g->setFocus(Qt::MouseFocusReason);
    g->setCurrentColumn(pick(g->model()->columnCount()));
    const QString text = entries[pick(int(std::size(entries)))];
    count(QStringLiteral("cell entry"));
    QPointer<DataGrid> alive(g);
    typeText(keyTarget(scope), text);
    if (!alive)
        return;
    // A figure in a settlement's 本次结帐金额 confirmed by the key is in its link once the key
    // is handled, whatever the window does on the key (Enter opens the picker).
    qint64 units = 0;
    QString error;
    auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    const bool figure = cell && g->isEditing() && cell->parentWidget() == g->viewport()
                        && g->fieldNameOf(g->currentColumn()) == Jzmx::amount && g->dataset()
                        && Formatter::parseMoney(cell->text(), &units, &error);
    const QString typed = figure ? cell->text() : QString();
    const QPointer<Dataset> links(figure ? g->dataset() : nullptr);
    if (figure)
        count(QStringLiteral("settlement figure confirmed"));
    const bool tab = chance(60);
    const int row = g->currentIndex().row();
    QTest::keyClick(keyTarget(scope), tab ? Qt::Key_Tab : Qt::Key_Return);
    const Value stored = links && links->isActive() && row < links->recordCount()
                             ? links->valueAt(row, links->fieldIndex(Jzmx::amount))
                             : Value();
    if (links && links->isActive() && stored.toMoney() != Money::fromUnits(units)) {
        ++lostEntries;
        std::printf(
            "FAIL after action %d: %s typed into 本次结帐金额 of link %d and confirmed by %s, the link holds %s\n",
            done, qPrintable(typed), row + 1, tab ? "Tab" : "Enter", qPrintable(stored.toString()));
        for (qsizetype i = std::max<qsizetype>(0, recent.size() - 8); i < recent.size(); ++i)
            std::printf("     %s\n", qPrintable(recent[i]));
        std::fflush(stdout);
    }
}

void Soak::randomButton(QWidget *scope)
{
    QList<QAbstractButton *> buttons = visibleChildren<QAbstractButton>(scope);
    if (buttons.isEmpty())
        return randomKey(scope);
    QAbstractButton *b = buttons[pick(int(buttons.size()))];
    count(QStringLiteral("button ") + (b->text().isEmpty() ? b->objectName() : b->text()));
    b->click();
}

void Soak::actOnBox(QMessageBox *box)
{
    const QList<QAbstractButton *> buttons = box->buttons();
    if (buttons.isEmpty() || chance(10)) {
        count(QStringLiteral("box Esc"));
        QTest::keyClick(box, Qt::Key_Escape);
        return;
    }
    QAbstractButton *b = buttons[pick(int(buttons.size()))];
    if (draining) {
        // Leave without saving: give up what is being added, do not save a change.
        const QMessageBox::StandardButton wanted =
            box->text().contains(QStringLiteral("放弃")) ? QMessageBox::Yes : QMessageBox::No;
        for (QAbstractButton *c : buttons)
            if (box->standardButton(c) == wanted)
                b = c;
    }
    count(QStringLiteral("box answer"));
    if (draining && done > budget + 2000 && done < budget + 2010)
        std::printf("   draining answers %s to \"%s\"\n", qPrintable(b->text()), qPrintable(box->text()));
    b->click();
}

void Soak::actOnDialog(QWidget *dialog)
{
    if (dialog != lastDialog) {
        lastDialog = dialog;
        inDialog = 0;
    }
    ++inDialog;
    // File dialogs, the print preview and its page set-up are not the clerk's windows
    // under test: leave them as a clerk who changed his mind would.
    const QByteArray cls = dialog->metaObject()->className();
    if (qobject_cast<QFileDialog *>(dialog) || cls.contains("Preview") || cls.contains("PageSetup")
        || cls.contains("Print")) {
        count(QStringLiteral("closed ") + QLatin1String(cls));
        if (auto *d = qobject_cast<QDialog *>(dialog))
            d->reject();
        else
            dialog->close();
        return;
    }
    if (draining || inDialog > 400) {
        if (draining && done > budget + 2000 && done < budget + 2010) {
            QWidget *f = QApplication::focusWidget();
            std::printf("   draining closes %s, focus on %s\n", cls.constData(), f ? qPrintable(f->objectName()) : "none");
        }
        count(QStringLiteral("close box"));
        dialog->close();
        return;
    }
    // The settlement editor's money box takes figures as a clerk types them, good and bad.
    if (auto *money = dialog->findChild<QLineEdit *>(QStringLiteral("sfje"));
        money && money->isVisible() && chance(8)) {
        static const QString figures[] = {QStringLiteral("100"),
                                          QStringLiteral("-50"),
                                          QStringLiteral("0"),
                                          QStringLiteral("abc"),
                                          QStringLiteral("12.345"),
                                          QString(),
                                          QStringLiteral("99999999999999999"),
                                          QStringLiteral("5000")};
        count(QStringLiteral("money entry"));
        money->setFocus(Qt::MouseFocusReason);
        money->selectAll();
        QTest::keyClick(money, Qt::Key_Delete);
        typeText(money, figures[pick(int(std::size(figures)))]);
        return;
    }
    const int r = pick(100);
    if (r < 35)
        randomKey(dialog);
    else if (r < 55)
        randomCell(dialog);
    else if (r < 80)
        randomEntry(dialog);
    else if (r < 98)
        randomButton(dialog);
    else {
        count(QStringLiteral("close box"));
        dialog->close();
    }
}

void Soak::actOnPopup(QMenu *menu)
{
    QList<QAction *> actions;
    for (QAction *a : menu->actions())
        if (a->isEnabled() && a->isVisible() && !a->isSeparator())
            actions.append(a);
    menu->close();
    if (actions.isEmpty() || draining || chance(30))
        return;
    QAction *a = actions[pick(int(actions.size()))];
    count(QStringLiteral("menu ") + a->text());
    a->trigger();
}

void Soak::actOnMain()
{
    if (draining)
        return;
    QWidget *current = WorkingWindows::current();
    static const int tags[] = {0, 0, 0, 10, 11, 12};
    if (!current || chance(3)) {
        const int tag = tags[pick(int(std::size(tags)))];
        count(QStringLiteral("side bar %1").arg(tag));
        main->dxSideBar1ItemClick(tag);
        return;
    }
    if (auto *w = qobject_cast<TFMyw *>(current); w && chance(25)) {
        // The business window's commands, more often than blind clicks find them.
        QAction *commands[] = {w->PMysk, w->PMyfk, w->PMjz};
        const int r = pick(5);
        if (r < 3 && commands[r]->isEnabled()) {
            count(QStringLiteral("new ") + commands[r]->text());
            commands[r]->trigger();
        } else if (r == 3) {
            count(QStringLiteral("business edit"));
            w->BeditClick();
        } else {
            count(QStringLiteral("business partner"));
            w->SpeedButton1->click();
        }
        return;
    }
    const int r = pick(100);
    if (r < 30)
        randomCell(current);
    else if (r < 50)
        randomKey(current);
    else
        randomButton(current);
}

void Soak::step()
{
    if (finished)
        return;
    // The next step is armed first: this one may enter a nested event loop that
    // only our own later steps will end.
    QTimer::singleShot(0, [this] { step(); });
    if (actingWaits())
        return;
    if (done >= budget && !draining) {
        draining = true;
        std::printf("-- draining after %d actions\n", done);
    }
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        actOnPopup(menu);
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (draining && !modal) {
        finish();
        return;
    }
    ++done;
    if (checkEach)
        checkStoredLines();
    if (done % 1000 == 0) {
        std::printf("   %d actions, modal %s\n", done, modal ? modal->metaObject()->className() : "none");
        std::fflush(stdout);
    }
    if (done > 2 * budget + 2000) {
        // The windows would not let the clerk out: a fault in itself.
        std::printf("FAIL stuck in %s \"%s\"\n", modal ? modal->metaObject()->className() : "the main window",
                    modal ? qPrintable(modal->windowTitle() + QLatin1Char(' ')
                                       + (qobject_cast<QMessageBox *>(modal) ? static_cast<QMessageBox *>(modal)->text() : QString()))
                          : "");
        stuck = true;
        finish();
        return;
    }
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        actOnBox(box);
    else if (modal)
        actOnDialog(modal);
    else
        actOnMain();
}

// The lines as stored so far, read through the program's own connection (it holds
// the data file); the first wrong one is shown with the actions that led to it.
void Soak::checkStoredLines()
{
    Statement st(session().data()->ConKVL, QStringLiteral("SELECT id, sl, dj, je FROM kcmx"));
    while (st.next()) {
        const qint64 id = st.int64(0), sl = st.int64(1), dj = st.int64(2), je = st.int64(3);
        if (LineRules::figuresAgree(sl, dj, je) || reportedLines.contains(id))
            continue;
        reportedLines.insert(id);
        std::printf("WRONG LINE %lld after action %d: %g x %g = %g; the actions before:\n", id, done, sl / 1e4, dj / 1e4,
                    je / 1e4);
        for (const QString &r : recent)
            std::printf("     %s\n", qPrintable(r));
        std::fflush(stdout);
    }
}

void Soak::finish()
{
    finished = true;
    QCoreApplication::exit(0);
}

// Every stored document agrees with its lines (shipments and purchases) or with
// the documents it settles; returns the number of faults, each printed.
int checkDataFile(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::printf("FAIL cannot open %s\n", qPrintable(file));
        return 1;
    }
    int faults = 0;
    auto each = [&](const char *sql, const std::function<void(sqlite3_stmt *)> &row) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::printf("FAIL %s: %s\n", sql, sqlite3_errmsg(db));
            ++faults;
            return;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    auto text = [](sqlite3_stmt *st, int i) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))); };
    auto fault = [&](const QString &what) {
        if (++faults <= 30)
            std::printf("FAIL %s\n", qPrintable(what));
    };

    each("PRAGMA integrity_check", [&](sqlite3_stmt *st) {
        if (text(st, 0) != QLatin1String("ok"))
            fault(QStringLiteral("integrity: ") + text(st, 0));
    });
    each("PRAGMA foreign_key_check", [&](sqlite3_stmt *st) { fault(QStringLiteral("foreign key: ") + text(st, 0)); });

    int lines = 0;
    each("SELECT k.id, s.单号, k.sl, k.dj, k.je FROM kcmx k LEFT JOIN sfk s ON s.id = k.sf_id", [&](sqlite3_stmt *st) {
        ++lines;
        const qint64 sl = sqlite3_column_int64(st, 2), dj = sqlite3_column_int64(st, 3), je = sqlite3_column_int64(st, 4);
        if (sl <= 0 || dj <= 0 || !LineRules::figuresAgree(sl, dj, je))
            fault(QStringLiteral("line %1 of %2: %3 x %4 = %5").arg(sqlite3_column_int64(st, 0)).arg(text(st, 1))
                      .arg(sl / 10000.0).arg(dj / 10000.0).arg(je / 10000.0));
    });
    int documents = 0;
    each("SELECT s.单号, s.类别, s.应收款金额（出货）, s.结帐、应付款金额（进货）, s.制单日期,"
         " (SELECT COUNT(*) FROM kcmx k WHERE k.sf_id = s.id), (SELECT COALESCE(SUM(je), 0) FROM kcmx k WHERE k.sf_id "
         "= s.id),"
         " 0, (SELECT COUNT(*) FROM jzmx j WHERE j.sfid_mx = s.id),"
         " (SELECT COUNT(*) FROM jzmx j WHERE j.sf_id = s.id),"
         " (SELECT COALESCE(SUM(CASE WHEN d.应收款金额（出货） > d.结帐、应付款金额（进货） THEN j.结帐金额"
         " WHEN d.应收款金额（出货） < d.结帐、应付款金额（进货） THEN -j.结帐金额 ELSE 0 END), 0)"
         " FROM jzmx j JOIN sfk d ON d.id = j.sfid_mx WHERE j.sf_id = s.id),"
         " (SELECT COALESCE(SUM(j.结帐金额), 0) FROM jzmx j WHERE j.sfid_mx = s.id),"
         " (SELECT 单据金额 FROM 单据未结 o WHERE o.id = s.id), (SELECT 未结金额 FROM 单据未结 o WHERE o.id = s.id),"
         " (SELECT COUNT(*) FROM jzmx j WHERE j.sf_id = s.id AND (j.结帐金额 IS NULL OR j.结帐金额 <= 0))"
         " FROM sfk s",
         [&](sqlite3_stmt *st) {
             ++documents;
             const QString number = text(st, 0), kind = text(st, 1);
             const qint64 receivable = sqlite3_column_int64(st, 2), payable = sqlite3_column_int64(st, 3);
             if (sqlite3_column_type(st, 4) == SQLITE_NULL)
                 fault(number + QStringLiteral(": no date"));
             if (kind == QStringLiteral("出货") || kind == QStringLiteral("进货")) {
                 const qint64 sum = sqlite3_column_int64(st, 6);
                 const qint64 total = kind == QStringLiteral("出货") ? receivable : payable;
                 const qint64 other = kind == QStringLiteral("出货") ? payable : receivable;
                 if (sqlite3_column_int64(st, 5) == 0 || total != sum || other != 0)
                     fault(QStringLiteral("%1: total %2, lines %3 summing to %4").arg(number).arg(total / 10000.0)
                               .arg(sqlite3_column_int64(st, 5)).arg(sum / 10000.0));
                 // Settled is what the links take, not the column of that name: never more than the amount.
                 const qint64 taken = sqlite3_column_int64(st, 11);
                 if (taken > total)
                     fault(
                         QStringLiteral("%1: %2 settled of %3").arg(number).arg(taken / 10000.0).arg(total / 10000.0));
             } else {
                 // The money is what the links take plus the advance, which is part of the money
                 // and of which later settlements took no more than there was.
                 const qint64 net = sqlite3_column_int64(st, 10), advance = sqlite3_column_int64(st, 12);
                 const qint64 signedAdvance = payable >= 0 ? advance : -advance;
                 if (payable != net + signedAdvance || receivable != 0 || advance < 0
                     || (payable > 0 && signedAdvance > payable) || (payable < 0 && signedAdvance < payable)
                     || sqlite3_column_int64(st, 13) < 0 || sqlite3_column_int64(st, 14) > 0
                     || (sqlite3_column_int64(st, 9) == 0 && payable == 0))
                     fault(QStringLiteral("%1: settlement of %2 over %3 documents netting %4, advance %5, open %6")
                               .arg(number)
                               .arg(payable / 10000.0)
                               .arg(sqlite3_column_int64(st, 9))
                               .arg(net / 10000.0)
                               .arg(advance / 10000.0)
                               .arg(sqlite3_column_int64(st, 13) / 10000.0));
             }
         });
    sqlite3_close(db);
    std::printf("checked %d documents and %d lines: %d faults\n", documents, lines, faults);
    return faults;
}

} // namespace

int main(int argc, char **argv)
{
    // The program's own application object: an error no handler catches is shown and
    // the soak goes on, but each one is a fault found.
    ProgramApplication app(argc, argv);
    int actions = 5000;
    quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    QString dir;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--actions"))
            actions = args[++i].toInt();
        else if (args[i] == QLatin1String("--seed"))
            seed = args[++i].toUInt();
        else if (args[i] == QLatin1String("--dir"))
            dir = args[++i];
    }
    const bool checkEach = args.contains(QLatin1String("--check-each"));
    QTemporaryDir temp;
    const QString file = bench::UseSampleDataFile(dir.isEmpty() ? temp.path() : dir);
    std::printf("soak: %d actions, seed %u, data file %s\n", actions, seed, qPrintable(file));
    std::fflush(stdout);
    TFMmain *main = bench::StartMainWindow(1280, 800);
    if (!main)
        return 1;

    Soak soak;
    soak.rng.seed(seed);
    soak.main = main;
    soak.budget = actions;
    soak.checkEach = checkEach;
    int uncaught = 0;
    QObject::connect(&app, &ProgramApplication::uncaughtError, [&](const QString &text) {
        ++uncaught;
        std::printf("FAIL uncaught error after action %d: %s\n", soak.done, qPrintable(text));
        for (const QString &r : soak.recent)
            std::printf("     %s\n", qPrintable(r));
        std::fflush(stdout);
    });
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, [&] { soak.step(); });
    app.exec();

    std::printf("%d actions in %.1f s; the program is alive\n", soak.done, clock.elapsed() / 1000.0);
    for (const auto &[what, n] : soak.counts)
        if (n >= 20)
            std::printf("   %6d  %s\n", n, qPrintable(what));
    main->closeWithoutQuestion();
    delete session().data();
    std::printf("%d figures confirmed in 本次结帐金额, %d of them lost\n",
                soak.counts[QStringLiteral("settlement figure confirmed")], soak.lostEntries);
    const int faults = checkDataFile(file) + (soak.stuck ? 1 : 0) + uncaught + soak.lostEntries;
    std::printf(faults == 0 ? "soak passed\n" : "soak FAILED\n");
    return faults == 0 ? 0 : 1;
}
