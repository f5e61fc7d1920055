// The tables, rules, links and indexes of the program's data file.
#pragma once

#include "Value.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kvl {

class Connection;

namespace Schema {

// The database password every installation's data file carries.
QString databasePassword();

// What the schema says of one stored column: its type as the program sees it
// (money, boolean and date-time are stored as integers and text), its width in
// characters for texts, and the caption and display format its fields carry.
struct ColumnInfo
{
    ValueType type = ValueType::Null;
    int width = 0;
    QString caption;
    QString displayFormat;
    bool currency = false;
};

std::optional<ColumnInfo> column(const QString &table, const QString &column);

// The computed columns of the shared queries that hold money.
bool isComputedMoney(const QString &name);

// What keeps `conn`'s file from serving the program: a table of the twelve
// missing, a column missing from one, or PH without exactly one row. Empty when
// nothing does. Tables and columns beyond these are allowed.
QString layoutProblem(Connection &conn);

// After rows were loaded while the enforced links were off (a bulk load in one
// transaction): the first row that names a missing partner, staff member or
// goods item fails exactly as writing it with the links on fails (DbError).
void checkLinks(Connection &conn);

// The statement that creates one of the program's tables with its rules, as this
// version has it, and its columns in order. Empty for a name that is none of them.
QString createTableSql(const QString &table);
QStringList columnNames(const QString &table);

// Creates every table, check rule, enforced link and index on an empty data file.
void create(Connection &conn);

// Writes a new data file at `path` with all tables and the one PH row
// (counters 0, the company name, empty password and picture).
void createDataFile(const QString &path, const QString &companyName);

} // namespace Schema
} // namespace kvl
