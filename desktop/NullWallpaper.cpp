#include "desktop/NullWallpaper.h"

#include <cstdio>

NullWallpaper::NullWallpaper(std::string reason) : reason_(std::move(reason)) {}

bool NullWallpaper::Set(const std::string& bmpPath) {
    std::fprintf(stderr, "tessaly: wallpaper not set to %s: %s\n", bmpPath.c_str(),
                 reason_.c_str());
    return false;
}
