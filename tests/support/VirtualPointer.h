#pragma once
// A pointer device for a wlroots compositor's seat, made through the virtual pointer protocol
// (zwlr_virtual_pointer_manager_v1). A headless compositor has no input device, so its seat has
// no pointer and its clients never get pointer events; while this object lives the seat has
// one, and the compositor's own cursor commands (swaymsg seat - cursor ...) reach the clients.

#include <QString>

struct wl_display;
struct wl_proxy;
struct wl_seat;

class VirtualPointer {
public:
    // Connects to the compositor at the Wayland socket `socket` (a full path) and adds the
    // device to its first seat.
    explicit VirtualPointer(const QString& socket);
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    // Whether the compositor took the device.
    bool Made() const { return pointer_ != nullptr; }

private:
    wl_display* display_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_proxy* manager_ = nullptr;
    wl_proxy* pointer_ = nullptr;
};
