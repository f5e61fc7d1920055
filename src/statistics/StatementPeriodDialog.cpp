// The statement's period dialog.
#include "StatementPeriodDialog.h"

#include "CancelKey.h"
#include "EnterAsTab.h"
#include "HelpTopic.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "StatementOfAccount.h"
#include "WindowParts.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kvl {

StatementPeriodDialog::StatementPeriodDialog(const QDate &from, const QDate &to, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FMdzd"));
    HelpTopic::set(this, QStringLiteral("statement.html"));
    setWindowTitle(StatementTitle());
    auto *grid = new QGridLayout(this);
    qshrq = MakeDatePicker(this, "qshrq");
    jzhrq = MakeDatePicker(this, "jzhrq");
    qshrq->setDate(from);
    jzhrq->setDate(to);
    int row = 0;
    // The caption of each picker is its buddy, so the label's mnemonic leads to that picker. The
    // dates take rows 0 and 1, which leaves `row` at 2 for the buttons.
    for (auto [box, caption] : {std::pair{qshrq, QStringLiteral("起始日期")}, std::pair{jzhrq, QStringLiteral("截止日期")}}) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(box);
        grid->addWidget(l, row, 0, Qt::AlignRight);
        grid->addWidget(box, row++, 1);
    }
    RzBitBtn1 = new QPushButton(QStringLiteral("确定(&Yes)"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    // With auto-default off, Enter presses neither button; EnterAsTab turns it into a move to the
    // next control.
    RzBitBtn1->setAutoDefault(false);
    RzBitBtn2 = new QPushButton(QStringLiteral("取消(&Esc)"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn1);
    buttons->addWidget(RzBitBtn2);
    grid->addLayout(buttons, row, 0, 1, 2);
    // The result codes set here are what the modal runner hands back to ask().
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // RzBitBtn2 gets the cancel key, as its caption (Esc) says.
    CancelKey::attach(RzBitBtn2, this);
    EnterAsTab::install(this);
    // The focus goes from the start date to the end date and then to the confirm button.
    setTabOrder(qshrq, jzhrq);
    setTabOrder(jzhrq, RzBitBtn1);
}

std::optional<std::pair<QDate, QDate>> StatementPeriodDialog::ask(const QDate &from, const QDate &to, QWidget *parent)
{
    StatementPeriodDialog d(from, to, parent);
    // Any result other than mrOk gives no period. The dates are read as the user left them, with
    // no check of their order.
    if (ModalRunner::exec(d) != mrOk)
        return std::nullopt;
    return std::pair{d.qshrq->date(), d.jzhrq->date()};
}

} // namespace kvl
