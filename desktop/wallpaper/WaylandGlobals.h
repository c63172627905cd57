#pragma once
// What a Wayland compositor offers: the globals its registry announces, asked through
// libwayland-client in one round trip that gives up at a deadline.

#include <string>

namespace tessaly {

// Whether the compositor at `socketPath` announces a global named `interface` (such as
// "zwlr_layer_shell_v1"). False when it cannot be reached, fails the connection, or has not
// answered within `milliseconds`.
bool CompositorOffers(const std::string& socketPath, const std::string& interface,
                      int milliseconds);

} // namespace tessaly
