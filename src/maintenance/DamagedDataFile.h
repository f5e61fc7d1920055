// What the start does with a damaged data file: says so, and offers the newest
// automatic backup or a backup file the user chooses in its place.
#pragma once

namespace kvl {

// Start-up's step for a damaged KVL.DTA (Startup::setDamagedFileStep). Before a
// restore the damaged file is kept as it is, as a backup beside the automatic ones,
// so what it still holds is not lost. Declining goes on with the damaged file.
void OfferRestoreOfDamagedFile();

} // namespace kvl
