#include "desktop/ScreenInfo.h"

#include "desktop/wallpaper/XMonitors.h"

#include <X11/Xlib.h>

namespace tessaly {

XScreen XServerScreen() {
    XScreen result;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return result;
    const int screen = DefaultScreen(display);
    result.depth = DefaultDepth(display, screen);
    result.size = QSize(DisplayWidth(display, screen), DisplayHeight(display, screen));
    const XMonitors monitors = ListMonitors(display, RootWindow(display, screen));
    if (monitors.primary >= 0)
        result.size = monitors.rects[static_cast<std::size_t>(monitors.primary)].size();
    result.otherMonitorSizes = OtherMonitorSizes(monitors);
    XCloseDisplay(display);
    return result;
}

int BitsPerPixelOfDepth(int depth) {
    if (depth >= 24)
        return 32;
    if (depth >= 15)
        return 16;
    if (depth >= 8)
        return 8;
    if (depth >= 4)
        return 4;
    return 1;
}

} // namespace tessaly
