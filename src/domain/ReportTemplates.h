// The report templates of reports/*.json, built into the program and its tools,
// their storing into a data file's table report and bringing stored ones up to date.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kvl {

class Connection;

namespace ReportTemplates {

struct Entry
{
    QString name;     // the template's "name", the name the windows ask for
    QByteArray bytes; // the JSON file as it stands
};

// In file-name order, which keeps a name before the longer names beginning with it
// (未结帐汇总表－往来单位 before 未结帐汇总表－往来单位＋业务员), as the prefix search needs.
QList<Entry> all();

// Appends every template the table does not hold by name to table report, in that
// order, in one transaction.
void store(Connection &conn);

// The same for the templates named in `names` alone, inside the caller's transaction.
void storeMissing(Connection &conn, const QStringList &names);

// Rewrites every stored template that has a built-in one of the same name with the
// built-in bands, keeping the stored page setup (the only part a user changes). Runs
// inside the caller's transaction.
void refreshStored(Connection &conn);

} // namespace ReportTemplates
} // namespace kvl
