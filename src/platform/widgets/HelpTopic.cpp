// The page a window names is kept on the window itself, so it lives and dies with it.
#include "HelpTopic.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace kvl::HelpTopic {

namespace {
const char kProperty[] = "kvlHelpPage";

QString nearest(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (QString page = of(w); !page.isEmpty())
            return page;
    return {};
}

// A window that holds working windows (the main window) names its own page; the
// working window shown in it is the one in front of it.
QString shownInside(const QWidget *window)
{
    const QList<QWidget *> inside = window->findChildren<QWidget *>();
    for (const QWidget *w : inside)
        if (w->isVisible() && !of(w).isEmpty())
            return of(w);
    return {};
}
} // namespace

void set(QWidget *window, const QString &page)
{
    window->setProperty(kProperty, page);
}

QString of(const QWidget *window)
{
    return window ? window->property(kProperty).toString() : QString();
}

QString front()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (!window)
        return {};
    const QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == window) {
        // The focus inside a working window names that window's page.
        for (const QWidget *w = focus; w && w != window; w = w->parentWidget())
            if (QString page = of(w); !page.isEmpty())
                return page;
    }
    if (QString page = of(window); !page.isEmpty()) {
        const QString inside = shownInside(window);
        return inside.isEmpty() ? page : inside;
    }
    return nearest(window->parentWidget());
}

} // namespace kvl::HelpTopic
