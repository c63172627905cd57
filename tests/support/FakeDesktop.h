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
    bool SetDesktopWallpaper(const std::string& path) override {
        wallpapers.push_back(path);
        return !refuseWallpaper;
    }
    void OpenUrl(const std::string& url) override { urls.push_back(url); }

    std::string systemDirectory;
    int bitsPerPixel = 32;
    tessaly::LocalDate today{9, 3, 2006};
    std::vector<std::string> wallpapers; // every bitmap the desktop was asked to take
    bool refuseWallpaper = false;
    std::vector<std::string> urls;
};
