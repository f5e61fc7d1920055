// Table names to the data module's datasets.
#include "CodeTables.h"

#include "Tables.h"
#include "datakvl.h"

namespace kvl {

const QStringList &CodeTables::names()
{
    // Built once, on the first call. dataset() picks by position, so the order must stay
    // categories at 0, origins at 1 and units at 2.
    static const QStringList n{CodeTable::categories, CodeTable::origins, CodeTable::units};
    return n;
}

Dataset *CodeTables::dataset(const QString &table)
{
    // Until the data module exists no dataset can be reached, and the caller gets null, just as
    // for a name that is not one of the three.
    if (!session().data())
        return nullptr;
    if (table == names()[0])
        return &session().data()->DataDm_splb;
    if (table == names()[1])
        return &session().data()->DataDm_spcd;
    if (table == names()[2])
        return &session().data()->DataDm_spdw;
    return nullptr;
}

} // namespace kvl
