#include "desktop/wallpaper/SessionBus.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaly {

namespace {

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

} // namespace

bool SessionBusKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return (address && *address) || UserBusSocket();
}

std::string NoSessionBusReason() {
    return "no session bus is known (DBUS_SESSION_BUS_ADDRESS is not set), and one started for "
           "the change would outlive the program with no desktop listening on it";
}

} // namespace tessaly
