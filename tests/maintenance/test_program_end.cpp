// The program as it runs: main window, side bar, the maintenance dialog's real
// password question and the real message loop. Cancelling that question must
// end the program, not ask whether to leave it.
#include "DialogFixture.h"

#include "AppEvents.h"
#include "WorkingWindows.h"
#include "Zlogin.h"
#include "Zzlsjk.h"
#include "main.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kvl;
using namespace kvl::dialogtest;

class TestProgramEnd : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void cancelledMaintenancePasswordEndsTheProgram_data()
    {
        QTest::addColumn<bool>("answerExitQuestion");
        // 否 to an exit question that should never come would leave the program running.
        QTest::newRow("an exit question answered 否") << false;
        QTest::newRow("an exit question answered 是") << true;
    }
    void cancelledMaintenancePasswordEndsTheProgram()
    {
        QFETCH(bool, answerExitQuestion);
        session().setAppDir(m_dir.path() + QLatin1Char('/'));
        const QString data = session().appDir() + QStringLiteral("KVL.DTA");
        QFile::remove(data);
        makeSampleFile(data, QStringLiteral("远航贸易"));
        execOn(data, QStringLiteral("UPDATE PH SET pass='mima'"));
        WorkingWindows::setMaintenanceDialog(CreateMaintenanceDialog);

        auto *module = new TDataModKvl;
        QVERIFY(session().connected());
        QCOMPARE(session().loginPassword(), QStringLiteral("mima"));
        QPointer<TFMmain> main = new TFMmain;
        main->show();

        // What a user sees, answered as the user would: 取消 on the password question.
        QStringList seen;
        QTimer answer;
        answer.setInterval(50);
        connect(&answer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *login = qobject_cast<TFmLogin *>(modal)) {
                if (!login->isVisible())
                    return;
                seen << login->windowTitle();
                QTest::mouseClick(login->Breturn, Qt::LeftButton);
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                seen << box->text();
                box->button(answerExitQuestion ? QMessageBox::Yes : QMessageBox::No)->click();
            }
        });
        answer.start();
        bool stillRunning = false;
        QTimer::singleShot(8000, qApp, [&] {
            stillRunning = true;
            qApp->exit(3);
        });
        QTimer::singleShot(0, main, [main] { main->dxSideBar1ItemClick(21); });

        const int rc = qApp->exec();
        answer.stop();
        QVERIFY2(!stillRunning, qPrintable(seen.join(QLatin1Char('|'))));
        QCOMPARE(rc, 0);
        QCOMPARE(seen, QStringList{TFmLogin::maintenanceCaption()});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main.isNull());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        // The hold went with the main window: the file is free again.
        QVERIFY(!session().data() || !session().data()->ConKVL.isConnected());
        Connection again;
        again.connect(data, Schema::databasePassword());
        delete main.data();
        delete session().data();
        Q_UNUSED(module);
    }
};

QTEST_MAIN(TestProgramEnd)
#include "test_program_end.moc"
