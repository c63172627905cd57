#include "desktop/wallpaper/WallpaperBackend.h"

#include <cstdio>

namespace tessaly {

bool RefuseWallpaper(const std::string& backend, const std::string& bmpPath,
                     const std::string& reason) {
    std::fprintf(stderr, "tessaly: wallpaper not set to %s (%s): %s\n", bmpPath.c_str(),
                 backend.c_str(), reason.c_str());
    return false;
}

} // namespace tessaly
