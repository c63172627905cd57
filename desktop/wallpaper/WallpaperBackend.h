#pragma once
// One way of making a bitmap file the desktop wallpaper, persistently: one class per desktop
// behind this interface, and one function that picks the class for the running session.

#include <QSize>

#include <cstddef>
#include <cstdint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// A bitmap drawn for the monitors of one size.
struct MonitorBitmap {
    QSize size;
    std::string path;
};

class WallpaperBackend {
public:
    virtual ~WallpaperBackend() = default;
    // Points the desktop's wallpaper setting at the bitmap. False when the desktop refused; the
    // reason has then been written to stderr.
    virtual bool Set(const std::string& bmpPath) = 0;
    // True for a backend that draws the bitmap on every monitor of the X screen itself: it can
    // show, on a monitor of another size than the bitmap's, a bitmap drawn for that size
    // instead of the bitmap stretched, given before Set. A backend that hands the desktop one
    // file cannot.
    virtual bool DrawsEveryMonitor() const { return false; }
    virtual void UseMonitorBitmaps(std::vector<MonitorBitmap> bitmaps) { (void)bitmaps; }

    // A backend that shows the bitmap itself can take its rows as they are drawn, before the
    // file is written and Set called, instead of reading them back from the file: BeginRows
    // says whether it takes them for a bitmap of `size` at `bitsPerPixel`; then RowsDrawn gets
    // every row, top to bottom, as 32-bit pixels `stride` pixels apart, and Set shows them. A
    // backend hands the file to the desktop takes none.
    virtual bool BeginRows(QSize size, int bitsPerPixel) {
        (void)size;
        (void)bitsPerPixel;
        return false;
    }
    virtual void RowsDrawn(int top, const std::uint32_t* pixels, int count, std::size_t stride) {
        (void)top;
        (void)pixels;
        (void)count;
        (void)stride;
    }
};

// Writes why the `backend` could not set the wallpaper to stderr and returns false, for Set.
bool RefuseWallpaper(const std::string& backend, const std::string& bmpPath,
                     const std::string& reason);

// What the choice depends on, read from the environment by SessionFromEnvironment().
struct SessionInfo {
    std::string overrideName;   // TESSALY_WALLPAPER_BACKEND
    std::string currentDesktop; // XDG_CURRENT_DESKTOP, a colon-separated list
    std::string sessionType;    // XDG_SESSION_TYPE
    bool hasSwaySocket = false; // SWAYSOCK set and not empty
    bool hasX11Display = false; // DISPLAY set and not empty
    // Whether the Wayland compositor offers the wlr-layer-shell protocol; asked only where the
    // choice depends on it, since that takes a round trip to the compositor.
    std::function<bool()> offersLayerShell;
};

SessionInfo SessionFromEnvironment();

// The name of the backend for the session: the override when it names a backend, else the
// first desktop of XDG_CURRENT_DESKTOP that has one, else on Wayland sway on a sway socket and
// swaybg ("wlroots") for another compositor with wlr-layer-shell, else the X11 root window when
// there is a display, else "none".
std::string ChooseWallpaperBackend(const SessionInfo& session);

// The backend of that name ("x11", "gnome", ..., the short lower-case names the override
// variable takes); an unknown name gives the null backend, which says why.
std::unique_ptr<WallpaperBackend> NewWallpaperBackend(const std::string& name);

// The names NewWallpaperBackend knows, in the order of its table.
std::vector<std::string> WallpaperBackendNames();

} // namespace tessaly
