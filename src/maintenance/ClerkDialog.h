// 增加操作员 and 重设口令 of 数据库维护's page 操作员: the clerk's name and role (when he is
// new), his password typed twice. 确定 hands them to the clerks' rules on the books'
// server; a refusal is shown with the cursor in its box and the dialog stays open.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kvl {

class Connection;

class TFMczy : public QDialog
{
    Q_OBJECT
public:
    // A new clerk when `name` is empty; else a new password for the clerk `name`.
    TFMczy(Connection &server, const QString &name, QWidget *parent = nullptr);

    void done(int result) override;

    QLineEdit *yhm;
    QComboBox *js;
    QLineEdit *kl;
    QLineEdit *kl2;
    QPushButton *BOk;
    QPushButton *Breturn;

private:
    bool save();

    Connection &m_server;
    bool m_new;
};

} // namespace kvl
