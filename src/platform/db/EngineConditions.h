// The conditions of the file or the disk under it that the user can mend outside the
// program: their native numbers beside the engine's own, and the text the user reads.
#pragma once

#include "DbError.h"

#include <QString>

namespace kvl {

namespace NativeError {
constexpr qint32 ReadOnlyFile = -3;   // the data file may not be written
constexpr qint32 ReadOnlyFolder = -4; // its folder takes no new file (the engine's journal)
constexpr qint32 DiskFull = -5;       // the disk or the user's quota is full
constexpr qint32 Damaged = -6;        // the file's pages are not what the engine wrote
constexpr qint32 DiskError = -7;      // the system could not read or write the disk

// The class of the error number of a failed creation or write of a file in a folder
// (a refused access is then the folder's), or 0 for none of the above.
qint32 forSystemError(int err);

// What the user reads for one of the conditions above: what happened and what to do.
// Empty for any other number.
QString conditionText(qint32 native);
} // namespace NativeError

// The text of the first condition of the file or the disk in `e`'s error list; empty
// when it names none.
QString ConditionText(const DbError &e);

// The text for a box that shows an error as it comes: the condition's text when the file
// or the disk is the cause (never the engine's English), else the error's message.
QString UserText(const DbError &e);

} // namespace kvl
