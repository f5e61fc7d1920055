// The run's session and the data module's connection given through it.
#include "ProgramSession.h"

#include "datakvl.h"

namespace kvl {

void ProgramSession::setData(TDataModKvl *module)
{
    m_data = module;
    setConnection(module ? &module->ConKVL : nullptr);
}

ProgramSession &session()
{
    static ProgramSession s;
    return s;
}

} // namespace kvl
