// The automatic backup at the end of the program, after the data module let go
// of the data file.
#pragma once

class QWidget;

namespace kvl {

// Makes the backup when the data file's settings ask for it, under the progress
// window; a failure shows one warning with its reason. Never stops the ending.
void AutoBackupOnExit(QWidget *parent);

} // namespace kvl
