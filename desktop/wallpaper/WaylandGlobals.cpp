#include "desktop/wallpaper/WaylandGlobals.h"

#include "desktop/wallpaper/WaylandRoundTrip.h"

#include <wayland-client.h>

#include <chrono>

namespace tessaly {

namespace {

struct Wanted {
    const std::string& interface;
    bool offered = false;
};

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    auto* wanted = static_cast<Wanted*>(data);
    wanted->offered = wanted->offered || wanted->interface == interface;
}

void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

} // namespace

bool CompositorOffers(const std::string& socketPath, const std::string& interface,
                      int milliseconds) {
    // An absolute name is the socket itself, whatever WAYLAND_DISPLAY says.
    if (socketPath.empty() || socketPath.front() != '/')
        return false;
    wl_display* display = wl_display_connect(socketPath.c_str());
    if (display == nullptr)
        return false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Wanted wanted{interface};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &wanted);
    const bool answered = RoundTrip(display, deadline);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && wanted.offered;
}

} // namespace tessaly
