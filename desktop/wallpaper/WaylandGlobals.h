#pragma once
// What a Wayland compositor offers, asked on its socket in the wire protocol itself: the
// registry's globals, read up to the answer of one round trip. No client library is loaded for
// this one question.

#include <string>

namespace tessaly {

// Whether the compositor at `socketPath` announces a global named `interface` (such as
// "zwlr_layer_shell_v1"). False when it cannot be reached, sends an error, or has not answered
// within `milliseconds`.
bool CompositorOffers(const std::string& socketPath, const std::string& interface,
                      int milliseconds);

} // namespace tessaly
