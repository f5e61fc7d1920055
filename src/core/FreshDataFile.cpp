#include "FreshDataFile.h"

#include "Connection.h"
#include "DbError.h"
#include "ReportTemplates.h"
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
    // A file already there is refused below and must outlive the refusal.
    const bool existed = QFileInfo::exists(path);
    try {
        Schema::createDataFile(path, companyName);
        Connection conn;
        conn.connect(path, Schema::databasePassword());
        ReportTemplates::store(conn);
    } catch (const DbError &) {
        if (!existed)
            QFile::remove(path);
        throw;
    }
}

} // namespace kvl::FreshDataFile
