// The program's accessible interfaces, chosen by class before Qt's own.
#include "Accessibility.h"

#include "AccessibleButton.h"
#include "AccessibleGrid.h"
#include "AccessibleMenuItem.h"
#include "DataGrid.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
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
    if (className == QLatin1String("QAction")) {
        auto *action = static_cast<QAction *>(object);
        for (QObject *o : action->associatedObjects())
            if (auto *menu = qobject_cast<QMenu *>(o))
                return new AccessibleMenuItem(menu, action);
    }
    return nullptr;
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
}

} // namespace kvl
