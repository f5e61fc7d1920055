// The warning box of a caught database failure.
#pragma once

#include "DbError.h"

#include <QString>

#include <functional>

class QWidget;

namespace kvl {

// DbErrorText of `e` for `context`, in a warning box over `parent`.
void WarnDbError(const DbError &e, const QString &context, QWidget *parent);

// Runs `step`. When it fails on the data file, `rollBack` first undoes what the
// step left half done (a record left in insert or edit), then the warning is
// shown. Whether the step went through.
bool TryDbStep(const QString &context, QWidget *parent, const std::function<void()> &step,
               const std::function<void()> &rollBack = {});

} // namespace kvl
