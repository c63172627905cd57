#pragma once
// The monitors of an X screen, as XRandR (1.5 or later) reports them.

#include <QRect>

#include <X11/Xlib.h>

#include <vector>

namespace tessaly {

struct XMonitors {
    std::vector<QRect> rects; // on the root window, in the server's order
    int primary = -1;         // the one marked primary, else the first; -1 when there is none
};

// The monitors of the screen whose root window is `root`. None when the server has no XRandR
// 1.5 (or the program was built without its headers) or reports no monitor.
XMonitors ListMonitors(Display* display, Window root);

// The sizes of the monitors other than the primary one that differ from the primary's, each
// once, in the server's order.
std::vector<QSize> OtherMonitorSizes(const XMonitors& monitors);

} // namespace tessaly
