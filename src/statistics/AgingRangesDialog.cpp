// The aging ranges dialog.
#include "AgingRangesDialog.h"

#include "CancelKey.h"
#include "DbError.h"
#include "DbErrorWarning.h"
#include "EnterAsTab.h"
#include "HelpTopic.h"
#include "Messages.h"
#include "ModalResult.h"
#include "ModalRunner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

AgingRangesDialog::AgingRangesDialog(Connection &conn, const QList<AgingRange> &ranges, QWidget *parent)
    : QDialog(parent), m_conn(conn)
{
    setObjectName(QStringLiteral("FMzlqj"));
    HelpTopic::set(this, QStringLiteral("aging.html"));
    setWindowTitle(QStringLiteral("账龄区间"));
    auto *outer = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral("单据的账龄为从制单日期到截止日期的天数。\n"
                                           "区间从0天开始，前后相接；最后一个区间的截止天数空着，表示“以上”。"),
                            this);
    outer->addWidget(hint);
    auto *rowsBox = new QWidget(this);
    // Row 0 of the grid holds the headings and range i sits in row i+1. The columns are caption,
    // start, dash, end and "天".
    m_rows = new QGridLayout(rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->addWidget(new QLabel(QStringLiteral("起始天数"), rowsBox), 0, 1, Qt::AlignCenter);
    m_rows->addWidget(new QLabel(QStringLiteral("截止天数"), rowsBox), 0, 3, Qt::AlignCenter);
    outer->addWidget(rowsBox);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf8(name));
        // Focusing a button then does not make it the default that Enter presses.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Badd = button("Badd", QStringLiteral("添加(&A)"));
    Bcut = button("Bcut", QStringLiteral("删除(&D)"));
    Bdefault = button("Bdefault", QStringLiteral("默认值(&M)"));
    buttons->addStretch(1);
    RzBitBtn1 = button("RzBitBtn1", QStringLiteral("确定(&Yes)"));
    RzBitBtn2 = button("RzBitBtn2", QStringLiteral("取消(&Esc)"));
    outer->addLayout(buttons);
    connect(Badd, &QPushButton::clicked, this, &AgingRangesDialog::BaddClick);
    connect(Bcut, &QPushButton::clicked, this, &AgingRangesDialog::BcutClick);
    connect(Bdefault, &QPushButton::clicked, this, &AgingRangesDialog::BdefaultClick);
    connect(RzBitBtn1, &QPushButton::clicked, this, &AgingRangesDialog::RzBitBtn1Click);
    // Cancel ends the dialog with mrCancel and stores nothing.
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    CancelKey::attach(RzBitBtn2, this);
    EnterAsTab::install(this);
    // This comes last because setRowTexts enables Badd and Bcut, which must exist by then.
    setRanges(ranges);
}

bool AgingRangesDialog::edit(Connection &conn, QWidget *parent)
{
    QList<AgingRange> ranges;
    try {
        // If loading fails, the error is shown, the dialog never opens, and the caller sees false,
        // the same as a cancel.
        ranges = AgingRanges::load(conn);
    } catch (const DbError &e) {
        WarnDbError(e, QStringLiteral("账龄区间"), parent);
        return false;
    }
    AgingRangesDialog d(conn, ranges, parent);
    // The result is true only when RzBitBtn1Click stored the ranges and ended with mrOk.
    return ModalRunner::exec(d) == mrOk;
}

QList<std::pair<QString, QString>> AgingRangesDialog::rows() const
{
    QList<std::pair<QString, QString>> out;
    // m_from and m_to are always the same length, and index i is row i.
    for (int i = 0; i < m_from.size(); ++i)
        out << std::pair{m_from[i]->text(), m_to[i]->text()};
    return out;
}

void AgingRangesDialog::setRanges(const QList<AgingRange> &ranges)
{
    QList<std::pair<QString, QString>> texts;
    for (const AgingRange &r : ranges)
        texts << std::pair{QString::number(r.from), r.to ? QString::number(*r.to) : QString()};
    setRowTexts(texts);
}

void AgingRangesDialog::setRowTexts(const QList<std::pair<QString, QString>> &texts)
{
    // Deleting the row widgets also takes them out of the grid. The headings in row 0 are not in
    // m_rowWidgets, so they stay.
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    m_from.clear();
    m_to.clear();
    QWidget *box = m_rows->parentWidget();
    for (int i = 0; i < texts.size(); ++i) {
        const QString caption = QStringLiteral("第%1区间").arg(i + 1);
        auto *label = new QLabel(caption, box);
        auto *from = new QLineEdit(texts[i].first, box);
        from->setObjectName(QStringLiteral("qsts%1").arg(i + 1));
        from->setAccessibleName(caption + QStringLiteral("起始天数"));
        auto *dash = new QLabel(QStringLiteral("－"), box);
        auto *to = new QLineEdit(texts[i].second, box);
        to->setObjectName(QStringLiteral("jzts%1").arg(i + 1));
        to->setAccessibleName(caption + QStringLiteral("截止天数"));
        to->setPlaceholderText(QStringLiteral("以上"));
        auto *days = new QLabel(QStringLiteral("天"), box);
        label->setBuddy(from);
        m_rows->addWidget(label, i + 1, 0);
        m_rows->addWidget(from, i + 1, 1);
        m_rows->addWidget(dash, i + 1, 2);
        m_rows->addWidget(to, i + 1, 3);
        m_rows->addWidget(days, i + 1, 4);
        m_rowWidgets << label << from << dash << to << days;
        m_from << from;
        m_to << to;
    }
    // The tab order runs start then end within a row, then on to the next row: row 1 start, row 1
    // end, row 2 start, and so on.
    QWidget *previous = nullptr;
    for (int i = 0; i < m_from.size(); ++i) {
        if (previous)
            setTabOrder(previous, m_from[i]);
        setTabOrder(m_from[i], m_to[i]);
        previous = m_to[i];
    }
    // Add is disabled at kMaxCount and Cut is disabled at one row, so at least one range always
    // remains.
    Badd->setEnabled(m_from.size() < AgingRanges::kMaxCount);
    Bcut->setEnabled(m_from.size() > 1);
    if (!m_from.isEmpty())
        m_from.first()->setFocus();
}

void AgingRangesDialog::BaddClick()
{
    if (m_from.size() >= AgingRanges::kMaxCount)
        return;
    QList<std::pair<QString, QString>> texts = rows();
    // The new range takes over the open end: the row before it gets an end for the user to set.
    texts << std::pair{QString(), QString()};
    setRowTexts(texts);
    // This puts the focus on the new row's start, replacing the first-row focus that setRowTexts
    // set.
    m_from.last()->setFocus();
}

void AgingRangesDialog::BcutClick()
{
    if (m_from.size() <= 1)
        return;
    // The texts are read before the rebuild, so the remaining rows keep what the user typed.
    QList<std::pair<QString, QString>> texts = rows();
    texts.removeLast();
    setRowTexts(texts);
}

void AgingRangesDialog::BdefaultClick()
{
    // The typed rows are replaced by the defaults, but nothing is stored until 确定.
    setRanges(AgingRanges::defaults());
}

void AgingRangesDialog::RzBitBtn1Click()
{
    QList<AgingRange> ranges;
    // parse returns an empty text on success and fills ranges; otherwise it returns the message to
    // show.
    const QString problem = AgingRanges::parse(rows(), &ranges);
    if (!problem.isEmpty()) {
        // The dialog stays open with the typed texts, so the user can correct them.
        Messages::warning(problem, this);
        return;
    }
    try {
        AgingRanges::save(m_conn, ranges);
    } catch (const DbError &e) {
        // A failed save also leaves the dialog open with its rows.
        WarnDbError(e, QStringLiteral("账龄区间"), this);
        return;
    }
    done(mrOk);
}

} // namespace kvl
