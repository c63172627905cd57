#pragma once
#include "desktop/wallpaper/WallpaperBackend.h"

#include <QString>
#include <QStringList>

namespace tessaly {

// Hyprland. Where hyprpaper runs, it is told through `hyprctl hyprpaper` to load the bitmap,
// show it on every monitor and let go of the picture it showed before; where hyprpaper does not
// answer, a swaybg shows the bitmap (SwaybgWallpaper). hyprctl reaches Hyprland through
// HYPRLAND_INSTANCE_SIGNATURE: without it nothing is started.
//
// hyprpaper keeps the pictures it has loaded by their path, and a wallpaper is set by the path
// it was loaded under; ozri.bmp is replaced under the same name at every change, so the same
// path again could stand for the picture loaded before. Each change therefore hands hyprpaper
// its bitmap under a name of its own, hyprpaper-<milliseconds>.bmp in the data folder (a hard
// link, or a copy where there can be none), and once hyprpaper shows that one, it is told to
// unload the names of earlier changes, whose files are removed. Unloading the picture on screen
// before loading the new one would leave the monitors bare in between.
class HyprpaperWallpaper : public WallpaperBackend {
public:
    HyprpaperWallpaper();
    ~HyprpaperWallpaper() override;
    bool Set(const std::string& bmpPath) override;

    // The name in the data folder of a bitmap handed to hyprpaper: hyprpaper-<digits>.bmp.
    static bool IsHandedName(const QString& fileName);

private:
    // Whether hyprpaper now shows `file` on every monitor.
    bool Show(const QString& file);
    // Unloads and removes the bitmaps of earlier runs in `folder`, all but `kept`.
    void LetGoOfOthers(const QString& folder, const QString& kept);

    std::unique_ptr<WallpaperBackend> withoutHyprpaper_;
};

} // namespace tessaly
