#pragma once
// The backend that reaches its desktop through Qt's D-Bus (Xfce, which also asks the toolkit for
// its screens' names when it runs) belongs to the windows' half of the program
// (libtessaly-gui.so), which is loaded when it is made.

#include "desktop/wallpaper/WallpaperBackend.h"

// The backend named `name` ("xfce"), made with new; nullptr for another name.
// Defined by the windows' half (gui/GuiModule.cpp).
extern "C" tessaly::WallpaperBackend* tessaly_new_toolkit_backend(const char* name)
    __attribute__((weak));
