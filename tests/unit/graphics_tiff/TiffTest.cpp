// TIFF pictures against the pixels their fixtures were made of (tests/fixtures/tiff/
// make-fixtures.sh): strips and tiles, depths, alpha, and the eight orientations drawn upright.

#include "graphics/RasterKinds.h"
#include "graphics/kinds/TiffDecoder.h"
#include "tests/support/RasterPictures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

using namespace tessaly;
using namespace tessaly::test;

namespace {

const std::string kFixtures = std::string(TESSALY_FIXTURES) + "/tiff/";
constexpr QRgb kBackground = 0xff0ac81eu;
constexpr const char* kInvalid = "TIFF image is not valid";

std::optional<QRgb> Grey(int x, int y) {
    const int value = (x * 37 + y * 11) % 256;
    return qRgb(value, value, value);
}

// The 16-bit channels reduced to 8 bits: value * 255 / 65535, rounded.
std::optional<QRgb> Reduced16(int x, int y) {
    const auto eight = [](int value) { return (value * 255 + 32767) / 65535; };
    return qRgb(eight(x * 9000 + 500), eight(y * 7000 + 300), eight(65535 - x * 5000 - y * 3000));
}

std::optional<QRgb> PatternWithAlpha(int x, int y) {
    return Over(Pattern(x, y), (x + y) * 51 % 256, kBackground);
}

struct Case {
    const char* file;
    QSize size; // upright
    int bitsPerPixel;
    Expected expected; // over kBackground
    // 16-bit channels are reduced by libtiff, and colours with alpha come from it premultiplied:
    // both may round one step off.
    int tolerance = 0;
};

const Case kCases[] = {
    {"pattern.tif", {6, 9}, 24, UprightPattern},
    {"tiled.tif", {40, 35}, 24, UprightPattern},
    {"grey.tif", {6, 9}, 8, Grey},
    {"rgb16.tif", {6, 9}, 24, Reduced16, 1},
    {"alpha.tif", {6, 9}, 32, PatternWithAlpha, 1},
    {"alpha_associated.tif", {6, 9}, 32, PatternWithAlpha, 1},
    // Stored turned as each orientation needs: each shows the pattern upright.
    {"orientation1.tif", {6, 9}, 24, UprightPattern},
    {"orientation2.tif", {6, 9}, 24, UprightPattern},
    {"orientation3.tif", {6, 9}, 24, UprightPattern},
    {"orientation4.tif", {6, 9}, 24, UprightPattern},
    {"orientation5.tif", {6, 9}, 24, UprightPattern},
    {"orientation6.tif", {6, 9}, 24, UprightPattern},
    {"orientation7.tif", {6, 9}, 24, UprightPattern},
    {"orientation8.tif", {6, 9}, 24, UprightPattern},
    {"tiled_orientation6.tif", {40, 35}, 24, UprightPattern},
};

TEST(Tiff, FixturesDrawAsTheyWereMadeLoadedOrOpened) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const TPicture loaded = Loaded(kFixtures + c.file);
        ASSERT_NE(dynamic_cast<TTiffImage*>(loaded.Graphic()), nullptr);
        EXPECT_TRUE(Measures(loaded, c.size, c.bitsPerPixel, c.bitsPerPixel != 32));
        EXPECT_TRUE(Shows(DrawnOver(loaded, kBackground), c.expected, c.tolerance));
        EXPECT_TRUE(OpenedDrawsAsLoaded(kFixtures + c.file, kBackground));
    }
}

TEST(Tiff, BothExtensionsInAnyLetterCaseMakeATiff) {
    QTemporaryDir dir;
    for (const char* name : {"PATTERN.TIF", "pattern.Tiff"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.filePath(name).toStdString();
        std::filesystem::copy_file(kFixtures + "pattern.tif", path);
        const TPicture picture = Loaded(path);
        ASSERT_NE(dynamic_cast<TTiffImage*>(picture.Graphic()), nullptr);
        EXPECT_TRUE(Shows(DrawnOver(picture, kBackground), UprightPattern));
    }
}

// Strips and rows of tiles, upright or turned, stretched or shrunk on each axis, over the whole
// target as the wallpaper is drawn.
TEST(Tiff, DrawsTheSameIntoBandsAsIntoAnImage) {
    const std::pair<QSize, QRect> placings[] = {{{31, 29}, {-3, -2, 45, 37}},
                                                {{5, 4}, {0, 0, 5, 4}}};
    for (const char* file : {"pattern.tif", "tiled.tif", "orientation3.tif", "orientation6.tif",
                             "tiled_orientation6.tif"}) {
        for (const auto& [size, rect] : placings) {
            SCOPED_TRACE(file);
            EXPECT_TRUE(BandsDrawAsImage(kFixtures + file, size, rect, 3));
        }
    }
}

// Not a TIFF; a size past the picture limits.
const InvalidFile kFailures[] = {{"not_a_tiff.tif", true}, {"huge.tif", true}};

using TiffFailures = InvalidFiles;

TEST_P(TiffFailures, AreInvalidGraphicsOfTheKind) {
    EXPECT_TRUE(IsInvalid(kFixtures, GetParam(), kInvalid, kBackground));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TiffFailures, testing::ValuesIn(kFailures));

// Damaged strip data fails at the first drawing, after the strips before it (rows 0 to 19); a
// file that ends inside its fourth strip draws the three before it (rows 0 to 11). The rows that
// never came stay black.
TEST(Tiff, DamagedDataFailsAfterTheStripsBeforeAndCutDataDrawsAsFarAsItGoes) {
    struct Broken {
        const char* file;
        std::optional<std::string> failure; // none: it draws as far as it goes
        int rowsDrawn;
    };
    for (const Broken& b :
         {Broken{"damaged.tif", kInvalid, 20}, Broken{"truncated.tif", std::nullopt, 12}}) {
        SCOPED_TRACE(b.file);
        EXPECT_TRUE(DrawsAsFarAsItGoes(kFixtures + b.file, {40, 35}, b.failure,
                                       [&b](int x, int y) -> std::optional<QRgb> {
                                           return y < b.rowsDrawn ? Pattern(x, y) : kBlack;
                                       }));
    }
}

} // namespace
