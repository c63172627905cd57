#include "desktop/wallpaper/WaylandDisplay.h"

#include <cstdlib>
#include <sys/stat.h>

namespace tessaly {

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::string WaylandSocketPath() {
    const std::string display = Env("WAYLAND_DISPLAY");
    if (display.empty() || display[0] == '/')
        return display;
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    return runtime.empty() ? std::string() : runtime + "/" + display;
}

std::string NoWaylandSocket() {
    if (Env("WAYLAND_DISPLAY").empty())
        return "WAYLAND_DISPLAY is not set, and no Wayland compositor is known";
    const std::string socket = WaylandSocketPath();
    if (socket.empty())
        return "WAYLAND_DISPLAY names a socket in the runtime folder, and XDG_RUNTIME_DIR is not "
               "set";
    struct stat status {};
    if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode))
        return "WAYLAND_DISPLAY names no socket: " + socket;
    return {};
}

} // namespace tessaly
