// A new data file as the program and kvl-mkdata make it: the current layout, the
// business's name and the report templates.
#pragma once

#include <QString>

namespace kvl::FreshDataFile {

// The name a fresh file carries until the business enters its own.
QString defaultCompanyName(); // "本公司"

// Writes the data file `path`, which must not exist, and puts it in place only when
// whole. Throws DbError; a failed attempt leaves nothing a later start would take for data.
void create(const QString &path, const QString &companyName = defaultCompanyName());

} // namespace kvl::FreshDataFile
