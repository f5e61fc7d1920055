// Export formats and the extension rule of the save dialog.
#include "ExportFormat.h"

namespace kvl {

std::optional<ExportFormat> exportFormatOfFilter(int filterIndex)
{
    // Filter entries are numbered from 1 like the enum's values, so the cast below maps entry 4 to
    // Htm; entry 0 or 6 gives none.
    if (filterIndex < 1 || filterIndex > 5)
        return std::nullopt;
    return ExportFormat(filterIndex);
}

QString exportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls: return QStringLiteral("xls");
    case ExportFormat::Rtf: return QStringLiteral("rtf");
    case ExportFormat::Txt: return QStringLiteral("txt");
    case ExportFormat::Htm: return QStringLiteral("htm");
    case ExportFormat::Xlsx: return QStringLiteral("xlsx");
    }
    // Reached only by a value outside the five enumerators, which gets no extension.
    return {};
}

QString exportFileName(const QString &chosenName, ExportFormat format)
{
    const QString ext = exportExtension(format);
    // A worked case: "data.XLS" as Xls is kept as typed, while "data.htm" as Txt becomes
    // "data.htm.txt".
    if (chosenName.right(ext.size()).compare(ext, Qt::CaseInsensitive) == 0)
        return chosenName;
    return chosenName + QLatin1Char('.') + ext;
}

} // namespace kvl
