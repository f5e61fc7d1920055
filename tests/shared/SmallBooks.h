// Small books written through the program's own rules, the same on the file and on a
// server: partners 1 and 2, one goods item; 1 shipment CH00000001 of partner 1 (20.00,
// 2 x 10.00), 2 purchase JH00000001 of partner 1 (5.00), 3 shipment CH00000002 of partner 2
// (30.00), 4 settlement 结00000001 of partner 1 receiving 25.00 for both of his (1 settled
// whole, 10.00 left as his advance), 5 shipment CH00000003 of partner 1 (30.00), open.
#pragma once

#include "Connection.h"
#include "DocumentNumber.h"
#include "DocumentRules.h"

namespace kvl::test {

constexpr qint64 kUnit = 10000; // one yuan, or one of a quantity

struct AnswerYes : Questions
{
    bool ask(const QString &) override { return true; }
};

inline DraftLine goodsLine(qint64 sl, qint64 dj, qint64 je)
{
    DraftLine l;
    l.goodsId = 1;
    l.goodsName = QStringLiteral("绿茶");
    l.quantity = sl;
    l.price = dj;
    l.amount = je;
    return l;
}

inline DocumentDraft smallDraft(DocumentKind kind, qint64 partner, QList<DraftLine> lines)
{
    DocumentDraft d;
    d.kind = kind;
    d.partnerId = partner;
    d.date = QDate(2026, 5, 6);
    d.lines = std::move(lines);
    return d;
}

inline void writeSmallBooks(Connection &c)
{
    constexpr qint64 U = kUnit;
    c.exec(QStringLiteral(
        "INSERT INTO 往来单位 (id, 单位编号, 单位名称) VALUES (1, 'A1', '华东商行'), (2, 'A2', '华南商行');"
        "INSERT INTO 商品资料 (id, 商品编号, 商品名称) VALUES (1, 'S1', '绿茶');"
        "UPDATE PH SET dw=2, sp=1"));
    AnswerYes yes;
    const auto save = [&](DocumentDraft d) {
        d.number = ProposeDocumentNumber(c, d.kind);
        const DocumentResult r =
            d.kind == DocumentKind::Settlement ? SaveSettlementDocument(c, d) : SaveGoodsDocument(c, d, yes);
        if (r.outcome != DocumentResult::Done)
            qFatal("not saved: %s", qPrintable(r.message));
    };
    save(smallDraft(DocumentKind::Shipment, 1, {goodsLine(2 * U, 10 * U, 20 * U)}));
    save(smallDraft(DocumentKind::Purchase, 1, {goodsLine(U, 5 * U, 5 * U)}));
    save(smallDraft(DocumentKind::Shipment, 2, {goodsLine(U, 30 * U, 30 * U)}));
    DocumentDraft settlement = smallDraft(DocumentKind::Settlement, 1, {});
    settlement.settles = {1, 2};
    settlement.money = 25 * U;
    save(settlement);
    save(smallDraft(DocumentKind::Shipment, 1, {goodsLine(3 * U, 10 * U, 30 * U)}));
}

} // namespace kvl::test
