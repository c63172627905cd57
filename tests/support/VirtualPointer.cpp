#include "tests/support/VirtualPointer.h"

#include <wayland-client.h>

#include <cstring>

namespace {

// The two interfaces of the protocol that are used here, as wayland-scanner would describe them
// to the library. Only the manager's first request is sent; the device is never asked anything
// and goes when the connection closes, so none of its requests is listed.
extern const wl_interface kVirtualPointerInterface;

const wl_interface* kCreateTypes[] = {&wl_seat_interface, &kVirtualPointerInterface};
// create_virtual_pointer(seat: object, nullable; id: new_id<zwlr_virtual_pointer_v1>)
const wl_message kManagerRequests[] = {{"create_virtual_pointer", "?on", kCreateTypes}};
const wl_interface kManagerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 1, kManagerRequests, 0, nullptr};
const wl_interface kVirtualPointerInterface = {
    "zwlr_virtual_pointer_v1", 1, 0, nullptr, 0, nullptr};

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (globals->seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0)
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (globals->manager == nullptr && std::strcmp(interface, kManagerInterface.name) == 0)
        globals->manager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1));
}

void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemoved};

} // namespace

VirtualPointer::VirtualPointer(const QString& socket)
    : display_(wl_display_connect(socket.toLocal8Bit().constData())) {
    if (display_ == nullptr)
        return;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    wl_display_roundtrip(display_);
    wl_registry_destroy(registry);
    seat_ = globals.seat;
    manager_ = globals.manager;
    if (seat_ == nullptr || manager_ == nullptr)
        return;
    pointer_ = wl_proxy_marshal_constructor(manager_, 0, &kVirtualPointerInterface, seat_, nullptr);
    // Made once the compositor has handled the request without closing the connection.
    if (wl_display_roundtrip(display_) < 0)
        pointer_ = nullptr;
}

VirtualPointer::~VirtualPointer() {
    // The compositor removes the device with the connection; here the proxies are only freed.
    for (wl_proxy* proxy : {pointer_, manager_, reinterpret_cast<wl_proxy*>(seat_)})
        if (proxy != nullptr)
            wl_proxy_destroy(proxy);
    if (display_ != nullptr)
        wl_display_disconnect(display_);
}
