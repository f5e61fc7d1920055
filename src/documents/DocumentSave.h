// The editors' side of saving a document: the draft built from their datasets,
// the rules (DocumentRules) run on it, their answer shown.
#pragma once

#include "DocumentDraft.h"
#include "DocumentKind.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace kvl {

class Dataset;

// What the editor's boxes hold when the save starts.
struct DocumentEntry
{
    DocumentKind kind = DocumentKind::Shipment;
    qint64 partnerId = 0;   // the business window's partner, written to a new document
    QDate date;             // the date box, written to a new document
    QString number;         // the 单号 box
    QString staffName;      // the 员工姓名 box: empty clears the staff member
    QString remark;         // the 备注 box
    qint64 staffId = 0;     // the staff member the settlement editor's picker chose; 0: none chosen
    QByteArray stamp;       // the stored document as the editor read it (RecordStamp); empty for a new one
};

struct DocumentSaveResult
{
    enum Outcome { Saved, Unchanged, Refused, Failed } outcome = Unchanged;
    QString message;  // the warning shown (empty for Saved and Unchanged)
    int line = -1;    // the offending line for a refusal of the lines
    QString field;    // where the cursor goes: a field of the lines, or "单号" of the header
    QByteArray stamp; // Saved: the document as now stored, for a later save from the same editor
    bool closes() const { return outcome == Saved || outcome == Unchanged; }
};

// `header` stands on the document (Insert for a new one, Edit otherwise),
// `lines` holds its goods lines in batch mode. The document is built from them
// and `entry` and saved by the rules; the warning or question is shown here.
// A refusal or a failure leaves both datasets as typed (only the line being
// typed is ended, and the cursor put on the refused line); a save brings them
// to what the file now holds: the header read back, the lines read again.
DocumentSaveResult SaveDocument(Dataset &header, Dataset &lines, const DocumentEntry &entry,
                                QWidget *parent = nullptr);

namespace DocumentSaving {

// Both editors' saves start here: an unchanged header closes as it is (and
// `result` says so); otherwise the header's part of the draft, the staff member
// as the editor's box and picker leave it.
bool unchanged(Dataset &header, DocumentSaveResult *result);
DocumentDraft headerDraft(Dataset &header, const DocumentEntry &entry);

// The rules' answer taken in: a refusal or failure shown; once the checks passed,
// the number and remark shown trimmed; after a save the header read back as
// stored and the details (`openDetails`) read again.
DocumentSaveResult finish(Dataset &header, Dataset &details, const DocumentDraft &draft, const DocumentResult &r,
                          void (*openDetails)(Dataset &, qint64), QWidget *parent);

} // namespace DocumentSaving

} // namespace kvl
