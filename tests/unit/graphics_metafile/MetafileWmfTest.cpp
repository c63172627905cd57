// Windows metafile records, drawn at one frame unit a pixel (100 × 100) unless said otherwise.

#include "MetafileBuilders.h"
#include "MetafileTestSupport.h"

using namespace tessaly;

using namespace mftest;

namespace {

::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
               kBlack = 0xFF000000;

// A red brush and no pen selected (slots 0 and 1).
WmfBuilder RedFill() {
    WmfBuilder b;
    b.NullPen().Select(0).Brush(0, Rgb(255, 0, 0)).Select(1);
    return b;
}

std::vector<std::uint8_t> Frame100(const WmfBuilder& b, int unitsPerInch = 96) {
    return b.Placeable(QRect(0, 0, 100, 100), unitsPerInch);
}

TEST(Wmf, MappingModesPlaceTheSameSquare) {
    // Each case draws a square that must land on 20..40 of the frame (a 254-per-inch frame
    // makes one device unit 0.1 mm).
    const struct {
        const char* name;
        int mode;
        std::vector<std::pair<std::uint16_t, std::vector<int>>> setup;
        int l, t, r, b;
    } cases[] = {
        {"text, window origin", 1, {{0x020B, {10, 10}}}, 30, 30, 50, 50},
        {"text, viewport origin", 1, {{0x020D, {-5, -5}}}, 25, 25, 45, 45},
        {"lometric", 2, {{0x020B, {0, 0}}}, 20, -20, 40, -40},
        {"himetric", 3, {{0x020B, {0, 0}}}, 200, -200, 400, -400},
        {"loenglish", 4, {{0x020B, {0, 0}}}, 8, -8, 16, -16},
        {"hienglish", 5, {{0x020B, {0, 0}}}, 79, -79, 157, -157},
        {"twips", 6, {{0x020B, {0, 0}}}, 114, -114, 227, -227},
        {"isotropic keeps the smaller scale",
         7,
         {{0x020B, {0, 0}}, {0x020C, {100, 200}}, {0x020E, {100, 100}}},
         40,
         40,
         80,
         80},
        {"anisotropic scales each axis",
         8,
         {{0x020B, {0, 0}}, {0x020C, {50, 200}}, {0x020E, {100, 100}}},
         40,
         10,
         80,
         20},
        {"anisotropic, scaled and offset window",
         8,
         {{0x020C, {100, 100}}, {0x020E, {100, 100}}, {0x0410, {1, 2, 1, 2}}, {0x020F, {-10, -10}}},
         30,
         30,
         70,
         70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WmfBuilder b = RedFill();
        b.Rec(0x0103, {c.mode});
        for (const auto& [function, words] : c.setup) {
            std::vector<std::uint8_t> params;
            for (int w : words)
                Put16(params, w);
            b.Raw(function, params);
        }
        b.Rectangle(c.l, c.t, c.r, c.b);
        QImage image = Play(Frame100(b, 254));
        EXPECT_EQ(At(image, 30, 30), kRed);
        EXPECT_EQ(At(image, 22, 22), kRed);
        EXPECT_EQ(At(image, 38, 38), kRed);
        EXPECT_EQ(At(image, 17, 30), kBackground);
        EXPECT_EQ(At(image, 30, 43), kBackground);
    }
}

TEST(Wmf, WindowRecordsMapOntoTheWholeFrame) {
    // A placeable box of 0..100 whose records set a window of 1000 units with a downward y.
    WmfBuilder b = RedFill();
    b.Rec(0x020B, {1000, 0}).Rec(0x020C, {-1000, 1000}).Rectangle(0, 1000, 500, 500);
    QImage image = Play(Frame100(b));
    EXPECT_EQ(At(image, 25, 25), kRed);
    EXPECT_EQ(At(image, 25, 75), kBackground);
    EXPECT_EQ(At(image, 75, 25), kBackground);
}

TEST(Wmf, NewObjectsTakeTheLowestFreeSlot) {
    WmfBuilder b;
    b.Pen(0, 1, Rgb(0, 0, 0))     // slot 0
        .Brush(0, Rgb(255, 0, 0)) // slot 1
        .Delete(0)                // frees slot 0
        .Brush(0, Rgb(0, 0, 255)) // takes slot 0
        .NullPen()                // slot 2
        .Select(2)
        .Select(0)
        .Rectangle(0, 0, 50, 100)
        .Select(1)
        .Rectangle(50, 0, 100, 100)
        .Delete(1)
        .Select(1) // a deleted object selects nothing: the red brush stays
        .Rectangle(0, 80, 100, 100);
    QImage image = Play(Frame100(b));
    EXPECT_EQ(At(image, 25, 50), kBlue);
    EXPECT_EQ(At(image, 75, 50), kRed);
    EXPECT_EQ(At(image, 25, 90), kRed);
}

TEST(Wmf, FullObjectTableRefusesNewObjects) {
    // The header allows 40 objects; the 41st brush gets no slot, so selecting
    // "slot 40" finds nothing and the previous brush stays.
    WmfBuilder b;
    b.NullPen().Select(0);
    for (int i = 1; i < 40; ++i)
        b.Brush(0, Rgb(0, 255, 0));
    b.Select(39).Brush(0, Rgb(255, 0, 0)).Select(40).Rectangle(0, 0, 100, 100);
    QImage image = Play(b.Placeable(QRect(0, 0, 100, 100), 96, 40));
    EXPECT_EQ(At(image, 50, 50), kGreen);
}

TEST(Wmf, RestoreDcRelativeAndAbsolute) {
    const struct {
        int restore;
        QRgb expected;
    } cases[] = {{-1, kBlue}, {-2, kRed}, {1, kRed}, {2, kBlue}, {3, kGreen}, {-3, kGreen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restore);
        WmfBuilder b;
        b.NullPen()
            .Select(0)
            .Brush(0, Rgb(255, 0, 0))
            .Brush(0, Rgb(0, 0, 255))
            .Brush(0, Rgb(0, 255, 0))
            .Select(1)
            .Rec(0x001E, {}) // saved 1: red
            .Select(2)
            .Rec(0x001E, {})          // saved 2: blue
            .Select(3)                // current: green
            .Rec(0x0127, {c.restore}) // 3 and -3 do not exist: nothing changes
            .Rectangle(0, 0, 100, 100);
        EXPECT_EQ(At(Play(Frame100(b)), 50, 50), c.expected);
    }
}

TEST(Wmf, RestoreDcBringsBackMappingAndClip) {
    WmfBuilder b = RedFill();
    b.Rec(0x001E, {})
        .Rec(0x020B, {-50, -50})     // window origin moved
        .Rec(0x0416, {10, 10, 0, 0}) // clip to 0..10 (after the move)
        .Rec(0x0127, {-1})
        .Rectangle(60, 60, 80, 80);
    QImage image = Play(Frame100(b));
    EXPECT_EQ(At(image, 70, 70), kRed);
    EXPECT_EQ(CountColour(image, kRed), 400);
}

TEST(Wmf, RectangleClipping) {
    const struct {
        const char* name;
        std::vector<std::pair<std::uint16_t, std::vector<int>>> clips;
        std::vector<QPoint> red, untouched;
    } cases[] = {
        {"intersect",
         {{0x0416, {50, 50, 10, 10}}},
         {{30, 30}, {10, 10}, {49, 49}},
         {{5, 5}, {50, 50}, {70, 30}}},
        {"exclude",
         {{0x0415, {40, 40, 20, 20}}},
         {{10, 10}, {45, 45}, {30, 15}},
         {{30, 30}, {20, 20}, {39, 39}}},
        {"intersect twice",
         {{0x0416, {60, 60, 0, 0}}, {0x0416, {100, 100, 40, 40}}},
         {{50, 50}, {40, 40}},
         {{30, 30}, {70, 70}}},
        {"offset", {{0x0416, {20, 20, 0, 0}}, {0x0220, {50, 50}}}, {{60, 60}}, {{10, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WmfBuilder b = RedFill();
        for (const auto& [function, words] : c.clips) {
            std::vector<std::uint8_t> params;
            for (int w : words)
                Put16(params, w);
            b.Raw(function, params);
        }
        b.Rectangle(0, 0, 100, 100);
        QImage image = Play(Frame100(b));
        for (QPoint p : c.red)
            EXPECT_EQ(At(image, p.x(), p.y()), kRed) << p.x() << "," << p.y();
        for (QPoint p : c.untouched)
            EXPECT_EQ(At(image, p.x(), p.y()), kBackground) << p.x() << "," << p.y();
    }
}

TEST(Wmf, ClipRegionObject) {
    // A region of two bands: 10..30 × 10..30 and 60..90 × 50..70.
    std::vector<std::uint8_t> region;
    for (int v : {0, 6, 0, 0, 0, 2, 0, 10, 10, 90, 70})
        Put16(region, v);
    for (int v : {2, 10, 30, 10, 30, 2, 2, 50, 70, 60, 90, 2})
        Put16(region, v);
    WmfBuilder b = RedFill();
    b.Raw(0x06FF, region).Rec(0x012C, {2}).Rectangle(0, 0, 100, 100);
    QImage image = Play(Frame100(b));
    EXPECT_EQ(At(image, 20, 20), kRed);
    EXPECT_EQ(At(image, 75, 60), kRed);
    EXPECT_EQ(At(image, 50, 20), kBackground);
    EXPECT_EQ(At(image, 20, 60), kBackground);
    EXPECT_EQ(CountColour(image, kRed), 20 * 20 + 30 * 20);
}

TEST(Wmf, FillModes) {
    // Two squares, one inside the other, drawn the same way round.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        WmfBuilder b = RedFill();
        b.Rec(0x0106, {mode})
            .Rec(0x0538, {2, 4, 4, 10, 10, 90, 10, 90, 90, 10, 90, 30, 30, 70, 30, 70, 70, 30, 70});
        QImage image = Play(Frame100(b));
        EXPECT_EQ(At(image, 20, 20), kRed);
        EXPECT_EQ(At(image, 50, 50), mode == 1 ? kBackground : kRed);
    }
}

TEST(Wmf, PensAndBrushes) {
    // A null brush leaves the inside; a wide pen draws the outline in its colour.
    WmfBuilder b;
    b.Pen(0, 6, Rgb(0, 0, 255)).Select(0).Brush(1, 0).Select(1).Rectangle(20, 20, 80, 80);
    QImage image = Play(Frame100(b));
    EXPECT_EQ(At(image, 50, 50), kBackground);
    EXPECT_EQ(At(image, 20, 50), kBlue);
    EXPECT_EQ(At(image, 22, 50), kBlue);
    EXPECT_EQ(At(image, 50, 80), kBlue);
    EXPECT_EQ(At(image, 10, 50), kBackground);

    // Hatched brush: cross hatch in the brush colour over the background colour when opaque,
    // over what was there when transparent.
    for (int mode : {1, 2}) {
        WmfBuilder h;
        h.NullPen().Select(0).Brush(2, Rgb(0, 0, 255), 4).Select(1).Rec(0x0102, {mode});
        h.Rec(0x0201, {int(Rgb(255, 255, 0) & 0xFFFF), int(Rgb(255, 255, 0) >> 16)});
        h.Rectangle(0, 0, 100, 100);
        QImage hatched = Play(Frame100(h));
        int blue = CountColour(hatched, kBlue);
        int other = CountColour(hatched, mode == 2 ? 0xFFFFFF00 : kBackground);
        EXPECT_GT(blue, 1000);
        EXPECT_LT(blue, 5000);
        EXPECT_EQ(blue + other, 100 * 100);
    }

    // Dashed cosmetic pen: some of the line in the pen colour, some not.
    WmfBuilder d;
    d.Pen(1, 0, Rgb(0, 0, 0))
        .Select(0)
        .Rec(0x0102, {1})
        .Rec(0x0214, {50, 0})
        .Rec(0x0213, {50, 100});
    QImage dashed = Play(Frame100(d));
    int dark = CountColour(dashed, kBlack, QRect(0, 50, 100, 1));
    EXPECT_GT(dark, 50);
    EXPECT_LT(dark, 90);
}

TEST(Wmf, EllipsesArcsAndPies) {
    WmfBuilder b = RedFill();
    // Pie from the right-hand point (0°) counter-clockwise to the top (90°).
    b.Rec(0x081A, {0, 50, 50, 100, 100, 100, 0, 0});
    QImage pie = Play(Frame100(b));
    EXPECT_EQ(At(pie, 70, 30), kRed);
    EXPECT_EQ(At(pie, 30, 30), kBackground);
    EXPECT_EQ(At(pie, 70, 70), kBackground);
    EXPECT_EQ(At(pie, 30, 70), kBackground);

    WmfBuilder c = RedFill();
    c.Rec(0x0830, {50, 0, 0, 50, 100, 100, 0, 0}); // chord from the top to the left point
    QImage chord = Play(Frame100(c));
    EXPECT_EQ(At(chord, 20, 20), kRed);
    EXPECT_EQ(At(chord, 40, 40), kBackground); // the other side of the chord line
    EXPECT_EQ(At(chord, 70, 70), kBackground);

    WmfBuilder e = RedFill();
    e.Rec(0x0418, {90, 90, 10, 10});
    QImage ellipse = Play(Frame100(e));
    EXPECT_EQ(At(ellipse, 50, 50), kRed);
    EXPECT_EQ(At(ellipse, 15, 15), kBackground);
    EXPECT_EQ(At(ellipse, 12, 50), kRed);

    WmfBuilder r = RedFill();
    r.Rec(0x061C, {40, 40, 90, 90, 10, 10}); // round rectangle, corners of 40 × 40
    QImage round = Play(Frame100(r));
    EXPECT_EQ(At(round, 50, 50), kRed);
    EXPECT_EQ(At(round, 12, 12), kBackground);
    EXPECT_EQ(At(round, 50, 12), kRed);
}

// 2 × 2 bitmaps in every depth, stored bottom-up: bottom row red, green; top row blue, white.
std::vector<std::vector<std::uint8_t>> QuadrantDibs() {
    const std::uint32_t r = 0xFF0000, g = 0x00FF00, bl = 0x0000FF, w = 0xFFFFFF;
    return {
        Dib(2, 2, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}),
        Dib(2, 2, 32, {}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}),
        Dib(2, 2, 8, {r, g, bl, w}, {0, 1, 0, 0, 2, 3, 0, 0}),
        Dib(2, 2, 4, {r, g, bl, w}, {0x01, 0, 0, 0, 0x23, 0, 0, 0}),
        Dib(2, 2, 16, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}),
    };
}

TEST(Wmf, StretchedBitmapsInEveryDepth) {
    for (const auto& dib : QuadrantDibs()) {
        std::vector<std::uint8_t> params;
        Put32(params, 0x00CC0020);                    // SRCCOPY
        for (int v : {0, 2, 2, 0, 0, 100, 100, 0, 0}) // usage, source h w y x, dest h w y x
            Put16(params, v);
        params.insert(params.end(), dib.begin(), dib.end());
        WmfBuilder b;
        b.Raw(0x0F43, params);
        QImage image = Play(Frame100(b));
        SCOPED_TRACE(int(dib[14]));
        EXPECT_EQ(At(image, 25, 75), kRed);
        EXPECT_EQ(At(image, 75, 75), kGreen);
        EXPECT_EQ(At(image, 25, 25), kBlue);
        EXPECT_EQ(At(image, 75, 25), kWhite);
    }
    // One bit per pixel: set bits take the second table colour.
    std::vector<std::uint8_t> mono =
        Dib(2, 2, 1, {0x000000, 0xFF0000}, {0x40, 0, 0, 0, 0x80, 0, 0, 0});
    std::vector<std::uint8_t> params;
    Put32(params, 0x00CC0020);
    for (int v : {0, 0, 2, 2, 0, 0})
        Put16(params, v);
    params.insert(params.end(), mono.begin(), mono.end());
    WmfBuilder b;
    b.Raw(0x0940, params); // DIBBITBLT: rop, source y x, height width, dest y x
    QImage image = Play(Frame100(b));
    EXPECT_EQ(At(image, 0, 0), kRed); // top row: set, clear
    EXPECT_EQ(At(image, 1, 0), kBlack);
    EXPECT_EQ(At(image, 0, 1), kBlack); // bottom row: clear, set
    EXPECT_EQ(At(image, 1, 1), kRed);
    EXPECT_EQ(At(image, 2, 2), kBackground); // drawn 1:1
    EXPECT_EQ(At(image, 50, 50), kBackground);
}

TEST(Wmf, DibStretchBltTakesTheSourceRectangle) {
    // Source rectangle: the right column (x 1, width 1) of both rows, onto the whole frame.
    std::vector<std::uint8_t> dib = QuadrantDibs()[0];
    std::vector<std::uint8_t> params;
    Put32(params, 0x00CC0020);
    for (int v : {2, 1, 0, 1, 100, 100, 0, 0})
        Put16(params, v);
    params.insert(params.end(), dib.begin(), dib.end());
    WmfBuilder b;
    b.Raw(0x0B41, params);
    QImage image = Play(Frame100(b));
    EXPECT_EQ(At(image, 10, 75), kGreen);
    EXPECT_EQ(At(image, 90, 25), kWhite);
}

// Each raster operation combines a red bitmap (StretchDIB) or the blue brush (PatBlt) with the
// grey page (0x808080) bit by bit, as its name says.
TEST(Wmf, RasterOperationsCombineWithThePage) {
    const struct {
        const char* name;
        std::uint32_t rop;
        QRgb withBitmap;
        QRgb withBrush; // 0: not an operation of pattern records
    } cases[] = {
        {"SRCCOPY", 0x00CC0020, kRed, 0},
        {"SRCPAINT: bitmap or page", 0x00EE0086, 0xFFFF8080, 0},
        {"SRCAND: bitmap and page", 0x008800C6, 0xFF800000, 0},
        {"SRCINVERT: bitmap xor page", 0x00660046, 0xFF7F8080, 0},
        {"NOTSRCCOPY: inverted bitmap", 0x00330008, 0xFF00FFFF, 0},
        {"SRCERASE: bitmap and inverted page", 0x00440328, 0xFF7F0000, 0},
        {"MERGEPAINT: inverted bitmap or page", 0x00BB0226, 0xFF80FFFF, 0},
        {"DSTCOPY: the page as it was", 0x00AA0029, kBackground, kBackground},
        {"BLACKNESS", 0x00000042, kBlack, kBlack},
        {"WHITENESS", 0x00FF0062, kWhite, kWhite},
        {"DSTINVERT: inverted page", 0x00550009, 0xFF7F7F7F, 0xFF7F7F7F},
        {"PATCOPY: the brush", 0x00F00021, kBlue, kBlue},
        {"PATINVERT: brush xor page", 0x005A0049, 0xFF80807F, 0xFF80807F},
    };
    const std::vector<std::uint8_t> red = Dib(1, 1, 24, {}, {0, 0, 255, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> stretch;
        Put32(stretch, c.rop);
        for (int v : {0, 1, 1, 0, 0, 100, 100, 0, 0}) // usage, source h w y x, dest h w y x
            Put16(stretch, v);
        stretch.insert(stretch.end(), red.begin(), red.end());
        WmfBuilder b;
        b.NullPen().Select(0).Brush(0, Rgb(0, 0, 255)).Select(1).Raw(0x0F43, stretch);
        EXPECT_EQ(At(Play(Frame100(b)), 50, 50), c.withBitmap);
        if (c.withBrush == 0)
            continue;
        WmfBuilder p;
        p.NullPen().Select(0).Brush(0, Rgb(0, 0, 255)).Select(1);
        p.Rec(0x061D, {int(c.rop & 0xFFFF), int(c.rop >> 16), 100, 100, 0, 0}); // rop, h w y x
        EXPECT_EQ(At(Play(Frame100(p)), 50, 50), c.withBrush);
    }
}

TEST(Wmf, TextUsesTheFontAndColours) {
    // A 40-unit Latin font in blue, opaque background yellow; "HH" at (10, 20), top-aligned.
    std::vector<std::uint8_t> font;
    for (int v : {-40, 0, 0, 0, 700})
        Put16(font, v);
    for (int v : {0, 0, 0, 0, 0, 0, 0, 0x20})
        font.push_back(std::uint8_t(v));
    for (char ch : std::string("DejaVu Sans"))
        font.push_back(std::uint8_t(ch));
    font.push_back(0);
    std::vector<std::uint8_t> text;
    Put16(text, 2);
    text.push_back('H');
    text.push_back('H');
    Put16(text, 20);
    Put16(text, 10);
    WmfBuilder b;
    b.Raw(0x02FB, font)
        .Select(0)
        .Rec(0x0209, {0, 0xFF})
        .Rec(0x0201, {0xFFFF, 0x00})
        .Rec(0x0102, {2})
        .Raw(0x0521, text);
    QImage image = Play(Frame100(b));
    int blue = CountColour(image, kBlue, QRect(10, 20, 85, 60));
    int yellow = CountColour(image, 0xFFFFFF00, QRect(10, 20, 85, 60));
    EXPECT_GT(blue, 150);
    EXPECT_GT(yellow, 300);
    EXPECT_EQ(CountColour(image, kBlue), blue); // nothing outside the text cell
    EXPECT_EQ(At(image, 5, 5), kBackground);
    EXPECT_EQ(At(image, 50, 90), kBackground);
}

} // namespace
