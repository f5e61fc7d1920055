// Plain button edit.
#include "ButtonEdit.h"

namespace kvl {

ButtonEdit::ButtonEdit(QWidget *parent) : QLineEdit(parent), HasEditButton(this) {}

} // namespace kvl
