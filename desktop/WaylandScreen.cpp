#include "desktop/WaylandScreen.h"

#include <QtGlobal>

#include <wayland-client.h>

#include <chrono>
#include <cstring>
#include <poll.h>

namespace tessaly {

namespace {

constexpr auto kAnswerTime = std::chrono::seconds(5);

// What the first output announced of itself.
struct FirstOutput {
    wl_output* output = nullptr;
    QSize mode;
    int transform = 0;
};

void OnGeometry(void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                const char*, int32_t transform) {
    static_cast<FirstOutput*>(data)->transform = transform;
}

void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<FirstOutput*>(data)->mode = QSize(width, height);
}

void OnDone(void*, wl_output*) {}
void OnScale(void*, wl_output*, int32_t) {}
void OnText(void*, wl_output*, const char*) {}

const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnDone, OnScale, OnText, OnText};

// Version 1 of the output tells its mode and transform; the later ones add what is not needed
// here (the scale, names).
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* first = static_cast<FirstOutput*>(data);
    if (first->output != nullptr || std::strcmp(interface, wl_output_interface.name) != 0)
        return;
    first->output =
        static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    wl_output_add_listener(first->output, &kOutputListener, first);
}

void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

void OnSynced(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}

const wl_callback_listener kSyncListener = {OnSynced};

// Sends what is queued and handles the compositor's answers until it has answered all of it, or
// the time is up; false then, or when the connection fails.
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

bool RoundTrip(wl_display* display, std::chrono::steady_clock::time_point deadline) {
    bool synced = false;
    wl_callback* callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &kSyncListener, &synced);
    const bool answered = AwaitSync(display, synced, deadline);
    wl_callback_destroy(callback);
    return answered;
}

// The size that an output whose current mode is `mode` shows with `transform` (0 to 7; the odd
// ones turn it a quarter).
QSize TransformedSize(QSize mode, int transform) {
    return transform % 2 == 1 ? mode.transposed() : mode;
}

} // namespace

QSize WaylandOutputSize() {
    // Without WAYLAND_DISPLAY, the library would try "wayland-0".
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return {};
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    FirstOutput first;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &first);
    // The first answer lists the globals, the second the output's own events.
    const bool answered =
        RoundTrip(display, deadline) && first.output != nullptr && RoundTrip(display, deadline);
    const QSize size = answered ? TransformedSize(first.mode, first.transform) : QSize();
    if (first.output != nullptr)
        wl_output_destroy(first.output);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return size;
}

} // namespace tessaly
