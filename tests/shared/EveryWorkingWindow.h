// Every working window of the side bar registered, as the program does at its start,
// for tests that open windows by their tags or move from one to another.
#pragma once

#include "DocumentsWindows.h"
#include "MasterDataWindows.h"
#include "StatisticsWindows.h"

namespace kvl::test {

inline void registerEveryWorkingWindow()
{
    RegisterDocumentsWindows();
    RegisterStatisticsWindows();
    RegisterMasterDataWindows();
}

} // namespace kvl::test
