#include "FreshDataFile.h"

#include "Connection.h"
#include "DbError.h"
#include "ReportTemplates.h"
#include "SafeFile.h"
#include "Schema.h"

#include <QFile>
#include <QFileInfo>

namespace kvl::FreshDataFile {

QString defaultCompanyName()
{
    return QStringLiteral("本公司");
}

void create(const QString &path, const QString &companyName)
{
    // A file already there is refused, in the words of every other refusal to make one.
    if (QFileInfo::exists(path))
        Connection::createDataFile(path, Schema::databasePassword());
    // Made under a temporary name of the kind a start clears away, and put in place whole:
    // a program killed meanwhile leaves no half-made file the next start would take for data.
    QString temporary;
    {
        SafeFile name(path);
        name.open();
        temporary = name.temporaryPath();
        name.discard();
    }
    try {
        Schema::createDataFile(temporary, companyName);
        {
            Connection conn;
            conn.connect(temporary, Schema::databasePassword());
            ReportTemplates::store(conn);
        }
        SafeFile::replace(temporary, path);
    } catch (const DbError &) {
        QFile::remove(temporary);
        throw;
    }
}

} // namespace kvl::FreshDataFile
