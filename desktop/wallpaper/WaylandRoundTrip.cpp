#include "desktop/wallpaper/WaylandRoundTrip.h"

#include <wayland-client.h>

#include <poll.h>

namespace tessaly {

namespace {

void OnSynced(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener kSyncListener = {OnSynced};

bool AwaitSync(wl_display* display, const bool& synced,
               std::chrono::steady_clock::time_point deadline) {
    while (!synced) {
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        wl_display_flush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(display);
            return false;
        }
        if (wl_display_read_events(display) != 0 || wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}

} // namespace

bool RoundTrip(wl_display* display, std::chrono::steady_clock::time_point deadline) {
    bool synced = false;
    wl_callback* callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &kSyncListener, &synced);
    const bool answered = AwaitSync(display, synced, deadline);
    wl_callback_destroy(callback);
    return answered;
}

} // namespace tessaly
