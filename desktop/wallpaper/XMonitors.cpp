#include "desktop/wallpaper/XMonitors.h"

#include <algorithm>

#ifdef TESSALY_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif

namespace tessaly {

XMonitors ListMonitors(Display* display, Window root) {
    XMonitors monitors;
#ifdef TESSALY_HAVE_XRANDR
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, &major, &minor) || (major == 1 && minor < 5) || major < 1)
        return monitors;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
    for (int i = 0; info && i < count; ++i) {
        monitors.rects.emplace_back(info[i].x, info[i].y, info[i].width, info[i].height);
        if (info[i].primary || i == 0)
            monitors.primary = i;
    }
    if (info)
        XRRFreeMonitors(info);
#else
    (void)display;
    (void)root;
#endif

    return monitors;
}

std::vector<QSize> OtherMonitorSizes(const XMonitors& monitors) {
    std::vector<QSize> sizes;
    if (monitors.primary < 0)
        return sizes;
    const QSize primary = monitors.rects[static_cast<std::size_t>(monitors.primary)].size();
    for (const QRect& monitor : monitors.rects)
        if (monitor.size() != primary &&
            std::find(sizes.begin(), sizes.end(), monitor.size()) == sizes.end())
            sizes.push_back(monitor.size());
    return sizes;
}

} // namespace tessaly
