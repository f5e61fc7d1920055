// The small dialogs of the maintenance dialog laid out alike: a form of boxes over its
// two buttons 确定 and 取消 (named BOk and Breturn), the dialog fixed to its size, Enter
// moving on as Tab does and Esc as 取消; 确定 and 取消 end in the dialog's done().
#pragma once

#include "CancelKey.h"
#include "EnterAsTab.h"
#include "ModalResult.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

inline void LayOutFormDialog(QDialog &dialog, QFormLayout *form, QPushButton *ok, QPushButton *cancel)
{
    ok->setObjectName(QStringLiteral("BOk"));
    cancel->setObjectName(QStringLiteral("Breturn"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {ok, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(mrCancel); });
    EnterAsTab::install(&dialog);
    CancelKey::attach(cancel, &dialog);
}

} // namespace kvl
