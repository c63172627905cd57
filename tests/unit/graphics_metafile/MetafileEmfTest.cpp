// Enhanced metafile records on a device of one pixel a millimetre, frame 100 × 100 mm, drawn
// into 100 × 100 pixels: one logical unit a pixel in the default mapping.

#include "MetafileBuilders.h"
#include "MetafileTestSupport.h"

#include <array>
#include <limits>

using namespace tessaly;

using namespace mftest;

namespace {

::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

EmfBuilder RedFill() {
    EmfBuilder b;
    b.NullPen().Brush(1, 0, Rgb(255, 0, 0)).Select(1);
    return b;
}

std::vector<std::uint8_t> Points16(std::initializer_list<int> xy) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    Put32(out, std::uint32_t(xy.size() / 2));
    for (int v : xy)
        Put16(out, v);
    return out;
}

TEST(Emf, FrameOffsetAndDeviceResolution) {
    // Frame 10..60 mm on a device of 2 pixels a millimetre: device pixels 20..120 fill the
    // target. A rectangle at device 20..70 covers the left half.
    EmfBuilder b = RedFill();
    b.Rectangle(20, 20, 70, 120);
    QImage image =
        Play(b.Bytes(QRect(1000, 1000, 5000, 5000), 16, QSize(200, 200), QSize(100, 100)));
    EXPECT_EQ(At(image, 25, 50), kRed);
    EXPECT_EQ(At(image, 75, 50), kBackground);
    EXPECT_EQ(CountColour(image, kRed), 50 * 100);
}

TEST(Emf, MappingAndWorldTransform) {
    const struct {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::vector<std::int64_t>>> setup;
        int l, t, r, b;
    } cases[] = {
        {"window origin", {{10, {10, 10}}}, 30, 30, 50, 50},
        {"lometric", {{17, {2}}}, 200, -200, 400, -400},
        {"anisotropic", {{17, {8}}, {9, {200, 50}}, {11, {100, 100}}}, 40, 10, 80, 20},
        {"viewport origin and scaled window",
         {{17, {8}}, {9, {10, 10}}, {11, {10, 10}}, {12, {10, 10}}, {32, {2, 1, 2, 1}}},
         20,
         20,
         60,
         60},
        {"world scale", {{35, {0x40000000, 0, 0, 0x40000000, 0, 0}}}, 10, 10, 20, 20},
        {"world translate, left multiply scale",
         {{35, {0x3F800000, 0, 0, 0x3F800000, 0x41200000, 0x41200000}},
          {36, {0x40000000, 0, 0, 0x40000000, 0, 0, 2}}},
         5,
         5,
         15,
         15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b = RedFill();
        for (const auto& [type, values] : c.setup) {
            std::vector<std::uint8_t> params;
            for (auto v : values)
                Put32(params, std::uint32_t(v));
            b.Raw(type, params);
        }
        b.Rectangle(c.l, c.t, c.r, c.b);
        QImage image = Play(b.Bytes());
        EXPECT_EQ(At(image, 30, 30), kRed);
        EXPECT_EQ(At(image, 21, 21), kRed);
        EXPECT_EQ(At(image, 38, 38), kRed);
        EXPECT_EQ(At(image, 17, 30), kBackground);
        EXPECT_EQ(At(image, 30, 43), kBackground);
    }
}

TEST(Emf, ObjectsByHandleAndStockObjects) {
    EmfBuilder b;
    b.NullPen()
        .Brush(3, 0, Rgb(255, 0, 0))
        .Brush(5, 0, Rgb(0, 0, 255))
        .Select(5)
        .Rectangle(0, 0, 50, 50)
        .Select(3)
        .Rectangle(50, 0, 100, 50)
        .Rec(40, {3}) // delete: selecting handle 3 again changes nothing
        .Select(5)
        .Select(3)
        .Rectangle(0, 50, 50, 100)
        .Select(0x80000005) // NULL_BRUSH
        .Rectangle(50, 50, 100, 100)
        .Brush(99, 0, Rgb(0, 255, 0)) // past the 16 handles: refused
        .Select(99)
        .Rectangle(50, 50, 100, 100);
    QImage image = Play(b.Bytes());
    EXPECT_EQ(At(image, 25, 25), kBlue);
    EXPECT_EQ(At(image, 75, 25), kRed);
    EXPECT_EQ(At(image, 25, 75), kBlue);
    EXPECT_EQ(At(image, 75, 75), kBackground);
}

// Each stock brush and pen, selected over a red pen and a green brush in a picture painted blue:
// the rectangle drawn then shows the stock brush inside and the stock pen on its left edge.
// DC_BRUSH and DC_PEN are the default brush and pen; a font changes neither, and a number that
// names no stock object changes nothing.
TEST(Emf, StockBrushesAndPens) {
    constexpr QRgb kBlack = 0xFF000000;
    const struct {
        const char* name;
        std::uint32_t object;
        QRgb inside;
        QRgb edge;
    } cases[] = {
        {"WHITE_BRUSH", 0x80000000, kWhite, kRed},
        {"LTGRAY_BRUSH", 0x80000001, qRgb(192, 192, 192), kRed},
        {"GRAY_BRUSH", 0x80000002, qRgb(128, 128, 128), kRed},
        {"DKGRAY_BRUSH", 0x80000003, qRgb(64, 64, 64), kRed},
        {"BLACK_BRUSH", 0x80000004, kBlack, kRed},
        {"NULL_BRUSH", 0x80000005, kBlue, kRed},
        {"WHITE_PEN", 0x80000006, kGreen, kWhite},
        {"BLACK_PEN", 0x80000007, kGreen, kBlack},
        {"NULL_PEN", 0x80000008, kGreen, kGreen},
        {"none at 9", 0x80000009, kGreen, kRed},
        {"DEFAULT_GUI_FONT", 0x80000011, kGreen, kRed},
        {"DC_BRUSH", 0x80000012, kWhite, kRed},
        {"DC_PEN", 0x80000013, kGreen, kBlack},
        {"none past DC_PEN", 0x80000014, kGreen, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b;
        b.NullPen().Brush(1, 0, Rgb(0, 0, 255)).Select(1).Rectangle(0, 0, 100, 100);
        b.Rec(38, {2, 0, 1, 0, Rgb(255, 0, 0)}).Select(2).Brush(3, 0, Rgb(0, 255, 0)).Select(3);
        b.Select(c.object).Rectangle(10, 10, 90, 90);
        QImage image = Play(b.Bytes());
        EXPECT_EQ(At(image, 50, 50), c.inside);
        EXPECT_EQ(At(image, 10, 50), c.edge);
    }
}

TEST(Emf, PathsFillStrokeAndClip) {
    // A triangle made of MoveTo/LineTo/CloseFigure inside BeginPath/EndPath.
    auto triangle = [](EmfBuilder& b) {
        b.Rec(59, {}).Rec(27, {10, 10}).Rec(54, {90, 10}).Rec(54, {10, 90}).Rec(61, {}).Rec(60, {});
    };
    EmfBuilder fill = RedFill();
    triangle(fill);
    fill.Rec(62, {0, 0, 0, 0});
    QImage filled = Play(fill.Bytes());
    EXPECT_EQ(At(filled, 30, 30), kRed);
    EXPECT_EQ(At(filled, 70, 70), kBackground);

    EmfBuilder stroke;
    stroke.Rec(38, {2, 0, 1, 0, Rgb(0, 0, 255)}).Select(2).Brush(1, 0, Rgb(255, 0, 0)).Select(1);
    triangle(stroke);
    stroke.Rec(64, {0, 0, 0, 0});
    QImage stroked = Play(stroke.Bytes());
    EXPECT_EQ(At(stroked, 30, 30), kBackground); // stroked only
    EXPECT_GT(CountColour(stroked, kBlue), 200);
    EXPECT_EQ(CountColour(stroked, kRed), 0);

    EmfBuilder both;
    both.Rec(38, {2, 0, 1, 0, Rgb(0, 0, 255)}).Select(2).Brush(1, 0, Rgb(255, 0, 0)).Select(1);
    triangle(both);
    both.Rec(63, {0, 0, 0, 0});
    QImage bothImage = Play(both.Bytes());
    EXPECT_EQ(At(bothImage, 30, 30), kRed);
    EXPECT_GT(CountColour(bothImage, kBlue), 200);

    // The path as clip region, then a full-frame fill.
    EmfBuilder clip = RedFill();
    triangle(clip);
    clip.Rec(67, {5}).Rectangle(0, 0, 100, 100);
    QImage clipped = Play(clip.Bytes());
    EXPECT_EQ(At(clipped, 30, 30), kRed);
    EXPECT_EQ(At(clipped, 70, 70), kBackground);

    // Nothing is drawn between BeginPath and EndPath, and an aborted path draws nothing.
    EmfBuilder aborted = RedFill();
    aborted.Rec(59, {}).Rectangle(0, 0, 100, 100).Rec(60, {}).Rec(68, {}).Rec(62, {0, 0, 0, 0});
    EXPECT_EQ(CountColour(Play(aborted.Bytes()), kBackground), 100 * 100);
}

TEST(Emf, SixteenBitRecordsAndBeziers) {
    EmfBuilder polygon = RedFill();
    polygon.Raw(86, Points16({10, 10, 90, 10, 10, 90}));
    QImage image = Play(polygon.Bytes());
    EXPECT_EQ(At(image, 30, 30), kRed);
    EXPECT_EQ(At(image, 70, 70), kBackground);

    // Poly-polygon 16: two squares; alternate fill leaves the inner one open.
    std::vector<std::uint8_t> pp;
    for (int i = 0; i < 4; ++i)
        Put32(pp, 0);
    Put32(pp, 2);
    Put32(pp, 8);
    Put32(pp, 4);
    Put32(pp, 4);
    for (int v : {10, 10, 90, 10, 90, 90, 10, 90, 30, 30, 70, 30, 70, 70, 30, 70})
        Put16(pp, v);
    EmfBuilder poly = RedFill();
    poly.Raw(91, pp);
    QImage polyImage = Play(poly.Bytes());
    EXPECT_EQ(At(polyImage, 20, 20), kRed);
    EXPECT_EQ(At(polyImage, 50, 50), kBackground);

    // A bezier path (PolyBezierTo16 from the current position) closed and filled: a bulge
    // above the chord from (10, 80) to (90, 80).
    EmfBuilder bezier = RedFill();
    bezier.Rec(59, {})
        .Rec(27, {10, 80})
        .Raw(88, Points16({10, 0, 90, 0, 90, 80}))
        .Rec(61, {})
        .Rec(60, {})
        .Rec(62, {0, 0, 0, 0});
    QImage curve = Play(bezier.Bytes());
    EXPECT_EQ(At(curve, 50, 40), kRed);
    EXPECT_EQ(At(curve, 50, 85), kBackground);
    EXPECT_EQ(At(curve, 12, 12), kBackground);

    // A polyline 16 draws in the pen colour.
    EmfBuilder line;
    line.Rec(38, {1, 0, 1, 0, Rgb(0, 255, 0)}).Select(1).Raw(87, Points16({0, 50, 99, 50}));
    EXPECT_GT(CountColour(Play(line.Bytes()), kGreen), 90);
}

TEST(Emf, ClipRegionRecords) {
    // ExtSelectClipRgn with one rectangle in device units, then combined by modes.
    auto region = [](int mode, std::vector<QRect> rects) {
        std::vector<std::uint8_t> data;
        Put32(data, 32);
        Put32(data, 1);
        Put32(data, std::uint32_t(rects.size()));
        Put32(data, std::uint32_t(rects.size() * 16));
        for (int i = 0; i < 4; ++i)
            Put32(data, 0);
        for (const QRect& r : rects) {
            Put32(data, std::uint32_t(r.left()));
            Put32(data, std::uint32_t(r.top()));
            Put32(data, std::uint32_t(r.left() + r.width()));
            Put32(data, std::uint32_t(r.top() + r.height()));
        }
        std::vector<std::uint8_t> params;
        Put32(params, std::uint32_t(data.size()));
        Put32(params, std::uint32_t(mode));
        params.insert(params.end(), data.begin(), data.end());
        return params;
    };
    EmfBuilder b = RedFill();
    b.Raw(75, region(5, {QRect(0, 0, 50, 50)}))
        .Raw(75, region(2, {QRect(50, 50, 50, 50)}))
        .Raw(75, region(4, {QRect(0, 0, 10, 10)}))
        .Rectangle(0, 0, 100, 100);
    QImage image = Play(b.Bytes());
    EXPECT_EQ(At(image, 25, 25), kRed);
    EXPECT_EQ(At(image, 75, 75), kRed);
    EXPECT_EQ(At(image, 5, 5), kBackground);
    EXPECT_EQ(At(image, 75, 25), kBackground);
    EXPECT_EQ(CountColour(image, kRed), 2500 * 2 - 100);

    // An empty region in copy mode resets the clip.
    EmfBuilder reset = RedFill();
    reset.Rec(30, {0, 0, 10, 10}).Rec(75, {0, 5}).Rectangle(0, 0, 100, 100);
    EXPECT_EQ(CountColour(Play(reset.Bytes()), kRed), 100 * 100);
}

// Region data of rectangles given by their four 32-bit edges (left, top, right, bottom).
std::vector<std::uint8_t> RegionData(const std::vector<std::array<std::int64_t, 4>>& rects) {
    std::vector<std::uint8_t> data;
    for (std::uint32_t v : {32u, 1u, std::uint32_t(rects.size()), std::uint32_t(rects.size() * 16)})
        Put32(data, v);
    for (int i = 0; i < 4; ++i)
        Put32(data, 0);
    for (const auto& r : rects)
        for (std::int64_t v : r)
            Put32(data, std::uint32_t(v));
    return data;
}

TEST(Emf, RegionRectanglesAnywhereInTheIntRange) {
    // Region rectangles in device units are any four 32-bit values; the target shows the part
    // of them that falls on it, however far they reach past it.
    constexpr std::int64_t kMin = std::numeric_limits<int>::min();
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    const struct {
        const char* name;
        std::array<std::int64_t, 4> rect;
        int red;     // pixels of the 100 x 100 target
        QPoint edge; // the first red pixel of the top row
    } cases[] = {
        {"the whole int range", {kMin, kMin, kMax, kMax}, 100 * 100, QPoint(0, 0)},
        {"from the middle to the largest int", {50, 0, kMax, kMax}, 50 * 100, QPoint(50, 0)},
        {"from the smallest int to the middle", {kMin, kMin, 50, 100}, 50 * 100, QPoint(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> select;
        const std::vector<std::uint8_t> data = RegionData({c.rect});
        Put32(select, std::uint32_t(data.size()));
        Put32(select, 5); // RGN_COPY
        select.insert(select.end(), data.begin(), data.end());
        EmfBuilder clip = RedFill();
        clip.Raw(75, select).Rectangle(0, 0, 100, 100);
        QImage clipped = Play(clip.Bytes());
        EXPECT_EQ(CountColour(clipped, kRed), c.red) << "ExtSelectClipRgn";
        EXPECT_EQ(At(clipped, c.edge.x(), c.edge.y()), kRed);

        std::vector<std::uint8_t> paint;
        for (int i = 0; i < 4; ++i)
            Put32(paint, 0);
        Put32(paint, std::uint32_t(data.size()));
        paint.insert(paint.end(), data.begin(), data.end());
        EmfBuilder painted = RedFill();
        painted.Raw(74, paint);
        EXPECT_EQ(CountColour(Play(painted.Bytes()), kRed), c.red) << "PaintRgn";
    }
}

TEST(Emf, ClipOffsetByAnyAmount) {
    // The clip 0..10 × 0..10 moved by OffsetClipRgn; a world transform of 2^20 makes the
    // logical offsets 2^31 and 2^32 pixels, whose clip lies far out of sight.
    constexpr std::int64_t kScale2To20 = 0x49800000; // 1048576.0f
    const struct {
        const char* name;
        std::int64_t scale; // as a float's bits
        int offset;         // logical units, to the right
        int red;
        QPoint inside;
    } cases[] = {
        {"50 pixels", 0x3F800000, 50, 100, QPoint(55, 5)},
        {"2^31 pixels", kScale2To20, 2048, 0, QPoint()},
        {"2^32 pixels", kScale2To20, 4096, 0, QPoint()},
        {"2^32 pixels to the left", kScale2To20, -4096, 0, QPoint()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmfBuilder b = RedFill();
        b.Rec(30, {0, 0, 10, 10})
            .Rec(35, {c.scale, 0, 0, c.scale, 0, 0})
            .Rec(26, {c.offset, 0})
            .Rec(36, {0, 0, 0, 0, 0, 0, 1}) // back to identity
            .Rectangle(0, 0, 100, 100);
        QImage image = Play(b.Bytes());
        EXPECT_EQ(CountColour(image, kRed), c.red);
        if (c.red > 0) {
            EXPECT_EQ(At(image, c.inside.x(), c.inside.y()), kRed);
        }
    }
}

TEST(Emf, SaveAndRestoreState) {
    EmfBuilder b = RedFill();
    b.Rec(33, {})
        .Brush(2, 0, Rgb(0, 0, 255))
        .Select(2)
        .Rec(30, {0, 0, 10, 10})
        .Rec(10, {-50, -50})
        .Rec(34, {-1})
        .Rectangle(40, 40, 60, 60);
    QImage image = Play(b.Bytes());
    EXPECT_EQ(CountColour(image, kRed), 400);
    EXPECT_EQ(At(image, 50, 50), kRed);
}

// StretchDIBits of the part (x, y, cx, cy) of a packed bitmap whose header and masks take
// `info` bytes, onto the whole 100 × 100 frame.
std::vector<std::uint8_t> StretchDib(const std::vector<std::uint8_t>& dib, std::uint32_t info,
                                     int x, int y, int cx, int cy) {
    const std::uint32_t bitsSize = std::uint32_t(dib.size() - info);
    std::vector<std::uint8_t> stretch;
    for (int v : {0, 0, 0, 0, 0, 0, x, y, cx, cy})
        Put32(stretch, std::uint32_t(v));
    const std::uint32_t offInfo = 8 + 72;
    for (std::uint32_t v : {offInfo, info, offInfo + info, bitsSize, 0u, 0x00CC0020u, 100u, 100u})
        Put32(stretch, v);
    stretch.insert(stretch.end(), dib.begin(), dib.end());
    EmfBuilder b;
    b.Raw(81, stretch);
    return b.Bytes();
}

// StretchDIBits of the part (x, y, cx, cy) of a 2 × 2 bottom-up 24-bit bitmap (bottom row red,
// green; top row blue, white) onto the whole 100 × 100 frame.
std::vector<std::uint8_t> StretchDiBits(int x, int y, int cx, int cy) {
    return StretchDib(
        Dib(2, 2, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}), 40, x, y,
        cx, cy);
}

TEST(Emf, BitfieldMasksOfAnyWidth) {
    // A 1 × 1 32-bit bitmap with BI_BITFIELDS masks: a channel of n bits scales its value v to
    // round(v · 255 / (2^n - 1)), for masks up to all 32 bits.
    const struct {
        const char* name;
        std::uint32_t red, green, blue, pixel;
        QRgb colour;
    } cases[] = {
        {"24-bit masks", 0xFFFFFF00, 0xFF, 0, 0x800000FF, qRgb(128, 255, 0)},
        {"28-bit mask at half", 0xFFFFFFF0, 0, 0xF, 0x8000000F, qRgb(128, 0, 255)},
        {"32-bit mask, all ones", 0xFFFFFFFF, 0, 0, 0xFFFFFFFF, qRgb(255, 0, 0)},
        {"32-bit mask at a quarter", 0, 0xFFFFFFFF, 0, 0x40000000, qRgb(0, 64, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> dib;
        for (std::uint32_t v : {40u, 1u, 1u})
            Put32(dib, v);
        Put16(dib, 1);
        Put16(dib, 32);
        for (std::uint32_t v : {3u, 4u, 0u, 0u, 0u, 0u, c.red, c.green, c.blue, c.pixel})
            Put32(dib, v);
        QImage image = Play(StretchDib(dib, 52, 0, 0, 1, 1));
        EXPECT_EQ(At(image, 50, 50), c.colour | 0xFF000000);
    }
}

TEST(Emf, StretchDiBitsAndBitBlt) {
    QImage image = Play(StretchDiBits(0, 0, 2, 2));
    EXPECT_EQ(At(image, 25, 75), kRed);
    EXPECT_EQ(At(image, 75, 75), kGreen);
    EXPECT_EQ(At(image, 25, 25), kBlue);
    EXPECT_EQ(At(image, 75, 25), kWhite);

    // BitBlt without a source is a pattern fill with the brush.
    std::vector<std::uint8_t> blt;
    for (int v : {0, 0, 0, 0, 10, 10, 30, 30})
        Put32(blt, std::uint32_t(v));
    Put32(blt, 0x00F00021); // PATCOPY
    for (int i = 0; i < 2 + 6 + 2 + 4; ++i)
        Put32(blt, 0);
    Put32(blt, 0);
    EmfBuilder p;
    p.Brush(1, 0, Rgb(0, 0, 255)).Select(1).Raw(76, blt);
    QImage patterned = Play(p.Bytes());
    EXPECT_EQ(CountColour(patterned, kBlue), 900);
}

TEST(Emf, SourceRectangleAnywhereInTheIntRange) {
    // The source rectangle is any four 32-bit values. Its far edges, and its top counted from
    // the bitmap's bottom row, lie past the int range at the ends of it; the part of the
    // bitmap they name is still the part a reading without limits would find.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    constexpr std::array<QRgb, 4> kNothing{kBackground, kBackground, kBackground, kBackground};
    constexpr std::array<QRgb, 4> kWhole{kBlue, kWhite, kRed, kGreen};
    const struct {
        const char* name;
        int x, y, cx, cy;
        std::array<QRgb, 4> corners; // top left, top right, bottom left, bottom right
    } cases[] = {
        {"one pixel, rows counted from the bottom", 1, 0, 1, 1, {kGreen, kGreen, kGreen, kGreen}},
        {"negative sizes by their size", 0, 0, -2, -2, kWhole},
        {"the most negative sizes take in the whole bitmap", 0, 0, kMin, kMin, kWhole},
        {"y at the bottom of the range", 0, kMin, 2, 2, kNothing},
        {"y and height at the top of the range", 0, kMax, 2, kMax, kNothing},
        {"x and width at the top of the range", kMax, 0, kMax, 2, kNothing},
        {"x at the bottom of the range, the widest width", kMin, 0, kMin, 2, kNothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = Play(StretchDiBits(c.x, c.y, c.cx, c.cy));
        EXPECT_EQ(At(image, 25, 25), c.corners[0]);
        EXPECT_EQ(At(image, 75, 25), c.corners[1]);
        EXPECT_EQ(At(image, 25, 75), c.corners[2]);
        EXPECT_EQ(At(image, 75, 75), c.corners[3]);
    }
}

// The parameters of EXTCREATEFONTINDIRECTW for handle 1: DejaVu Sans, 40 units high.
std::vector<std::uint8_t> FontOf40Units() {
    std::vector<std::uint8_t> font;
    Put32(font, 1);
    for (int v : {-40, 0, 0, 0, 400})
        Put32(font, std::uint32_t(v));
    for (int i = 0; i < 8; ++i)
        font.push_back(0);
    for (char16_t ch : std::u16string(u"DejaVu Sans"))
        Put16(font, ch);
    font.resize(4 + 92, 0);
    return font;
}

// Green text on a transparent background, aligned on its baseline, then EXTTEXTOUTW of "WW" at
// (10, 60), 40 units apart.
EmfBuilder& GreenTextWW(EmfBuilder& b) {
    std::vector<std::uint8_t> text;
    for (int i = 0; i < 4; ++i)
        Put32(text, 0);
    Put32(text, 1);
    Put32(text, 0);
    Put32(text, 0);
    Put32(text, 10);     // reference x
    Put32(text, 60);     // reference y
    Put32(text, 2);      // characters
    Put32(text, 8 + 68); // string offset
    Put32(text, 0);      // options
    for (int i = 0; i < 4; ++i)
        Put32(text, 0);
    Put32(text, 8 + 72); // advances offset
    Put16(text, 'W');
    Put16(text, 'W');
    Put32(text, 40);
    Put32(text, 40);
    return b.Rec(22, {24}).Rec(24, {Rgb(0, 255, 0)}).Rec(18, {1}).Raw(84, text);
}

TEST(Emf, TextOutWide) {
    EmfBuilder b;
    b.Raw(82, FontOf40Units()).Select(1);
    QImage image = Play(GreenTextWW(b).Bytes());
    int green = CountColour(image, kGreen);
    EXPECT_GT(green, 100);
    EXPECT_EQ(CountColour(image, kGreen, QRect(5, 20, 95, 45)), green);      // above the baseline
    EXPECT_EQ(CountColour(image, kGreen, QRect(50, 0, 50, 100)) > 20, true); // second W at 50
}

// The stock fonts bring back the default font, of 16 pixels: "WW" on the baseline at y 60 no
// longer reaches above y 42, as in the font of 40 units selected before.
TEST(Emf, StockFontsSelectTheDefaultFont) {
    const struct {
        const char* name;
        std::uint32_t object;
    } fonts[] = {
        {"OEM_FIXED_FONT", 0x8000000A},      {"ANSI_FIXED_FONT", 0x8000000B},
        {"ANSI_VAR_FONT", 0x8000000C},       {"SYSTEM_FONT", 0x8000000D},
        {"DEVICE_DEFAULT_FONT", 0x8000000E}, {"SYSTEM_FIXED_FONT", 0x80000010},
        {"DEFAULT_GUI_FONT", 0x80000011},
    };
    for (const auto& font : fonts) {
        SCOPED_TRACE(font.name);
        EmfBuilder b;
        b.Raw(82, FontOf40Units()).Select(1).Select(font.object);
        QImage image = Play(GreenTextWW(b).Bytes());
        EXPECT_GT(CountColour(image, kGreen), 20);
        EXPECT_EQ(CountColour(image, kGreen, QRect(0, 0, 100, 42)), 0);
    }
}

} // namespace
