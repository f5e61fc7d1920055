// The text a user sees for a caught database error.
#pragma once

#include "DbError.h"
#include "EngineConditions.h"

#include <QString>

namespace kvl {

// `message` is the caught exception's text, `context` the caller's word
// ("基础资料", "业务", "数据整理", "系统重建", "选列"); `errors` the engine's
// error list of the main connection after the failure.
QString DbErrorText(const QString &message, const QString &context, const QList<EngineError> &errors);

// What the clerk reads when the link to the books on a server broke under an operation and
// the server rolled it back: nothing of it was written. `saving`: a save, whose window keeps
// what he typed for 保存 once the server is back (the link is opened again by itself).
QString ConnectionLostText(bool saving);
// ... and when the link broke while the server committed a save: whether it was written is
// not known until the books are read again.
QString CommitUnknownText();

// The text for a condition of the file or the disk that the user mends outside the
// program (a read-only file or folder, a full disk, a damaged file, a disk error, the
// file held by another user), saying what to do; empty when `errors` name none of them.
QString FileConditionText(const QString &message, const QList<EngineError> &errors);
inline QString FileConditionText(const DbError &e)
{
    return FileConditionText(e.message(), e.errors());
}

} // namespace kvl
