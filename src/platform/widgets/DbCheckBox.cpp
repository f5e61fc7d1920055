// Check box binding.
#include "DbCheckBox.h"

namespace kvl {

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
    , m_link(new DataLink(this))
{
    connect(m_link, &DataLink::refresh, this, [this] { showValue(); });
    // Not `clicked`: the space key of a focused box, an assistive technology's toggle and the
    // program's setChecked change the state without a click, and each is a change of the record.
    connect(this, &QCheckBox::toggled, this, &DbCheckBox::storeState);
}

void DbCheckBox::bind(Dataset *dataset, const QString &field)
{
    m_link->bind(dataset, field);
}

void DbCheckBox::showValue()
{
    const Value v = m_link->value();
    m_showing = true;
    setChecked(!v.isNull() && v.toBool());
    m_showing = false;
}

void DbCheckBox::storeState(bool checked)
{
    if (m_showing)
        return;
    const Value v = m_link->value();
    if ((!v.isNull() && v.toBool()) == checked)
        return;
    // A read-only field or a refusal of the dataset leaves the box as the record has it.
    if (m_link->canModify())
        m_link->write(Value::boolean(checked));
    showValue();
}

} // namespace kvl
