// What a stored record held when a clerk began to edit it, as a short digest. A save
// goes ahead only while the books still hold the record so: another clerk's save or
// delete in between changes the digest, and the later save is refused instead of
// writing over what its clerk never saw.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kvl {

class Connection;

namespace RecordStamp {

// A document with its goods lines and its links; empty when no such document is stored.
QByteArray ofDocument(Connection &conn, qint64 id);

// Inside the caller's transaction: holds the document's row against every other writer
// until that transaction ends, then compares it with `stamp`. The refusal's text when it
// changed; nothing when it is as stamped, when it went (its write fails then, as it always
// has), or when `stamp` is empty (nothing to compare: a new document, or a caller that
// keeps no stamp).
std::optional<QString> documentChanged(Connection &conn, qint64 id, const QByteArray &stamp);

// Every other writer of row `id` of `table` waits for the caller's transaction from here
// on (the file has one writer at a time anyway; the server holds the row).
void holdRow(Connection &conn, const QString &table, qint64 id);

// The refusal of a master record another clerk changed since it was read.
QString recordChangedText();

// What a clerk who opens a document another clerk deleted since his list was read is told.
QString documentDeletedText();

} // namespace RecordStamp

} // namespace kvl
