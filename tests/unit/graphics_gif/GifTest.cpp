// GIF pictures against the pixels their fixtures were made of (tests/fixtures/gif/
// make-fixtures.sh): the first frame on its logical screen, transparent where the frame is not
// or its transparent colour is.

#include "graphics/RasterKinds.h"
#include "graphics/kinds/GifDecoder.h"
#include "tests/support/RasterPictures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

using namespace tessaly;
using namespace tessaly::test;

namespace {

const std::string kFixtures = std::string(TESSALY_FIXTURES) + "/gif/";
constexpr QRgb kBackground = 0xff0ac81eu;
constexpr const char* kInvalid = "GIF image is not valid";

// The fixtures' pattern, repeated every 16 pixels so that 256 colours hold it.
std::optional<QRgb> Tiled(int x, int y) {
    return Pattern(x % 16, y % 16);
}

struct Case {
    const char* file;
    QSize size;
    bool transparency;
    Expected expected; // over kBackground
};

const Case kCases[] = {
    {"pattern.gif", {16, 16}, false, Tiled},
    {"interlaced.gif", {16, 16}, false, Tiled},
    {"transparent.gif",
     {8, 6},
     true,
     [](int x, int y) -> std::optional<QRgb> {
         return (x + y) % 3 == 0 ? kBackground : Pattern(x, y);
     }},
    // A 5 × 4 frame at (4, 3) of a 12 × 10 screen.
    {"offset.gif",
     {12, 10},
     true,
     [](int x, int y) -> std::optional<QRgb> {
         const bool inside = x >= 4 && x < 9 && y >= 3 && y < 7;
         return inside ? Pattern(x - 4, y - 3) : kBackground;
     }},
    {"animated.gif", {8, 6}, false, UprightPattern}, // the first frame only
};

TEST(Gif, FixturesDrawAsTheyWereMadeLoadedOrOpened) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const TPicture loaded = Loaded(kFixtures + c.file);
        ASSERT_NE(dynamic_cast<TGifImage*>(loaded.Graphic()), nullptr);
        EXPECT_TRUE(Measures(loaded, c.size, 8, !c.transparency));
        EXPECT_TRUE(Shows(DrawnOver(loaded, kBackground), c.expected));
        EXPECT_TRUE(OpenedDrawsAsLoaded(kFixtures + c.file, kBackground));
    }
}

TEST(Gif, ExtensionInAnyLetterCaseMakesAGif) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("PATTERN.Gif").toStdString();
    std::filesystem::copy_file(kFixtures + "pattern.gif", path);
    const TPicture picture = Loaded(path);
    ASSERT_NE(dynamic_cast<TGifImage*>(picture.Graphic()), nullptr);
    EXPECT_TRUE(Shows(DrawnOver(picture, kBackground), Tiled));
}

// Rows of the screen pass straight into bands, stretched or shrunk on each axis, over the whole
// target as the wallpaper is drawn.
TEST(Gif, DrawsTheSameIntoBandsAsIntoAnImage) {
    const std::pair<QSize, QRect> placings[] = {{{31, 29}, {-3, -2, 45, 37}},
                                                {{7, 5}, {0, 0, 7, 5}}};
    for (const char* file : {"pattern.gif", "interlaced.gif"}) {
        for (const auto& [size, rect] : placings) {
            SCOPED_TRACE(file);
            EXPECT_TRUE(BandsDrawAsImage(kFixtures + file, size, rect, 3));
        }
    }
}

// Not a GIF; a screen or frame past the picture limits; no image at all.
const InvalidFile kFailures[] = {{"not_a_gif.gif", true},
                                 {"huge_screen.gif", true},
                                 {"huge_frame.gif", true},
                                 {"no_frame.gif", true}};

using GifFailures = InvalidFiles;

TEST_P(GifFailures, AreInvalidGraphicsOfTheKind) {
    EXPECT_TRUE(IsInvalid(kFixtures, GetParam(), kInvalid, kBackground));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GifFailures, testing::ValuesIn(kFailures));

// Damaged image data fails at the first drawing, after the rows decoded before the damage; data
// that ends early draws as far as it goes. The rows that never came stay black.
TEST(Gif, DamagedDataFailsAfterItsFirstRowsAndCutDataDrawsAsFarAsItGoes) {
    const auto firstRowsThenBlack = [](int x, int y) -> std::optional<QRgb> {
        if (y < 4)
            return Tiled(x, y);
        return y == 47 ? std::optional<QRgb>(kBlack) : std::nullopt;
    };
    for (const auto& [file, failure] :
         {std::pair<const char*, std::optional<std::string>>{"damaged.gif", kInvalid},
          {"truncated.gif", std::nullopt}}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(DrawsAsFarAsItGoes(kFixtures + file, {64, 48}, failure, firstRowsThenBlack));
    }
}

} // namespace
