#pragma once
#include "desktop/wallpaper/WallpaperBackend.h"

namespace tessaly {

// XFCE: the xfconf channel xfce4-desktop, spoken to over D-Bus. Every existing
// /backdrop/screen*/monitor*/workspace*/last-image takes the path; with none yet, one is made
// for the first workspace of each monitor. A picture style of "None" there (image-style 0)
// would hide the picture, so it becomes stretched; any other style is kept. xfdesktop reloads a
// replaced file by itself.
class XfceWallpaper : public WallpaperBackend {
public:
    bool Set(const std::string& bmpPath) override;
};

} // namespace tessaly
