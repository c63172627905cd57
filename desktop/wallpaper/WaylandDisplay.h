#pragma once
// The Wayland compositor of the session, as its clients find it.

#include <string>

namespace tessaly {

// The compositor's socket: WAYLAND_DISPLAY when it is a path, else that name in XDG_RUNTIME_DIR.
// Empty when WAYLAND_DISPLAY is not set, or names a socket in a runtime folder that is not known.
std::string WaylandSocketPath();

// Why a client started now could not reach the compositor; empty when the socket is there.
std::string NoWaylandSocket();

} // namespace tessaly
