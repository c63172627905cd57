#pragma once
#include "desktop/wallpaper/WallpaperBackend.h"

namespace tessaly {

// The backend of a session where no wallpaper can be set; it keeps the reason and reports it.
class NullWallpaper : public WallpaperBackend {
public:
    explicit NullWallpaper(std::string reason);
    bool Set(const std::string& bmpPath) override;

private:
    std::string reason_;
};

} // namespace tessaly
