// The shipment/purchase editor driven as a clerk drives it, offscreen, on a
// real data file: cells typed into, the goods and staff pickers answered
// through the modal seam, questions answered through the message seam, and
// the data file read back with plain SQL.
#include "DocumentsFixture.h"

#include "ButtonEdit.h"
#include "CalendarDropDown.h"
#include "ClerkAtKeyboard.h"
#include "DataGrid.h"
#include "DbDateEdit.h"
#include "DbEdit.h"
#include "EditButton.h"
#include "LineRules.h"
#include "MasterListWindow.h"
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ModalResult.h"
#include "PinyinInput.h"
#include "ReportPreview.h"
#include "ReportTemplates.h"
#include "yw_jch.h"

#include <QAction>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <optional>

using namespace kvl;
using namespace kvl::test;

namespace {

constexpr qint64 U = 10000; // one unit in ten-thousandths

struct Counters
{
    qint64 sfk, ysk, yfk;
    bool operator==(const Counters &) const = default;
};

// What a refused or abandoned save leaves as it was: the counters and the number of documents.
struct Stored
{
    Counters counters;
    qint64 documents = 0;
    bool operator==(const Stored &) const = default;
};

// What QCOMPARE shows of it.
char *toString(const Stored &s)
{
    return QTest::toString(QStringLiteral("counters %1/%2/%3, %4 documents")
                               .arg(s.counters.sfk)
                               .arg(s.counters.ysk)
                               .arg(s.counters.yfk)
                               .arg(s.documents));
}

// A data file with the report templates, and an editor opened on it as the
// business window's commands open one.
class EditorData : public DocumentsData
{
public:
    EditorData()
    {
        if (scalar(QStringLiteral("SELECT count(*) FROM report")) == 0)
            ReportTemplates::store(conn());
    }

    Counters counters()
    {
        return {scalar("SELECT sfk FROM PH"), scalar("SELECT dh_ysk FROM PH"), scalar("SELECT dh_yfk FROM PH")};
    }
    Stored stored() { return {counters(), scalar("SELECT count(*) FROM sfk")}; }

    std::unique_ptr<TFMyw_jch> open(DocumentKind kind, qint64 editId = 0)
    {
        if (editId)
            startEdit(editId);
        else
            startNew(kind);
        auto ed = std::make_unique<TFMyw_jch>(kind, editId == 0, partner);
        ed->show();
        ed->activateWindow();
        if (!QTest::qWaitForWindowActive(ed.get()))
            qWarning("editor not active");
        return ed;
    }

    Dataset &lines() { return dm().DataKcmx; }
};

// The picker handler choosing the goods item (or staff member) with `code`;
// `positioned` receives the code the picker stood on when it opened.
ModalHandlers::Handler choose(const QString &codeField, const QString &code, QString *positioned = nullptr)
{
    return [=](QDialog &d) {
        auto &list = static_cast<MasterListWindow &>(d);
        Dataset *ds = list.dataset();
        if (positioned)
            *positioned = ds->value(codeField).toString();
        QVERIFY(ds->locate(codeField, Value(code)));
        list.BSelectClick();
    };
}

ModalHandlers::Handler chooseGoods(const QString &code, QString *positioned = nullptr)
{
    return choose(QStringLiteral("商品编号"), code, positioned);
}

// Text as an input method commits it (Chinese is never typed key by key).
void commitText(QWidget *w, const QString &text)
{
    QInputMethodEvent ime;
    ime.setCommitString(text);
    QCoreApplication::sendEvent(w, &ime);
}

QLineEdit *cellEditor(DataGrid *g)
{
    for (QLineEdit *e : g->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible() && e->objectName() != QLatin1String("CellTypeIn"))
            return e;
    return nullptr;
}

// Types `text` into the cell of `field` on the current line and ends with `key`.
void typeCell(TFMyw_jch &ed, const QString &field, const QString &text, Qt::Key key = Qt::Key_Tab)
{
    DataGrid *g = ed.Grid;
    const int col = g->columnOfField(field);
    if (g->currentColumn() != col || !g->isEditing()) {
        g->setCurrentColumn(col);
        g->edit(g->currentIndex());
    }
    QLineEdit *e = cellEditor(g);
    QVERIFY2(e, qPrintable(field));
    e->selectAll();
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(e, text);
    else
        commitText(e, text);
    QTest::keyClick(e, key);
    QCoreApplication::processEvents();
}

// The goods picker through Enter on the goods-name cell of the current line.
void pickWithEnter(TFMyw_jch &ed, ModalHandlers &dialogs, const QString &code)
{
    dialogs.enqueue(chooseGoods(code));
    ed.Grid->setCurrentColumn(ed.Grid->columnOfField(QStringLiteral("kcsp_spmc")));
    QTest::keyClick(ed.Grid, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The window system gives the editor back its activation when the picker closes.
    ed.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ed));
}

QString field(const Dataset &ds, const char *name)
{
    return ds.value(QString::fromUtf8(name)).toString();
}

// Opens the editor of `field`'s cell on the current line and puts `text` into it, typed
// key by key, committed by an input method (not Latin) or pasted; the edit is not ended.
QLineEdit *enterText(TFMyw_jch &ed, const QString &field, const QString &text, bool pasted = false)
{
    DataGrid *g = ed.Grid;
    g->setCurrentColumn(g->columnOfField(field));
    g->edit(g->currentIndex());
    QLineEdit *e = cellEditor(g);
    if (!e)
        return nullptr;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (pasted) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    } else if (ascii) {
        QTest::keyClicks(e, text);
    } else {
        commitText(e, text);
    }
    return e;
}

// An existing shipment of partner 1 whose first line is 1 × 100 = 100, the
// document's total following its lines in the file.
qint64 shipmentWithLinePricedHundred(EditorData &d, qint64 *line)
{
    const qint64 id = d.scalar("SELECT min(sf_id) FROM kcmx JOIN sfk ON sfk.id=kcmx.sf_id WHERE dw_id=1 "
                               "AND 类别='出货' AND sfk.id NOT IN (SELECT sfid_mx FROM jzmx)");
    *line = d.scalar(QStringLiteral("SELECT min(id) FROM kcmx WHERE sf_id=%1").arg(id));
    d.conn().exec(QStringLiteral("UPDATE kcmx SET sl=%1, dj=%2, je=%2 WHERE id=%3").arg(U).arg(100 * U).arg(*line));
    d.conn().exec(QStringLiteral("UPDATE sfk SET 应收款金额（出货）=(SELECT sum(je) FROM kcmx WHERE sf_id=%1) "
                                 "WHERE id=%1").arg(id));
    d.openPartner(d.partner);
    return id;
}

} // namespace

class TestJchEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void frame()
    {
        EditorData d;
        auto ed = d.open(DocumentKind::Purchase);
        QCOMPARE(ed->windowTitle(), QStringLiteral("录入进货（应付款）"));
        QCOMPARE(ed->Formname->text(), QStringLiteral("进货（应付款）"));
        QCOMPARE(ed->Formname->palette().color(QPalette::WindowText), QColor(0, 0x80, 0));
        QCOMPARE(ed->dh->text(), d.text("SELECT 'JH' || printf('%08d', dh_yfk + 1) FROM PH"));
        QCOMPARE(ed->date(), QDate::currentDate());
        QCOMPARE(ed->Bprint->text(), QStringLiteral("打印(&Prt)"));
        QCOMPARE(ed->Bsave->text(), QStringLiteral("保存(&Save)"));
        QCOMPARE(ed->RzBitBtn2->text(), QStringLiteral("取消(&Esc)"));
        QCOMPARE(ed->N1->text(), QStringLiteral("添加新的商品"));
        QCOMPARE(ed->N2->text(), QStringLiteral("删除当前的商品"));
        QStringList titles;
        for (int c : ed->Grid->visibleColumns())
            titles << ed->Grid->columnTitle(c);
        QCOMPARE(titles, QStringLiteral("商品名称 商品类别 商品产地 计量单位 数量 单价 金额 备注").split(u' '));
        QVERIFY(ed->Grid->gridColumn(0).editButton);
        QCOMPARE(ed->Grid->footerText(0, 0), QStringLiteral("合计"));
        QCOMPARE(ed->minimumSize(), ed->maximumSize());

        // A day chosen in the calendar goes into the box, and the focus moves on.
        auto *calendar = ed->zdrq->findChild<CalendarDropDown *>();
        QVERIFY(calendar);
        ed->zdrq->setFocus();
        calendar->dropDown();
        QVERIFY(calendar->calendar());
        // Month and day names in Chinese, as in the statistics windows' calendars.
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        QCOMPARE(calendar->calendar()->locale(), chinese);
        auto *month = calendar->calendar()->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), chinese.standaloneMonthName(calendar->calendar()->monthShown()));
        emit calendar->calendar()->clicked(QDate(2026, 2, 3));
        QCOMPARE(ed->date(), QDate(2026, 2, 3));
        QCOMPARE(d.dm().DataSfk.value("制单日期").toDateTime().date(), QDate(2026, 2, 3));
        QVERIFY(!calendar->calendar());
        QCOMPARE(ed->focusWidget(), static_cast<QWidget *>(ed->dh));

        auto shipment = std::make_unique<TFMyw_jch>(DocumentKind::Shipment, false, d.partner);
        QCOMPARE(shipment->windowTitle(), QStringLiteral("修改出货（应收款）"));
        QCOMPARE(shipment->Formname->palette().color(QPalette::WindowText),
                 shipment->palette().color(QPalette::WindowText));
    }

    // Leaving a cell runs the arithmetic of its line.
    void arithmetic_data()
    {
        QTest::addColumn<QStringList>("typed"); // field, text, field, text, ...
        QTest::addColumn<qint64>("sl");
        QTest::addColumn<qint64>("dj");
        QTest::addColumn<qint64>("je");
        QTest::newRow("3 × 2.5") << QStringList{"sl", "3", "dj", "2.5"} << 3 * U << 25000ll << 75000ll;
        QTest::newRow("amount 9 sets the price 3")
            << QStringList{"sl", "3", "dj", "2.5", "je", "9"} << 3 * U << 3 * U << 9 * U;
        QTest::newRow("3 and amount 10: 3.3333") << QStringList{"sl", "3", "je", "10"} << 3 * U << 33333ll << 10 * U;
        QTest::newRow("quantity 0 keeps the price")
            << QStringList{"dj", "2", "sl", "0", "je", "10"} << 0ll << 2 * U << 10 * U;
        QTest::newRow("quantity changed after the price")
            << QStringList{"dj", "1.25", "sl", "4"} << 4 * U << 12500ll << 5 * U;
    }
    void arithmetic()
    {
        QFETCH(QStringList, typed);
        QFETCH(qint64, sl);
        QFETCH(qint64, dj);
        QFETCH(qint64, je);
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        ModalHandlers dialogs;
        pickWithEnter(*ed, dialogs, QStringLiteral("SP00004"));
        QCOMPARE(d.lines().value("dj").moneyUnits(), 18403700ll); // its 参考销价
        for (qsizetype i = 0; i + 1 < typed.size(); i += 2)
            typeCell(*ed, typed[i], typed[i + 1]);
        QCOMPARE(d.lines().value("sl").moneyUnits(), sl);
        QCOMPARE(d.lines().value("dj").moneyUnits(), dj);
        QCOMPARE(d.lines().value("je").moneyUnits(), je);
        QCOMPARE(dialogs.unexpected(), 0);
    }

    // What the cell cannot take is refused there, once per attempt, naming the
    // column: whichever way the clerk tries to leave the cell, it stays in editing
    // with the text as typed, and nothing reaches the line or the data file.
    void badInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "sl" << "abc" << false << "“abc”不是有效的数量。";
        QTest::newRow("Chinese") << "sl" << "三" << false << "“三”不是有效的数量。";
        QTest::newRow("several decimal points") << "dj" << "1.2.3" << false << "“1.2.3”不是有效的单价。";
        QTest::newRow("a minus sign alone") << "sl" << "-" << false << "“-”不是有效的数量。";
        QTest::newRow("negative amount") << "je" << "-50" << false << "金额不能为负数，请录入正确的金额！";
        QTest::newRow("full-width negative") << "dj" << "－３" << false << "单价不能为负数，请录入正确的单价！";
        QTest::newRow("past the range") << "dj" << "9999999999999999" << false
                                        << "单价“9999999999999999”超出允许的范围。";
        QTest::newRow("five decimals") << "sl" << "1.23456" << false
                                       << "数量“1.23456”的小数超过四位，请录入正确的数量！";
        QTest::newRow("empty") << "je" << "" << false << "请录入金额！";
        QTest::newRow("pasted words") << "sl" << "12件" << true << "“12件”不是有效的数量。";
        QTest::newRow("pasted two numbers") << "dj" << "3 4" << true << "“3 4”不是有效的单价。";
    }
    void badInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, pasted);
        QFETCH(QString, message);
        EditorData d;
        const Stored before = d.stored();
        auto ed = d.open(DocumentKind::Shipment);
        ModalHandlers dialogs;
        pickWithEnter(*ed, dialogs, QStringLiteral("SP00001"));
        typeCell(*ed, QStringLiteral("sl"), QStringLiteral("2"));
        const QList<Value> figures{d.lines().value("sl"), d.lines().value("dj"), d.lines().value("je")};
        DataGrid *g = ed->Grid;
        QLineEdit *e = enterText(*ed, field, text, pasted);
        QVERIFY(e);
        const QString shown = e->text();
        QCOMPARE(shown, text);

        MessageRecorder rec;
        const QModelIndex remark = g->model()->index(0, g->sectionOfColumn(g->columnOfField(QStringLiteral("备注"))));
        const std::pair<const char *, std::function<void()>> ways[] = {
            {"Tab", [&] { QTest::keyClick(e, Qt::Key_Tab); }},
            {"Enter", [&] { QTest::keyClick(e, Qt::Key_Return); }},
            {"Backtab", [&] { QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier); }},
            {"Down", [&] { QTest::keyClick(e, Qt::Key_Down); }},
            {"another cell clicked", [&] { QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(remark).center()); }},
            {"the remark box clicked", [&] { QTest::mouseClick(ed->bz, Qt::LeftButton); }},
            {"保存", [&] { QTest::mouseClick(ed->Bsave, Qt::LeftButton); }},
            {"打印", [&] { QTest::mouseClick(ed->Bprint, Qt::LeftButton); }},
            {"close box", [&] { ed->close(); }},
        };
        for (const auto &[way, act] : ways) {
            rec.clear();
            act();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            // Leaving is never refused for text typed wrong: the clerk is asked instead, and
            // the recorder's answer (否) keeps him in the document being added.
            const QString expected = qstrcmp(way, "close box") == 0 ? QStringLiteral("正在添加记录，确定放弃吗？") : message;
            QVERIFY2(rec.texts() == QStringList{expected}, qPrintable(QString::fromUtf8(way) + u' ' + rec.texts().join(u'|')));
            QVERIFY2(ed->isVisible(), way);
            QVERIFY2(g->isEditing() && cellEditor(g) == e, way);
            QVERIFY2(e->text() == shown, way);
            QVERIFY2(ed->focusWidget() == e, way);
            QCOMPARE(QList<Value>({d.lines().value("sl"), d.lines().value("dj"), d.lines().value("je")}), figures);
        }
        QCOMPARE(dialogs.shown().size(), 1);   // the goods picker only: nothing printed
        QCOMPARE(d.stored(), before);

        // Esc gives the typing up; the line is as it was and saves as it was.
        rec.clear();
        QTest::keyClick(e, Qt::Key_Escape);
        QVERIFY(!g->isEditing());
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(ed->result(), int(mrYes));
        const qint64 id = before.counters.sfk + 1;
        Statement l(d.conn(), QStringLiteral("SELECT sl, dj, je FROM kcmx WHERE sf_id=%1").arg(id));
        QVERIFY(l.next());
        for (int c = 0; c < 3; ++c)
            QCOMPARE(l.int64(c), figures[c].moneyUnits());
    }

    // Figures typed as a clerk may type them go in as the numbers they are.
    void goodInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<qint64>("units");
        QTest::newRow("full-width digits") << "sl" << "１２" << false << 12 * U;
        QTest::newRow("full-width point") << "dj" << "２．５" << false << 25000ll;
        QTest::newRow("four decimals") << "sl" << "0.0001" << false << 1ll;
        QTest::newRow("thousands separators") << "dj" << "1,234.5" << false << 12345000ll;
        QTest::newRow("zero") << "sl" << "0" << false << 0ll;
        QTest::newRow("pasted with blanks") << "sl" << " 8.5 " << true << 85000ll;
    }
    void goodInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, pasted);
        QFETCH(qint64, units);
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        ModalHandlers dialogs;
        pickWithEnter(*ed, dialogs, QStringLiteral("SP00001"));
        MessageRecorder rec;
        QLineEdit *e = enterText(*ed, field, text, pasted);
        QVERIFY(e);
        QTest::keyClick(e, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(d.lines().value(field).moneyUnits(), units);
    }

    // "abc" in 数量, then Tab and Enter as they come from the keyboard, with the
    // program's real, blocking message boxes: one box per attempt, never two at
    // once, and the cell still being typed in afterwards.
    void badEntryWithRealBoxes()
    {
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        {
            ModalHandlers dialogs;
            pickWithEnter(*ed, dialogs, QStringLiteral("SP00001"));
        }
        DataGrid *g = ed->Grid;
        const QModelIndex quantity = g->model()->index(0, g->sectionOfColumn(g->columnOfField(QStringLiteral("sl"))));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(quantity).center());
        // A click on the current cell opens its editor once no double click can follow.
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        const Value before = d.lines().value("sl");
        using K = ClerkAtKeyboard::Key;
        ClerkAtKeyboard clerk({K{Qt::Key_A}, K{Qt::Key_B}, K{Qt::Key_C}, K{Qt::Key_Tab}, K{Qt::Key_Return},
                               K{Qt::Key_Return}, K{Qt::Key_Return}});
        QTRY_VERIFY_WITH_TIMEOUT(clerk.done(), 10000);
        const QString refusal = QStringLiteral("“abc”不是有效的数量。");
        QCOMPARE(clerk.texts(), (QStringList{refusal, refusal}));
        QCOMPARE(clerk.mostAtOnce(), 1);
        QVERIFY(ed->isVisible());
        QVERIFY(g->isEditing());
        QLineEdit *e = cellEditor(g);
        QVERIFY(e);
        QCOMPARE(e->text(), QStringLiteral("abc"));
        QCOMPARE(ed->focusWidget(), static_cast<QWidget *>(e));
        QCOMPARE(d.lines().value("sl"), before);

        // Put right, the entry goes in and the line is figured.
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("3"));
        QTest::keyClick(e, Qt::Key_Tab);
        QCOMPARE(d.lines().value("sl").moneyUnits(), 3 * U);
        QCOMPARE(d.lines().value("je").moneyUnits(),
                 LineRules::amountOf(3 * U, d.lines().value("dj").moneyUnits()).value());
        QCOMPARE(ClerkAtKeyboard::boxesShown(), 0);
    }

    // The same entry through the modal runner's seam: one box handed over, after the key.
    void badEntryThroughTheModalSeam()
    {
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        ModalHandlers dialogs;
        pickWithEnter(*ed, dialogs, QStringLiteral("SP00001"));
        QLineEdit *e = enterText(*ed, QStringLiteral("sl"), QStringLiteral("abc"));
        QVERIFY(e);
        QStringList texts;
        bool editorAlive = false;
        dialogs.enqueue([&](QDialog &box) {
            texts << static_cast<QMessageBox &>(box).text();
            editorAlive = cellEditor(ed->Grid) == e;
            box.accept();
        });
        QTest::keyClick(e, Qt::Key_Tab);
        // The key has been handled before any box comes up.
        QCOMPARE(texts, QStringList());
        QTRY_COMPARE(texts, QStringList{QStringLiteral("“abc”不是有效的数量。")});
        QCoreApplication::processEvents();
        QCOMPARE(texts.size(), 1);
        QVERIFY(editorAlive);
        QCOMPARE(dialogs.unexpected(), 0);
        QVERIFY(ed->Grid->isEditing());
        QCOMPARE(cellEditor(ed->Grid)->text(), QStringLiteral("abc"));
    }

    void productPastTheRangeRefused()
    {
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        ModalHandlers dialogs;
        pickWithEnter(*ed, dialogs, QStringLiteral("SP00001"));
        typeCell(*ed, QStringLiteral("dj"), QStringLiteral("900000000000"));
        MessageRecorder rec;
        typeCell(*ed, QStringLiteral("sl"), QStringLiteral("900000"));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("计算结果超出系统充许范围，请录入正确的数量、单价和金额！")});
        QCOMPARE(d.lines().value("je").moneyUnits(), 0ll);
    }

    // Refusals of 保存 in order: the message, then the cursor on the offending cell.
    void saveRefusals_data()
    {
        QTest::addColumn<QList<qint64>>("figures"); // goods, sl, dj, je per line; -1 = empty
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("field");
        const QList<qint64> good{1, 2 * U, 3 * U, 6 * U};
        QTest::newRow("no line") << QList<qint64>{} << "请添加商品明细！" << -1 << "kcsp_spmc";
        QTest::newRow("only the empty line") << QList<qint64>{0, -1, -1, -1} << "请选择商品资料！" << 0 << "kcsp_spmc";
        QTest::newRow("empty quantity") << (good + QList<qint64>{2, -1, 3 * U, -1})
                                         << "数量要大于０，请录入正确的数量！" << 1 << "sl";
        QTest::newRow("price 0") << (good + QList<qint64>{2, U, 0, 0}) << "商品单价要大于０，请录入正确的单价！" << 1
                                 << "dj";
        QTest::newRow("total 0") << QList<qint64>{1, 1, 1, 0} << "合计金额要大于０，请录入正确的金额！" << 0 << "je";
        QTest::newRow("100,000,000.01") << QList<qint64>{1, U, 100000000 * U + 100, 100000000 * U + 100}
                                        << "合计金额超出系统充许范围，请录入正确的数量和单价！" << 0 << "je";
    }
    void saveRefusals()
    {
        QFETCH(QList<qint64>, figures);
        QFETCH(QString, message);
        QFETCH(int, line);
        QFETCH(QString, field);
        EditorData d;
        const Stored before = d.stored();
        auto ed = d.open(DocumentKind::Shipment);
        MessageRecorder rec;
        if (figures.isEmpty()) {
            rec.queueAnswer(QMessageBox::Yes);
            ed->N2Click();
        }
        for (qsizetype i = 0; i + 3 < figures.size(); i += 4)
            d.typeLine(figures[i], figures[i + 1], figures[i + 2], figures[i + 3], i + 4 < figures.size());
        ed->Grid->setCurrentColumn(ed->Grid->columnOfField(QStringLiteral("备注")));
        rec.clear();
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{message});
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->Grid->fieldNameOf(ed->Grid->currentColumn()), field);
        if (line >= 0)
            QCOMPARE(d.lines().currentIndex(), line);
        QCOMPARE(ed->focusWidget(), static_cast<QWidget *>(ed->Grid));
        QCOMPARE(d.stored(), before);
    }

    void exactlyHundredMillionSaved()
    {
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        d.typeLine(1, U, 60000000 * U, 60000000 * U);
        d.typeLine(2, 2 * U, 20000000 * U, 40000000 * U, false);
        MessageRecorder rec;
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(ed->result(), int(mrYes));
        QCOMPARE(d.scalar(QStringLiteral("SELECT 应收款金额（出货） FROM sfk WHERE id=(SELECT sfk FROM PH)")),
                 100000000 * U);
    }

    // A shipment typed in as a clerk types it, saved, and read back row by row.
    void newShipmentEnteredAndSaved()
    {
        EditorData d;
        const Counters before = d.counters();
        auto ed = d.open(DocumentKind::Shipment);
        const QString number = ed->dh->text();
        ModalHandlers dialogs;
        MessageRecorder rec;

        // Line 1: Enter on the goods name opens the picker and moves on.
        pickWithEnter(*ed, dialogs, QStringLiteral("SP00002"));
        // The looked-up cells cannot be typed into: the cursor goes on to 数量.
        QCOMPARE(ed->Grid->fieldNameOf(ed->Grid->currentColumn()), QStringLiteral("sl"));
        QCOMPARE(ed->Grid->cellText(ed->Grid->columnOfField(QStringLiteral("kcsp_spmc"))),
                 QStringLiteral("迷你餐具10米"));
        typeCell(*ed, QStringLiteral("sl"), QStringLiteral("3"));
        typeCell(*ed, QStringLiteral("dj"), QStringLiteral("2.5"));
        typeCell(*ed, QStringLiteral("备注"), QStringLiteral("先付"));
        // Leaving the last cell of the last line starts the next line.
        QTRY_COMPARE(d.lines().recordCount(), 2);
        QCOMPARE(d.lines().currentIndex(), 1);
        QCOMPARE(ed->Grid->fieldNameOf(ed->Grid->currentColumn()), QStringLiteral("kcsp_spmc"));

        // Line 2: a goods code typed into the name cell opens the picker on it.
        QString positioned;
        dialogs.enqueue(chooseGoods(QStringLiteral("SP00011"), &positioned));
        QTest::keyClick(ed->Grid, 'S');
        QLineEdit *typedName = ed->Grid->viewport()->findChild<QLineEdit *>(QStringLiteral("CellTypeIn"));
        QVERIFY(typedName);
        QTest::keyClicks(typedName, QStringLiteral("P00011"));
        QTest::keyClick(typedName, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(positioned, QStringLiteral("SP00011"));
        QCOMPARE(d.lines().value("kcsp_id").toInt(), 11);
        typeCell(*ed, QStringLiteral("sl"), QStringLiteral("2"));
        typeCell(*ed, QStringLiteral("je"), QStringLiteral("50"));
        QCOMPARE(d.lines().value("dj").moneyUnits(), 25 * U);

        // Line 3 through the menu item, which opens the picker at once.
        dialogs.enqueue(chooseGoods(QStringLiteral("SP00007")));
        ed->N1->trigger();
        typeCell(*ed, QStringLiteral("sl"), QStringLiteral("1"));
        typeCell(*ed, QStringLiteral("dj"), QStringLiteral("10"));
        typeCell(*ed, QStringLiteral("备注"), QString());
        QTRY_COMPARE(d.lines().recordCount(), 4);

        // The staff member through Enter in 员工姓名.
        dialogs.enqueue(choose(QStringLiteral("员工编号"), QStringLiteral("Y005")));
        ed->yw->setFocus();
        ed->yw->setText(QStringLiteral("苏"));
        QTest::keyClick(ed->yw, Qt::Key_Return);
        QCoreApplication::processEvents(); // the picker opens after the key
        QCOMPARE(ed->yw->text(), QStringLiteral("苏秀英"));
        ed->bz->setFocus();
        commitText(ed->bz, QStringLiteral("  月底结清 "));

        QCOMPARE(ed->Grid->footerText(0, ed->Grid->columnOfField(QStringLiteral("je"))), QStringLiteral("¥67.50"));
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(dialogs.unexpected(), 0);
        QCOMPARE(ed->result(), int(mrYes));
        QVERIFY(!ed->isVisible());

        const qint64 id = before.sfk + 1;
        QCOMPARE(d.counters(), (Counters{before.sfk + 1, before.ysk + 1, before.yfk}));
        Statement h(d.conn(), QStringLiteral("SELECT 类别, 单号, 制单日期, dw_id, xszg_id, 应收款金额（出货）, "
                                             "结帐、应付款金额（进货）, 结帐, 备注 FROM sfk WHERE id=%1").arg(id));
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toString(), QStringLiteral("出货"));
        QCOMPARE(h.value(1).toString(), number);
        QCOMPARE(h.value(2).toString(), QDate::currentDate().toString(u"yyyy-MM-dd") + QStringLiteral(" 00:00:00"));
        QCOMPARE(h.int64(3), d.partner);
        QCOMPARE(h.int64(4), 5ll);
        QCOMPARE(h.int64(5), 675000ll);
        QCOMPARE(h.int64(6), 0ll);
        QCOMPARE(h.int64(7), 0ll);
        QCOMPARE(h.value(8).toString(), QStringLiteral("月底结清"));

        Statement l(d.conn(), QStringLiteral("SELECT kcsp_id, sl, dj, je, 备注 FROM kcmx WHERE sf_id=%1 ORDER BY id").arg(id));
        const QList<QList<qint64>> expected{{2, 3 * U, 25000, 75000}, {11, 2 * U, 25 * U, 50 * U}, {7, U, 10 * U, 10 * U}};
        for (const QList<qint64> &row : expected) {
            QVERIFY(l.next());
            for (int c = 0; c < 4; ++c)
                QCOMPARE(l.int64(c), row[c]);
        }
        QVERIFY(!l.next());
        QCOMPARE(d.text(QStringLiteral("SELECT 备注 FROM kcmx WHERE sf_id=%1 AND kcsp_id=2").arg(id)), QStringLiteral("先付"));
    }

    // The reference price of the kind goes into 单价, and a quantity already on the line
    // is figured with it into 金额, also when other goods were there before; saved so.
    void referencePrice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<qint64>("quantity"); // -1: the line is empty
        QTest::newRow("shipment: 参考销价") << int(DocumentKind::Shipment) << 12653600ll << -1ll;
        QTest::newRow("purchase: 参考进价") << int(DocumentKind::Purchase) << 10042600ll << -1ll;
        QTest::newRow("shipment, goods changed on 180 × 2,607.58") << int(DocumentKind::Shipment) << 12653600ll << 180 * U;
        QTest::newRow("purchase, goods changed on 0.5 × 2,607.58") << int(DocumentKind::Purchase) << 10042600ll << U / 2;
    }
    void referencePrice()
    {
        QFETCH(int, kind);
        QFETCH(qint64, price);
        QFETCH(qint64, quantity);
        EditorData d;
        auto ed = d.open(DocumentKind(kind));
        if (quantity >= 0) {
            d.typeLine(1, quantity, 26075800, *LineRules::amountOf(26075800, quantity), false);
            d.lines().first();
        }
        ModalHandlers dialogs;
        dialogs.enqueue(chooseGoods(QStringLiteral("SP00006")));
        ed->GridEditButtonClick();
        QCOMPARE(d.lines().value("kcsp_id").toInt(), 6);
        QCOMPARE(d.lines().value("dj").moneyUnits(), price);
        if (quantity < 0) {
            QVERIFY(d.lines().value("sl").isNull());
            return;
        }
        QCOMPARE(d.lines().value("je").moneyUnits(), *LineRules::amountOf(price, quantity));
        MessageRecorder rec;
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(ed->result(), int(mrYes));
        const qint64 id = d.scalar("SELECT max(id) FROM sfk");
        QCOMPARE(d.scalar(QStringLiteral("SELECT je FROM kcmx WHERE sf_id=%1").arg(id)),
                 *LineRules::amountOf(price, quantity));
        QCOMPARE(
            d.scalar(QStringLiteral("SELECT 应收款金额（出货）+结帐、应付款金额（进货） FROM sfk WHERE id=%1").arg(id)),
            *LineRules::amountOf(price, quantity));
    }

    // Chinese typed through a pinyin input method, in the events a real one sends: the grid
    // takes the composition on the looked-up goods cell and on a text cell, keeps the focus
    // until it is committed, and the whole word arrives, its first letter included.
    void pinyinIntoCells_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("商品名称, looked up") << QStringLiteral("kcsp_spmc");
        QTest::newRow("备注, typed") << QStringLiteral("备注");
    }
    void pinyinIntoCells()
    {
        QFETCH(QString, field);
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        ModalHandlers dialogs;
        MessageRecorder rec;
        dialogs.enqueue([](QDialog &p) { static_cast<MasterListWindow &>(p).BreturnClick(); });
        DataGrid *g = ed->Grid;
        g->setCurrentColumn(g->columnOfField(field));
        static_cast<QAbstractItemView *>(g)->scrollTo(g->currentIndex());
        g->setFocus();
        QTRY_COMPARE(qApp->focusObject(), g);
        QVERIFY(testing::acceptsInputMethod(g));
        if (field != QStringLiteral("备注")) {
            testing::sendPreedit(g, QStringLiteral("l"));
            // The composition shows over the cell while the grid keeps the focus; given up,
            // it leaves nothing behind.
            QCOMPARE(qApp->focusObject(), g);
            QLineEdit *line = g->viewport()->findChild<QLineEdit *>(QStringLiteral("CellTypeIn"));
            QVERIFY(line && line->isVisible());
            testing::cancelComposition();
            QCoreApplication::processEvents();
            QVERIFY(!g->viewport()->findChild<QLineEdit *>(QStringLiteral("CellTypeIn")));
            QCOMPARE(qApp->focusObject(), g);
        }

        testing::typePinyin(testing::kLuosi);
        QLineEdit *line = field == QStringLiteral("备注")
                              ? cellEditor(g)
                              : g->viewport()->findChild<QLineEdit *>(QStringLiteral("CellTypeIn"));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("螺丝"));
        QCOMPARE(qApp->focusObject(), line);
        QTest::keyClick(line, Qt::Key_Tab);
        QCoreApplication::processEvents();
        if (field == QStringLiteral("备注")) {
            QCOMPARE(d.lines().value(field).toString(), QStringLiteral("螺丝"));
            QCOMPARE(dialogs.shown().size(), 0);
        } else {
            QCOMPARE(dialogs.shown().size(), 1);
            QVERIFY(d.lines().value("kcsp_id").isNull());
        }
        QCOMPARE(rec.texts(), QStringList());
    }

    // A name typed into the goods cell never names goods by itself.
    void typedNameNeedsAChoice()
    {
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        ModalHandlers dialogs;
        MessageRecorder rec;
        QString positioned;
        dialogs.enqueue([&](QDialog &p) {
            positioned = static_cast<MasterListWindow &>(p).dataset()->value(QStringLiteral("商品名称")).toString();
            static_cast<MasterListWindow &>(p).BreturnClick();
        });
        commitText(ed->Grid, QStringLiteral("精装保"));
        QLineEdit *typedName = ed->Grid->viewport()->findChild<QLineEdit *>(QStringLiteral("CellTypeIn"));
        QVERIFY(typedName);
        QCOMPARE(typedName->text(), QStringLiteral("精装保"));
        QTest::keyClick(typedName, Qt::Key_Tab);
        QCoreApplication::processEvents();
        // Positioned on the name (no code starts so), closed without a choice.
        QCOMPARE(positioned, QStringLiteral("精装保温瓶A4"));
        QVERIFY(d.lines().value("kcsp_id").isNull());

        // Esc drops what was typed, without a picker.
        ed->Grid->setCurrentColumn(0);
        QTest::keyClick(ed->Grid, 'X');
        typedName = ed->Grid->viewport()->findChild<QLineEdit *>(QStringLiteral("CellTypeIn"));
        QVERIFY(typedName);
        QTest::keyClick(typedName, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(ed->isVisible());
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(dialogs.shown().size(), 1);
        QVERIFY(d.lines().value("kcsp_id").isNull());
    }

    // A goods code typed into the name cell is handed on after the key (queued), and 取消
    // (Esc posts its click) may come before or while the picker it opens is up. Closed
    // before, the editor's lines are closed and nothing opens a picker over them; closed
    // from inside the picker, the close waits for the picker, whose choice goes on the line.
    void closedWhileGoodsTypedIn_data()
    {
        QTest::addColumn<bool>("insidePicker");
        QTest::newRow("取消 before the name is handed on") << false;
        QTest::newRow("取消 while the picker is up") << true;
    }
    void closedWhileGoodsTypedIn()
    {
        QFETCH(bool, insidePicker);
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        ModalHandlers dialogs;
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Yes); // 正在添加记录，确定放弃吗？
        dialogs.enqueue([&](QDialog &picker) {
            if (insidePicker) {
                QMetaObject::invokeMethod(ed->RzBitBtn2, &QPushButton::click, Qt::QueuedConnection);
                QCoreApplication::processEvents();
            }
            chooseGoods(QStringLiteral("SP00001"))(picker);
        });
        ed->Grid->setCurrentColumn(ed->Grid->columnOfField(QStringLiteral("kcsp_spmc")));
        QTest::keyClick(ed->Grid, 'S');
        QLineEdit *typedName = ed->Grid->viewport()->findChild<QLineEdit *>(QStringLiteral("CellTypeIn"));
        QVERIFY(typedName);
        QTest::keyClicks(typedName, QStringLiteral("P00001"));
        QTest::keyClick(typedName, Qt::Key_Tab);
        if (!insidePicker)
            ed->RzBitBtn2->click();
        QCoreApplication::processEvents();
        if (insidePicker) {
            QVERIFY(ed->isVisible());
            QCOMPARE(rec.texts(), QStringList());
            QCOMPARE(d.lines().value("kcsp_id").toInt(), d.scalar("SELECT id FROM 商品资料 WHERE 商品编号='SP00001'"));
        } else {
            QVERIFY(!ed->isVisible());
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("正在添加记录，确定放弃吗？")});
            QCOMPARE(dialogs.shown(), QStringList());
            QVERIFY(!d.lines().isActive());
        }
    }

    void closingNewDocument_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("close box") << true;
        QTest::newRow("取消") << false;
    }
    void closingNewDocument()
    {
        QFETCH(bool, closeBox);
        EditorData d;
        const Stored before = d.stored();
        auto ed = d.open(DocumentKind::Purchase);
        d.typeLine(3, U, U, U, false);
        MessageRecorder rec;
        auto close = [&] {
            if (closeBox)
                ed->close();
            else {
                ed->dh->setFocus();
                QTest::keyClick(ed->dh, Qt::Key_Escape);
                QCoreApplication::processEvents(); // 取消 is clicked after the key
            }
        };
        rec.queueAnswer(QMessageBox::No);
        close();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("正在添加记录，确定放弃吗？")});
        QVERIFY(ed->isVisible());
        rec.queueAnswer(QMessageBox::Yes);
        close();
        QVERIFY(!ed->isVisible());
        QCOMPARE(ed->result(), int(closeBox ? mrCancel : mrAbort));
        QVERIFY(!d.lines().isActive());
        QCOMPARE(d.stored(), before);
    }

    // An existing document: a line changed and left is a change of the document.
    void changedLineQuestion()
    {
        EditorData d;
        const qint64 id = d.scalar("SELECT min(sf_id) FROM kcmx JOIN sfk ON sfk.id=kcmx.sf_id WHERE dw_id=1 "
                                   "AND 类别='出货'");
        const QString stored = d.text(QStringLiteral("SELECT group_concat(sl || '/' || je) FROM kcmx WHERE sf_id=%1").arg(id));
        auto ed = d.open(DocumentKind::Shipment, id);
        typeCell(*ed, QStringLiteral("sl"), QStringLiteral("7"));
        ed->yw->setFocus();
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Cancel);
        QTest::mouseClick(ed->RzBitBtn2, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("当前数据已经更改，保存吗？")});
        QVERIFY(ed->isVisible());
        rec.queueAnswer(QMessageBox::No);
        QTest::mouseClick(ed->RzBitBtn2, Qt::LeftButton);
        QVERIFY(!ed->isVisible());
        QCOMPARE(ed->result(), int(mrAbort));
        QCOMPARE(d.text(QStringLiteral("SELECT group_concat(sl || '/' || je) FROM kcmx WHERE sf_id=%1").arg(id)), stored);
        QCOMPARE(d.dm().DataSfk.state(), Dataset::State::Browse);
    }

    // A document of partner 1 with at least two lines, opened for editing.
    static qint64 documentWithLines(EditorData &d, DocumentKind *kind)
    {
        // An open one: a settled document is only looked at, and the file keeps its amount
        // from falling below what its settlements took.
        const qint64 id = d.scalar("SELECT sf_id FROM kcmx JOIN sfk ON sfk.id=kcmx.sf_id WHERE dw_id=1 "
                                   "AND sf_id NOT IN (SELECT sfid_mx FROM jzmx) "
                                   "GROUP BY sf_id HAVING count(*) >= 2 ORDER BY sf_id LIMIT 1");
        *kind = d.text(QStringLiteral("SELECT 类别 FROM sfk WHERE id=%1").arg(id)) == QStringLiteral("进货")
            ? DocumentKind::Purchase : DocumentKind::Shipment;
        return id;
    }

    // A quantity typed, then another line clicked in the same column: the line
    // goes in by the move alone, and 保存 still writes it.
    void lineLeftByClickSaved()
    {
        EditorData d;
        DocumentKind kind;
        const qint64 id = documentWithLines(d, &kind);
        QVERIFY(id > 0);
        auto ed = d.open(kind, id);
        const qint64 changed = d.lines().value("id").toInt();
        DataGrid *g = ed->Grid;
        const int section = g->sectionOfColumn(g->columnOfField(QStringLiteral("sl")));
        g->setCurrentIndex(g->model()->index(0, section));
        g->edit(g->currentIndex());
        QLineEdit *e = cellEditor(g);
        QVERIFY(e);
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("5"));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, section)).center());
        QCOMPARE(d.lines().currentIndex(), 1);
        MessageRecorder rec;
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(ed->result(), int(mrYes));
        QCOMPARE(d.scalar(QStringLiteral("SELECT sl FROM kcmx WHERE id=%1").arg(changed)), 5 * U);
    }

    // A line deleted and a price changed: the stored lines and the total follow.
    void editedLinesSaved()
    {
        EditorData d;
        DocumentKind kind;
        const qint64 id = documentWithLines(d, &kind);
        const Counters before = d.counters();
        auto ed = d.open(kind, id);
        const qint64 lineCount = d.lines().recordCount();
        const qint64 deleted = d.lines().value("id").toInt();
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Yes);
        ed->N2->trigger();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("删除此记录吗?")});
        d.lines().first();
        const qint64 changed = d.lines().value("id").toInt();
        typeCell(*ed, QStringLiteral("dj"), QStringLiteral("2"));
        typeCell(*ed, QStringLiteral("sl"), QStringLiteral("5"), Qt::Key_Return);
        rec.clear();
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(ed->result(), int(mrYes));
        QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM kcmx WHERE sf_id=%1").arg(id)), lineCount - 1);
        QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM kcmx WHERE id=%1").arg(deleted)), 0ll);
        QCOMPARE(d.scalar(QStringLiteral("SELECT je FROM kcmx WHERE id=%1").arg(changed)), 10 * U);
        QCOMPARE(d.counters(), before);
        const QString total = kind == DocumentKind::Purchase ? QStringLiteral("结帐、应付款金额（进货）")
                                                             : QStringLiteral("应收款金额（出货）");
        QCOMPARE(d.scalar(QStringLiteral("SELECT %1 FROM sfk WHERE id=%2").arg(total).arg(id)),
                 d.scalar(QStringLiteral("SELECT sum(je) FROM kcmx WHERE sf_id=%1").arg(id)));
    }

    // The staff box: a choice is stored, an emptied box clears the staff member.
    void staffMember()
    {
        EditorData d;
        const qint64 id = d.scalar("SELECT min(id) FROM sfk WHERE dw_id=1 AND 类别='出货'");
        auto ed = d.open(DocumentKind::Shipment, id);
        ModalHandlers dialogs;
        dialogs.enqueue(choose(QStringLiteral("员工编号"), QStringLiteral("Y009")));
        ed->yw->button()->trigger();
        QCOMPARE(ed->yw->text(), QStringLiteral("蒋浩然"));
        QCOMPARE(ed->chosenStaffId(), 9ll);
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(d.scalar(QStringLiteral("SELECT xszg_id FROM sfk WHERE id=%1").arg(id)), 9ll);

        d.openPartner(d.partner);
        auto again = d.open(DocumentKind::Shipment, id);
        again->setStaffName(QStringLiteral("蒋浩然"));
        again->yw->setFocus();
        again->yw->selectAll();
        QTest::keyClick(again->yw, Qt::Key_Delete);
        QCOMPARE(again->yw->text(), QString());
        QTest::mouseClick(again->Bsave, Qt::LeftButton);
        QCOMPARE(again->result(), int(mrYes));
        QCOMPARE(d.scalar(QStringLiteral("SELECT xszg_id FROM sfk WHERE id=%1").arg(id)), -1ll);
    }

    // A proposal past the counter's range is shown whole and refused at save.
    void tooLongNumber()
    {
        EditorData d;
        d.conn().exec(QStringLiteral("UPDATE PH SET dh_ysk=99999999"));
        const Counters before = d.counters();
        auto ed = d.open(DocumentKind::Shipment);
        QCOMPARE(ed->dh->text(), QStringLiteral("CH100000000"));
        d.typeLine(1, U, U, U, false);
        MessageRecorder rec;
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY(rec.texts()[0].contains(QStringLiteral("10")));
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->focusWidget(), static_cast<QWidget *>(ed->dh));
        QCOMPARE(d.counters(), before);
        QCOMPARE(d.scalar("SELECT count(*) FROM sfk WHERE 单号 LIKE 'CH1000%'"), 0ll);
        ed->dh->selectAll();
        QTest::keyClicks(ed->dh, QStringLiteral("CH-9"));
        rec.clear();
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(d.scalar("SELECT count(*) FROM sfk WHERE 单号='CH-9'"), 1ll);
    }

    // A goods item deleted while the shipment is typed: the engine refuses the
    // save, nothing is stored, and after another choice the second 保存 stores
    // the shipment once.
    void secondSaveAfterEngineError()
    {
        EditorData d;
        const Stored before = d.stored();
        const qint64 lineRows = d.scalar("SELECT count(*) FROM kcmx");
        d.conn().exec(QStringLiteral("INSERT INTO 商品资料 (id, 商品编号, 商品名称) VALUES (99, 'SP00099', '试销样品')"));
        d.dm().DataKcsp.requery();
        auto ed = d.open(DocumentKind::Shipment);
        d.typeLine(1, 2 * U, 3 * U, 6 * U);
        d.typeLine(99, U, 4 * U, 4 * U, false);
        d.conn().exec(QStringLiteral("DELETE FROM 商品资料 WHERE id=99"));
        MessageRecorder rec;
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("［商品资料］中没有对应的记录！\n\n记录引用失败，请重新选择！")});
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->focusWidget(), static_cast<QWidget *>(ed->dh));
        QCOMPARE(d.stored(), before);
        QCOMPARE(d.scalar("SELECT count(*) FROM kcmx"), lineRows);
        QCOMPARE(d.lines().recordCount(), 2);

        ModalHandlers dialogs;
        d.lines().last();
        dialogs.enqueue(chooseGoods(QStringLiteral("SP00010")));
        ed->GridEditButtonClick();
        ed->GridExit();
        rec.clear();
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(ed->result(), int(mrYes));
        QCOMPARE(d.counters(), (Counters{before.counters.sfk + 1, before.counters.ysk + 1, before.counters.yfk}));
        QCOMPARE(d.scalar("SELECT count(*) FROM sfk"), before.documents + 1);
        QCOMPARE(d.scalar("SELECT count(*) FROM kcmx"), lineRows + 2);
        QCOMPARE(
            d.text(
                QStringLiteral("SELECT group_concat(kcsp_id) FROM kcmx WHERE sf_id=%1").arg(before.counters.sfk + 1)),
            QStringLiteral("1,10"));
    }

    // The picker lists goods in use only; the lines still name suspended goods.
    void suspendedGoodsKeepTheirNames()
    {
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        d.typeLine(3, U, U, U);
        d.conn().exec(QStringLiteral("UPDATE 商品资料 SET 暂停=1 WHERE id=3"));
        ModalHandlers dialogs;
        dialogs.enqueue(chooseGoods(QStringLiteral("SP00005")));
        ed->GridEditButtonClick();
        d.lines().first();
        QCOMPARE(field(d.lines(), "kcsp_spmc"), QStringLiteral("不锈钢椅子套装"));
        MessageRecorder rec;
        typeCell(*ed, QStringLiteral("sl"), QStringLiteral("1"));
        d.lines().last();
        typeCell(*ed, QStringLiteral("sl"), QStringLiteral("1"));
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(ed->result(), int(mrYes));
    }

    void printAfterSave()
    {
        EditorData d;
        auto ed = d.open(DocumentKind::Purchase);
        d.typeLine(4, 2 * U, 3 * U, 6 * U, false);
        ModalHandlers dialogs;
        QString report;
        QStringList page;
        dialogs.enqueue([&](QDialog &p) {
            auto *preview = qobject_cast<ReportPreview *>(&p);
            QVERIFY(preview);
            report = preview->reportTemplate().name;
            QTRY_VERIFY(preview->document().complete); // laid out once shown
            page = preview->document().pageTexts(0);
            p.accept();
        });
        MessageRecorder rec;
        QTest::mouseClick(ed->Bprint, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(report, QStringLiteral("进货（应付款）单"));
        QVERIFY(page.join(u' ').contains(d.text("SELECT 单号 FROM sfk WHERE id=(SELECT sfk FROM PH)")));
        QCOMPARE(ed->result(), int(mrOk));

        // An unchanged document prints and closes.
        d.openPartner(d.partner);
        auto again = d.open(DocumentKind::Purchase, d.scalar("SELECT sfk FROM PH"));
        dialogs.enqueue([&](QDialog &p) { p.accept(); });
        QTest::mouseClick(again->Bprint, Qt::LeftButton);
        QCOMPARE(dialogs.shown().size(), 2);
        QCOMPARE(again->result(), int(mrOk));
    }

    void printRefusedWithoutSave()
    {
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        ModalHandlers dialogs;
        MessageRecorder rec;
        QTest::mouseClick(ed->Bprint, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("请选择商品资料！")});
        QVERIFY(dialogs.shown().isEmpty());
        QVERIFY(ed->isVisible());
    }

    // The arithmetic of the column being typed in runs however its edit ends, before the
    // save checks the line: the stored line and the document's total follow it.
    void savedWithoutLeavingTheCell_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QList<qint64>>("stored");   // sl, dj, je of the line
        QTest::addColumn<QStringList>("boxes");
        const QList<qint64> five{5 * U, 100 * U, 500 * U};
        const QString question = QStringLiteral("当前数据已经更改，保存吗？");
        QTest::newRow("数量 5, 保存") << "sl" << "5" << "保存" << five << QStringList();
        QTest::newRow("数量 5, Alt+S") << "sl" << "5" << "Alt+S" << five << QStringList();
        QTest::newRow("数量 5, 打印") << "sl" << "5" << "打印" << five << QStringList();
        QTest::newRow("数量 5, close box, Yes") << "sl" << "5" << "close box" << five << QStringList{question};
        QTest::newRow("数量 5, 取消, Yes") << "sl" << "5" << "取消" << five << QStringList{question};
        QTest::newRow("数量 5, the next line clicked, 保存") << "sl" << "5" << "next line" << five << QStringList();
        QTest::newRow("单价 2.5, 保存") << "dj" << "2.5" << "保存" << QList<qint64>{U, 25000, 25000} << QStringList();
        QTest::newRow("金额 300, 保存") << "je" << "300" << "保存" << QList<qint64>{U, 300 * U, 300 * U}
                                      << QStringList();
        QTest::newRow("金额 300, 取消, Yes") << "je" << "300" << "取消" << QList<qint64>{U, 300 * U, 300 * U}
                                           << QStringList{question};
        QTest::newRow("金额 -50, 保存: refused in the cell")
            << "je" << "-50" << "保存" << QList<qint64>{U, 100 * U, 100 * U}
            << QStringList{QStringLiteral("金额不能为负数，请录入正确的金额！")};
    }
    void savedWithoutLeavingTheCell()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, way);
        QFETCH(QList<qint64>, stored);
        QFETCH(QStringList, boxes);
        EditorData d;
        qint64 line = 0;
        const qint64 id = shipmentWithLinePricedHundred(d, &line);
        const qint64 others = d.scalar(QStringLiteral("SELECT coalesce(sum(je), 0) FROM kcmx WHERE sf_id=%1 AND id<>%2")
                                           .arg(id).arg(line));
        auto ed = d.open(DocumentKind::Shipment, id);
        QVERIFY(d.lines().locate(QStringLiteral("id"), Value::integer(line)));
        QLineEdit *e = enterText(*ed, field, text);
        QVERIFY(e);
        // The print preview; message boxes stay real.
        std::optional<ModalHandlers> dialogs;
        if (way == QStringLiteral("打印")) {
            dialogs.emplace();
            dialogs->enqueue([](QDialog &preview) { preview.accept(); });
        }
        using A = ClerkAtKeyboard::Answer;
        ClerkAtKeyboard clerk(boxes.size() == 1 && boxes[0].startsWith(u'当') ? QList<ClerkAtKeyboard::Step>{A{QMessageBox::Yes}}
                                                                           : QList<ClerkAtKeyboard::Step>{});
        if (way == QStringLiteral("保存"))
            QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        else if (way == QStringLiteral("Alt+S"))
            QTest::keyClick(e, Qt::Key_S, Qt::AltModifier);
        else if (way == QStringLiteral("打印"))
            QTest::mouseClick(ed->Bprint, Qt::LeftButton);
        else if (way == QStringLiteral("close box"))
            ed->close();
        else if (way == QStringLiteral("取消"))
            QTest::mouseClick(ed->RzBitBtn2, Qt::LeftButton);
        else if (way == QStringLiteral("next line")) {
            DataGrid *g = ed->Grid;
            const int row = d.lines().currentIndex() + 1 < d.lines().recordCount() ? d.lines().currentIndex() + 1 : 0;
            const QModelIndex other = g->model()->index(row, g->currentIndex().column());
            if (row != g->currentIndex().row())
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(other).center());
            QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(clerk.done(), 10000);
        QCOMPARE(clerk.texts(), boxes);
        QCOMPARE(clerk.mostAtOnce(), boxes.isEmpty() ? 0 : 1);
        const bool refused = boxes.size() == 1 && !boxes[0].startsWith(u'当');
        QCOMPARE(ed->isVisible(), refused);
        Statement l(d.conn(), QStringLiteral("SELECT sl, dj, je FROM kcmx WHERE id=%1").arg(line));
        QVERIFY(l.next());
        QCOMPARE((QList<qint64>{l.int64(0), l.int64(1), l.int64(2)}), stored);
        // The total: the other lines as they were plus this line, and what the lines hold.
        const qint64 total = d.scalar(QStringLiteral("SELECT 应收款金额（出货） FROM sfk WHERE id=%1").arg(id));
        QCOMPARE(total, others + stored[2]);
        QCOMPARE(total, d.scalar(QStringLiteral("SELECT sum(je) FROM kcmx WHERE sf_id=%1").arg(id)));
    }

    // Text typed wrong into the date box or a figure cell never keeps the clerk in the
    // editor: leaving asks as for any change; 否 leaves with nothing stored, 取消 stays with
    // the text as typed, 是 tries the save, which refuses the text. Real, blocking boxes.
    void textTypedWrongDoesNotKeepTheClerkIn_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        const QString ways[] = {QStringLiteral("close box"), QStringLiteral("取消")};
        for (const QString &where : {QStringLiteral("日期"), QStringLiteral("数量")})
            for (const QString &way : ways)
                for (int answer : {int(QMessageBox::No), int(QMessageBox::Cancel), int(QMessageBox::Yes)})
                    QTest::newRow(qPrintable(where + u' ' + way + u' ' + QString::number(answer))) << where << way << answer;
    }
    void textTypedWrongDoesNotKeepTheClerkIn()
    {
        QFETCH(QString, where);
        QFETCH(QString, way);
        QFETCH(int, answer);
        EditorData d;
        qint64 line = 0;
        const qint64 id = shipmentWithLinePricedHundred(d, &line);
        const auto snapshot = [&] {
            return d.text(QStringLiteral("SELECT group_concat(制单日期 || sl || dj || je) FROM sfk JOIN kcmx ON kcmx.sf_id=sfk.id"));
        };
        const QString stored = snapshot();
        auto ed = d.open(DocumentKind::Shipment, id);
        QVERIFY(d.lines().locate(QStringLiteral("id"), Value::integer(line)));
        QLineEdit *typed = nullptr;
        QString refusal;
        if (where == QStringLiteral("日期")) {
            typed = ed->zdrq;
            typed->setFocus();
            typed->selectAll();
            QTest::keyClicks(typed, QStringLiteral("2026-03-288"));
            refusal = QStringLiteral("制单日期：“2026-03-288”不是有效的日期。");
        } else {
            typed = enterText(*ed, QStringLiteral("sl"), QStringLiteral("abc"));
            refusal = QStringLiteral("“abc”不是有效的数量。");
        }
        QVERIFY(typed);
        using A = ClerkAtKeyboard::Answer;
        ClerkAtKeyboard clerk({A{QMessageBox::StandardButton(answer)}});
        if (way == QStringLiteral("close box"))
            ed->close();
        else
            QTest::mouseClick(ed->RzBitBtn2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(clerk.done(), 10000);
        QStringList boxes{QStringLiteral("当前数据已经更改，保存吗？")};
        if (answer == QMessageBox::Yes)
            boxes << refusal;
        QCOMPARE(clerk.texts(), boxes);
        QCOMPARE(clerk.mostAtOnce(), 1);
        QCOMPARE(ed->isVisible(), answer != QMessageBox::No);
        if (answer != QMessageBox::No)
            QCOMPARE(typed->text(), where == QStringLiteral("日期") ? QStringLiteral("2026-03-288") : QStringLiteral("abc"));
        QCOMPARE(snapshot(), stored);
    }

    // A shipment or purchase is not stored without its date.
    void documentWithoutDate_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("new shipment") << int(DocumentKind::Shipment) << true;
        QTest::newRow("new purchase") << int(DocumentKind::Purchase) << true;
        QTest::newRow("existing shipment") << int(DocumentKind::Shipment) << false;
    }
    void documentWithoutDate()
    {
        QFETCH(int, kind);
        QFETCH(bool, isNew);
        EditorData d;
        const Stored before = d.stored();
        const qint64 id = isNew ? 0 : d.scalar("SELECT min(id) FROM sfk WHERE dw_id=1 AND 类别='出货'");
        const QString stored = d.text(QStringLiteral("SELECT group_concat(coalesce(制单日期, '-')) FROM sfk"));
        auto ed = d.open(DocumentKind(kind), id);
        if (isNew)
            d.typeLine(2, U, 3 * U, 3 * U, false);
        ed->zdrq->setFocus();
        ed->zdrq->selectAll();
        QTest::keyClick(ed->zdrq, Qt::Key_Delete);
        MessageRecorder rec;
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("请录入制单日期！")});
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->focusWidget(), static_cast<QWidget *>(ed->zdrq));
        QCOMPARE(d.stored(), before);
        QCOMPARE(d.text(QStringLiteral("SELECT group_concat(coalesce(制单日期, '-')) FROM sfk")), stored);
        QCOMPARE(d.scalar("SELECT count(*) FROM sfk WHERE 制单日期 IS NULL"), 0ll);

        // With a date again it is stored.
        rec.clear();
        QTest::keyClicks(ed->zdrq, QStringLiteral("2026-03-04"));
        QTest::mouseClick(ed->Bsave, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(ed->result(), int(mrYes));
        const qint64 saved = isNew ? before.counters.sfk + 1 : id;
        QCOMPARE(d.text(QStringLiteral("SELECT 制单日期 FROM sfk WHERE id=%1").arg(saved)), QStringLiteral("2026-03-04 00:00:00"));
    }

    // The keys of the lines grid while a cell is typed in: Ctrl+Ins and Ctrl+Del act,
    // Tab and Shift+Tab pass over the looked-up cells.
    void keysWhileTyping()
    {
        EditorData d;
        auto ed = d.open(DocumentKind::Shipment);
        DataGrid *g = ed->Grid;
        auto column = [&] { return g->fieldNameOf(g->currentColumn()); };
        ModalHandlers dialogs;
        pickWithEnter(*ed, dialogs, QStringLiteral("SP00001"));
        QCOMPARE(column(), QStringLiteral("sl"));
        QTest::keyClick(g, Qt::Key_Tab);
        QCOMPARE(column(), QStringLiteral("dj"));
        QTest::keyClick(g, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(column(), QStringLiteral("sl"));
        QTest::keyClick(g, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(column(), QStringLiteral("kcsp_spmc"));
        QTest::keyClick(g, Qt::Key_Tab);
        QCOMPARE(column(), QStringLiteral("sl"));
        // Out of a cell being typed in the same way.
        QLineEdit *typing = enterText(*ed, QStringLiteral("sl"), QStringLiteral("2"));
        QVERIFY(typing);
        QTest::keyClick(typing, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(column(), QStringLiteral("kcsp_spmc"));
        QCOMPARE(d.lines().value("sl").moneyUnits(), 2 * U);

        // Ctrl+Ins with 数量 still in its editor: the quantity goes in, a new line is added.
        QLineEdit *e = enterText(*ed, QStringLiteral("sl"), QStringLiteral("3"));
        QVERIFY(e);
        dialogs.enqueue(chooseGoods(QStringLiteral("SP00002")));
        QTest::keyClick(e, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(dialogs.shown().size(), 2);
        QCOMPARE(d.lines().recordCount(), 2);
        QCOMPARE(d.lines().value("kcsp_id").toInt(), 2);
        d.lines().first();
        QCOMPARE(d.lines().value("sl").moneyUnits(), 3 * U);
        d.lines().last();

        // Ctrl+Del with 数量 in its editor: the question, then the line goes.
        e = enterText(*ed, QStringLiteral("sl"), QStringLiteral("4"));
        QVERIFY(e);
        MessageRecorder rec;
        rec.queueAnswer(QMessageBox::Yes);
        QTest::keyClick(e, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("删除此记录吗?")});
        QCOMPARE(d.lines().recordCount(), 1);
        QCOMPARE(d.lines().value("kcsp_id").toInt(), 1);

        // In the line over the goods cell as well.
        g->setCurrentColumn(g->columnOfField(QStringLiteral("kcsp_spmc")));
        g->setFocus();
        QTest::keyClick(g, 'S');
        QLineEdit *typedName = g->viewport()->findChild<QLineEdit *>(QStringLiteral("CellTypeIn"));
        QVERIFY(typedName);
        dialogs.enqueue(chooseGoods(QStringLiteral("SP00003")));
        QTest::keyClick(typedName, Qt::Key_Insert, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(d.lines().recordCount(), 2);
        QCOMPARE(d.lines().value("kcsp_id").toInt(), 3);
    }

    void settledViewOnly()
    {
        EditorData d;
        const qint64 id = d.scalar("SELECT min(sfid_mx) FROM jzmx JOIN sfk ON sfk.id=jzmx.sfid_mx WHERE sfk.dw_id=1");
        QVERIFY(id > 0);
        const bool purchase = d.text(QStringLiteral("SELECT 类别 FROM sfk WHERE id=%1").arg(id)) == QStringLiteral("进货");
        auto ed = d.open(purchase ? DocumentKind::Purchase : DocumentKind::Shipment, id);
        ed->setSettled(true);
        QVERIFY(ed->isSettled());
        QVERIFY(!ed->Bsave->isEnabled());
        QVERIFY(!ed->Bprint->isEnabled());
        QVERIFY(ed->yjz->isVisible());
        QCOMPARE(ed->yjz->text(), QStringLiteral("此单已结帐！"));
        const QColor first = ed->yjz->palette().color(QPalette::WindowText);
        QVERIFY(first == QColor(Qt::red) || first == QColor(Qt::transparent));
        QTRY_VERIFY(ed->yjz->palette().color(QPalette::WindowText) != first);
        QVERIFY(ed->Grid->isReadOnly());
        QVERIFY(!ed->N1->isEnabled());
        // No goods button offers a change that could not be kept.
        for (int c = 0; c < ed->Grid->model()->columnCount(); ++c)
            QVERIFY(!ed->Grid->columnEditButton(c));

        // Nothing is asked: a settled document's changes are dropped.
        d.dm().DataSfk.setValue(QStringLiteral("备注"), Value(QStringLiteral("改")));
        MessageRecorder rec;
        QTest::keyClick(ed->Grid, Qt::Key_Escape);
        QCoreApplication::processEvents(); // 取消 is clicked after the key
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(ed->result(), int(mrAbort));
        QVERIFY(d.text(QStringLiteral("SELECT 备注 FROM sfk WHERE id=%1").arg(id)) != QStringLiteral("改"));
    }
};

QTEST_MAIN(TestJchEditor)
#include "test_jch_editor.moc"
