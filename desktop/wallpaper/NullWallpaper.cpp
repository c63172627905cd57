#include "desktop/wallpaper/NullWallpaper.h"

#include "desktop/wallpaper/WallpaperBackend.h"

namespace tessaly {

NullWallpaper::NullWallpaper(std::string reason) : reason_(std::move(reason)) {}

bool NullWallpaper::Set(const std::string& bmpPath) {
    return RefuseWallpaper("none", bmpPath, reason_);
}

} // namespace tessaly
