#pragma once
#include "desktop/wallpaper/WallpaperBackend.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace tessaly {

// The wallpaper of a plain X11 window manager: the root window's background. The bitmap goes
// into a pixmap as large as the root window, drawn on every monitor (stretched by whole-pixel
// sampling to each monitor's size, so the primary one, whose size the bitmap has, shows it
// pixel for pixel, and a monitor given a bitmap of its own size shows that one), published in
// _XROOTPMAP_ID and ESETROOT_PMAP_ID for terminals and compositors, and kept after the program ends
// (RetainPermanent). The pixmap kept by the previous setter is freed by killing its retained
// client, once the new one is shown and named in its place: a failure on the way leaves the
// previous wallpaper standing.
class X11RootWallpaper : public WallpaperBackend {
public:
    // The points that Set passes once the previous wallpaper is known, in order.
    enum class Step {
        Drawn,     // the new pixmap is drawn; nothing is shown or named yet
        Published, // the new pixmap is shown and named; the previous one is not freed yet
    };
    // Called at each step once the server has done everything asked of it; false makes Set
    // fail there, as a failure of the server would. For tests that look at the server between
    // the steps.
    using Checkpoint = std::function<bool(Step)>;

    explicit X11RootWallpaper(Checkpoint checkpoint = {});
    ~X11RootWallpaper() override;
    bool Set(const std::string& bmpPath) override;
    // The primary monitor's part of the new pixmap goes up as the bitmap's rows are drawn, on a
    // server that takes the bitmap's pixels as they are (32-bit bitmap, 24-bit true colour) and
    // where no other monitor overlaps the primary one; Set then draws the others and publishes.
    bool BeginRows(QSize size, int bitsPerPixel) override;
    void RowsDrawn(int top, const std::uint32_t* pixels, int count, std::size_t stride) override;
    bool DrawsEveryMonitor() const override { return true; }
    // A monitor of one of these sizes shows its bitmap pixel for pixel.
    void UseMonitorBitmaps(std::vector<MonitorBitmap> bitmaps) override;

private:
    struct Rows;

    Checkpoint checkpoint_;
    std::vector<MonitorBitmap> monitorBitmaps_;
    std::unique_ptr<Rows> rows_;
};

} // namespace tessaly
