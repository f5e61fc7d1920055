// The freedesktop window-manager hints on X11: the window manager lists its clients in
// _NET_CLIENT_LIST, each names its process in _NET_WM_PID, and a _NET_ACTIVE_WINDOW request
// restores and raises one.
#include "DesktopWindows.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QList>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <dlfcn.h>
#include <qguiapplication_platform.h>
#endif
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && QT_CONFIG(xcb)
// Last: its macros (None, Bool, Status) would clash with Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define KVL_DESKTOP_X11 1
#endif

namespace kvl {

#ifdef KVL_DESKTOP_X11

namespace {

// Looked up in the X library Qt's xcb platform has loaded, as the lock-key panes do, so a
// program on another platform plugin does not load X at all.
struct Xlib
{
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XDefaultRootWindow) rootWindow = nullptr;
    decltype(&XGetWindowProperty) getProperty = nullptr;
    decltype(&XSendEvent) sendEvent = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XFree) free = nullptr;

    bool loaded() const { return internAtom && rootWindow && getProperty && sendEvent && flush && free; }
};

template<typename F>
void resolve(F &function, const char *name)
{
    function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

const Xlib &xlib()
{
    static const Xlib x = [] {
        Xlib l;
        resolve(l.internAtom, "XInternAtom");
        resolve(l.rootWindow, "XDefaultRootWindow");
        resolve(l.getProperty, "XGetWindowProperty");
        resolve(l.sendEvent, "XSendEvent");
        resolve(l.flush, "XFlush");
        resolve(l.free, "XFree");
        return l;
    }();
    return x;
}

// The values of a property of 32-bit items (windows, numbers); empty when the window has none.
QList<unsigned long> longs(Display *display, Window window, const char *name, Atom type)
{
    const Xlib &x = xlib();
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    QList<unsigned long> values;
    const Atom property = x.internAtom(display, name, False);
    if (x.getProperty(display, window, property, 0, 65536, False, type, &actualType, &format, &count, &after, &data)
            == Success
        && data && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        values = QList<unsigned long>(items, items + count);
    }
    if (data)
        x.free(data);
    return values;
}

qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may itself hold blanks and brackets.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

// Desktop openers start the viewer as their child, so its window names the child's process.
bool startedBy(qint64 pid, qint64 ancestor)
{
    for (int depth = 0; pid > 1 && depth < 32; ++depth) {
        if (pid == ancestor)
            return true;
        pid = parentOf(pid);
    }
    return false;
}

} // namespace

bool DesktopWindows::activateWindowOf(qint64 pid)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    const Xlib &x = xlib();
    if (!display || !x.loaded() || pid <= 0)
        return false;
    const Window root = x.rootWindow(display);
    for (const unsigned long window : longs(display, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        const QList<unsigned long> owner = longs(display, window, "_NET_WM_PID", XA_CARDINAL);
        if (owner.isEmpty() || !startedBy(qint64(owner.constFirst()), pid))
            continue;
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = x.internAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        // Asked for by the user's key, as a pager or task bar asks: window managers that
        // keep programs from taking the focus on their own still let it through.
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        x.sendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        x.flush(display);
        return true;
    }
    return false;
}

#else

bool DesktopWindows::activateWindowOf(qint64)
{
    return false;
}

#endif

} // namespace kvl
