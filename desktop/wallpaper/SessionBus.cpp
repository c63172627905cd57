#include "desktop/wallpaper/SessionBus.h"

#include <QAccessible>
#include <QByteArray>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tessaly {

namespace {

// An address that reaches no bus: libdbus knows no transport of that name and fails at once,
// without touching the file system or the network.
constexpr char kNoBus[] = "disabled:";

// The user's bus socket, $XDG_RUNTIME_DIR/bus, as the D-Bus libraries accept it.
bool UserBusSocket() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime == '\0')
        return false;
    const std::string path = std::string(runtime) + "/bus";
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == getuid();
}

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

bool SessionBusKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return (address && *address) || UserBusSocket();
}

std::string NoSessionBusReason() {
    return "no session bus is known (DBUS_SESSION_BUS_ADDRESS is not set), and one started for "
           "the change would outlive the program with no desktop listening on it";
}

void KeepAccessibilityOffUnknownSessionBus() {
    if (SessionBusKnown() || !qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return;
    const QByteArray announced = AnnouncedAccessibilityBus();
    qputenv("AT_SPI_BUS_ADDRESS", announced.isEmpty() ? QByteArray(kNoBus) : announced);
    QAccessible::isActive(); // the platform makes its bridge, which reads the variable now
    qunsetenv("AT_SPI_BUS_ADDRESS");
}

} // namespace tessaly
