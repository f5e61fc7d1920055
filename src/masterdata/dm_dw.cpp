// The list of business partners (往来单位).
#include "dm_dw.h"

#include "HelpTopic.h"

namespace kvl {

TFMdm_dw::TFMdm_dw(QWidget *parent)
    : MasterListWindow(ListWindowKind::partners(), parent)
{
    HelpTopic::set(this, QStringLiteral("partners.html"));
}

} // namespace kvl
