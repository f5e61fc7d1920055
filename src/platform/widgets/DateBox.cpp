// The date box's day number.
#include "DateBox.h"

namespace kvl {

DateBox::DateBox(QWidget *parent)
    : QDateEdit(parent)
{
}

} // namespace kvl
