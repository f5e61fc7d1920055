// An exception no handler caught, reaching the event loop of the program's own
// application object while a shipment is being typed: the clerk reads the message
// in a real box, the program goes on, and the editor keeps what was typed.
#include "DocumentsFixture.h"

#include "ClerkAtKeyboard.h"
#include "DataGrid.h"
#include "DbError.h"
#include "Dm_qt.h"
#include "MessageRecorder.h"
#include "ProgramApplication.h"
#include "Tables.h"
#include "yw_jch.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <stdexcept>

using namespace kvl;
using namespace kvl::test;

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

constexpr qint64 U = 10000;

QLineEdit *cellEditor(DataGrid *g)
{
    for (QLineEdit *e : g->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible() && e->objectName() != QLatin1String("CellTypeIn"))
            return e;
    return nullptr;
}

// A step posted to `context` that fails as `fail` does.
void postFailure(QObject *context, std::function<void()> fail)
{
    QMetaObject::invokeMethod(
        context, [fail = std::move(fail)] { fail(); }, Qt::QueuedConnection);
}

} // namespace

class TestUncaughtError : public QObject
{
    Q_OBJECT

private slots:
    void init() { QStandardPaths::setTestModeEnabled(true); }

    // A quantity half typed on a line of a new shipment when a posted step fails on the
    // data file: one real box with DbErrorText's text, then the cell is still being typed
    // in, the line keeps its figures and the document can still be saved.
    void editorKeepsWhatWasTyped()
    {
        DocumentsData d;
        d.startNew(DocumentKind::Shipment);
        d.typeLine(1, 2 * U, 10 * U, 20 * U, false);
        TFMyw_jch ed(DocumentKind::Shipment, true, d.partner);
        ed.show();
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        DataGrid *g = ed.Grid;
        g->setCurrentColumn(g->columnOfField(QStringLiteral("备注")));
        g->edit(g->currentIndex());
        QLineEdit *e = cellEditor(g);
        QVERIFY(e);
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("abc"));

        QSignalSpy caught(qApp, SIGNAL(uncaughtError(QString)));
        postFailure(&ed, [] { throw DbError(QStringLiteral("数据集没有打开。")); });
        ClerkAtKeyboard clerk({ClerkAtKeyboard::Answer{QMessageBox::Ok}});
        QTRY_VERIFY_WITH_TIMEOUT(clerk.done(), 10000);
        QCOMPARE(clerk.texts(), QStringList{QStringLiteral("数据集没有打开。")});
        QCOMPARE(caught.size(), 1);
        QCOMPARE(clerk.mostAtOnce(), 1);

        QVERIFY(ed.isVisible());
        QVERIFY(g->isEditing());
        QCOMPARE(cellEditor(g), e);
        QCOMPARE(e->text(), QStringLiteral("abc"));
        QCOMPARE(d.dm().DataKcmx.value("sl").moneyUnits(), 2 * U);
        QCOMPARE(d.dm().DataKcmx.value("je").moneyUnits(), 20 * U);
        const qint64 before = d.scalar("SELECT count(*) FROM sfk");
        MessageRecorder rec;
        ed.Bsave->click();
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(!ed.isVisible());
        QCOMPARE(d.scalar("SELECT count(*) FROM sfk"), before + 1);
        QCOMPARE(d.text("SELECT 备注 FROM kcmx WHERE id=(SELECT max(id) FROM kcmx)"), QStringLiteral("abc"));
    }

    // Esc pressed the moment the delete question of a code table comes up, before the window
    // system has made the box the active window (a quick hand, a slow desktop): the key is
    // the box's. Taken as the list's 返回 it closed the list under the question, and the
    // answer that followed then deleted from a list no longer open, an error at the loop.
    void keyPressedUnderANewBoxIsTheBoxs_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Esc then nothing") << int(QMessageBox::NoButton);
        QTest::newRow("Esc then Yes") << int(QMessageBox::Yes);
    }
    void keyPressedUnderANewBoxIsTheBoxs()
    {
        QFETCH(int, answer);
        DocumentsData d;
        d.dm().ConKVL.exec(
            QStringLiteral("INSERT INTO %1(%1, %2) VALUES('箩', 'L')").arg(CodeTable::units, CodeTable::pinyin));
        TFMdm_qt w(CodeTable::units);
        w.openAsWorkingWindow();
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.dataset()->locate(CodeTable::units, Value(QStringLiteral("箩"))));

        QSignalSpy caught(qApp, SIGNAL(uncaughtError(QString)));
        QStringList asked;
        QTimer::singleShot(0, &w, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            asked << box->text();
            // Still the list's window, as the window system leaves it for a moment.
            QApplication::setActiveWindow(&w);
            QTest::keyClick(box, Qt::Key_Escape);
            QTimer::singleShot(50, &w, [box = QPointer<QMessageBox>(box), answer] {
                if (box && box->isVisible())
                    box->button(answer == QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::No)->click();
            });
        });
        w.Bcut->click();
        QTRY_COMPARE(ClerkAtKeyboard::boxesShown(), 0);
        QCoreApplication::processEvents();

        QCOMPARE(asked, QStringList{QStringLiteral("删除：箩\n\n记录删除后不能恢复，删除吗？")});
        QCOMPARE(caught.size(), 0);
        // Esc was the box's No: the list is open on the record, which is still there.
        QVERIFY(w.isVisible());
        QVERIFY(w.dataset()->isActive());
        QCOMPARE(w.dataset()->value(CodeTable::units).toString(), QStringLiteral("箩"));
        QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %1='箩'").arg(CodeTable::units)), 1);
    }

    // What the clerk reads for each kind of failure; one box for a failure that repeats
    // before the first box is up.
    void textOfTheFailure_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<QString>("text");
        QTest::newRow("data layer") << 1 << std::function<void()>([] {
            throw DbError(QStringLiteral("字段“kcsp_id”不存在。"));
        }) << QStringLiteral("字段“KCSP_ID”不存在。");
        QTest::newRow("a rule's own text")
            << 1 << std::function<void()>([] { throw DbError(QStringLiteral("x {B}单号重复！{E} y")); })
            << QStringLiteral("单号重复！");
        QTest::newRow("anything else") << 1 << std::function<void()>([] { throw std::runtime_error("oops"); })
                                       << QStringLiteral("程序内部出错，刚才的操作没有完成。");
        QTest::newRow("repeated") << 3
                                  << std::function<void()>([] { throw DbError(QStringLiteral("数据集没有打开。")); })
                                  << QStringLiteral("数据集没有打开。");
    }
    void textOfTheFailure()
    {
        QFETCH(int, repeats);
        QFETCH(std::function<void()>, fail);
        QFETCH(QString, text);
        QWidget window;
        window.show();
        MessageRecorder rec;
        QSignalSpy caught(qApp, SIGNAL(uncaughtError(QString)));
        for (int i = 0; i < repeats; ++i)
            postFailure(&window, fail);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(caught.size(), repeats);
        QCOMPARE(caught.first().first().toString(), text);
        QCOMPARE(rec.texts(), QStringList{text});
        // The next failure is shown again.
        postFailure(&window, fail);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(rec.texts(), (QStringList{text, text}));
    }
};

int main(int argc, char **argv)
{
    ProgramApplication app(argc, argv);
    TestUncaughtError t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_uncaught_error.moc"
