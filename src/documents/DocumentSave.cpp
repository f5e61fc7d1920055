// The save of a shipment or purchase: checks in the clerk's order, then one
// transaction for the counters, the header and every line.
#include "DocumentSave.h"

#include "CreditCheck.h"
#include "Dataset.h"
#include "DatasetFreeze.h"
#include "DocumentNumber.h"
#include "DocumentWrite.h"
#include "Messages.h"

#include <optional>

namespace kvl {

namespace {

const QString kGoods = QStringLiteral("kcsp_spmc");
const QString kGoodsId = QStringLiteral("kcsp_id");
const QString kQuantity = QStringLiteral("sl");
const QString kPrice = QStringLiteral("dj");
const QString kAmount = QStringLiteral("je");
const QString kRemark = QStringLiteral("备注");

bool blankText(const Value &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

bool nullOrZero(const Value &v)
{
    return v.isNull() || v.moneyUnits() == 0;
}

bool lineWithoutGoods(const Dataset &lines)
{
    return blankText(lines.value(kGoods)) || lines.value(kGoodsId).isNull();
}

bool blankLine(const Dataset &lines)
{
    return lineWithoutGoods(lines) && nullOrZero(lines.value(kQuantity)) && nullOrZero(lines.value(kPrice))
        && nullOrZero(lines.value(kAmount)) && blankText(lines.value(kRemark));
}

// A null figure counts as 0 and is written as 0, as the clerk sees it.
Money figure(Dataset &lines, const QString &field)
{
    if (!lines.value(field).isNull())
        return lines.value(field).asMoney();
    if (lines.state() == Dataset::State::Browse)
        lines.edit();
    lines.setValue(field, Value::money(0));
    return Money();
}

// Ends the line being typed: an edited line goes into the batch; the empty
// line a new document starts with counts as a line (and fails as one).
void settleCurrentLine(Dataset &lines)
{
    if (lines.state() == Dataset::State::Browse)
        return;
    if (lines.modified() || (lines.state() == Dataset::State::Insert && lines.recordCount() == 1))
        lines.post();
    else
        lines.cancel();
}

DocumentSaveResult refuse(Dataset &lines, const QString &message, int line, const QString &field, QWidget *parent)
{
    Messages::warning(message, parent);
    if (line >= 0 && line < lines.recordCount())
        lines.moveTo(line);
    if (lines.state() == Dataset::State::Browse && !lines.isEmpty())
        lines.edit();
    return {DocumentSaveResult::Refused, message, line, field};
}

constexpr Money kTotalLimit = Money::fromUnits(qint64(100000000) * kMoneyScale);

// Checks the lines in order; on success `total` holds the sum of the amounts.
std::optional<DocumentSaveResult> checkLines(Dataset &lines, qint64 *total, QWidget *parent)
{
    const QString noLines = QStringLiteral("请添加商品明细！");
    settleCurrentLine(lines);
    lines.first();
    if (lines.isEmpty())
        return refuse(lines, noLines, -1, kGoods, parent);
    if (lines.recordCount() >= 2) {
        lines.last();
        if (blankLine(lines))
            lines.deleteRecord();
    }
    MoneySum sum;
    for (int i = 0; i < lines.recordCount(); ++i) {
        lines.moveTo(i);
        if (lineWithoutGoods(lines))
            return refuse(lines, QStringLiteral("请选择商品资料！"), i, kGoods, parent);
        if (figure(lines, kQuantity) <= Money())
            return refuse(lines, QStringLiteral("数量要大于０，请录入正确的数量！"), i, kQuantity, parent);
        if (figure(lines, kPrice) <= Money())
            return refuse(lines, QStringLiteral("商品单价要大于０，请录入正确的单价！"), i, kPrice, parent);
        sum += figure(lines, kAmount);
        if (lines.state() != Dataset::State::Browse && lines.modified())
            lines.post();
    }
    const int last = lines.recordCount() - 1;
    // A total that left the range, either way, is beyond what the system allows.
    if (sum.total() && *sum.total() <= Money())
        return refuse(lines, QStringLiteral("合计金额要大于０，请录入正确的金额！"), last, kAmount, parent);
    if (!sum.total() || *sum.total() > kTotalLimit)
        return refuse(lines, QStringLiteral("合计金额超出系统充许范围，请录入正确的数量和单价！"), last, kAmount,
                      parent);
    if (lines.isEmpty())
        return refuse(lines, noLines, -1, kGoods, parent);
    *total = sum.total()->units();
    return std::nullopt;
}

} // namespace

std::optional<DocumentSaveResult> WriteHeaderTexts(Dataset &header, const DocumentEntry &entry, QWidget *parent)
{
    const QString number = entry.number.trimmed();
    const QString tooLong = DocumentNumberProblem(number);
    if (!tooLong.isEmpty()) {
        Messages::warning(tooLong, parent);
        return DocumentSaveResult{DocumentSaveResult::Refused, tooLong, -1, QStringLiteral("单号")};
    }
    header.setValue(QStringLiteral("单号"), number);
    const QString remark = entry.remark.trimmed();
    header.setValue(QStringLiteral("备注"), remark.isEmpty() ? Value() : Value(remark));
    return std::nullopt;
}

DocumentSaveResult SaveDocument(Dataset &header, Dataset &lines, const DocumentEntry &entry, QWidget *parent)
{
    if (!header.modified()) {
        header.cancel();
        return {};
    }
    DatasetFreeze frozen(lines);
    qint64 total = 0;
    if (std::optional<DocumentSaveResult> refused = checkLines(lines, &total, parent))
        return *refused;
    // A document without a date would drop out of every list that starts from a date.
    if (!entry.date.isValid()) {
        const QString message = QStringLiteral("请录入制单日期！");
        Messages::warning(message, parent);
        return {DocumentSaveResult::Refused, message, -1, QStringLiteral("制单日期")};
    }

    if (std::optional<DocumentSaveResult> refused = WriteHeaderTexts(header, entry, parent))
        return *refused;
    if (entry.staffName.trimmed().isEmpty() && !header.value(QStringLiteral("xszg_id")).isNull())
        header.setValue(QStringLiteral("xszg_id"), Value());

    const bool shipment = entry.kind == DocumentKind::Shipment;
    const qint64 partnerId = header.state() == Dataset::State::Insert ? entry.partnerId : header.value(QStringLiteral("dw_id")).toInt();
    if (shipment && !ShipmentWithinCreditLimit(header, partnerId, total, parent))
        return {DocumentSaveResult::Refused, QString(), -1, QString()};
    return WriteDocument(header, lines, DocumentNumberedRow(entry.kind), [&](bool isNew) {
        header.setValue(QStringLiteral("类别"), DocumentKindName(entry.kind));
        header.setValue(QStringLiteral("应收款金额（出货）"), Value::money(shipment ? total : 0));
        header.setValue(QStringLiteral("结帐、应付款金额（进货）"), Value::money(shipment ? 0 : total));
        header.setValue(QStringLiteral("结帐"), Value::boolean(false));
        if (isNew) {
            header.setValue(QStringLiteral("制单日期"), Value::dateTime(entry.date.startOfDay()));
            header.setValue(QStringLiteral("dw_id"), Value::integer(entry.partnerId));
        }
    }, parent);
}

} // namespace kvl
