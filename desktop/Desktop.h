#pragma once
// The system services that the windows use, behind one interface: the program hands them the
// real desktop, tests a fake.

#include "desktop/wallpaper/WallpaperBackend.h"

#include <QSize>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

struct LocalDate {
    int day = 1;   // 1..31
    int month = 1; // 1..12
    int year = 1970;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // The program's data folder ($XDG_DATA_HOME/tessaly, ~/.local/share/tessaly when unset),
    // created when missing. Throws EFCreateError with the folder and the reason when it cannot
    // be found or made.
    virtual std::string SystemDirectory() = 0;
    // The primary screen's size in device pixels.
    virtual QSize ScreenSize() = 0;
    // The primary screen's depth as bits per pixel of a compatible bitmap: 32 for 24 or 32,
    // 16 for 15 or 16 (5-5-5), and 8, 4 or 1 as they are.
    virtual int ScreenBitsPerPixel() = 0;
    // Low 32 bits of the monotonic clock in nanoseconds.
    virtual std::uint32_t PerformanceCounter() = 0;
    // Today's local calendar date.
    virtual LocalDate Today() = 0;
    // Makes the bitmap at `path` the desktop wallpaper, persistently; a monitor of a size that
    // `monitorBitmaps` holds a bitmap for shows that one (see OtherMonitorSizes). False when
    // the desktop refused it (no session bus, its program missing, ...): it is left as it was,
    // and the reason has been written to stderr.
    virtual bool SetDesktopWallpaper(const std::string& path,
                                     const std::vector<MonitorBitmap>& monitorBitmaps) = 0;
    // The sizes of the monitors, other than the primary one, that can show a bitmap drawn for
    // their own size (the X11 root window's); none where the desktop shows one bitmap on
    // every monitor.
    virtual std::vector<QSize> OtherMonitorSizes() { return {}; }
    // The wallpaper bitmap's rows as they are drawn, before SetDesktopWallpaper is called with
    // its file: a desktop that shows them itself (the X11 root window) takes them for a bitmap of
    // `size` at `bitsPerPixel` where BeginWallpaperRows says so, every row top to bottom, as
    // 32-bit pixels `stride` apart, instead of reading them back from the file.
    virtual bool BeginWallpaperRows(QSize size, int bitsPerPixel) {
        (void)size;
        (void)bitsPerPixel;
        return false;
    }
    virtual void WallpaperRowsDrawn(int top, const std::uint32_t* pixels, int count,
                                    std::size_t stride) {
        (void)top;
        (void)pixels;
        (void)count;
        (void)stride;
    }
    // Opens a web address in the desktop's default browser.
    virtual void OpenUrl(const std::string& url) = 0;
    // Why there is no display to show windows on or make the wallpaper for; empty when there
    // is one (see NoDisplayReason in DisplayCheck.h). Asks nothing of the toolkit.
    virtual std::string NoDisplayReason() { return {}; }
};

// The desktop this process runs on. `startToolkit` starts the widget toolkit when it is not
// running yet; the desktop calls it before it asks Qt for what only the toolkit's application
// object gives: the screen when neither an X server nor the Wayland compositor answers.
std::unique_ptr<Desktop> NewSystemDesktop(std::function<void()> startToolkit = {});

} // namespace tessaly
