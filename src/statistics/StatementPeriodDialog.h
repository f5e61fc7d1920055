// The period of a statement of account: 起始日期 and 截止日期, asked before it prints.
#pragma once

#include <QDate>
#include <QDialog>

#include <optional>
#include <utility>

class QDateEdit;
class QPushButton;

namespace kvl {

class StatementPeriodDialog : public QDialog
{
    Q_OBJECT
public:
    StatementPeriodDialog(const QDate &from, const QDate &to, QWidget *parent = nullptr);

    // Runs the dialog through the modal runner; the period when the user confirmed it.
    static std::optional<std::pair<QDate, QDate>> ask(const QDate &from, const QDate &to, QWidget *parent);

    QDateEdit *qshrq;
    QDateEdit *jzhrq;
    QPushButton *RzBitBtn1;
    QPushButton *RzBitBtn2;
};

} // namespace kvl
