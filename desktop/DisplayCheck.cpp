#include "desktop/DisplayCheck.h"

#include "desktop/wallpaper/WaylandDisplay.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessaly {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Qt's platforms that draw without a display server of the session.
bool PlatformNeedsNoDisplay() {
    static const std::set<std::string> kWithoutDisplay{"offscreen", "minimal", "minimalegl",  "vnc",
                                                       "linuxfb",   "eglfs",   "vkkhrdisplay"};
    const std::string platform = Environment("QT_QPA_PLATFORM");
    return kWithoutDisplay.count(platform.substr(0, platform.find_first_of(":;"))) > 0;
}

bool SocketListens(const std::string& socketPath) {
    sockaddr_un address{};
    if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool listens =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return listens;
}

} // namespace

bool WaylandCompositorListens() {
    return SocketListens(WaylandSocketPath());
}

std::string NoDisplayReason(bool xServerAnswers, bool (*waylandPluginInstalled)()) {
    if (xServerAnswers || PlatformNeedsNoDisplay())
        return {};
    const std::string x11 = Environment("DISPLAY");
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    const bool listens = WaylandCompositorListens();
    if (listens && waylandPluginInstalled())
        return {};
    const std::string xPart =
        x11.empty() ? "DISPLAY is not set" : "no X server answers at DISPLAY=" + x11;
    if (listens)
        return xPart + ", and the Wayland compositor at WAYLAND_DISPLAY=" + wayland +
               " needs Qt's Wayland platform plugin, which is not installed (package qt6-wayland)";
    const std::string waylandPart =
        wayland.empty() ? "WAYLAND_DISPLAY is not set"
                        : "no Wayland compositor listens at WAYLAND_DISPLAY=" + wayland;
    return xPart + " and " + waylandPart;
}

} // namespace tessaly
