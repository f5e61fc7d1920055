// The conditions of the file or the disk under it that the user can mend outside the
// program (their native numbers are in DbError.h, beside the others): the class of a
// system error and the text the user reads.
#pragma once

#include "DbError.h"

#include <QString>

namespace kvl {

namespace NativeError {
// The class of the error number of a failed creation or write of a file in a folder
// (a refused access is then the folder's), or 0 for none of the above.
qint32 forSystemError(int err);

// What the user reads for a condition of the file or the disk: what happened and what to do.
// Empty for any other number.
QString conditionText(qint32 native);

// A rule's refusal raised with a class tag before its text (by a trigger, on either
// engine): the class's number, the tag taken off `text`; 0 when it carries none.
qint32 fromRaisedText(QString *text);

// What the user reads for a new row that collides with another, and for an engine that
// is busy, around the engine's own words.
QString collisionText(const QString &engineText);
QString busyText(const QString &engineText);
} // namespace NativeError

// The text of the first condition of the file or the disk in `e`'s error list; empty
// when it names none.
QString ConditionText(const DbError &e);

// The text for a box that shows an error as it comes: the condition's text when the file
// or the disk is the cause (never the engine's English), else the error's message.
QString UserText(const DbError &e);

} // namespace kvl
