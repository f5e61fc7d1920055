// The login dialog: picture, password box, 确定 and 取消; no limit on attempts.
#include "Zlogin.h"

#include "CancelKey.h"
#include "EnterAsTab.h"
#include "HelpTopic.h"
#include "Messages.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "PasswordHash.h"
#include "ProgramSession.h"
#include "Statement.h"
#include "ZSplash.h"
#include "datakvl.h"
#include "main.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

QString TFmLogin::startCaption()
{
    return QStringLiteral("系统登录");
}

QString TFmLogin::maintenanceCaption()
{
    return QStringLiteral("验证系统登录密码后才能进行数据库维护");
}

QString TFmLogin::wrongPasswordText()
{
    return QStringLiteral("密码不正确,请重新录入！");
}

TFmLogin::TFmLogin(const QString &storedPassword, const QString &caption, QWidget *parent)
    : QDialog(parent),
      Image1(new QLabel(this)),
      Label1(new QLabel(QStringLiteral("系统登录密码"), this)),
      kllr(new QLineEdit(this)),
      RzBitBtn1(new QPushButton(QStringLiteral("确定(&Yes)"), this)),
      Breturn(new QPushButton(QStringLiteral("取消(&Esc)"), this)),
      m_stored(storedPassword)
{
    setObjectName(QStringLiteral("FmLogin"));
    HelpTopic::set(this, QStringLiteral("login.html"));
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Image1->setObjectName(QStringLiteral("Image1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(kllr);
    kllr->setObjectName(QStringLiteral("kllr"));
    kllr->setEchoMode(QLineEdit::Password);
    // The property takes a Unicode code point, so 42 masks each typed character with an asterisk.
    kllr->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // The password box carries the label's text as its name, so assistive technology announces it
    // like the label.
    kllr->setAccessibleName(Label1->text());
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    Breturn->setObjectName(QStringLiteral("Breturn"));

    auto *entry = new QHBoxLayout;
    entry->addWidget(Label1);
    entry->addWidget(kllr, 1);
    layOut(*this, Image1, entry, RzBitBtn1, Breturn);
    kllr->setFocus();
}

void TFmLogin::layOut(QDialog &dialog, QLabel *picture, QLayout *entry, QPushButton *ok, QPushButton *cancel)
{
    picture->setPixmap(TSplash::kvlPicture());
    picture->setFixedSize(400, 250);
    picture->setAccessibleName(QStringLiteral("《Kavelo》应收应付款管理系统 3.6"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(picture);
    auto *lower = new QVBoxLayout;
    lower->setContentsMargins(14, 6, 14, 0);
    lower->setSpacing(10);
    lower->addLayout(entry);
    lower->addLayout(buttons);
    layout->addLayout(lower);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The dialog is the connections' context, so these lambdas cannot outlive the dialog they
    // capture by reference. done() is virtual, so on a TFmLogin both buttons end up in FormClose.
    connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(mrYes); });
    connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(mrAbort); });
    EnterAsTab::install(&dialog);
    CancelKey::attach(cancel, &dialog);
}

bool TFmLogin::ask(const QString &storedPassword, QWidget *parent, const QString &caption)
{
    // The dialog lives on this stack frame only as long as the modal run lasts.
    TFmLogin dialog(storedPassword, caption, parent);
    const QPointer<TFMmain> main = session().mainWindow();
    // The previous state is kept and put back afterwards, so an ask() made while another login is
    // awaited leaves the main window still awaiting.
    const bool wasAwaiting = main && main->awaitingLogin();
    if (main)
        main->setAwaitingLogin(true);
    ModalRunner::exec(dialog);
    if (main)
        main->setAwaitingLogin(wasAwaiting);
    // True for every other way out: 确定 or the close box, each of which closes only once the
    // password matched.
    return !dialog.endRequested();
}

bool TFmLogin::endRequested() const
{
    return m_endRequested;
}

bool TFmLogin::passwordMatches() const
{
    // Spaces typed before or after the password are ignored, both here and when a stronger hash is
    // made.
    return PasswordHash::matches(m_stored, kllr->text().trimmed());
}

void TFmLogin::FormClose(int result)
{
    // 取消 and Esc close at once, with no password check.
    if (result == mrAbort) {
        m_endRequested = true;
        QDialog::done(result);
        return;
    }
    // The dialog stays open with the wrong text selected, ready to be typed over. There is no
    // count of attempts.
    if (!passwordMatches()) {
        Messages::warning(wrongPasswordText(), this);
        kllr->setFocus();
        kllr->selectAll();
        return;
    }
    // This runs before the dialog closes, while the box still holds the typed password that the
    // new hash is made from.
    strengthenStoredHash();
    QDialog::done(result);
}

void TFmLogin::strengthenStoredHash()
{
    // Only a sign-in knows the password a weak hash stands for, so only a sign-in can make
    // it again at the program's costs. Where it cannot be stored (read-only books, a
    // clerk's account on a server) the sign-in goes on, and the next one tries again.
    TDataModKvl *data = session().data();
    if (!PasswordHash::isWeak(m_stored) || !data || !data->ConKVL.isConnected())
        return;
    try {
        const QString stronger = PasswordHash::hashed(kllr->text().trimmed());
        // Matching on the old hash changes only rows that still hold it. When no row matched,
        // changes() is 0 and the old hash is kept in memory and in the session.
        Statement write(data->ConKVL, QStringLiteral("UPDATE PH SET pass=? WHERE pass=?"));
        write.bind(1, Value(stronger));
        write.bind(2, Value(m_stored));
        write.exec();
        if (data->ConKVL.changes() == 0)
            return;
        m_stored = stronger;
        // The session's copy follows, so a later check in this run compares against the hash now
        // stored.
        session().setLoginPassword(stronger);
    } catch (const DbError &) {}
}

void TFmLogin::done(int result)
{
    // Every close, whether from a button, reject() or the close box, passes through FormClose.
    FormClose(result);
}

void TFmLogin::reject()
{
    // Esc and reject() count as 取消 and end the program.
    done(mrAbort);
}

void TFmLogin::closeEvent(QCloseEvent *event)
{
    // The close box checks the password like 确定; the dialog stays when it does not match.
    event->ignore();
    // QDialog::done hides the dialog only when the password matched. Otherwise the ignored event
    // leaves it showing.
    done(mrCancel);
}

} // namespace kvl
