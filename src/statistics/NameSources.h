// The partner, staff and goods names the statistics look up, as the data module
// holds them.
#pragma once

namespace kvl {

class TDataModKvl;

class NameSources
{
public:
    // Opens DataTJ_dw, DataTJ_zg and DataTJ_spzl when they are closed, and reads them again when the
    // data file has changed since (StatisticsNames::ensureCurrent).
    static void ensureCurrent(TDataModKvl &dm);
};

} // namespace kvl
