#pragma once
// The D-Bus session bus, as far as this process may use it. When no address for it is known,
// the D-Bus libraries (libdbus under Qt, GDBus under GSettings and dconf) launch a bus of their
// own on first use ("autolaunch"): a dbus-daemon that outlives the program and that no desktop
// listens on. The program never lets that happen: what needs the bus is refused without one.

#include <string>

namespace tessaly {

// True when the session bus can be reached without launching one: DBUS_SESSION_BUS_ADDRESS
// names it, or the user's bus socket $XDG_RUNTIME_DIR/bus, which the libraries try before they
// launch a bus, is there and belongs to the user.
bool SessionBusKnown();

// Why a change that goes over the session bus is refused when the bus is not known.
std::string NoSessionBusReason();

// Keeps the toolkit's accessibility bridge off a session bus that is not known. The bridge asks
// the session bus where the accessibility bus is as soon as the first widget is made, which
// would launch a session bus; told the accessibility bus's address instead (AT_SPI_BUS_ADDRESS)
// it never asks. The address is the one the display announces (the AT_SPI_BUS property of the
// X root window, set by the accessibility bus's launcher), so that a screen reader still
// follows the program; without one, an address that reaches no bus, and accessibility stays
// off. The variable is set only while the bridge reads it: programs started later find their
// own way. Does nothing when the session bus is known or AT_SPI_BUS_ADDRESS is already set.
// Call once the application object exists and before any window is made.
void KeepAccessibilityOffUnknownSessionBus();

} // namespace tessaly
