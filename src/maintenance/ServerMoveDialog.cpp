// The dialog of 迁移到服务器.
#include "ServerMoveDialog.h"

#include "FormDialog.h"
#include "HelpTopic.h"
#include "MaintenanceBoxes.h"
#include "Messages.h"
#include "ModalResult.h"
#include "ProgramSession.h"
#include "ServerBooks.h"

#include <QIntValidator>
#include <QLineEdit>

namespace kvl {

namespace {

QLineEdit *box(const char *name, const QString &label, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(label);
    return e;
}

} // namespace

// The port starts at 5432, PostgreSQL's usual port, and the validator limits it to 1–65535. Every
// box carries its label as its accessible name, which the form and the warnings in move() reuse.
TFMfwq::TFMfwq(Connection &file, QWidget *parent)
    : QDialog(parent),
      fwq(box("fwq", QStringLiteral("服务器"), this)),
      dk(box("dk", QStringLiteral("端口"), this)),
      sjk(box("sjk", QStringLiteral("数据库"), this)),
      yhm(box("yhm", QStringLiteral("用户名"), this)),
      kl(box("kl", QStringLiteral("密码"), this)),
      BOk(new QPushButton(QStringLiteral("迁移(&Y)"), this)),
      Breturn(new QPushButton(QStringLiteral("取消(&Esc)"), this)),
      m_file(file)
{
    setObjectName(QStringLiteral("FMfwq"));
    HelpTopic::set(this, QStringLiteral("maintenance.html"));
    setWindowTitle(QStringLiteral("迁移到服务器"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dk->setText(QStringLiteral("5432"));
    dk->setValidator(new QIntValidator(1, 65535, dk));
    kl->setEchoMode(QLineEdit::Password);
    kl->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    auto *form = new QFormLayout;
    for (QLineEdit *e : {fwq, dk, sjk, yhm, kl}) {
        e->setMinimumWidth(260);
        form->addRow(e->accessibleName(), e);
    }
    LayOutFormDialog(*this, form, BOk, Breturn);
    fwq->setFocus();
}

// Trims every field except the password. An empty port becomes 0 through toInt().
ServerSettings TFMfwq::typed() const
{
    ServerSettings s;
    s.host = fwq->text().trimmed();
    s.port = dk->text().toInt();
    s.database = sjk->text().trimmed();
    s.user = yhm->text().trimmed();
    s.password = kl->text();
    return s;
}

// OK starts the move. A declined, invalid or failed move leaves the dialog open. Once m_moved is
// set, OK closes without moving again.
void TFMfwq::done(int result)
{
    if (result == mrOk && !m_moved) {
        move();
        if (!m_moved)
            return;
    }
    QDialog::done(result);
}

// Checks in order that server, port, database and user are filled in, and focuses the first empty
// box. The password may be empty. Only after the user confirms do the progress window and the move
// begin. The boxes object then shows the result and brings back the data module if it was
// released.
void TFMfwq::move()
{
    const ServerSettings target = typed();
    for (QLineEdit *e : {fwq, dk, sjk, yhm}) {
        if (e->text().trimmed().isEmpty()) {
            Messages::warning(QStringLiteral("请录入%1！").arg(e->accessibleName()), this);
            e->setFocus();
            return;
        }
    }
    MaintenanceBoxes boxes(this);
    if (!boxes.ask(QStringLiteral("把本机的全部数据迁移到服务器“%1:%2”上的数据库“%3”吗？\r\r"
                                  "迁移以后，本机和其他电脑都登录服务器上的这个数据库工作。")
                       .arg(target.host)
                       .arg(target.port)
                       .arg(target.database)))
        return;
    boxes.progress(QStringLiteral("正在迁移数据，请稍候......"));
    const MaintenanceResult r = MoveBooksToServerAt(m_file, target, session().dataDir());
    // Only a Done outcome counts as moved. Any other outcome keeps the dialog open for another
    // try.
    m_moved = r.outcome == MaintenanceResult::Done;
    boxes.show(r);
}

} // namespace kvl
