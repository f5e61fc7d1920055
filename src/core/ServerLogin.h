// The sign-in of a clerk when the books are on a server: the program's picture, the
// server named, 用户名 and 密码, 确定 and 取消. 确定 tries the sign-in the caller supplies;
// its refusal is shown and the dialog stays, so the clerk can type again.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvl {

class TFmServerLogin : public QDialog
{
    Q_OBJECT
public:
    static QString caption(); // "登录服务器上的数据库"

    // Signs in as `user` with `password`: empty when it worked, else the text to show.
    using SignIn = std::function<QString(const QString &user, const QString &password)>;

    TFmServerLogin(const QString &place, const QString &user, SignIn signIn, QWidget *parent = nullptr);

    // Shows the dialog modally (through the modal runner). True once a sign-in worked;
    // false when the clerk gave up (取消, Esc, the close box): the program is to end.
    static bool ask(const QString &place, const QString &user, const SignIn &signIn, QWidget *parent = nullptr);

    void done(int result) override;
    void reject() override;

    QLabel *Image1;
    QLabel *LabelPlace;
    QLineEdit *yhm;
    QLineEdit *kllr;
    QPushButton *RzBitBtn1;
    QPushButton *Breturn;

private:
    SignIn m_signIn;
    bool m_signedIn = false;
};

} // namespace kvl
