// The list of staff (公司员工).
#include "Dm_zg.h"

#include "HelpTopic.h"

namespace kvl {

TFMdm_zg::TFMdm_zg(QWidget *parent)
    : MasterListWindow(ListWindowKind::staff(), parent)
{
    HelpTopic::set(this, QStringLiteral("staff.html"));
}

} // namespace kvl
