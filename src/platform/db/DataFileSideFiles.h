// The files the program and its engine make beside a data file: the engine's
// journal and log, the holder's name, the temporaries of every replacement.
// Only these names are ever taken for leftovers; nothing else in the folder is.
#pragma once

#include <QString>
#include <QStringList>

namespace kvl {

class DataFileSideFiles
{
public:
    // Whether `fileName` (without folder) is one of the names made beside a
    // data file named `dataFileName`, compared without regard to letter case.
    static bool isSideFileName(const QString &fileName, const QString &dataFileName);

    // The leftovers of interrupted work beside the data file: temporaries of the
    // data file, of its holder's name and of backups written into its folder,
    // with anything the engine made beside them. For the holder of the file
    // only, after connecting: its own journal and name are not among them.
    static QStringList leftovers(const QString &dataPath);
    // Removes those leftovers; returns the names it could not remove.
    static QStringList removeLeftovers(const QString &dataPath);
};

} // namespace kvl
