#pragma once
#include "desktop/wallpaper/WallpaperBackend.h"

namespace tessaly {

// Compositors that offer the wlr-layer-shell protocol and have no wallpaper setting of their own
// (labwc, river, Wayfire, niri, Hyprland without hyprpaper): a swaybg shows the bitmap
// stretched on every output, for as long as the session lasts. It is started detached from
// this program, which ends right after a change at login. Its pid is kept in
// $XDG_RUNTIME_DIR/tessaly/swaybg.pid, so that the next change stops it: the new swaybg is
// started first and the old one stopped once the new one has had the time to draw, so that the
// screen is never bare. The old one is stopped only when /proc shows it to be a swaybg of this
// user's for this bitmap; a pid that now belongs to another process is left alone.
class SwaybgWallpaper : public WallpaperBackend {
public:
    bool Set(const std::string& bmpPath) override;

    // Stops the swaybg that an earlier change started for the bitmap, if it still runs, when
    // another program shows the wallpaper now.
    static void StopEarlier(const std::string& bmpPath);
};

} // namespace tessaly
