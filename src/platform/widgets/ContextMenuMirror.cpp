// Context-menu items bound to tool buttons or actions; state follows through events/signals.
#include "ContextMenuMirror.h"

#include "CancelKey.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace kvl {

// The menu is the QObject parent, so the mirror lives as long as the menu. With a null scope,
// items still carry shortcuts but are added to no other widget.
ContextMenuMirror::ContextMenuMirror(QMenu *menu, QWidget *shortcutScope)
    : QObject(menu)
    , m_menu(menu)
    , m_scope(shortcutScope)
{
}

QAction *ContextMenuMirror::addLink(QObject *source, QAction *item, bool separator,
                                    const QString &name, const QKeySequence &shortcut)
{
    item->setObjectName(name);
    if (!shortcut.isEmpty()) {
        item->setShortcut(shortcut);
        // WidgetWithChildrenShortcut limits the key to the scope widget and its children.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (m_scope)
            m_scope->addAction(item);
        // A window-wide Esc would otherwise act even while a pop-up inside the window is open.
        if (shortcut.matches(QKeySequence(Qt::Key_Escape)) == QKeySequence::ExactMatch)
            CancelKey::leaveEscapeToPopups();
    }
    m_links.append({source, item, separator});
    // Synced at once, so a new item starts with its source's current visibility and enabled state.
    syncLink(m_links.constLast());
    return item;
}

QAction *ContextMenuMirror::mirror(QAbstractButton *button, const QKeySequence &shortcut,
                                   const QString &name)
{
    QAction *item = m_menu->addAction(button->text());
    QPointer<QAbstractButton> target(button);
    // The item clicks the button only while it still exists and is enabled, so an entry whose
    // button is gone or disabled does nothing.
    connect(item, &QAction::triggered, this, [target] {
        if (target && target->isEnabled())
            target->click();
    });
    // A button sends no changed signal, so its enabled and shown state reaches the item through
    // eventFilter.
    button->installEventFilter(this);
    // Without a name, the item is named "N" followed by the source's objectName: a button named
    // "Save" gives "NSave".
    return addLink(button, item, false,
                   name.isEmpty() ? QStringLiteral("N") + button->objectName() : name, shortcut);
}

QAction *ContextMenuMirror::mirror(QAction *toolAction, const QKeySequence &shortcut,
                                   const QString &name)
{
    QAction *item = m_menu->addAction(toolAction->text());
    item->setIcon(toolAction->icon());
    QPointer<QAction> target(toolAction);
    connect(item, &QAction::triggered, this, [target] {
        if (target && target->isEnabled())
            target->trigger();
    });
    // Every link of this action is synced again. Only visibility and the enabled state follow the
    // action; the item's text stays as it was when added. The connection ends when toolAction is
    // destroyed.
    connect(toolAction, &QAction::changed, this, [this, toolAction] {
        for (const Link &l : std::as_const(m_links)) {
            if (l.source == toolAction)
                syncLink(l);
        }
    });
    return addLink(toolAction, item, false,
                   name.isEmpty() ? QStringLiteral("N") + toolAction->objectName() : name,
                   shortcut);
}

QAction *ContextMenuMirror::addSeparator(const QString &name, QWidget *toolbarSeparator)
{
    // A null widget gives a link with a null source, which syncLink skips, so that separator stays
    // as added.
    if (toolbarSeparator)
        toolbarSeparator->installEventFilter(this);
    return addLink(toolbarSeparator, m_menu->addSeparator(), true, name, {});
}

QAction *ContextMenuMirror::addSeparator(const QString &name, QAction *toolbarSeparator)
{
    QAction *item = m_menu->addSeparator();
    // Separator actions follow visibility only, here and in syncLink.
    connect(toolbarSeparator, &QAction::changed, this,
            [this, item, toolbarSeparator] { item->setVisible(toolbarSeparator->isVisible()); });
    return addLink(toolbarSeparator, item, true, name, {});
}

void ContextMenuMirror::syncLink(const Link &link)
{
    // A source that has been destroyed leaves its item as it last was.
    if (!link.source)
        return;
    if (auto *w = qobject_cast<QWidget *>(link.source.data())) {
        // isHidden, not isVisible: the window may not be on screen yet.
        link.item->setVisible(!w->isHidden());
        // Separators take no enabled state.
        if (!link.separator)
            link.item->setEnabled(w->isEnabled());
    } else if (auto *a = qobject_cast<QAction *>(link.source.data())) {
        link.item->setVisible(a->isVisible());
        if (!link.separator)
            link.item->setEnabled(a->isEnabled());
    }
}

void ContextMenuMirror::sync()
{
    // Reads each living source's state into its item again.
    for (const Link &l : std::as_const(m_links))
        syncLink(l);
}

bool ContextMenuMirror::eventFilter(QObject *watched, QEvent *event)
{
    // EnabledChange follows the button's enabling. ShowToParent and HideToParent come when the
    // widget itself is shown or hidden, not its window, which matches the isHidden test in
    // syncLink.
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        for (const Link &l : std::as_const(m_links)) {
            if (l.source == watched)
                syncLink(l);
        }
        break;
    default:
        break;
    }
    // The event is never consumed, so the watched widget still handles it.
    return false;
}

} // namespace kvl
