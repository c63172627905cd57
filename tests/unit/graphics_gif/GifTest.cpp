// GIF pictures against the pixels their fixtures were made of (tests/fixtures/gif/
// make-fixtures.sh): the first frame on its logical screen, transparent where the frame is not
// or its transparent colour is.

#include "errors/Exception.h"
#include "graphics/GifDecoder.h"
#include "tests/support/RasterPictures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

using namespace tessaly;
using namespace tessaly::test;

namespace {

const std::string kFixtures = std::string(TESSALY_FIXTURES) + "/gif/";
constexpr QRgb kBackground = 0xff0ac81eu;
constexpr QRgb kBlack = 0xff000000u;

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
        EXPECT_EQ(QSize(loaded.Width(), loaded.Height()), c.size);
        EXPECT_EQ(loaded.Graphic()->CoversRect(), !c.transparency);
        EXPECT_EQ(loaded.Graphic()->BitsPerPixel(), 8);
        const QImage drawn = DrawnOver(loaded, kBackground);
        EXPECT_TRUE(Shows(drawn, c.expected));
        EXPECT_TRUE(SameImage(DrawnOver(Loaded(kFixtures + c.file, true), kBackground), drawn));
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
            const TPicture picture = Loaded(kFixtures + file);
            EXPECT_TRUE(SameImage(DrawnInBands(*picture.Graphic(), size, rect, 3),
                                  DrawnOver(picture, kBlack, size, rect)));
        }
    }
}

TEST(Gif, FilesThatAreNoSoundGifAreInvalid) {
    // not a GIF; a screen or frame past the picture limits; no image at all
    for (const char* file :
         {"not_a_gif.gif", "huge_screen.gif", "huge_frame.gif", "no_frame.gif"}) {
        SCOPED_TRACE(file);
        TPicture picture;
        try {
            picture.LoadFromFile(kFixtures + file);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "GIF image is not valid");
        }
    }
}

// Damaged image data fails at the first drawing, after the rows decoded before the damage; data
// that ends early draws as far as it goes. The rows that never came stay black.
TEST(Gif, DamagedDataFailsAfterItsFirstRowsAndCutDataDrawsAsFarAsItGoes) {
    struct Broken {
        const char* file;
        bool fails;
    };
    for (const Broken& b : {Broken{"damaged.gif", true}, Broken{"truncated.gif", false}}) {
        SCOPED_TRACE(b.file);
        const TPicture picture = Loaded(kFixtures + b.file);
        ASSERT_EQ(QSize(picture.Width(), picture.Height()), QSize(64, 48));
        QImage drawn(64, 48, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        if (b.fails) {
            try {
                picture.Draw(drawn, drawn.rect(), 32);
                ADD_FAILURE() << "drew without failing";
            } catch (const EInvalidGraphic& e) {
                EXPECT_EQ(e.Message(), "GIF image is not valid");
            }
        } else {
            EXPECT_NO_THROW(picture.Draw(drawn, drawn.rect(), 32));
        }
        EXPECT_TRUE(Shows(drawn.copy(0, 0, 64, 4), Tiled));
        EXPECT_TRUE(Shows(drawn.copy(0, 47, 64, 1),
                          [](int, int) -> std::optional<QRgb> { return kBlack; }));
    }
}

} // namespace
