// A document as the clerk has typed it, in plain values, and what saving or
// deleting it came to. The windows build drafts from their datasets; the rules
// that read them never see a widget.
#pragma once

#include "DocumentKind.h"
#include "LineRules.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace kvl {

// One goods line of a shipment or purchase. A figure not typed is none.
struct DraftLine
{
    qint64 id = 0;      // the stored line it changes; 0 for a line new in this editing
    qint64 goodsId = 0; // 0: no goods chosen
    QString goodsName;  // as the line shows it: a line without a name has no goods, whatever its id
    std::optional<qint64> quantity;
    std::optional<qint64> price;
    std::optional<qint64> amount;
    QString remark;

    LineRules::Figures figures() const { return {quantity, price, amount}; }
};

struct DocumentDraft
{
    DocumentKind kind = DocumentKind::Shipment;
    qint64 id = 0; // the stored document; 0 for a new one
    qint64 partnerId = 0;
    QDate date;
    QString number; // as typed: trimmed here, refused when too long
    QString remark;
    std::optional<qint64> staffId;
    QList<DraftLine> lines; // a shipment's or purchase's goods, in the clerk's order
    QList<qint64> settles;  // a settlement's documents
    // What the settlement takes of each of its documents, positive, in the document's own
    // direction; a document not named here is taken for all that is open of it.
    QHash<qint64, qint64> settleAmounts;
    // The documents' numbers as the clerk saw them: a refusal names a document deleted
    // meanwhile by the number it had.
    QHash<qint64, QString> settleNumbers;
    // The money that changed hands: positive received from the partner, negative paid to
    // him. What the documents do not take of it stays open as his advance. None: exactly
    // the net of the documents, no advance.
    std::optional<qint64> money;
    // The stored document as its editor read it (RecordStamp): the save is refused when
    // another clerk changed or deleted it since. Empty: not compared.
    QByteArray stamp;
};

struct DocumentResult
{
    // Declined: the clerk answered No to a question; nothing was stored and nothing is shown.
    enum Outcome { Done, Refused, Declined, Failed } outcome = Done;
    qint64 id = 0;   // Done: the document's id
    QString number;  // Done: the number stored
    QString message; // Refused, Failed: the text to show
    QString field;   // where the cursor goes: a field of the lines, or of the header
    int line = -1;   // a refusal of the lines: the line (an index of the draft's lines)
    QByteArray stamp; // Done: the document as now stored, for the editor's next save
};

// The questions a rule may ask before it goes on; the window answers with a box.
struct Questions
{
    virtual ~Questions() = default;
    // True for 是.
    virtual bool ask(const QString &text) = 0;
};

} // namespace kvl
