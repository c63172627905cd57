#pragma once
#include "desktop/WallpaperBackend.h"

// The wallpaper of a plain X11 window manager: the root window's background. The bitmap goes
// into a pixmap as large as the root window, drawn on every monitor (stretched by whole-pixel
// sampling to each monitor's size, so the primary one, whose size the bitmap has, shows it
// pixel for pixel), published in _XROOTPMAP_ID and ESETROOT_PMAP_ID for terminals and
// compositors, and kept after the program ends (RetainPermanent). The pixmap kept by the
// previous setter is freed by killing its retained client.
class X11RootWallpaper : public WallpaperBackend {
public:
    std::string Name() const override { return "x11"; }
    bool Set(const std::string& bmpPath) override;
};
