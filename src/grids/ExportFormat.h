// The five export formats, in the order of the save dialog's filter entries, and
// the rule that gives a chosen file name its extension.
#pragma once

#include <QString>
#include <optional>

namespace kvl {

enum class ExportFormat { Xls = 1, Rtf = 2, Txt = 3, Htm = 4, Xlsx = 5 };

// The format of filter entry 1 to 5; none for any other entry.
std::optional<ExportFormat> exportFormatOfFilter(int filterIndex);

// "xls", "rtf", "txt", "htm" or "xlsx".
QString exportExtension(ExportFormat format);

// The name as typed when it ends in the extension's characters (in any
// letter case), otherwise the name with "." and the extension appended.
QString exportFileName(const QString &chosenName, ExportFormat format);

} // namespace kvl
