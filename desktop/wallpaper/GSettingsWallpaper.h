#pragma once
#include "desktop/wallpaper/WallpaperBackend.h"

#include <vector>

namespace tessaly {

// Desktops that keep their wallpaper in GSettings: GNOME and its relatives (a file URI in
// picture-uri and picture-uri-dark), Cinnamon (a file URI), MATE (a plain path). A placement of
// "none" would hide the picture, so it becomes "stretched", the way the bitmap was made; any
// other placement the user chose is kept. Every write is read back: without a settings store
// that keeps it, the desktop did not take it.
class GSettingsWallpaper : public WallpaperBackend {
public:
    enum class Value { FileUri, Path };

    GSettingsWallpaper(std::string name, std::string schema, std::vector<std::string> keys,
                       Value value);
    static std::unique_ptr<GSettingsWallpaper> Gnome();
    static std::unique_ptr<GSettingsWallpaper> Cinnamon();
    static std::unique_ptr<GSettingsWallpaper> Mate();

    bool Set(const std::string& bmpPath) override;

private:
    std::string name_;
    std::string schema_;
    std::vector<std::string> keys_; // the keys that take the picture; missing ones are skipped
    Value value_;
};

} // namespace tessaly
