// JPEG XL pictures through libjxl against the fixtures of tests/fixtures/jxl/make-fixtures.sh,
// whose pixels are known from the source pictures they were encoded from: lossless files must
// draw those exactly, lossy ones within what their coding allows. libjxl turns the picture as
// its orientation says (the picture's size is the upright one) and hands its pixels on group by
// group; the rows reach the picture in order, each once.

#include "graphics/RasterKinds.h"
#include "graphics/kinds/JxlDecoder.h"
#include "tests/support/RasterPictures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

using namespace tessaly;
using namespace tessaly::test;

namespace {

const std::string kFixtures = std::string(TESSALY_FIXTURES) + "/jxl/";
constexpr QRgb kBackground = 0xFF14A05Au;
constexpr const char* kInvalid = "JPEG XL image is not valid";
constexpr QSize kPlain(7, 5);
constexpr QSize kLarge(600, 520);

StoredPicture Turned(Orientation orientation) {
    return {Source::Plain, kPlain, orientation};
}

struct DecodeCase {
    const char* file;
    StoredPicture picture;
    int bitsPerPixel;
    bool alpha;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.file;
}

const DecodeCase kDecodes[] = {
    {"plain.jxl", Turned(Orientation::Normal), 24, false},
    {"alpha.jxl", {Source::Alpha}, 32, true},
    {"grey.jxl", {Source::Grey}, 8, false},
    {"deep.jxl", {Source::Deep}, 24, false},
    // In libjxl's own colour space a quarter's colour strays by up to 14 near the edges.
    {"lossy.jxl", {Source::Quadrants, {16, 16}, Orientation::Normal, 16}, 24, false},
    // Decoded in sRGB from libjxl's own colour space, not in the linear sRGB libjxl would
    // choose for a picture with an ICC profile (which is 40 and more away).
    {"lossy-adobe.jxl", {Source::Quadrants, {16, 16}, Orientation::Normal, 16}, 24, false},
    {"from-jpeg.jxl", {Source::Quadrants, {16, 16}, Orientation::Normal, 12}, 24, false},
    {"orientation2.jxl", Turned(Orientation::MirrorHorizontal), 24, false},
    {"orientation3.jxl", Turned(Orientation::Rotate180), 24, false},
    {"orientation4.jxl", Turned(Orientation::MirrorVertical), 24, false},
    {"orientation5.jxl", Turned(Orientation::MirrorHorizontalRotate270), 24, false},
    {"orientation6.jxl", Turned(Orientation::Rotate90), 24, false},
    {"orientation7.jxl", Turned(Orientation::MirrorHorizontalRotate90), 24, false},
    {"orientation8.jxl", Turned(Orientation::Rotate270), 24, false},
    // 3 × 3 groups, in rows, turned, and from the middle out.
    {"large.jxl", {Source::Large, kLarge}, 24, false},
    {"large-rotated.jxl", {Source::Large, kLarge, Orientation::Rotate90}, 24, false},
    {"large-centre-first.jxl", {Source::Large, kLarge}, 24, false},
    // The first frame is the picture (GIF frames come with alpha, here opaque).
    {"animation.jxl", Turned(Orientation::Normal), 32, true},
};

class JxlDecodes : public testing::TestWithParam<DecodeCase> {};

TEST_P(JxlDecodes, DrawTheSourcePictureUprightOverTheBackground) {
    const DecodeCase& c = GetParam();
    const TPicture picture = Loaded(kFixtures + c.file);
    auto* jxl = dynamic_cast<TJxlImage*>(picture.Graphic());
    ASSERT_NE(jxl, nullptr);
    EXPECT_TRUE(Measures(picture, UprightSize(c.picture), c.bitsPerPixel, !c.alpha));
    EXPECT_EQ(jxl->Header().orientation, Orientation::Normal); // libjxl turns it
    EXPECT_TRUE(ShowsStored(DrawnOver(picture, kBackground), c.picture, kBackground));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JxlDecodes, testing::ValuesIn(kDecodes));

// --- Files that do not decode, or not whole ----------------------------------------------------

const InvalidFile kFailures[] = {
    {"damaged-header.jxl", true},
    {"not-a-jxl.jxl", true},
    {"too-large.jxl", true},
    {"damaged-data.jxl", false},
    // libjxl hands on the pixels of a frame once it is whole: data that ends early leaves
    // nothing to draw.
    {"truncated.jxl", false},
    {"large-declared.jxl", false},
};

using JxlFailures = InvalidFiles;

TEST_P(JxlFailures, AreInvalidGraphicsOfTheKind) {
    EXPECT_TRUE(IsInvalid(kFixtures, GetParam(), kInvalid, kBackground));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JxlFailures, testing::ValuesIn(kFailures));

// Loading reads the header only: a declared size within the limits loads whatever follows.
TEST(Jxl, LargeDeclaredSizeLoadsFromItsHeader) {
    const TPicture picture = Loaded(kFixtures + "large-declared.jxl");
    EXPECT_EQ(picture.Width(), 60000);
    EXPECT_EQ(picture.Height(), 4000);
}

// --- The kind by extension, and the ways of drawing ---------------------------------------------

TEST(Jxl, IsTheKindOfItsExtensionInAnyCase) {
    QTemporaryDir folder;
    for (const char* name : {"picture.jxl", "picture.JXL", "picture.jXl"}) {
        SCOPED_TRACE(name);
        const std::string path = CopyAs(kFixtures + "alpha.jxl", folder.path().toStdString(), name);
        EXPECT_NE(dynamic_cast<TJxlImage*>(NewGraphicFor(path).get()), nullptr);
        const TPicture picture = Loaded(path);
        EXPECT_TRUE(ShowsStored(DrawnOver(picture, kBackground), {Source::Alpha}, kBackground));
    }
}

TEST(Jxl, OpenedFileDrawsAsTheLoadedOne) {
    for (const char* file : {"alpha.jxl", "large-rotated.jxl", "animation.jxl"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(OpenedDrawsAsLoaded(kFixtures + file, kBackground));
    }
}

// As the wallpaper is drawn into its file: an opaque picture over the whole target.
TEST(Jxl, BandsGetTheSamePixelsAsAnImage) {
    const QSize size(300, 700);
    const QRect rect(QPoint(0, 0), size); // reduced one way, enlarged the other
    for (const char* file : {"large-rotated.jxl", "large-centre-first.jxl", "orientation7.jxl"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(BandsDrawAsImage(kFixtures + file, size, rect, 16));
    }
}

} // namespace
