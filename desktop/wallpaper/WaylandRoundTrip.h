#pragma once
// A round trip to a Wayland compositor through libwayland-client that gives up at a deadline: a
// compositor that takes the connection and never answers must not hold the program.

#include <chrono>

struct wl_display;

namespace tessaly {

// Sends what is queued on `display`, then handles the compositor's events until it has answered
// everything sent before (wl_display_sync), or `deadline` has passed; false then, or when the
// connection fails.
bool RoundTrip(wl_display* display, std::chrono::steady_clock::time_point deadline);

} // namespace tessaly
