// 迁移到服务器: where the books are to go (服务器, 端口, 数据库, 用户名, 密码); 确定 asks,
// then moves them (MoveBooksToServerAt) and shows what came of it. The dialog stays open
// after a refusal, so the manager can mend what he typed.
#pragma once

#include "ServerLink.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kvl {

class Connection;

class TFMfwq : public QDialog
{
    Q_OBJECT
public:
    // `file`: the connection to the data file whose books move.
    TFMfwq(Connection &file, QWidget *parent = nullptr);

    // What the boxes name; the password as typed.
    ServerSettings typed() const;
    // True once the books were moved: the program is to end and start on the server.
    bool moved() const { return m_moved; }

    void done(int result) override;

    QLineEdit *fwq;
    QLineEdit *dk;
    QLineEdit *sjk;
    QLineEdit *yhm;
    QLineEdit *kl;
    QPushButton *BOk;
    QPushButton *Breturn;

private:
    void move();

    Connection &m_file;
    bool m_moved = false;
};

} // namespace kvl
