// The data module's names.
#include "NameSources.h"

#include "Statistics.h"
#include "datakvl.h"

namespace kvl {

void NameSources::ensureCurrent(TDataModKvl &dm)
{
    dm.statisticsSources().names.ensureCurrent();
}

} // namespace kvl
