// The wallpaper bitmap in each placement: every pixel of the screen compared with the picture's
// pixel that whole-pixel sampling gives it inside the placed rectangle (worked out by hand for
// each case below), or with the window colour outside it, at 32, 16 and 8 bits per pixel. (A
// bitmap drawn for 8 bits or fewer is halftoned, which averages what it reduces: there only
// the window colour around it is compared.)

#include "change/FIS.h"
#include "tests/support/FakeDesktop.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using namespace tessaly;

namespace {

// A screen of three bands of rows, narrower than it is high.
constexpr int kScreenWidth = 30;
constexpr int kScreenHeight = 130;

class ScreenDesktop : public FakeDesktop {
public:
    QSize ScreenSize() override { return {kScreenWidth, kScreenHeight}; }
};

// The picture's pixel (x, y): channels in steps of 51, which every depth keeps (the 8-bit
// palette holds them; 16 bits keep their top five bits), different for neighbours on each axis.
QRgb PicturePixel(int x, int y) {
    return qRgb(51 * (x % 6), 51 * (y % 6), 51 * ((x / 6 + y / 6) % 6));
}

QImage Picture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, PicturePixel(x, y));
    return picture;
}

// Destination pixel d of `destination` takes the source pixel under its centre.
int Sampled(int d, int source, int destination) {
    return static_cast<int>((2 * std::int64_t{d} + 1) * source / (2 * std::int64_t{destination}));
}

// What a colour reads back as from a bitmap of `bitsPerPixel`: 16 bits keep five bits a
// channel.
QRgb AtDepth(QRgb colour, int bitsPerPixel) {
    if (bitsPerPixel != 16)
        return colour & 0xffffff;
    return (colour >> 3 & 0x1f1f1f);
}

// Starts the toolkit once, for the window colour.
void StartToolkit() {
    if (QGuiApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "placement-test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv); // lives until the tests end
}

struct PlacedCase {
    const char* name;
    QSize picture;
    Placement placement;
    QRect rect; // where the picture goes on the 30 × 130 screen
};

void PrintTo(const PlacedCase& c, std::ostream* out) {
    *out << c.name;
}

class PlacementPixels : public ::testing::TestWithParam<PlacedCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        desktop.systemDirectory = work.filePath("data").toStdString();
        std::filesystem::create_directory(desktop.systemDirectory);
    }

    QTemporaryDir work;
    ScreenDesktop desktop;
};

TEST_P(PlacementPixels, EveryPixelIsThePicturesSampledPixelOrTheWindowColour) {
    const PlacedCase& c = GetParam();
    StartToolkit();
    const QRgb window = QGuiApplication::palette().color(QPalette::Base).rgb();
    // A bitmap draws through its own sampling, a PNG through that of the raster kinds.
    for (const char* kind : {"bmp", "png"}) {
        const std::string path = work.filePath(QString("picture.") + kind).toStdString();
        ASSERT_TRUE(Picture(c.picture).save(QString::fromStdString(path)));
        for (const int bitsPerPixel : {32, 16, 8}) {
            SCOPED_TRACE(std::string(kind) + " at " + std::to_string(bitsPerPixel) + " bits");
            desktop.bitsPerPixel = bitsPerPixel;
            MakeWallpaper(path, c.placement, desktop, StartToolkit);
            const QImage written(QString::fromStdString(desktop.systemDirectory + "/ozri.bmp"));
            ASSERT_EQ(written.size(), QSize(kScreenWidth, kScreenHeight));
            const bool halftoned = bitsPerPixel == 8 && std::string(kind) == "bmp";
            int wrong = 0;
            for (int y = 0; y < kScreenHeight; ++y)
                for (int x = 0; x < kScreenWidth; ++x) {
                    if (halftoned && c.rect.contains(x, y))
                        continue;
                    const QRgb expected =
                        c.rect.contains(x, y)
                            ? PicturePixel(
                                  Sampled(x - c.rect.x(), c.picture.width(), c.rect.width()),
                                  Sampled(y - c.rect.y(), c.picture.height(), c.rect.height()))
                            : window;
                    if (AtDepth(written.pixel(x, y), bitsPerPixel) !=
                            AtDepth(expected, bitsPerPixel) &&
                        ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex
                                      << written.pixel(x, y) << " for " << expected;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// The rectangles by hand: fill and fit scale by the ratio of the sides that bind (rounded to
// the nearest pixel), and every placement centres, half a pixel left and up when odd.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementPixels,
    ::testing::Values(
        // Wider than the screen's shape, and larger.
        PlacedCase{"wide_stretch", {80, 20}, Placement::Stretch, {0, 0, 30, 130}},
        PlacedCase{"wide_fill", {80, 20}, Placement::Fill, {-245, 0, 520, 130}},
        PlacedCase{"wide_fit", {80, 20}, Placement::Fit, {0, 61, 30, 8}}, // 7.5 rounds up
        PlacedCase{"wide_centre", {80, 20}, Placement::Centre, {-25, 55, 80, 20}},
        // Taller than the screen's shape.
        PlacedCase{"tall_fill", {10, 60}, Placement::Fill, {0, -25, 30, 180}},
        PlacedCase{"tall_fit", {10, 60}, Placement::Fit, {4, 0, 22, 130}},
        PlacedCase{"tall_centre", {10, 60}, Placement::Centre, {10, 35, 10, 60}},
        // Larger on both axes, odd offsets.
        PlacedCase{"large_fill", {100, 300}, Placement::Fill, {-7, 0, 43, 130}},
        PlacedCase{"large_fit", {100, 300}, Placement::Fit, {0, 20, 30, 90}},
        PlacedCase{"large_centre", {100, 300}, Placement::Centre, {-35, -85, 100, 300}},
        // Smaller, odd sides: filling enlarges it and crops its middle.
        PlacedCase{"small_fill", {7, 5}, Placement::Fill, {-76, 0, 182, 130}},
        PlacedCase{"small_fit", {7, 5}, Placement::Fit, {0, 54, 30, 21}},
        PlacedCase{"small_centre", {7, 5}, Placement::Centre, {11, 62, 7, 5}},
        // One pixel.
        PlacedCase{"pixel_fill", {1, 1}, Placement::Fill, {-50, 0, 130, 130}},
        PlacedCase{"pixel_fit", {1, 1}, Placement::Fit, {0, 50, 30, 30}},
        PlacedCase{"pixel_centre", {1, 1}, Placement::Centre, {14, 64, 1, 1}}),
    [](const ::testing::TestParamInfo<PlacedCase>& row) { return row.param.name; });

} // namespace

namespace {

// An icon is drawn at its own size at the top-left corner whatever the placement.
TEST(IconPlacement, StaysAtTheTopLeftCornerInEveryPlacement) {
    StartToolkit();
    QTemporaryDir work;
    ScreenDesktop desktop;
    desktop.systemDirectory = work.path().toStdString();
    const std::string icon = std::string(TESSALY_FIXTURES) + "/ico/three-sizes.ico";
    QImage stretched;
    for (const Placement placement :
         {Placement::Stretch, Placement::Fill, Placement::Fit, Placement::Centre}) {
        SCOPED_TRACE(static_cast<int>(placement));
        MakeWallpaper(icon, placement, desktop, StartToolkit);
        const QImage written(QString::fromStdString(desktop.systemDirectory + "/ozri.bmp"));
        ASSERT_FALSE(written.isNull());
        if (placement == Placement::Stretch)
            stretched = written;
        EXPECT_TRUE(written == stretched);
    }
    const QRgb window = QGuiApplication::palette().color(QPalette::Base).rgb();
    EXPECT_NE(stretched.pixel(0, 0) & 0xffffff, window & 0xffffff) << "the icon is at 0,0";
    EXPECT_EQ(stretched.pixel(kScreenWidth - 1, kScreenHeight - 1), window);
}

} // namespace

namespace {

// Placed otherwise than stretched, the picture is drawn for each other size of monitor the
// desktop can show a bitmap of its own on; stretched, it is not, and what an earlier run drew
// for monitors goes.
TEST(MonitorBitmaps, AreDrawnForOtherMonitorSizesWhenPlacedAndRemovedWhenNot) {
    StartToolkit();
    QTemporaryDir work;
    ScreenDesktop desktop;
    desktop.systemDirectory = work.path().toStdString();
    desktop.otherMonitorSizes = {{60, 20}, {kScreenWidth, kScreenHeight}};
    const std::string picture = work.filePath("picture.bmp").toStdString();
    ASSERT_TRUE(Picture({10, 60}).save(QString::fromStdString(picture)));
    const std::string monitorBitmap = desktop.systemDirectory + "/ozri-60x20.bmp";

    MakeWallpaper(picture, Placement::Fit, desktop, StartToolkit);
    ASSERT_EQ(desktop.monitorBitmaps.size(), 1u) << "none for the primary's size";
    EXPECT_EQ(desktop.monitorBitmaps[0].size, QSize(60, 20));
    EXPECT_EQ(desktop.monitorBitmaps[0].path, monitorBitmap);
    // Fit on 60 × 20: scaled by 1/3 to 3 × 20 (3.33 rounded), at x = 28.
    const QImage written(QString::fromStdString(monitorBitmap));
    ASSERT_EQ(written.size(), QSize(60, 20));
    const QRgb window = QGuiApplication::palette().color(QPalette::Base).rgb();
    for (int x = 0; x < 60; ++x) {
        const QRgb expected =
            x >= 28 && x < 31 ? PicturePixel(Sampled(x - 28, 10, 3), Sampled(0, 60, 20)) : window;
        EXPECT_EQ(written.pixel(x, 0), expected) << x;
    }

    std::ofstream(desktop.systemDirectory + "/ozri-1x1.bmp") << "left by an earlier run";
    MakeWallpaper(picture, Placement::Stretch, desktop, StartToolkit);
    EXPECT_TRUE(desktop.monitorBitmaps.empty());
    EXPECT_FALSE(std::filesystem::exists(monitorBitmap));
    EXPECT_FALSE(std::filesystem::exists(desktop.systemDirectory + "/ozri-1x1.bmp"));
    EXPECT_TRUE(std::filesystem::exists(desktop.systemDirectory + "/ozri.bmp"));
}

} // namespace
