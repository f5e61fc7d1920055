// The settings of the automatic backup at the end of the program, kept in the
// data file (table 系统设置) so they move with it.
#pragma once

#include <QString>

namespace kvl {

class Connection;

struct AutoBackupSettings
{
    static constexpr int kDefaultCopies = 10;
    static constexpr int kMinCopies = 1;
    static constexpr int kMaxCopies = 99;

    bool onExit = false;
    int copies = kDefaultCopies;
    QString folder; // empty: the default folder beside the data file

    bool operator==(const AutoBackupSettings &) const = default;

    // The folder "自动备份" beside the data file.
    static QString defaultFolder(const QString &dataPath);
    // The folder the backups go to for the data file at `dataPath`.
    QString folderFor(const QString &dataPath) const;

    // What the data file holds; the defaults for what it does not. Throws DbError.
    static AutoBackupSettings read(Connection &conn);
    // Throws DbError.
    void write(Connection &conn) const;

    // Creates the folder when missing and tries a file in it; empty when the
    // folder takes backups, else the reason it does not.
    static QString folderProblem(const QString &folder);
};

} // namespace kvl
