#pragma once
// A desktop that records what the windows ask of it and touches nothing of the real one.

#include "desktop/Desktop.h"

#include <string>
#include <vector>

class FakeDesktop : public tessaly::Desktop {
public:
    std::string SystemDirectory() override { return systemDirectory; }
    QSize ScreenSize() override { return {1024, 768}; }
    int ScreenBitsPerPixel() override { return bitsPerPixel; }
    std::uint32_t PerformanceCounter() override { return 12345; }
    tessaly::LocalDate Today() override { return today; }
    bool SetDesktopWallpaper(const std::string& path,
                             const std::vector<tessaly::MonitorBitmap>& bitmaps) override {
        wallpapers.push_back(path);
        monitorBitmaps = bitmaps;
        return !refuseWallpaper;
    }
    std::vector<QSize> OtherMonitorSizes() override { return otherMonitorSizes; }
    void OpenUrl(const std::string& url) override { urls.push_back(url); }

    std::string systemDirectory;
    int bitsPerPixel = 32;
    tessaly::LocalDate today{9, 3, 2006};
    std::vector<std::string> wallpapers; // every bitmap the desktop was asked to take
    bool refuseWallpaper = false;
    std::vector<QSize> otherMonitorSizes;               // the monitors that take their own bitmap
    std::vector<tessaly::MonitorBitmap> monitorBitmaps; // what the last wallpaper came with
    std::vector<std::string> urls;
};
