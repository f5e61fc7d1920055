// exec() for the program, handler queue for tests.
#include "ModalRunner.h"

#include "ModalHandlers.h"

#include <QCloseEvent>
#include <QDialog>
#include <QList>
#include <QPointer>

namespace kvl {

namespace {

QList<QPointer<QDialog>> &running()
{
    static QList<QPointer<QDialog>> r;
    return r;
}

// A window (a dialog, a working window) under which a picker or box is still running
// stays open: closing it would take away what the running one's handler goes on to use.
class StayOpenWhileChildRuns : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && ModalRunner::runsUnder(static_cast<QWidget *>(watched))) {
            event->ignore();
            return true;
        }
        return false;
    }
};

QObject *stayOpenFilter()
{
    static auto *filter = new StayOpenWhileChildRuns; // lives as long as the program
    return filter;
}

// Keeps the dialog on the list for exactly as long as its run lasts, however it ends.
struct Running
{
    explicit Running(QDialog &dialog) : entry(&dialog)
    {
        running().append(entry);
        ModalRunner::keepOpenWhileDialogsRunUnder(&dialog);
    }
    ~Running()
    {
        running().removeOne(entry);
        if (entry)
            entry->removeEventFilter(stayOpenFilter());
    }
    QPointer<QDialog> entry;
};

} // namespace

bool ModalRunner::runsUnder(const QWidget *window)
{
    for (const QPointer<QDialog> &d : running()) {
        if (d == window)
            continue;
        for (const QWidget *w = d.data(); w; w = w->parentWidget()) {
            if (w == window)
                return true;
        }
    }
    return false;
}

void ModalRunner::keepOpenWhileDialogsRunUnder(QWidget *window)
{
    window->installEventFilter(stayOpenFilter());
}

int ModalRunner::exec(QDialog &dialog)
{
    Running run(dialog);
    if (ModalHandlers *handlers = ModalHandlers::active()) {
        QPointer<QDialog> guard(&dialog);
        const bool deleteOnClose = dialog.testAttribute(Qt::WA_DeleteOnClose);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        const int result = handlers->run(dialog);
        if (deleteOnClose && guard)
            delete guard.data();
        return result;
    }
    return dialog.exec();
}

} // namespace kvl
