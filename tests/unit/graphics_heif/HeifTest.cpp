// HEIF pictures through libheif against the fixtures of tests/fixtures/heif/make-fixtures.sh,
// whose pixels are known from the source pictures they were encoded from. heif-enc's lossless
// HEVC goes through YCbCr, so even its lossless files are compared within 1 of the source; the
// lossy one within what its coding allows. libheif turns the picture as its irot and imir
// properties say: the picture's size is the upright one. The rows, made from libheif's planes,
// are also compared with libheif's own interleaved RGB(A) of each fixture.

#include "errors/Exception.h"
#include "graphics/RasterKinds.h"
#include "graphics/kinds/HeifDecoder.h"
#include "tests/support/RasterPictures.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

using namespace tessaly;
using namespace tessaly::test;

namespace {

const std::string kFixtures = std::string(TESSALY_FIXTURES) + "/heif/";
constexpr QRgb kBackground = 0xFF14A05Au;
constexpr const char* kInvalid = "HEIF image is not valid";
constexpr QSize kPlain(7, 5);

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
    const TPicture picture = Loaded(kFixtures + c.file);
    auto* heif = dynamic_cast<THeifImage*>(picture.Graphic());
    ASSERT_NE(heif, nullptr);
    EXPECT_TRUE(Measures(picture, UprightSize(c.picture), c.bitsPerPixel,
                         c.picture.source != Source::Alpha));
    EXPECT_EQ(heif->Header().orientation, Orientation::Normal); // libheif turned it already
    EXPECT_TRUE(ShowsStored(DrawnOver(picture, kBackground), c.picture, kBackground));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeifDecodes, testing::ValuesIn(kDecodes));

// --- Files that do not decode ------------------------------------------------------------------

const InvalidFile kFailures[] = {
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
    // Found by fuzzing: a picture of 65,298 × 5 whose tiles libheif would have made gigabytes
    // large, since its one limit holds for both sides: refused, as any side over 16,384 is.
    {"elongated-grid.heic", true},
};

using HeifFailures = InvalidFiles;

TEST_P(HeifFailures, AreInvalidGraphicsOfTheKind) {
    EXPECT_TRUE(IsInvalid(kFixtures, GetParam(), kInvalid, kBackground));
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
        const TPicture picture = Loaded(path);
        EXPECT_TRUE(ShowsStored(DrawnOver(picture, kBackground),
                                {Source::Alpha, kPlain, Orientation::Normal, 1}, kBackground));
    }
}

TEST(Heif, OpenedFileDrawsAsTheLoadedOne) {
    for (const char* file : {"alpha.heic", "orientation5.heic", "deep10.heic"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(OpenedDrawsAsLoaded(kFixtures + file, kBackground));
    }
}

// As the wallpaper is drawn into its file: an opaque picture over the whole target.
TEST(Heif, BandsGetTheSamePixelsAsAnImage) {
    const QSize size(40, 170);
    const QRect rect(QPoint(0, 0), size); // enlarged, both ways
    for (const char* file : {"orientation6.heic", "lossy420.heic"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(BandsDrawAsImage(kFixtures + file, size, rect, 4));
    }
}

// --- The rows against libheif's own RGB --------------------------------------------------------

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};

// libheif's codecs, registered while one of these lives.
struct HeifLibrary {
    HeifLibrary() { heif_init(nullptr); }
    ~HeifLibrary() { heif_deinit(); }
    HeifLibrary(const HeifLibrary&) = delete;
    HeifLibrary& operator=(const HeifLibrary&) = delete;
};

// libheif's own decoding of a file's primary image into interleaved 8-bit RGB, or RGBA when
// `alpha`, deeper pictures reduced to 8 bits by libheif.
class LibheifRgb {
public:
    LibheifRgb(const std::vector<std::uint8_t>& bytes, bool alpha) {
        context_.reset(heif_context_alloc());
        heif_image_handle* handle = nullptr;
        if (heif_context_read_from_memory_without_copy(context_.get(), bytes.data(), bytes.size(),
                                                       nullptr)
                    .code != heif_error_Ok ||
            heif_context_get_primary_image_handle(context_.get(), &handle).code != heif_error_Ok)
            return;
        const std::unique_ptr<heif_image_handle, HandleRelease> owned(handle);
        const std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)> options(
            heif_decoding_options_alloc(), heif_decoding_options_free);
        options->convert_hdr_to_8bit = 1;
        heif_image* image = nullptr;
        if (heif_decode_image(handle, &image, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                              options.get())
                .code != heif_error_Ok)
            return;
        image_.reset(image);
        pixels_ = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride_);
    }

    const std::uint8_t* Pixels() const { return pixels_; }
    int Stride() const { return stride_; }

private:
    HeifLibrary library_;
    std::unique_ptr<heif_context, ContextFree> context_;
    std::unique_ptr<heif_image, ImageRelease> image_;
    const std::uint8_t* pixels_ = nullptr;
    int stride_ = 0;
};

// Colour at 8, 10 and 12 bits, with and without alpha, coded 4:4:4 and 4:2:0, turned every way,
// and grey kept grey by libheif (the others come from it as red, green and blue): the very
// pixels libheif's own interleaved RGB(A) has.
TEST(Heif, RowsAreThePixelsOfLibheifsOwnRgb) {
    for (const char* file :
         {"plain.heic", "alpha.heic", "deep10.heic", "deep12.heic", "lossy420.heic",
          "orientation2.heic", "orientation3.heic", "orientation4.heic", "orientation5.heic",
          "orientation6.heic", "orientation7.heic", "orientation8.heic", "grey.heic"}) {
        SCOPED_TRACE(file);
        const std::vector<std::uint8_t> bytes = ReadWholeFile(kFixtures + file);
        const HeifDecoder decoder;
        const RasterInput input(bytes);
        const RasterHeader header = decoder.ReadHeader(input);
        GatheredRows rows(header.width, header.height);
        decoder.Decode(input, header, rows);
        const LibheifRgb reference(bytes, header.alpha);
        ASSERT_NE(reference.Pixels(), nullptr);
        EXPECT_TRUE(SameRows(rows, reference.Pixels(), reference.Stride(), header.alpha ? 4 : 3));
    }
}

// The file becomes unreadable once loaded: drawing it fails as a read error, not as an invalid
// picture (libheif reads the file again to decode it).
TEST(Heif, ReadFailingAfterLoadingIsAReadError) {
    const PictureFile file(kFixtures + "alpha.heic");
    const RasterInput input(file);
    const HeifDecoder decoder;
    const RasterHeader header = decoder.ReadHeader(input);
    ASSERT_TRUE(MakeReadsFail(file));
    GatheredRows rows(header.width, header.height);
    EXPECT_THROW(decoder.Decode(input, header, rows), EReadError);
    EXPECT_EQ(rows.Delivered(), 0);
}

} // namespace
