// Matching a key against the shortcuts of a widget's enabled actions.
#include "ActionShortcut.h"

#include <QAction>
#include <QKeyEvent>
#include <QWidget>

namespace kvl {

bool IsActionShortcut(const QWidget *owner, const QKeyEvent *key)
{
    if (!owner)
        return false;
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const QAction *a : owner->actions()) {
        if (!a->isEnabled())
            continue;
        for (const QKeySequence &s : a->shortcuts())
            if (s.matches(pressed) == QKeySequence::ExactMatch)
                return true;
    }
    return false;
}

} // namespace kvl
