/*
 * Asks for the business's name in a modal dialog and writes it to the data file. accept checks the
 * typed text with BusinessName::problem, then writes the name and the mark that the question was
 * asked in one transaction. Only after the commit does it update the CompanyName global and emit
 * companyNameChanged, so listeners such as the status bar read the stored name. askOnce shows the
 * dialog only when BusinessName::questionDue says so. When the clerk cancels, askOnce still writes
 * the asked mark, so the question is not shown again.
 */
#include "BusinessNameDialog.h"

#include "AppEvents.h"
#include "BusinessName.h"
#include "CancelKey.h"
#include "DbErrorWarning.h"
#include "EnterAsTab.h"
#include "FreshDataFile.h"
#include "Messages.h"
#include "ModalRunner.h"
#include "ProgramValues.h"
#include "datakvl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

QString BusinessNameDialog::caption()
{
    return QStringLiteral("公司名称");
}

BusinessNameDialog::BusinessNameDialog(QWidget *parent)
    : QDialog(parent),
      Label1(new QLabel(QStringLiteral("请录入贵公司的名称，它显示在状态栏上，并打印在每张报表上。\n"
                                       "以后可以在“数据库维护”里修改。"),
                        this)),
      gsmc(new QLineEdit(this)),
      BSave(new QPushButton(QStringLiteral("确定(&Yes)"), this)),
      BCancel(new QPushButton(QStringLiteral("取消(&Esc)"), this))
{
    setObjectName(QStringLiteral("BusinessNameDialog"));
    setWindowTitle(caption());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBuddy(gsmc);
    gsmc->setObjectName(QStringLiteral("gsmc"));
    gsmc->setAccessibleName(caption());
    gsmc->setMinimumWidth(360);
    BSave->setObjectName(QStringLiteral("BSave"));
    BCancel->setObjectName(QStringLiteral("BCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BSave);
    buttons->addWidget(BCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 10);
    layout->setSpacing(10);
    layout->addWidget(Label1);
    layout->addWidget(gsmc);
    layout->addLayout(buttons);
    // A fixed-size constraint makes the dialog take the layout's size hint and keeps the user from
    // resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTab::install(this);
    CancelKey::attach(BCancel, this);
    gsmc->setFocus();
}

void BusinessNameDialog::accept()
{
    // A rejected name keeps the dialog open with the text selected, so the clerk can retype it at
    // once.
    if (const QString problem = BusinessName::problem(gsmc->text()); !problem.isEmpty()) {
        Messages::warning(problem, this);
        gsmc->setFocus();
        gsmc->selectAll();
        return;
    }
    try {
        // commit is reached only when both the name and the asked mark were written, so the two
        // are stored together.
        Transaction tr(DataModKvl->ConKVL);
        BusinessName::write(DataModKvl->ConKVL, gsmc->text());
        BusinessName::markAsked(DataModKvl->ConKVL);
        tr.commit();
    } catch (const DbError &e) {
        // The dialog stays with what was typed.
        WarnDbError(e, QString(), this);
        return;
    }
    // The global takes the trimmed text and is set only after a successful commit, so it never
    // shows a name the file lacks.
    CompanyName = gsmc->text().trimmed();
    emit AppEvents::instance()->companyNameChanged();
    QDialog::accept();
}

void BusinessNameDialog::askOnce(QWidget *parent)
{
    // Without a data module or a connection there is nothing to ask about, and nothing is shown.
    if (!DataModKvl || !DbConnected)
        return;
    try {
        if (!BusinessName::questionDue(DataModKvl->ConKVL, FreshDataFile::defaultCompanyName()))
            return;
    } catch (const DbError &) {
        // A file that cannot say leaves the question to 数据库维护.
        return;
    }
    BusinessNameDialog dialog(parent);
    // On Accepted, accept has already stored the asked mark, so only the cancel path writes it
    // here.
    if (ModalRunner::exec(dialog) == QDialog::Accepted)
        return;
    try {
        BusinessName::markAsked(DataModKvl->ConKVL);
    } catch (const DbError &e) {
        WarnDbError(e, QString(), parent);
    }
}

} // namespace kvl
