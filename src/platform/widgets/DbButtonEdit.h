// Data-aware text edit with a pick button: the field's text, typed or chosen through the
// button (click, F4, double click, optionally Enter). The button's clicked() is not sent
// while the field cannot be changed (read-only, no record).
#pragma once

#include "DbEdit.h"
#include "EditButton.h"

namespace kvl {

class DbButtonEdit : public DbEdit, public HasEditButton
{
    Q_OBJECT
public:
    explicit DbButtonEdit(QWidget *parent = nullptr);
};

} // namespace kvl
