// 账龄分析: the documents open at an as-of date, per partner, in the stored age
// ranges, with totals; a double click opens the partner's business.
#pragma once

#include "AgingFilter.h"
#include "AgingRanges.h"
#include "StatisticsWindow.h"

#include <QHash>

#include <functional>

namespace kvl {

class TFMyw_tj_zl : public StatisticsWindow
{
    Q_OBJECT
public:
    explicit TFMyw_tj_zl(QWidget *parent = nullptr);

    static QString title() { return QStringLiteral("账龄分析"); }
    AgingFilter filter() const;
    const QList<AgingRange> &ranges() const { return m_ranges; }

    // 账龄区间: the ranges dialog; new ranges rebuild the columns and refresh.
    void BzlqjClick();
    // The double click on a partner's row: his open documents in 办理业务.
    void GridDblClick();

    // Who opens 办理业务 on a partner (the business window registers it): the main
    // window's panel and the partner's id.
    using BusinessOpener = std::function<void(QWidget *panel, qint64 partnerId)>;
    static void setBusinessOpener(BusinessOpener opener) { s_businessOpener = std::move(opener); }

protected:
    void runRefresh() override;
    ReportVariables reportVariables() const override;

private:
    // The columns of the ranges as they are stored now.
    void takeRanges(const QList<AgingRange> &ranges);

    QList<AgingRange> m_ranges;
    // The partners' credit limits as the last refresh read them: a row whose total is
    // over its partner's limit is shown in red.
    QHash<qint64, qint64> m_limits;

    static inline BusinessOpener s_businessOpener;
};

} // namespace kvl
