// The server's sign-in dialog, laid out as the login dialog is.
#include "ServerLogin.h"

#include "HelpTopic.h"
#include "Messages.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "Zlogin.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kvl {

QString TFmServerLogin::caption()
{
    return QStringLiteral("登录服务器上的数据库");
}

// If `user` is given, focus starts in 密码 so the clerk types only the password; otherwise it starts
// in 用户名.
TFmServerLogin::TFmServerLogin(const QString &place, const QString &user, SignIn signIn, QWidget *parent)
    : QDialog(parent),
      Image1(new QLabel(this)),
      LabelPlace(new QLabel(QStringLiteral("数据库：") + place, this)),
      yhm(new QLineEdit(user, this)),
      kllr(new QLineEdit(this)),
      RzBitBtn1(new QPushButton(QStringLiteral("确定(&Yes)"), this)),
      Breturn(new QPushButton(QStringLiteral("取消(&Esc)"), this)),
      m_signIn(std::move(signIn))
{
    setObjectName(QStringLiteral("FmServerLogin"));
    HelpTopic::set(this, QStringLiteral("login.html"));
    setWindowTitle(caption());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    yhm->setObjectName(QStringLiteral("yhm"));
    yhm->setAccessibleName(QStringLiteral("用户名"));
    kllr->setObjectName(QStringLiteral("kllr"));
    kllr->setEchoMode(QLineEdit::Password);
    kllr->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    kllr->setAccessibleName(QStringLiteral("密码"));
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    Breturn->setObjectName(QStringLiteral("Breturn"));

    auto *form = new QFormLayout;
    form->addRow(LabelPlace);
    form->addRow(QStringLiteral("用户名"), yhm);
    form->addRow(QStringLiteral("密码"), kllr);
    TFmLogin::layOut(*this, Image1, form, RzBitBtn1, Breturn);
    (user.isEmpty() ? yhm : kllr)->setFocus();
}

// Returns `m_signedIn`, which only `done` sets, and only after the supplied sign-in returned an
// empty refusal; any other close leaves it false.
bool TFmServerLogin::ask(const QString &place, const QString &user, const SignIn &signIn, QWidget *parent)
{
    TFmServerLogin dialog(place, user, signIn, parent);
    ModalRunner::exec(dialog);
    return dialog.m_signedIn;
}

// Every close passes here. Any result other than mrYes closes at once; mrYes closes only after the
// checks below pass.
void TFmServerLogin::done(int result)
{
    if (result != mrYes) {
        QDialog::done(result);
        return;
    }
    // Trimmed, so a name of spaces counts as empty; the password is passed exactly as typed.
    const QString user = yhm->text().trimmed();
    if (user.isEmpty()) {
        Messages::warning(QStringLiteral("请录入用户名！"), this);
        yhm->setFocus();
        return;
    }
    // On a refusal the dialog stays open, and the password is selected so the next typing replaces
    // it.
    const QString refusal = m_signIn(user, kllr->text());
    if (!refusal.isEmpty()) {
        Messages::warning(refusal, this);
        kllr->setFocus();
        kllr->selectAll();
        return;
    }
    // Set before closing, so `ask` reads it once the modal run returns.
    m_signedIn = true;
    QDialog::done(result);
}

// Esc and the close box go through `done` with mrAbort, so they end the way 取消 does, without
// trying a sign-in.
void TFmServerLogin::reject()
{
    done(mrAbort);
}

} // namespace kvl
