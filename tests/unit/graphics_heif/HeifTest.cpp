// HEIF pictures through libheif against the fixtures of tests/fixtures/heif/make-fixtures.sh,
// whose pixels are known from the source pictures they were encoded from. heif-enc's lossless
// HEVC goes through YCbCr, so even its lossless files are compared within 1 of the source; the
// lossy one within what its coding allows. libheif turns the picture as its irot and imir
// properties say: the picture's size is the upright one.

#include "errors/Exception.h"
#include "graphics/HeifDecoder.h"
#include "graphics/Picture.h"
#include "tests/support/RasterPatterns.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

using namespace tessaly;
using namespace tessaly::test;

namespace {

const std::string kFixtures = std::string(TESSALY_FIXTURES) + "/heif/";
constexpr QRgb kBackground = 0xFF14A05Au;
constexpr const char* kInvalid = "HEIF image is not valid";
constexpr QSize kPlain(7, 5);

std::unique_ptr<TPicture> Loaded(const std::string& path) {
    auto picture = std::make_unique<TPicture>();
    picture->LoadFromFile(path);
    return picture;
}

StoredPicture Turned(Orientation orientation) {
    return {Source::Plain, kPlain, orientation, 1};
}

struct DecodeCase {
    const char* file;
    StoredPicture picture;
    int bitsPerPixel;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.file;
}

const DecodeCase kDecodes[] = {
    {"plain.heic", Turned(Orientation::Normal), 24},
    {"plain.heif", Turned(Orientation::Normal), 24},
    {"alpha.heic", {Source::Alpha, kPlain, Orientation::Normal, 1}, 32},
    // 16 bits reduced to 10 or 12, coded, then reduced to 8.
    {"deep10.heic", {Source::Deep, kPlain, Orientation::Normal, 2}, 24},
    {"deep12.heic", {Source::Deep, kPlain, Orientation::Normal, 2}, 24},
    {"lossy420.heic", {Source::Quadrants, {16, 16}, Orientation::Normal, 12}, 24},
    {"orientation2.heic", Turned(Orientation::MirrorHorizontal), 24},
    {"orientation3.heic", Turned(Orientation::Rotate180), 24},
    {"orientation4.heic", Turned(Orientation::MirrorVertical), 24},
    {"orientation5.heic", Turned(Orientation::MirrorHorizontalRotate270), 24},
    {"orientation6.heic", Turned(Orientation::Rotate90), 24},
    {"orientation7.heic", Turned(Orientation::MirrorHorizontalRotate90), 24},
    {"orientation8.heic", Turned(Orientation::Rotate270), 24},
};

class HeifDecodes : public testing::TestWithParam<DecodeCase> {};

TEST_P(HeifDecodes, DrawTheSourcePictureUprightOverTheBackground) {
    const DecodeCase& c = GetParam();
    const auto picture = Loaded(kFixtures + c.file);
    auto* heif = dynamic_cast<THeifImage*>(picture->Graphic());
    ASSERT_NE(heif, nullptr);
    const QSize upright = UprightSize(c.picture);
    EXPECT_EQ(picture->Width(), upright.width());
    EXPECT_EQ(picture->Height(), upright.height());
    EXPECT_EQ(heif->Header().orientation, Orientation::Normal); // libheif turned it already
    EXPECT_EQ(heif->BitsPerPixel(), c.bitsPerPixel);
    EXPECT_EQ(heif->CoversRect(), c.picture.source != Source::Alpha);
    EXPECT_EQ(Mismatch(DrawnOver(*heif, kBackground), c.picture, kBackground), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeifDecodes, testing::ValuesIn(kDecodes));

// --- Files that do not decode ------------------------------------------------------------------

struct FailureCase {
    const char* file;
    bool failsToLoad; // otherwise it loads, and fails when drawn
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.file;
}

const FailureCase kFailures[] = {
    {"damaged-header.heic", true},
    {"not-a-heif.heic", true},
    {"too-wide.heic", true},
    {"too-many-pixels.heic", true},
    {"truncated.heic", true},
    {"damaged-data.heic", false},
    // Found by fuzzing: libheif reads an empty extent as a read of no bytes into no buffer
    // (make test-asan stops where that null buffer reached memcpy).
    {"empty-extent.heic", true},
    // A grid whose canvas is far larger than the image it makes: refused before libheif makes
    // the canvas (fuzzing found ones of 64504 × 65530, 12 GB).
    {"oversized-grid.heic", false},
};

class HeifFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(HeifFailures, AreInvalidGraphicsOfTheKind) {
    const FailureCase& c = GetParam();
    TPicture picture;
    if (c.failsToLoad) {
        try {
            picture.LoadFromFile(kFixtures + c.file);
            FAIL() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), kInvalid);
        }
        return;
    }
    picture.LoadFromFile(kFixtures + c.file);
    QImage target(37, 23, QImage::Format_RGB32);
    target.fill(kBackground);
    try {
        picture.Draw(target, target.rect(), 32);
        FAIL() << "drawn";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), kInvalid);
    }
    // Nothing was decoded: the picture is black where it would be; a second draw does the same
    // without a failure.
    EXPECT_EQ(target.pixel(5, 5), 0xFF000000u);
    target.fill(kBackground);
    EXPECT_NO_THROW(picture.Draw(target, target.rect(), 32));
    EXPECT_EQ(target.pixel(36, 22), 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeifFailures, testing::ValuesIn(kFailures));

// --- The kind by extension, and the ways of drawing ---------------------------------------------

TEST(Heif, IsTheKindOfItsExtensionsInAnyCase) {
    QTemporaryDir folder;
    for (const char* name : {"picture.heic", "picture.HEIC", "picture.heif", "picture.HeiF"}) {
        SCOPED_TRACE(name);
        const std::string path =
            CopyAs(kFixtures + "alpha.heic", folder.path().toStdString(), name);
        EXPECT_NE(dynamic_cast<THeifImage*>(NewGraphicFor(path).get()), nullptr);
        const auto picture = Loaded(path);
        EXPECT_EQ(Mismatch(DrawnOver(*picture->Graphic(), kBackground),
                           {Source::Alpha, kPlain, Orientation::Normal, 1}, kBackground),
                  "");
    }
}

TEST(Heif, OpenedFileDrawsAsTheLoadedOne) {
    for (const char* file : {"alpha.heic", "orientation5.heic", "deep10.heic"}) {
        SCOPED_TRACE(file);
        TPicture opened;
        opened.OpenFile(kFixtures + file);
        const auto loaded = Loaded(kFixtures + file);
        ASSERT_EQ(opened.Width(), loaded->Width());
        ASSERT_EQ(opened.Height(), loaded->Height());
        EXPECT_EQ(Difference(DrawnOver(*opened.Graphic(), kBackground),
                             DrawnOver(*loaded->Graphic(), kBackground)),
                  "");
    }
}

// As the wallpaper is drawn into its file: an opaque picture over the whole target.
TEST(Heif, BandsGetTheSamePixelsAsAnImage) {
    const QSize size(40, 170);
    const QRect rect(QPoint(0, 0), size); // enlarged, both ways
    for (const char* file : {"orientation6.heic", "lossy420.heic"}) {
        SCOPED_TRACE(file);
        const auto picture = Loaded(kFixtures + file);
        EXPECT_EQ(Difference(DrawnInBands(*picture->Graphic(), size, rect, 4),
                             DrawnInto(*picture->Graphic(), size, rect, 0xFF000000u)),
                  "");
    }
}

} // namespace
