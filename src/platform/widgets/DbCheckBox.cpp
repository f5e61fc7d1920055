// Check box binding.
#include "DbCheckBox.h"

namespace kvl {

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent), DataBound(this)
{
    connect(dataLink(), &DataLink::refresh, this, [this] { showValue(); });
    // Not `clicked`: the space key of a focused box, an assistive technology's toggle and the
    // program's setChecked change the state without a click, and each is a change of the record.
    connect(this, &QCheckBox::toggled, this, &DbCheckBox::storeState);
}

void DbCheckBox::showValue()
{
    const Value v = dataLink()->value();
    m_showing = true;
    setChecked(!v.isNull() && v.toBool());
    m_showing = false;
}

void DbCheckBox::storeState(bool checked)
{
    if (m_showing)
        return;
    const Value v = dataLink()->value();
    if ((!v.isNull() && v.toBool()) == checked)
        return;
    // A read-only field or a refusal of the dataset leaves the box as the record has it.
    if (dataLink()->canModify())
        dataLink()->write(Value::boolean(checked));
    showValue();
}

} // namespace kvl
