// The list of goods (商品资料).
#include "Dm_sp.h"

#include "HelpTopic.h"

namespace kvl {

TFMdm_sp::TFMdm_sp(QWidget *parent)
    : MasterListWindow(ListWindowKind::goods(), parent)
{
    HelpTopic::set(this, QStringLiteral("goods.html"));
}

} // namespace kvl
