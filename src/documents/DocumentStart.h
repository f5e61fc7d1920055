// What the business window's commands prepare before an editor opens: the
// header row of the list and the editor's detail datasets.
#pragma once

#include "DocumentKind.h"

#include <QByteArray>

namespace kvl {

class Dataset;
struct DatasetQuery;

// Closes `ds` and opens it on the query's text and parameters.
void OpenOnQuery(Dataset &ds, const DatasetQuery &query);

// A new document of `kind` for the partner: a row appended to `list` with the
// proposed 单号; empty goods lines (starting with one blank line) or, for a
// settlement, the partner's open documents as candidates and empty links.
void StartNewDocument(DocumentKind kind, qint64 partnerId);

// The current document of DataSfk read again as the books hold it and put into editing
// with its lines or links (and, for a settlement, its candidates). Returns its stamp for
// the editor's saves (RecordStamp). Throws DbError, also when it was deleted meanwhile.
QByteArray StartEditDocument(qint64 partnerId);

// The stored goods lines, or settlement links, of document `id` opened in `details`.
void OpenDocumentLines(Dataset &lines, qint64 id);
void OpenSettlementLinks(Dataset &links, qint64 id);

} // namespace kvl
