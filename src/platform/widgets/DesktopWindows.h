// Windows of other programs on the desktop, reached through the window manager.
#pragma once

#include <QtGlobal>

namespace kvl {

class DesktopWindows
{
public:
    // Brings forward the top-level window of process `pid` or of a process it started,
    // restoring it when minimised. False when there is none, or the windowing system does
    // not tell (offscreen, Wayland, a window manager without the freedesktop hints).
    static bool activateWindowOf(qint64 pid);
};

} // namespace kvl
