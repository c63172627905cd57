#include "graphics/Stretch.h"
#include "TestBytes.h"
#include "graphics/Bitmap.h"
#include "graphics/Halftone.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessaly;

namespace {

// Destination pixel d takes the source pixel under its centre, floor((2d + 1) · S / (2D)),
// worked out by hand for each row.
TEST(SampleMap, TakesThePixelUnderEachCentre) {
    struct Case {
        int source;
        int destination;
        std::vector<int> map;
    };
    const Case cases[] = {
        {2, 5, {0, 0, 1, 1, 1}},
        {5, 2, {1, 3}},
        {3, 7, {0, 0, 1, 1, 1, 2, 2}},
        {7, 3, {1, 3, 5}},
        {1, 4, {0, 0, 0, 0}},
        {4, 1, {2}},
        {1, 1, {0}},
        {4, 4, {0, 1, 2, 3}},
        {2, 6, {0, 0, 0, 1, 1, 1}},
        {6, 2, {1, 4}},
        {3, 4, {0, 1, 1, 2}},
        {4, 3, {0, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleMap(c.source, c.destination), c.map) << c.source << " -> " << c.destination;
}

TEST(SampleMap, EmptyForLengthsThatAreNotPositive) {
    EXPECT_TRUE(SampleMap(0, 5).empty());
    EXPECT_TRUE(SampleMap(5, 0).empty());
    EXPECT_TRUE(SampleMap(-1, 5).empty());
    EXPECT_TRUE(SampleMap(5, -3).empty());
}

TEST(SampleMap, StaysInRangeAndInOrderForLargeLengths) {
    for (auto [s, d] : {std::pair{65535, 1}, {1, 65535}, {6000, 1920}, {1366, 65535}}) {
        const std::vector<int> map = SampleMap(s, d);
        ASSERT_EQ(map.size(), static_cast<std::size_t>(d));
        EXPECT_GE(map.front(), 0);
        EXPECT_LT(map.back(), s);
        EXPECT_TRUE(std::is_sorted(map.begin(), map.end()));
    }
}

// A 2 × 2 bitmap with four colours: red green / blue white (top row first).
TBitmap FourColours() {
    BmpFields f;
    f.pixels = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
    TBitmap bitmap;
    bitmap.LoadFromBytes(MakeBmp(f));
    return bitmap;
}

TEST(StretchDraw, EachAxisScaledOnItsOwn) {
    TBitmap bitmap = FourColours();
    QImage target(5, 3, QImage::Format_RGB32);
    bitmap.Draw(target, target.rect(), 32);
    // Columns 0 0 1 1 1 (2 → 5), rows 0 1 1 (2 → 3).
    const std::vector<std::string> want = {"ff0000 ff0000 00ff00 00ff00 00ff00",
                                           "0000ff 0000ff ffffff ffffff ffffff",
                                           "0000ff 0000ff ffffff ffffff ffffff"};
    EXPECT_EQ(PixelRows(target), want);
}

TEST(StretchDraw, ClipsToTheTargetAndLeavesTheRestAlone) {
    TBitmap bitmap = FourColours();
    struct Case {
        const char* what;
        QRect rect;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"past the bottom right",
         QRect(1, 1, 4, 4),
         {"000000 000000 000000", "000000 ff0000 ff0000", "000000 ff0000 ff0000"}},
        {"past the top left",
         QRect(-2, -2, 4, 4),
         {"ffffff ffffff 000000", "ffffff ffffff 000000", "000000 000000 000000"}},
        {"outside",
         QRect(5, 5, 2, 2),
         {"000000 000000 000000", "000000 000000 000000", "000000 000000 000000"}},
        {"zero width",
         QRect(0, 0, 0, 3),
         {"000000 000000 000000", "000000 000000 000000", "000000 000000 000000"}},
        {"negative size",
         QRect(2, 2, -2, -2),
         {"000000 000000 000000", "000000 000000 000000", "000000 000000 000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage target(3, 3, QImage::Format_RGB32);
        target.fill(Qt::black);
        bitmap.Draw(target, c.rect, 32);
        EXPECT_EQ(PixelRows(target), c.rows);
    }
}

TEST(StretchDraw, HugeRectangleMapsOnlyWhatIsInsideTheTarget) {
    // 2 source columns over a billion destination columns: the target shows the first half.
    TBitmap bitmap = FourColours();
    QImage target(3, 2, QImage::Format_RGB32);
    target.fill(Qt::black);
    bitmap.Draw(target, QRect(0, 0, 1000000000, 2), 32);
    EXPECT_EQ(PixelRows(target),
              (std::vector<std::string>{"ff0000 ff0000 ff0000", "0000ff 0000ff 0000ff"}));
    // Its last two columns are the target's first two; the third keeps what it had.
    bitmap.Draw(target, QRect(-999999998, 0, 1000000000, 2), 32);
    EXPECT_EQ(PixelRows(target),
              (std::vector<std::string>{"00ff00 00ff00 ff0000", "ffffff ffffff 0000ff"}));
}

TEST(StretchDraw, HalftoneOnPaletteDisplaysGivesPaletteColoursOfTheMean) {
    // A 24-bit picture of one colour on a display of 8, 4 and 1 bits: every pixel is a palette
    // colour, and the mean over the whole picture stays near the original colour.
    BmpFields f;
    f.width = f.height = 4;
    for (int i = 0; i < 16; ++i)
        f.pixels.insert(f.pixels.end(), {100, 150, 200});
    for (int depth : {8, 4, 1}) {
        SCOPED_TRACE(depth);
        TBitmap bitmap;
        bitmap.LoadFromBytes(MakeBmp(f));
        QImage target(64, 64, QImage::Format_RGB32);
        bitmap.Draw(target, target.rect(), depth);
        const std::vector<QRgb>& palette = DisplayPalette(depth);
        long sum[3] = {0, 0, 0};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb c = target.pixel(x, y);
                ASSERT_NE(std::find(palette.begin(), palette.end(), c), palette.end());
                sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c);
            }
        // The 16 VGA colours are far apart and unevenly spread: ordered dithering over them
        // keeps only the rough colour.
        const int tolerance = depth == 8 ? 6 : 60;
        if (depth > 1) {
            EXPECT_NEAR(static_cast<double>(sum[0]) / 4096, 200, tolerance);
            EXPECT_NEAR(static_cast<double>(sum[1]) / 4096, 150, tolerance);
            EXPECT_NEAR(static_cast<double>(sum[2]) / 4096, 100, tolerance);
        } else {
            EXPECT_NEAR(static_cast<double>(sum[0] + sum[1] + sum[2]) / (3 * 4096), 150, tolerance);
        }
    }
}

TEST(StretchDraw, PaletteDisplayKeepsPicturesNoDeeperThanItself) {
    // A 1-bit picture on a 4-bit display is sampled, not dithered.
    BmpFields f;
    f.width = 2, f.height = 1, f.bitCount = 1;
    f.colours = {qRgb(10, 20, 30), qRgb(200, 100, 50)};
    f.pixels = {0x40, 0, 0, 0};
    TBitmap bitmap;
    bitmap.LoadFromBytes(MakeBmp(f));
    QImage target(2, 1, QImage::Format_RGB32);
    bitmap.Draw(target, target.rect(), 4);
    EXPECT_EQ(PixelRows(target), std::vector<std::string>{"0a141e c86432"});
}

} // namespace
