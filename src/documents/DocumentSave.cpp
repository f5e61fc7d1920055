// The editors' side of a save: the draft built from their datasets, the rules'
// answer shown, and the datasets brought to the file after a save.
#include "DocumentSave.h"

#include "BoxQuestions.h"
#include "Dataset.h"
#include "DocumentRules.h"
#include "DocumentStart.h"
#include "Messages.h"
#include "Tables.h"

namespace kvl {

namespace {

const QString kLineId = Kcmx::id;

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

std::optional<qint64> figureAt(const Dataset &lines, int row, const QString &field)
{
    const Value v = lines.valueAt(row, lines.fieldIndex(field));
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.moneyUnits());
}

QList<DraftLine> draftLines(const Dataset &lines)
{
    QList<DraftLine> out;
    for (int i = 0; i < lines.recordCount(); ++i) {
        DraftLine l;
        l.id = lines.valueAt(i, lines.fieldIndex(kLineId)).toInt();
        l.goodsId = lines.valueAt(i, lines.fieldIndex(Kcmx::goodsId)).toInt();
        l.goodsName = lines.valueAt(i, lines.fieldIndex(QStringLiteral("kcsp_spmc"))).toString();
        l.quantity = figureAt(lines, i, Kcmx::quantity);
        l.price = figureAt(lines, i, Kcmx::price);
        l.amount = figureAt(lines, i, Kcmx::amount);
        l.remark = lines.valueAt(i, lines.fieldIndex(Kcmx::note)).toString();
        out << l;
    }
    return out;
}

} // namespace

namespace DocumentSaving {

bool unchanged(Dataset &header, DocumentSaveResult *result)
{
    if (header.modified())
        return false;
    header.cancel();
    *result = {};
    return true;
}

DocumentDraft headerDraft(Dataset &header, const DocumentEntry &entry)
{
    const bool isNew = header.state() == Dataset::State::Insert;
    DocumentDraft d;
    d.kind = entry.kind;
    d.id = isNew ? 0 : header.value(Sfk::id).toInt();
    d.partnerId = isNew ? entry.partnerId : header.value(Sfk::partnerId).toInt();
    d.date = entry.date;
    d.number = entry.number;
    d.remark = entry.remark;
    d.stamp = isNew ? QByteArray() : entry.stamp;
    // An emptied staff box clears the staff member; otherwise the one the picker chose
    // now, or the one the document had.
    const Value held = header.value(Sfk::staffId);
    if (!entry.staffName.trimmed().isEmpty()) {
        if (entry.staffId > 0)
            d.staffId = entry.staffId;
        else if (!held.isNull())
            d.staffId = held.toInt();
    }
    return d;
}

DocumentSaveResult shown(const DocumentResult &r, QWidget *parent)
{
    switch (r.outcome) {
    case DocumentResult::Done:
        return {DocumentSaveResult::Saved, QString(), -1, QString(), r.stamp};
    case DocumentResult::Declined:
        return {DocumentSaveResult::Refused, QString(), -1, QString()};
    case DocumentResult::Refused:
    case DocumentResult::Failed:
        break;
    }
    Messages::warning(r.message, parent);
    return {r.outcome == DocumentResult::Refused ? DocumentSaveResult::Refused : DocumentSaveResult::Failed, r.message,
            r.line, r.field};
}

DocumentSaveResult finish(Dataset &header, Dataset &details, const DocumentDraft &draft, const DocumentResult &r,
                          void (*openDetails)(Dataset &, qint64), QWidget *parent)
{
    DocumentSaveResult shownResult = shown(r, parent);
    if (r.outcome == DocumentResult::Refused || header.state() == Dataset::State::Browse)
        return shownResult;
    // The checks passed: the header shows the number and remark as they were meant to be stored.
    header.setValue(Sfk::number, draft.number.trimmed());
    const QString remark = draft.remark.trimmed();
    header.setValue(Sfk::note, remark.isEmpty() ? Value() : Value(remark));
    if (r.outcome != DocumentResult::Done)
        return shownResult;
    if (header.state() == Dataset::State::Insert)
        header.setValue(Sfk::id, Value::integer(r.id));
    header.postWritten();
    openDetails(details, r.id);
    // Reading them again began an edit the clerk never asked for.
    if (details.state() != Dataset::State::Browse)
        details.cancel();
    return shownResult;
}

} // namespace DocumentSaving

DocumentSaveResult SaveDocument(Dataset &header, Dataset &lines, const DocumentEntry &entry, QWidget *parent)
{
    DocumentSaveResult result;
    if (DocumentSaving::unchanged(header, &result))
        return result;
    settleCurrentLine(lines);
    DocumentDraft draft = DocumentSaving::headerDraft(header, entry);
    draft.lines = draftLines(lines);
    BoxQuestions questions(parent);
    const DocumentResult r = SaveGoodsDocument(header.connection(), draft, questions);
    result = DocumentSaving::finish(header, lines, draft, r, OpenDocumentLines, parent);
    if (r.outcome == DocumentResult::Refused && r.line >= 0 && r.line < lines.recordCount()) {
        lines.moveTo(r.line);
        lines.edit();
    }
    return result;
}

} // namespace kvl
