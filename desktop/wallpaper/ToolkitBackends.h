#pragma once
// The backends that reach their desktop through Qt's D-Bus (Plasma, Xfce) belong to the
// windows' half of the program (libtessaly-gui.so), which is loaded when one of them is made.

#include "desktop/wallpaper/WallpaperBackend.h"

// The backend named `name` ("plasma", "xfce"), made with new; nullptr for another name.
// Defined by the windows' half (gui/GuiModule.cpp).
extern "C" tessaly::WallpaperBackend* tessaly_new_toolkit_backend(const char* name)
    __attribute__((weak));
