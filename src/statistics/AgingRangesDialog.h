// 账龄区间: the age ranges of the aging analysis, one row per range (起始天数 and
// 截止天数, the last one's end blank for "and older"); stored into the data file
// only when they make one unbroken run from 0 days on.
#pragma once

#include "AgingRanges.h"

#include <QDialog>
#include <QList>

#include <utility>

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace kvl {

class Connection;

class AgingRangesDialog : public QDialog
{
    Q_OBJECT
public:
    AgingRangesDialog(Connection &conn, const QList<AgingRange> &ranges, QWidget *parent = nullptr);

    // Runs the dialog through the modal runner; true when new ranges were stored.
    static bool edit(Connection &conn, QWidget *parent);

    // The texts of every row, as typed.
    QList<std::pair<QString, QString>> rows() const;
    QLineEdit *fromEdit(int row) const { return m_from.value(row); }
    QLineEdit *toEdit(int row) const { return m_to.value(row); }
    int rowCount() const { return int(m_from.size()); }

    void BaddClick();
    void BcutClick();
    void BdefaultClick();
    // 确定: checks, stores and closes, or says what is wrong and keeps the dialog open.
    void RzBitBtn1Click();

    QPushButton *Badd;
    QPushButton *Bcut;
    QPushButton *Bdefault;
    QPushButton *RzBitBtn1;
    QPushButton *RzBitBtn2;

private:
    void setRanges(const QList<AgingRange> &ranges);
    void setRowTexts(const QList<std::pair<QString, QString>> &texts);

    Connection &m_conn;
    QGridLayout *m_rows;
    QList<QLineEdit *> m_from;
    QList<QLineEdit *> m_to;
    QList<QWidget *> m_rowWidgets;
};

} // namespace kvl
