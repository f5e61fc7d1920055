/*
 * Reads and writes the named texts of the settings table with one bound statement each; the upsert
 * in write relies on the name column being unique, as ON CONFLICT requires, so each name keeps one
 * row.
 */
#include "Settings.h"

#include "Connection.h"
#include "Statement.h"
#include "Tables.h"

namespace kvl::Settings {

std::optional<QString> read(Connection &conn, const QString &name)
{
    Statement st(conn, QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                           .arg(SettingTable::value, SettingTable::table, SettingTable::name));
    st.bind(1, Value(name));
    // A name with no row gives nullopt; a row's text is returned as stored.
    if (!st.next())
        return std::nullopt;
    return st.text(0);
}

void write(Connection &conn, const QString &name, const QString &value)
{
    // A second write to the same name hits the conflict and updates the value instead, so the row
    // keeps the last value written; excluded.%3 is the value bound here.
    Statement st(conn,
                 QStringLiteral("INSERT INTO %1(%2, %3) VALUES(?, ?) ON CONFLICT(%2) DO UPDATE SET %3=excluded.%3")
                     .arg(SettingTable::table, SettingTable::name, SettingTable::value));
    st.bind(1, Value(name));
    st.bind(2, Value(value));
    st.exec();
}

} // namespace kvl::Settings
