#include "desktop/DisplayCheck.h"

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

// The socket of the Wayland display `name`: a path as it is, a name in $XDG_RUNTIME_DIR.
std::string WaylandSocket(const std::string& name) {
    if (name.front() == '/')
        return name;
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    return runtime.empty() ? std::string() : runtime + "/" + name;
}

bool WaylandCompositorListens(const std::string& socketPath) {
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

std::string NoDisplayReason(bool xServerAnswers) {
    if (xServerAnswers || PlatformNeedsNoDisplay())
        return {};
    const std::string x11 = Environment("DISPLAY");
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    if (!wayland.empty() && WaylandCompositorListens(WaylandSocket(wayland)))
        return {};
    const std::string xPart =
        x11.empty() ? "DISPLAY is not set" : "no X server answers at DISPLAY=" + x11;
    const std::string waylandPart =
        wayland.empty() ? "WAYLAND_DISPLAY is not set"
                        : "no Wayland compositor listens at WAYLAND_DISPLAY=" + wayland;
    return xPart + " and " + waylandPart;
}

} // namespace tessaly
