// A one-line edit with a small button at its right; F4 and a double click press it too
// (button()->clicked()).
#pragma once

#include "EditButton.h"

#include <QLineEdit>

namespace kvl {

class ButtonEdit : public QLineEdit, public HasEditButton
{
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget *parent = nullptr);
};

} // namespace kvl
