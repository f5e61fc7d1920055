// Keeping the looked-up names current.
#include "NameSources.h"

#include "DataFileState.h"
#include "datakvl.h"

namespace kvl {

namespace {

// The state of the data file when the names were last read, and for which
// module; a fresh module starts with its name datasets closed.
struct ReadMark
{
    const TDataModKvl *module = nullptr;
    DataFileState state;
};

ReadMark &lastRead()
{
    static ReadMark mark;
    return mark;
}

} // namespace

void NameSources::ensureCurrent(TDataModKvl &dm)
{
    Dataset *const sources[] = {&dm.DataTJ_dw, &dm.DataTJ_zg, &dm.DataTJ_spzl};
    const DataFileState now = DataFileState::of(dm.ConKVL);
    ReadMark &mark = lastRead();
    bool current = mark.module == &dm && mark.state == now;
    for (const Dataset *d : sources)
        current = current && d->isActive();
    if (current)
        return;
    mark = ReadMark();
    for (Dataset *d : sources) {
        d->close();
        d->open();
    }
    mark.module = &dm;
    mark.state = now;
}

} // namespace kvl
