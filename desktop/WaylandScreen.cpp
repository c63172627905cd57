#include "desktop/WaylandScreen.h"

#include "desktop/wallpaper/WaylandRoundTrip.h"

#include <QtGlobal>

#include <wayland-client.h>

#include <chrono>
#include <cstring>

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
