// The dialog of one clerk's account.
#include "ClerkDialog.h"

#include "FormDialog.h"
#include "HelpTopic.h"
#include "Messages.h"
#include "ServerClerks.h"

#include <QComboBox>
#include <QLineEdit>

namespace kvl {

namespace {

// Shared maker for the three line edits. The 220-pixel minimum keeps the form's boxes an even
// width.
QLineEdit *box(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(220);
    return e;
}

} // namespace

// An empty `name` selects add mode (m_new). That flag then decides the title, the editable fields,
// the password label and the first focus.
TFMczy::TFMczy(Connection &server, const QString &name, QWidget *parent)
    : QDialog(parent),
      yhm(box("yhm", this)),
      js(new QComboBox(this)),
      kl(box("kl", this)),
      kl2(box("kl2", this)),
      BOk(new QPushButton(QStringLiteral("确定(&Y)"), this)),
      Breturn(new QPushButton(QStringLiteral("取消(&Esc)"), this)),
      m_server(server),
      m_new(name.isEmpty())
{
    setObjectName(QStringLiteral("FMczy"));
    HelpTopic::set(this, QStringLiteral("maintenance.html"));
    setWindowTitle(m_new ? QStringLiteral("增加操作员") : QStringLiteral("重设口令"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    js->setObjectName(QStringLiteral("js"));
    js->addItem(ClerkRoleName(ClerkRole::Clerk), int(ClerkRole::Clerk));
    js->addItem(ClerkRoleName(ClerkRole::Manager), int(ClerkRole::Manager));
    yhm->setText(name);
    yhm->setMaxLength(63);
    // For an existing clerk, the name is read-only and the role is disabled, so only the password
    // can change.
    yhm->setReadOnly(!m_new);
    js->setEnabled(m_new);
    for (QLineEdit *e : {kl, kl2}) {
        e->setEchoMode(QLineEdit::Password);
        // 42 is the character code of '*', so typed passwords show as asterisks.
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    }
    auto *form = new QFormLayout;
    const std::pair<QWidget *, QString> rows[] = {{yhm, QStringLiteral("用户名")},
                                                  {js, QStringLiteral("角色")},
                                                  {kl, m_new ? QStringLiteral("口令") : QStringLiteral("新口令")},
                                                  {kl2, QStringLiteral("再录一次")}};
    for (const auto &[w, label] : rows) {
        w->setAccessibleName(label);
        form->addRow(label, w);
    }
    LayOutFormDialog(*this, form, BOk, Breturn);
    (m_new ? yhm : kl)->setFocus();
}

// OK closes the dialog only when save() succeeds. Any other result closes it at once.
void TFMczy::done(int result)
{
    if (result == mrOk && !save())
        return;
    QDialog::done(result);
}

// Calls add or resetPassword on the server connection. On a refusal, r.field picks the box to
// focus: "name" gives yhm, "password2" gives kl2 (cleared so it is retyped), and any other value
// gives kl.
bool TFMczy::save()
{
    const ClerkResult r =
        m_new ? ServerClerks::add(m_server, yhm->text(), ClerkRole(js->currentData().toInt()), kl->text(), kl2->text())
              : ServerClerks::resetPassword(m_server, yhm->text(), kl->text(), kl2->text());
    if (r.done)
        return true;
    Messages::warning(r.message, this);
    QLineEdit *at = r.field == QLatin1String("name") ? yhm : r.field == QLatin1String("password2") ? kl2 : kl;
    if (r.field == QLatin1String("password2"))
        kl2->clear();
    at->setFocus();
    at->selectAll();
    return false;
}

} // namespace kvl
