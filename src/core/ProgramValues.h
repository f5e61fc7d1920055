// Values the whole program shares for the length of one run.
#pragma once

#include <QByteArray>
#include <QString>

namespace kvl {

inline QString AppDir;              // the program's folder, ending with the separator
// The folder of KVL.DTA and its backups, ending with the separator: the user's data folder
// when the program is installed for the whole system; empty: AppDir (dataDir()).
inline QString DataDir;
inline QString CompanyName;         // PH.UserName
inline QString LoginPassword;       // PH.pass, the password's hash; empty means no login
inline QString Bbh36;               // PH.BBH36, kept as read
inline QByteArray BackgroundPicture; // PH.JPEG until the main window has shown it
inline bool DbConnected = false;

inline QString dataDir()
{
    return DataDir.isEmpty() ? AppDir : DataDir;
}

// The base queries the windows extend with their WHERE and ORDER BY texts.
inline QString DataSfkBaseSql;
inline QString DataSfkJzBaseSql;
inline QString DataKcmxBaseSql;

inline QString CurrentReportName;
inline QString LastExportDir;

} // namespace kvl
