// The login dialog driven as a user would, through the modal runner and the message seam.
#include "MessageRecorder.h"
#include "ModalHandlers.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "PasswordHash.h"
#include "Zlogin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kvl;

namespace {
// Ways an attempt is submitted: clicking 确定, using the window's close box, or pressing Return
// twice, first in the password field and then on whichever widget has focus after that.
enum class Confirm { Button, CloseBox, EnterKeys };

// Types one attempt the way the row says and confirms it.
void attempt(TFmLogin &login, const QString &typed, Confirm how)
{
    // The field gets focus before typing so the Return path starts from the password box. clear()
    // is needed because insert() adds at the cursor and would otherwise append to the previous
    // attempt's text.
    login.kllr->setFocus();
    login.kllr->clear();
    login.kllr->insert(typed);
    switch (how) {
    case Confirm::Button:
        QTest::mouseClick(login.RzBitBtn1, Qt::LeftButton);
        break;
    case Confirm::CloseBox:
        // close() goes through the dialog's own close handling. The data rows expect this to check
        // the password the way 确定 does, not to cancel.
        login.close();
        break;
    case Confirm::EnterKeys:
        QTest::keyClick(login.kllr, Qt::Key_Return);   // moves on to 确定
        // The second Return goes to whatever widget holds focus after the first one. The 'enter,
        // enter' row is accepted only if that widget is the 确定 button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    }
}
} // namespace

// Registers Confirm with Qt's meta-type system so that QTest::addColumn<Confirm> and QFETCH can
// carry it in the data table.
Q_DECLARE_METATYPE(Confirm)

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void storedForm();
    void attempts_data();
    void attempts();
    void escapeEndsWithoutCheck();
    void cancelButtonEnds();
    void enterMovesFromPasswordToButton();
    void controlsAndCaptions();
    void maintenanceCaption();
};

// Each row gives the plain password, which is hashed before use, the attempts typed in order, and
// how each attempt is confirmed. It also gives whether the dialog ends accepted and how many
// warning boxes appear. For example, 'wrong then right' gives one warning and then acceptance.
void TestLogin::attempts_data()
{
    QTest::addColumn<QString>("stored"); // the password, kept as its hash
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<Confirm>("confirm");
    QTest::addColumn<bool>("accepted");   // else still open after the last attempt
    QTest::addColumn<int>("refusals");

    QTest::newRow("right password") << "abc123" << QStringList{"abc123"} << Confirm::Button << true << 0;
    QTest::newRow("wrong then right")
        << "abc123" << QStringList{"abc", "abc123"} << Confirm::Button << true << 1;
    QTest::newRow("typed blanks trimmed")
        << "abc123" << QStringList{"  abc123 "} << Confirm::Button << true << 0;
    // Matching is case-sensitive, and only the typed side is trimmed. A stored ' abc' keeps its
    // leading blank in the hash, while the same typed text is trimmed to 'abc' and fails.
    QTest::newRow("other letter case refused")
        << "abc123" << QStringList{"ABC123"} << Confirm::Button << false << 1;
    QTest::newRow("stored text not trimmed")
        << " abc" << QStringList{" abc"} << Confirm::Button << false << 1;
    QTest::newRow("chinese password") << "密码" << QStringList{"密码"} << Confirm::Button << true << 0;
    QTest::newRow("close box checks like 确定")
        << "abc123" << QStringList{"abc123"} << Confirm::CloseBox << true << 0;
    QTest::newRow("close box with wrong password stays")
        << "abc123" << QStringList{"abc12"} << Confirm::CloseBox << false << 1;
    // Six wrong tries still leave the seventh free to succeed, giving six warnings and then
    // acceptance.
    QTest::newRow("no limit on attempts")
        << "abc123" << QStringList{"1", "2", "3", "4", "5", "6", "abc123"} << Confirm::Button
        << true << 6;
    QTest::newRow("enter, enter") << "abc123" << QStringList{"abc123"} << Confirm::EnterKeys
                                  << true << 0;
    // What PH.pass holds is no password: typing it back opens nothing.
    QTest::newRow("the stored hash typed") << "abc123" << QStringList{"=hash"} << Confirm::Button << false << 1;
}

void TestLogin::attempts()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, typed);
    QFETCH(Confirm, confirm);
    QFETCH(bool, accepted);
    QFETCH(int, refusals);

    // Each run hashes with a fresh salt. The "=hash" marker in a row is replaced by this exact
    // hash, so the stored form itself is what gets typed.
    const QString hash = PasswordHash::hashed(stored);
    typed.replaceInStrings(QStringLiteral("=hash"), hash);
    MessageRecorder messages;
    ModalHandlers handlers;
    bool openAfterEachRefusal = true;
    bool focusBackOnPassword = true;
    // The handler runs while the dialog is up. It treats any message that appears after an attempt
    // as a refusal, and after each refusal it checks that the dialog is still visible and that
    // focus has returned to the password field.
    handlers.enqueue([&](QDialog &d) {
        auto &login = static_cast<TFmLogin &>(d);
        for (const QString &t : typed) {
            const int before = int(messages.transcript().size());
            attempt(login, t, confirm);
            if (messages.transcript().size() > before) {
                openAfterEachRefusal = openAfterEachRefusal && login.isVisible();
                focusBackOnPassword = focusBackOnPassword
                    && QApplication::focusWidget() == login.kllr;
            }
        }
        // If no attempt was accepted the dialog is still showing. Escape ends it so that ask()
        // returns and the test cannot hang.
        if (login.isVisible()) {
            QTest::keyClick(login.kllr, Qt::Key_Escape);
            QCoreApplication::processEvents(); // 取消 is clicked after the key
        }
    });
    QWidget mainWindow;
    mainWindow.show();
    // ask() runs the dialog modally over mainWindow and reports whether it ended accepted.
    const bool result = TFmLogin::ask(hash, &mainWindow);

    QCOMPARE(result, accepted);
    QCOMPARE(int(messages.transcript().size()), refusals);
    // Every refusal must produce the same warning text, kind, buttons and title, whichever way it
    // was confirmed.
    for (const ShownMessage &m : messages.transcript()) {
        QCOMPARE(m.text, QStringLiteral("密码不正确,请重新录入！"));
        QCOMPARE(m.kind, MessageKind::Warning);
        QCOMPARE(m.buttons, MessageButtons::Ok);
        QCOMPARE(m.title, QStringLiteral("《Kavelo》应收应付款管理系统 3.6"));
    }
    QVERIFY(openAfterEachRefusal);
    QVERIFY(focusBackOnPassword);
    QCOMPARE(handlers.leftOpen(), 0);
}

// The stored form carries a salt of its own and no trace of the password; only that
// password matches it, and a password stored as typed matches nothing.
void TestLogin::storedForm()
{
    // Hashing the same password twice gives two different strings, because each carries its own
    // salt. Both still match the password.
    const QString first = PasswordHash::hashed(QStringLiteral("密码abc"));
    const QString second = PasswordHash::hashed(QStringLiteral("密码abc"));
    QVERIFY(first.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!first.contains(QStringLiteral("密码")) && !first.contains(QStringLiteral("abc")));
    QVERIFY(first != second);
    QVERIFY(first.size() <= PasswordHash::kMaxLength);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(PasswordHash::matches(first, QStringLiteral("密码abc")));
    QVERIFY(timer.elapsed() < 2000); // slow for a guesser, not for the clerk
    QVERIFY(PasswordHash::matches(second, QStringLiteral("密码abc")));
    QVERIFY(!PasswordHash::matches(first, QStringLiteral("密码ab")));
    QVERIFY(!PasswordHash::matches(first, QString()));
    QVERIFY(!PasswordHash::matches(QStringLiteral("密码abc"), QStringLiteral("密码abc")));
    // An empty stored value matches not even an empty password, and hashing an empty password
    // gives an empty string rather than a hash.
    QVERIFY(!PasswordHash::matches(QString(), QString()));
    QCOMPARE(PasswordHash::hashed(QString()), QString());
    // An older file's password as typed becomes its hash; a hash and no password stay.
    QVERIFY(PasswordHash::matches(PasswordHash::fromOlderFile(QStringLiteral("jiu")), QStringLiteral("jiu")));
    // fromOlderFile leaves a value that is already a hash untouched, so applying it twice does no
    // harm.
    QCOMPARE(PasswordHash::fromOlderFile(first), first);
    QCOMPARE(PasswordHash::fromOlderFile(QString()), QString());
    QVERIFY(PasswordHash::isHash(first));
    // isHash needs more than the argon2id prefix and parameter text; a string that stops short of
    // a full hash is not taken as one.
    QVERIFY(!PasswordHash::isHash(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$kein")));
}

// Escape ends the dialog with mrAbort and sets endRequested, even with a wrong password typed. No
// warning appears, so the typed text is never checked.
void TestLogin::escapeEndsWithoutCheck()
{
    MessageRecorder messages;
    ModalHandlers handlers;
    int result = -1;
    handlers.enqueue([&](QDialog &d) {
        auto &login = static_cast<TFmLogin &>(d);
        login.kllr->insert(QStringLiteral("wrong"));
        QTest::keyClick(login.kllr, Qt::Key_Escape);
        QCoreApplication::processEvents(); // 取消 is clicked after the key
    });
    TFmLogin login(QStringLiteral("abc123"));
    result = ModalRunner::exec(login);
    QCOMPARE(result, int(mrAbort));
    QVERIFY(login.endRequested());
    QVERIFY(messages.transcript().isEmpty());
}

// 取消 is found by its object name 'Breturn'. ask() then returns false without any message, even
// when no parent window is given.
void TestLogin::cancelButtonEnds()
{
    MessageRecorder messages;
    ModalHandlers handlers;
    handlers.enqueue([](QDialog &d) {
        QTest::mouseClick(d.findChild<QPushButton *>("Breturn"), Qt::LeftButton);
    });
    QVERIFY(!TFmLogin::ask(QStringLiteral("abc123"), nullptr));
    QVERIFY(messages.transcript().isEmpty());
}

// On opening, focus is on the password field, and one Return moves it to 确定 (RzBitBtn1).
// done(mrAbort) then ends the dialog so that exec returns.
void TestLogin::enterMovesFromPasswordToButton()
{
    ModalHandlers handlers;
    QWidget *afterEnter = nullptr;
    handlers.enqueue([&](QDialog &d) {
        auto &login = static_cast<TFmLogin &>(d);
        QCOMPARE(QApplication::focusWidget(), login.kllr);
        QTest::keyClick(login.kllr, Qt::Key_Return);
        afterEnter = QApplication::focusWidget();
        login.done(mrAbort);
    });
    TFmLogin login(QStringLiteral("x"));
    ModalRunner::exec(login);
    QCOMPARE(afterEnter, login.RzBitBtn1);
}

void TestLogin::controlsAndCaptions()
{
    TFmLogin login(QStringLiteral("x"));
    QCOMPARE(login.windowTitle(), QStringLiteral("系统登录"));
    QCOMPARE(login.findChild<QLineEdit *>("kllr"), login.kllr);
    QCOMPARE(login.kllr->echoMode(), QLineEdit::Password);
    QCOMPARE(login.findChild<QPushButton *>("RzBitBtn1")->text(), QStringLiteral("确定(&Yes)"));
    QCOMPARE(login.findChild<QPushButton *>("Breturn")->text(), QStringLiteral("取消(&Esc)"));
    QCOMPARE(login.Label1->text(), QStringLiteral("系统登录密码"));
    // Label1's buddy is the password field, which ties the label's mnemonic to that field.
    QCOMPARE(login.Label1->buddy(), login.kllr);
    QCOMPARE(login.kllr->accessibleName(), QStringLiteral("系统登录密码"));
    QCOMPARE(login.findChild<QLabel *>("Image1")->pixmap().size(), QSize(400, 250));
    login.show();
    // Fixed border: the layout fixes the size, wide enough for the picture.
    QCOMPARE(login.minimumSize(), login.maximumSize());
    // The dialog must be at least as wide as the 400-pixel picture so the picture is not clipped.
    QVERIFY(login.width() >= 400);
}

// The optional third argument of ask() replaces the window title. The handler reads the title
// while the dialog is open and then cancels.
void TestLogin::maintenanceCaption()
{
    MessageRecorder messages;
    ModalHandlers handlers;
    QString caption;
    handlers.enqueue([&](QDialog &d) {
        caption = d.windowTitle();
        QTest::mouseClick(d.findChild<QPushButton *>("Breturn"), Qt::LeftButton);
    });
    QVERIFY(!TFmLogin::ask(QStringLiteral("pw"), nullptr, TFmLogin::maintenanceCaption()));
    QCOMPARE(caption, QStringLiteral("验证系统登录密码后才能进行数据库维护"));
}

QTEST_MAIN(TestLogin)
#include "test_login.moc"
