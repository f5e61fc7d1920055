// What the start does with a damaged data file: says so, and offers the newest
// automatic backup or a backup file the user chooses in its place.
#pragma once

namespace kvl {

// Start-up's step for a damaged KVL.DTA (Startup::setDamagedFileStep). Before a
// restore the damaged file is kept as it is, as a backup beside the automatic ones,
// so what it still holds is not lost. For a file the program opened, declining goes
// on with the damaged file. A file it cannot open at all leaves two ways: a backup in
// its place (the data module then made on it), or the end of the program.
void OfferRestoreOfDamagedFile();

} // namespace kvl
