// The accessibility bridge kept off an unknown session bus (SessionBus.h): part of the windows'
// half, which starts the bridge.

#include "desktop/wallpaper/SessionBus.h"

#include <QAccessible>
#include <QByteArray>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tessaly {

namespace {

// An address that reaches no bus: libdbus knows no transport of that name and fails at once,
// without touching the file system or the network.
constexpr char kNoBus[] = "disabled:";

// The accessibility bus that the X display announces on its root window; empty when it
// announces none or there is no display.
QByteArray AnnouncedAccessibilityBus() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    QByteArray address;
    const Atom atom = XInternAtom(display, "AT_SPI_BUS", True);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (atom != 0 &&
        XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 4096, False, XA_STRING,
                           &type, &format, &items, &after, &data) == Success &&
        type == XA_STRING && format == 8 && data)
        address = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(items));
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return address;
}

} // namespace

void KeepAccessibilityOffUnknownSessionBus() {
    if (SessionBusKnown() || !qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return;
    const QByteArray announced = AnnouncedAccessibilityBus();
    qputenv("AT_SPI_BUS_ADDRESS", announced.isEmpty() ? QByteArray(kNoBus) : announced);
    QAccessible::isActive(); // the platform makes its bridge, which reads the variable now
    qunsetenv("AT_SPI_BUS_ADDRESS");
}

} // namespace tessaly
