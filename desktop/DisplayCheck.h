#pragma once
// Whether there is a display to show the windows on and make the wallpaper for, asked before
// anything starts the toolkit: Qt ends the process when it finds none.

#include "desktop/QtPlatform.h"

#include <string>

namespace tessaly {

// Empty when there is a display: an X server answers at $DISPLAY (`xServerAnswers`: the caller
// has asked it), a Wayland compositor listens at $WAYLAND_DISPLAY and Qt's Wayland platform
// plugin is installed to reach it (`waylandPluginInstalled`, asked only then), or
// QT_QPA_PLATFORM names a platform that needs none (offscreen, minimal, ...). Otherwise why
// there is none, as one sentence.
std::string NoDisplayReason(bool xServerAnswers,
                            bool (*waylandPluginInstalled)() = WaylandPluginInstalled);

// Whether a Wayland compositor listens at $WAYLAND_DISPLAY: a socket path as it is, a name in
// $XDG_RUNTIME_DIR.
bool WaylandCompositorListens();

} // namespace tessaly
