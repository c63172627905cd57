#include "desktop/Desktop.h"

// Placeholder until the backends are written.
namespace {
class NullDesktop : public Desktop {
public:
    std::string SystemDirectory() override { return {}; }
    QSize ScreenSize() override { return {640, 480}; }
    int ScreenBitsPerPixel() override { return 32; }
    std::uint32_t PerformanceCounter() override { return 0; }
    LocalDate Today() override { return {}; }
    void SetDesktopWallpaper(const std::string&) override {}
    void OpenUrl(const std::string&) override {}
};
} // namespace

std::unique_ptr<Desktop> NewSystemDesktop() {
    return std::make_unique<NullDesktop>();
}
