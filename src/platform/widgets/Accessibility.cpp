// The program's accessible interfaces, chosen by class before Qt's own, and the announcements
// of grids put into their tables' numbering.
#include "Accessibility.h"

#include "AccessibleButton.h"
#include "AccessibleCellEditor.h"
#include "AccessibleGrid.h"
#include "AccessibleMenuItem.h"
#include "DataGrid.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace kvl {

namespace {

QAccessibleInterface *Interfaces(const QString &className, QObject *object)
{
    // Check boxes and radio buttons keep Qt's interface: their toggle runs no dialog.
    if (className == QLatin1String("QToolButton") || className == QLatin1String("QPushButton"))
        return new AccessibleButton(static_cast<QAbstractButton *>(object));
    // Grids of every kind: the factory is asked once per class from the most derived on.
    if (className == QLatin1String("kvl::DataGrid"))
        return new AccessibleGrid(static_cast<DataGrid *>(object));
    if (className == QLatin1String("QLineEdit") && AccessibleCellEditor::gridEditedBy(object))
        return new AccessibleCellEditor(static_cast<QLineEdit *>(object));
    if (className == QLatin1String("QAction")) {
        auto *action = static_cast<QAction *>(object);
        for (QObject *o : action->associatedObjects())
            if (auto *menu = qobject_cast<QMenu *>(o))
                return new AccessibleMenuItem(menu, action);
    }
    return nullptr;
}

QAccessible::UpdateHandler s_nextHandler = nullptr;

// Every announcement passes here on its way to the platform's bridge.
void Announce(QAccessibleEvent *event)
{
    AccessibleGrid::renumberAnnouncement(event);
    if (s_nextHandler) {
        s_nextHandler(event);
        return;
    }
    // The bridge ignores changes of a table's model, and a second delivery would have Qt's
    // own tables follow the change twice.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // Without a handler of its own the event goes to the bridge.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(Announce);
}

} // namespace

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Factories installed later are asked first, so these come before Qt's widget factory.
    QAccessible::installFactory(Interfaces);
    s_nextHandler = QAccessible::installUpdateHandler(Announce);
}

} // namespace kvl
