// AVIF pictures through libavif against the fixtures of tests/fixtures/avif/make-fixtures.sh,
// whose pixels are known from the source pictures they were encoded from: lossless files must
// draw those exactly; the lossy one, the reduced deep ones and the premultiplied one within
// the rounding their coding allows.

#include "graphics/RasterKinds.h"
#include "graphics/kinds/AvifDecoder.h"
#include "tests/support/RasterPictures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

using namespace tessaly;
using namespace tessaly::test;

namespace {

const std::string kFixtures = std::string(TESSALY_FIXTURES) + "/avif/";
constexpr QRgb kBackground = 0xFF14A05Au;
constexpr const char* kInvalid = "AVIF image is not valid";

struct DecodeCase {
    const char* file;
    StoredPicture picture;
    int bitsPerPixel;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.file;
}

constexpr QSize kPlain(7, 5);

const DecodeCase kDecodes[] = {
    {"plain.avif", {Source::Plain}, 24},
    {"alpha.avif", {Source::Alpha}, 32},
    // Premultiplying rounds the colour where alpha is low, which the composition scales down.
    {"premultiplied.avif", {Source::Alpha, kPlain, Orientation::Normal, 1}, 32},
    {"grey.avif", {Source::Grey}, 8},
    // 16 bits reduced to 10 or 12 and then to 8: a step of rounding each way.
    {"deep10.avif", {Source::Deep, kPlain, Orientation::Normal, 1}, 24},
    {"deep12.avif", {Source::Deep, kPlain, Orientation::Normal, 1}, 24},
    {"lossy420.avif", {Source::Quadrants, {16, 16}, Orientation::Normal, 12}, 24},
    // irot turns anticlockwise to stand upright; imir mode 0 exchanges top and bottom, mode 1
    // left and right, after the turn.
    {"irot1.avif", {Source::Plain, kPlain, Orientation::Rotate270}, 24},
    {"irot2.avif", {Source::Plain, kPlain, Orientation::Rotate180}, 24},
    {"irot3.avif", {Source::Plain, kPlain, Orientation::Rotate90}, 24},
    {"imir0.avif", {Source::Plain, kPlain, Orientation::MirrorVertical}, 24},
    {"imir1.avif", {Source::Plain, kPlain, Orientation::MirrorHorizontal}, 24},
    {"irot1-imir0.avif", {Source::Plain, kPlain, Orientation::MirrorHorizontalRotate270}, 24},
    {"irot1-imir1.avif", {Source::Plain, kPlain, Orientation::MirrorHorizontalRotate90}, 24},
    {"irot2-imir0.avif", {Source::Plain, kPlain, Orientation::MirrorHorizontal}, 24},
    {"irot2-imir1.avif", {Source::Plain, kPlain, Orientation::MirrorVertical}, 24},
    {"irot3-imir0.avif", {Source::Plain, kPlain, Orientation::MirrorHorizontalRotate90}, 24},
    {"irot3-imir1.avif", {Source::Plain, kPlain, Orientation::MirrorHorizontalRotate270}, 24},
    // The clean aperture: 4 × 3 of the picture at (2, 1).
    {"cropped.avif", {Source::Plain, {4, 3}, Orientation::Normal, 0, {2, 1}}, 24},
};

class AvifDecodes : public testing::TestWithParam<DecodeCase> {};

TEST_P(AvifDecodes, DrawTheSourcePictureUprightOverTheBackground) {
    const DecodeCase& c = GetParam();
    const TPicture picture = Loaded(kFixtures + c.file);
    ASSERT_NE(dynamic_cast<TAvifImage*>(picture.Graphic()), nullptr);
    EXPECT_TRUE(Measures(picture, UprightSize(c.picture), c.bitsPerPixel,
                         c.picture.source != Source::Alpha));
    EXPECT_TRUE(ShowsStored(DrawnOver(picture, kBackground), c.picture, kBackground));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AvifDecodes, testing::ValuesIn(kDecodes));

// --- Files that do not decode ------------------------------------------------------------------

const InvalidFile kFailures[] = {
    {"damaged-header.avif", true},  {"not-an-avif.avif", true}, {"too-wide.avif", true},
    {"too-many-pixels.avif", true}, {"truncated.avif", false},
};

using AvifFailures = InvalidFiles;

TEST_P(AvifFailures, AreInvalidGraphicsOfTheKind) {
    EXPECT_TRUE(IsInvalid(kFixtures, GetParam(), kInvalid, kBackground));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AvifFailures, testing::ValuesIn(kFailures));

// Loading reads the header only: a declared size within the limits loads, whatever the coded
// picture holds (libavif would scale it to that size when drawn).
TEST(Avif, LargeDeclaredSizeLoadsFromItsHeader) {
    const TPicture picture = Loaded(kFixtures + "large-declared.avif");
    EXPECT_EQ(picture.Width(), 60000);
    EXPECT_EQ(picture.Height(), 4000);
}

// Converted to RGB a band of rows at a time, a picture taller than a band draws exactly as
// avifdec's conversion of the whole: 4:2:0 chroma and alpha rows line up at every band's edge.
TEST(Avif, TallPictureDrawsAsConvertedWhole) {
    const TPicture picture = Loaded(kFixtures + "tall420.avif");
    const QImage reference(QString::fromStdString(kFixtures + "tall420.png"));
    EXPECT_TRUE(ShowsReference(DrawnOver(picture, kBackground),
                               reference.convertToFormat(QImage::Format_ARGB32), kBackground));
}

// --- The kind by extension, and the ways of drawing ---------------------------------------------

TEST(Avif, IsTheKindOfItsExtensionInAnyCase) {
    QTemporaryDir folder;
    for (const char* name : {"picture.avif", "picture.AVIF", "picture.Avif"}) {
        SCOPED_TRACE(name);
        const std::string path =
            CopyAs(kFixtures + "alpha.avif", folder.path().toStdString(), name);
        EXPECT_NE(dynamic_cast<TAvifImage*>(NewGraphicFor(path).get()), nullptr);
        const TPicture picture = Loaded(path);
        EXPECT_TRUE(ShowsStored(DrawnOver(picture, kBackground), {Source::Alpha}, kBackground));
    }
}

TEST(Avif, OpenedFileDrawsAsTheLoadedOne) {
    for (const char* file : {"alpha.avif", "irot1-imir0.avif", "cropped.avif"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(OpenedDrawsAsLoaded(kFixtures + file, kBackground));
    }
}

// As the wallpaper is drawn into its file: an opaque picture over the whole target.
TEST(Avif, BandsGetTheSamePixelsAsAnImage) {
    const QSize size(40, 170);
    const QRect rect(QPoint(0, 0), size); // enlarged, both ways
    for (const char* file : {"irot3.avif", "lossy420.avif", "cropped.avif"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(BandsDrawAsImage(kFixtures + file, size, rect, 4));
    }
}

} // namespace
