// Named values kept in the data file (table 系统设置), so that they move with it:
// the automatic backup's settings, whether the first start asked for the business's
// name. Each is a text under its name; a name never written has no value.
#pragma once

#include <QString>

#include <optional>

namespace kvl {

class Connection;

namespace Settings {

// The value stored under `name`; nullopt when none is. Throws DbError.
std::optional<QString> read(Connection &conn, const QString &name);

// Stores `value` under `name`, replacing what was there. Throws DbError.
void write(Connection &conn, const QString &name, const QString &value);

} // namespace Settings
} // namespace kvl
