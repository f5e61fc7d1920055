// Whether a key is the shortcut of one of a widget's actions: a line editor over a
// grid cell would otherwise take keys such as Ctrl+Ins (copy) and Ctrl+Del (delete
// a word) for itself, and the window's commands on the grid would not work while a
// cell is being typed in.
#pragma once

class QKeyEvent;
class QWidget;

namespace kvl {

bool IsActionShortcut(const QWidget *owner, const QKeyEvent *key);

} // namespace kvl
