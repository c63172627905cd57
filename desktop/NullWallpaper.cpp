#include "desktop/NullWallpaper.h"

#include "desktop/WallpaperBackend.h"

NullWallpaper::NullWallpaper(std::string reason) : reason_(std::move(reason)) {}

bool NullWallpaper::Set(const std::string& bmpPath) {
    return RefuseWallpaper("none", bmpPath, reason_);
}
