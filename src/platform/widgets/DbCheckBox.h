// Data-aware check box: ticked stores True, not ticked False; a NULL shows unticked.
#pragma once

#include "DataLink.h"

#include <QCheckBox>

namespace kvl {

class DbCheckBox : public QCheckBox, public DataBound
{
    Q_OBJECT
public:
    explicit DbCheckBox(const QString &text = QString(), QWidget *parent = nullptr);

private:
    void showValue();
    // The record takes the box's new state; the box then shows what the record holds.
    void storeState(bool checked);

    bool m_showing = false;
};

} // namespace kvl
