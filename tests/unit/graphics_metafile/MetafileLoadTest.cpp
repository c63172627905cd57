// Recognising metafiles, their sizes, and damaged files.

#include "MetafileBuilders.h"
#include "MetafileTestSupport.h"
#include "errors/Exception.h"

#include <string>

using namespace tessaly;

using namespace mftest;

namespace {

::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A red square over 20..80 of a 100-unit frame. At 96 units per inch one unit is one pixel, and
// the null pen leaves no outline, so the fill alone decides which pixels turn red.
std::vector<std::uint8_t> RedSquareWmf() {
    WmfBuilder b;
    // A WMF object gets its number from the order of creation, in the lowest free slot: the pen is
    // 0 and the brush 1, and Select takes those numbers.
    b.NullPen().Select(0).Brush(0, Rgb(255, 0, 0)).Select(1).Rectangle(20, 20, 80, 80);
    return b.Placeable(QRect(0, 0, 100, 100), 96);
}

TEST(MetafileLoad, RefusesWhatIsNoMetafile) {
    std::vector<std::uint8_t> wrongVersion = WmfBuilder().Standard();
    // The version is the 16-bit word at offset 4. Its low byte is 0 in both valid versions, 0x0100
    // and 0x0300, so a 7 there matches neither.
    wrongVersion[4] = 0x07;
    std::vector<std::uint8_t> wrongHeaderSize = WmfBuilder().Standard();
    // The header's own size, counted in 16-bit words, stands at offset 2 and must be 9.
    wrongHeaderSize[2] = 10;
    std::vector<std::uint8_t> emfWrongSignature = EmfBuilder().Bytes();
    emfWrongSignature[40] = 'X';
    std::vector<std::uint8_t> emfHeaderTooLong = EmfBuilder().Bytes();
    // Bytes 4 and 5 are the low half of the little-endian header size, which now claims at least
    // 0xFFF0 = 65520 bytes.
    emfHeaderTooLong[4] = 0xF0;
    emfHeaderTooLong[5] = 0xFF;
    std::vector<std::uint8_t> placeableWithoutBody = WmfBuilder().Placeable({0, 0, 10, 10}, 96);
    // The placeable header is 22 bytes long, so nothing is left of the standard header that has to
    // follow it.
    placeableWithoutBody.resize(22);

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", Bytes("This is a plain text file, not a picture.\n")},
        {"bitmap magic", Bytes("BM\x36\0\0\0\0\0\0\0\x36\0\0\0")},
        {"wrong WMF version", wrongVersion},
        {"wrong WMF header size", wrongHeaderSize},
        {"EMF signature", emfWrongSignature},
        {"EMF header longer than file", emfHeaderTooLong},
        {"placeable header only", placeableWithoutBody},
        {"one byte", {0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMetafile m;
        // Loading has to throw exactly EInvalidGraphic: any other exception leaves the loop and
        // fails the test, while a load that succeeds is recorded and the remaining cases still
        // run.
        try {
            m.LoadFromBytes(c.bytes);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Metafile is not valid");
        }
    }
}

// Expected sizes are length / units per inch × 96: 720 units at 1440 per inch give 48. An EMF
// frame counts hundredths of a millimetre, so 10000 is 100 mm, and 100 / 25.4 × 96 = 377.95 rounds
// to 378. The offset of a frame adds nothing to its size.
TEST(MetafileLoad, SizeIsTheFrameAt96DotsPerInch) {
    WmfBuilder window;
    // WMF stores parameters last to first, so each pair is y, x. With no placeable header there is
    // no scale either, and one window unit counts as one pixel.
    window.Rec(0x020B, {-50, 10}).Rec(0x020C, {300, 400}); // origin (10, -50), extent 400 × 300
    WmfBuilder noWindow;
    noWindow.NullPen().Select(0).Rectangle(10, 20, 210, 120);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int width, height;
    } cases[] = {
        {"placeable, 1440 per inch", WmfBuilder().Placeable(QRect(0, 0, 1440, 720), 1440), 96, 48},
        {"placeable, 96 per inch, offset box", WmfBuilder().Placeable(QRect(-50, 30, 200, 100), 96),
         200, 100},
        {"placeable, 2540 per inch", WmfBuilder().Placeable(QRect(0, 0, 2540, 1270), 2540), 96, 48},
        {"standard, window records", window.Standard(), 400, 300},
        {"standard, no window: box of the drawing", noWindow.Standard(), 200, 100},
        {"EMF 100 x 50 mm", EmfBuilder().Bytes(QRect(0, 0, 10000, 5000)), 378, 189},
        {"EMF 1 inch frame offset", EmfBuilder().Bytes(QRect(1000, 1000, 2540, 2540)), 96, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMetafile m;
        m.LoadFromBytes(c.bytes);
        EXPECT_EQ(m.Width(), c.width);
        EXPECT_EQ(m.Height(), c.height);
        // A metafile holds drawing calls and no pixels of its own, so it reports no colour depth.
        EXPECT_EQ(m.BitsPerPixel(), 0);
    }
}

// LoadFromBytes gets no file name, so the bytes alone must tell the two formats apart.
TEST(MetafileLoad, KindFollowsTheContents) {
    TMetafile emf, wmf;
    emf.LoadFromBytes(EmfBuilder().Bytes());
    wmf.LoadFromBytes(WmfBuilder().Standard());
    EXPECT_TRUE(emf.Enhanced());
    EXPECT_FALSE(wmf.Enhanced());
}

TEST(MetafileDraw, FrameMapsOntoTheRectangleAndTheRestKeepsItsColour) {
    // The red square covers 20..80 of a 100-unit frame; drawn into (40, 20, 100 × 50).
    QImage image = Play(RedSquareWmf(), QSize(200, 100), QRect(40, 20, 100, 50));
    // A frame point (u, v) lands on (40 + u, 20 + v / 2), so the square covers x 60..120 and y
    // 30..60. The next two probes sit just inside opposite corners, and the count at the end
    // catches edges that are off by a pixel.
    EXPECT_EQ(At(image, 90, 45), 0xFFFF0000u);
    EXPECT_EQ(At(image, 61, 31), 0xFFFF0000u);
    EXPECT_EQ(At(image, 118, 58), 0xFFFF0000u);
    EXPECT_EQ(At(image, 58, 45), kBackground); // frame left of the square
    EXPECT_EQ(At(image, 90, 28), kBackground); // frame above the square
    EXPECT_EQ(At(image, 10, 10), kBackground); // outside the rectangle
    EXPECT_EQ(CountColour(image, 0xFFFF0000), 60 * 30);
}

TEST(MetafileDraw, DrawingIsClippedToTheRectangle) {
    // A rectangle far larger than the frame may not spill out of the target rectangle.
    WmfBuilder b;
    // At half scale this spans -225..325 in both directions, more than the whole image, so without
    // clipping all 100 × 100 pixels would be blue.
    b.NullPen().Select(0).Brush(0, Rgb(0, 0, 255)).Select(1).Rectangle(-500, -500, 600, 600);
    QImage image =
        Play(b.Placeable(QRect(0, 0, 100, 100), 96), QSize(100, 100), QRect(25, 25, 50, 50));
    // The two counts work together: the first shows that no more than 2500 pixels are blue, the
    // second that those are the ones in the target rectangle.
    EXPECT_EQ(CountColour(image, 0xFF0000FF), 50 * 50);
    EXPECT_EQ(CountColour(image, 0xFF0000FF, QRect(25, 25, 50, 50)), 50 * 50);
}

TEST(MetafileDraw, EmptyRectangleDrawsNothing) {
    // No width, no height, and a rectangle wholly outside the 100 × 100 image.
    for (QRect rect : {QRect(10, 10, 0, 50), QRect(10, 10, 50, 0), QRect(200, 200, 10, 10)}) {
        QImage image = Play(RedSquareWmf(), QSize(100, 100), rect);
        EXPECT_EQ(CountColour(image, kBackground), 100 * 100);
    }
}

// Damaged files: each case names how it is damaged and whether the red square drawn before the
// damage must still show. None may read outside its bytes (the fuzz target checks this with
// the address sanitizer) or throw at drawing.
TEST(MetafileDamage, PlaysUpToTheDamageAndStops) {
    // Puts the damaged record right after the red square, in place of the end record. The header
    // is left as it was for the undamaged file.
    auto wmfWith = [](std::vector<std::uint8_t> tail) {
        std::vector<std::uint8_t> bytes = RedSquareWmf();
        // An end record is three words, a 32-bit size and a 16-bit function number, hence 6 bytes.
        bytes.resize(bytes.size() - 6); // drop the end record
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    // The stated size is passed apart from the parameters, so a case can make it disagree with the
    // bytes that really follow.
    auto emfWith = [](std::uint32_t type, std::vector<std::uint8_t> params, std::uint32_t size) {
        EmfBuilder b;
        b.NullPen().Brush(1, 0, Rgb(255, 0, 0)).Select(1).Rectangle(20, 20, 80, 80);
        std::vector<std::uint8_t> bytes = b.Bytes();
        // The EMF end record takes 20 bytes. The type and size written next begin the record that
        // replaces it.
        bytes.resize(bytes.size() - 20);
        Put32(bytes, type);
        Put32(bytes, size);
        bytes.insert(bytes.end(), params.begin(), params.end());
        return bytes;
    };
    // A count of 32767 points followed by a single word of coordinates.
    std::vector<std::uint8_t> hugePolygon;
    Put16(hugePolygon, 0x7FFF);
    Put16(hugePolygon, 1);
    std::vector<std::uint8_t> emfHugeCount;
    for (int i = 0; i < 4; ++i)
        Put32(emfHugeCount, 0);
    // The four zeros before it are the bounding box. At 8 bytes a point this count needs 2^33
    // bytes, which wraps to 0 in 32-bit arithmetic, so a length check done in 32 bits would let it
    // through.
    Put32(emfHugeCount, 0x40000000);
    std::vector<std::uint8_t> emfPolyPolyCounts;
    for (int i = 0; i < 4; ++i)
        Put32(emfPolyPolyCounts, 0);
    Put32(emfPolyPolyCounts, 2); // two polygons
    Put32(emfPolyPolyCounts, 3); // three points in all
    Put32(emfPolyPolyCounts, 3);
    Put32(emfPolyPolyCounts, 0xFFFFFFFF); // more than the total
    // Indexes count from after the 8-byte type and size. The character count is at 36, behind the
    // box (16 bytes), graphics mode (4), two scales (8) and reference point (8); the string's
    // offset follows at 40.
    std::vector<std::uint8_t> emfTextOffset(76, 0);
    emfTextOffset[36] = 200;  // characters
    emfTextOffset[40] = 0xF0; // string far past the record
    emfTextOffset[41] = 0xFF;

    std::vector<std::uint8_t> wmfRecordTooLong;
    // WMF record sizes count 16-bit words, so this one claims 128 KiB.
    Put32(wmfRecordTooLong, 0x10000);
    Put16(wmfRecordTooLong, 0x041B);
    std::vector<std::uint8_t> wmfZeroSize;
    // A record is at least its three header words. Stepping on by a size of 0 would read the same
    // record forever.
    Put32(wmfZeroSize, 0);
    Put16(wmfZeroSize, 0x041B);
    std::vector<std::uint8_t> wmfPolygonCount;
    // Three header words and the two of hugePolygon: the record's size is right, and only the
    // point count inside it is too large.
    Put32(wmfPolygonCount, 5);
    Put16(wmfPolygonCount, 0x0324);
    wmfPolygonCount.insert(wmfPolygonCount.end(), hugePolygon.begin(), hugePolygon.end());
    std::vector<std::uint8_t> wmfShortRecord;
    Put32(wmfShortRecord, 4);
    Put16(wmfShortRecord, 0x041B); // a rectangle with one of its four words
    Put16(wmfShortRecord, 10);
    std::vector<std::uint8_t> wmfBadDib;
    // Sizes in words: the record header, 11 parameters, and a 40-byte bitmap header with no pixels
    // behind it. Width × height is close to 2^62, far beyond 32 bits.
    Put32(wmfBadDib, 3 + 11 + 20);
    Put16(wmfBadDib, 0x0F43);
    for (int i = 0; i < 11; ++i)
        Put16(wmfBadDib, 10);
    Put32(wmfBadDib, 40);
    Put32(wmfBadDib, 0x7FFFFFFF); // width
    Put32(wmfBadDib, 0x7FFFFFFF); // height
    for (int i = 0; i < 7; ++i)
        Put32(wmfBadDib, 8);

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"WMF record longer than the file", wmfWith(wmfRecordTooLong)},
        {"WMF zero-size record", wmfWith(wmfZeroSize)},
        {"WMF polygon count past the record", wmfWith(wmfPolygonCount)},
        {"WMF record shorter than its fields", wmfWith(wmfShortRecord)},
        {"WMF bitmap of absurd size", wmfWith(wmfBadDib)},
        {"WMF without end record", wmfWith({})},
        {"EMF record longer than the file", emfWith(43, {}, 0x100000)},
        {"EMF zero-size record", emfWith(43, {}, 0)},
        {"EMF polygon count past the record", emfWith(3, emfHugeCount, 28)},
        {"EMF polypolygon counts past the total", emfWith(8, emfPolyPolyCounts, 8 + 36)},
        {"EMF text string past the record", emfWith(84, emfTextOffset, 8 + 76)},
        {"EMF without end record", emfWith(12, {0, 0, 0, 0, 0, 0, 0, 0}, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = Play(c.bytes);
        // The middle of the red square, drawn before the damage. An exception from drawing would
        // fail the test as well.
        EXPECT_EQ(At(image, 50, 50), 0xFFFF0000u);
    }
}

// A record too short for its parameters. WMF passes over one that sets a colour, moves to a
// point or draws a line to it (a setting takes the zeros read past the end), and stops at a
// short shape; EMF stops at any short record it plays. The blue page drawn after the short
// record shows whether playback went on.
TEST(MetafileDamage, ShortRecordsArePassedOverOrStopPlayback) {
    const struct {
        const char* name;
        bool wmf;
        // A WMF function number or an EMF record type, depending on the flag above.
        std::uint32_t type;
        bool goesOn;
    } cases[] = {
        {"WMF SetTextColor", true, 0x0209, true},
        {"WMF MoveTo", true, 0x0214, true},
        {"WMF LineTo", true, 0x0213, true},
        {"WMF SetPixel", true, 0x041F, false},
        {"WMF Rectangle", true, 0x041B, false},
        {"WMF Arc", true, 0x0817, false},
        {"WMF ScaleWindowExt", true, 0x0410, false},
        {"EMF SetBkMode", false, 18, false},
        {"EMF LineTo", false, 54, false},
        {"EMF Rectangle", false, 43, false},
        {"EMF comment, which is not played", false, 70, true},
    };
    constexpr QRgb kBlue = 0xFF0000FF;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        if (c.wmf) {
            WmfBuilder b;
            // Pen and brush are selected before the short record, so the page that follows is blue
            // whenever playback reaches it.
            b.NullPen().Select(0).Brush(0, Rgb(0, 0, 255)).Select(1);
            // One word is too few for each WMF function in the table: the colour and the points
            // need two, the rectangle four, the arc eight.
            b.Rec(std::uint16_t(c.type), {10}).Rectangle(0, 0, 100, 100);
            bytes = b.Placeable(QRect(0, 0, 100, 100), 96);
        } else {
            EmfBuilder b;
            b.NullPen().Brush(1, 0, Rgb(0, 0, 255)).Select(1);
            // The EMF record is only its type and size, with no parameters at all.
            b.Raw(c.type, {}).Rectangle(0, 0, 100, 100);
            bytes = b.Bytes();
        }
        QImage image = Play(bytes);
        EXPECT_EQ(At(image, 50, 50), c.goesOn ? kBlue : kBackground);
    }
}

// Cuts both files at every length from 0 to one byte short of whole. A cut may be refused at
// loading, but once loaded it must draw without throwing, since Draw stands outside the try. The
// pixels are not checked.
TEST(MetafileDamage, EveryTruncationLoadsOrFailsCleanly) {
    // Both files draw the triangle (10, 10), (90, 10), (50, 90). EMF record 86 packs a point into
    // 32 bits with x in the low half, so 0x000A005A is (90, 10).
    EmfBuilder emf;
    emf.NullPen()
        .Brush(1, 0, Rgb(0, 255, 0))
        .Select(1)
        .Rec(86, {0, 0, 0, 0, 3, 0x000A000A, 0x000A005A, 0x005A0032});
    WmfBuilder wmf;
    wmf.Brush(0, Rgb(0, 255, 0)).Select(0).Rec(0x0324, {3, 10, 10, 90, 10, 50, 90});
    for (const auto& full : {emf.Bytes(), wmf.Placeable(QRect(0, 0, 100, 100), 96)}) {
        for (std::size_t size = 0; size < full.size(); ++size) {
            // The cut file is copied into a buffer of its own, so that a read past the cut leaves
            // the allocation, where the address sanitizer can see it, and does not land in the
            // rest of the full file.
            std::vector<std::uint8_t> part(full.begin(), full.begin() + std::ptrdiff_t(size));
            TMetafile m;
            try {
                m.LoadFromBytes(part);
            } catch (const EInvalidGraphic&) {
                continue;
            }
            QImage image(32, 32, QImage::Format_RGB32);
            image.fill(kBackground);
            m.Draw(image, image.rect(), 32);
        }
    }
}

} // namespace

namespace {

TEST(MetafileDamage, HugeRotatedClipRectangleStaysBounded) {
    // A clip rectangle of ±2·10⁹ units under a 45° world transform: its region is cut to the
    // target instead of being built scan line by scan line. Fills inside it still draw.
    const std::int64_t kCos = 0x3F3504F3;      // 0.7071 as a float
    const std::int64_t kMinusSin = 0xBF3504F3; // -0.7071
    // The order matters: the clip is set while the rotation is on, then the identity transform
    // (0x3F800000 is 1.0) returns so that the red page is upright. Rotated, the corner (2·10⁹,
    // 2·10⁹) goes to y = 2.83·10⁹, beyond a 32-bit integer.
    EmfBuilder b;
    b.NullPen()
        .Brush(1, 0, Rgb(255, 0, 0))
        .Select(1)
        .Rec(35, {kCos, kCos, kMinusSin, kCos, 0, 0})
        .Rec(30, {-2000000000, -2000000000, 2000000000, 2000000000})
        .Rec(35, {0x3F800000, 0, 0, 0x3F800000, 0, 0})
        .Rectangle(0, 0, 100, 100);
    EXPECT_EQ(At(Play(b.Bytes()), 50, 50), 0xFFFF0000u);
}

} // namespace
