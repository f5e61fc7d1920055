// The first start's question for the business's name, asked once over the main window
// of a file that still carries the stand-in name.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvl {

class BusinessNameDialog : public QDialog
{
    Q_OBJECT
public:
    static QString caption(); // "公司名称"

    explicit BusinessNameDialog(QWidget *parent = nullptr);

    // Asks when the data file still waits for the name; 确定 stores it (the status bar
    // follows), 取消 or Esc keep the stand-in. Either way the question is not asked again:
    // 数据库维护 changes the name later.
    static void askOnce(QWidget *parent);

    void accept() override;

    QLabel *Label1;
    QLineEdit *gsmc;
    QPushButton *BSave;
    QPushButton *BCancel;
};

} // namespace kvl
