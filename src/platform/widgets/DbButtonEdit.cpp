// Data-aware button edit.
#include "DbButtonEdit.h"

namespace kvl {

DbButtonEdit::DbButtonEdit(QWidget *parent) : DbEdit(parent), HasEditButton(this)
{
    button()->setPressable([this] { return dataLink()->canModify(); });
}

} // namespace kvl
