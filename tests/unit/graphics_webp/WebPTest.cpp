// WebP pictures against the pixels their fixtures were made of (tests/fixtures/webp/
// make-fixtures.sh): simple and extended files, lossless and lossy, alpha, the eight EXIF
// orientations drawn upright, and an animation's first frame on its canvas. Large pictures,
// encoded here, against libwebp's own decoding of them whole.

#include "errors/Exception.h"
#include "graphics/RasterKinds.h"
#include "graphics/kinds/WebPDecoder.h"
#include "tests/support/RasterPictures.h"

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using namespace tessaly;
using namespace tessaly::test;

namespace {

const std::string kFixtures = std::string(TESSALY_FIXTURES) + "/webp/";
constexpr QRgb kBackground = 0xff0ac81eu;
constexpr const char* kInvalid = "WebP image is not valid";

std::optional<QRgb> PatternWithAlpha(int x, int y) {
    return Over(Pattern(x, y), (x + y) * 51 % 256, kBackground);
}

// The lossy pictures' four flat quarters of 16 × 16 (red, green, blue, grey, with alpha 255,
// 128, 0 and 64 where they have alpha); pixels near the edges between them may take anything
// from both.
std::optional<QRgb> Quarters(int x, int y, bool alpha) {
    const auto nearEdge = [](int v) { return v >= 13 && v < 19; };
    if (nearEdge(x) || nearEdge(y))
        return std::nullopt;
    struct Quarter {
        QRgb colour;
        int alpha;
    };
    const Quarter quarters[] = {{qRgb(200, 40, 40), 255},
                                {qRgb(40, 200, 40), 128},
                                {qRgb(40, 40, 200), 0},
                                {qRgb(128, 128, 128), 64}};
    const Quarter& q = quarters[(y >= 16) * 2 + (x >= 16)];
    return alpha ? Over(q.colour, q.alpha, kBackground) : q.colour;
}

// The first frame, 6 × 4 at (4, 2); the canvas around it is transparent, though the animation
// names white as its background and its second frame is white all over.
std::optional<QRgb> FirstFrame(int x, int y) {
    const bool inside = x >= 4 && x < 10 && y >= 2 && y < 6;
    return inside ? Pattern(x - 4, y - 2) : kBackground;
}

// A picture that compresses little, for the broken files.
QRgb Speckle(int x, int y) {
    return qRgb((x * x * 7 + y * 3) % 256, (y * y * 5 + x * 11) % 256, (x * y * 3 + 17) % 256);
}

struct Case {
    const char* file;
    QSize size; // upright
    bool alpha;
    Expected expected; // over kBackground
    int tolerance = 0; // lossless pictures are exact
};

// Lossy pictures come back within a few steps of each colour in their flat areas.
constexpr int kLossy = 8;

const Case kCases[] = {
    {"pattern.webp", {6, 9}, false, UprightPattern},
    {"alpha.webp", {6, 9}, true, PatternWithAlpha},
    {"lossy.webp", {32, 32}, false, [](int x, int y) { return Quarters(x, y, false); }, kLossy},
    {"lossy_alpha.webp", {32, 32}, true, [](int x, int y) { return Quarters(x, y, true); }, kLossy},
    // Stored turned as each orientation needs: each shows the pattern upright.
    {"orientation1.webp", {6, 9}, false, UprightPattern},
    {"orientation2.webp", {6, 9}, false, UprightPattern},
    {"orientation3.webp", {6, 9}, false, UprightPattern},
    {"orientation4.webp", {6, 9}, false, UprightPattern},
    {"orientation5.webp", {6, 9}, false, UprightPattern},
    {"orientation6.webp", {6, 9}, false, UprightPattern},
    {"orientation7.webp", {6, 9}, false, UprightPattern},
    {"orientation8.webp", {6, 9}, false, UprightPattern},
    {"animated.webp", {12, 10}, true, FirstFrame},
};

TEST(WebP, FixturesDrawAsTheyWereMadeLoadedOrOpened) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const TPicture loaded = Loaded(kFixtures + c.file);
        ASSERT_NE(dynamic_cast<TWebPImage*>(loaded.Graphic()), nullptr);
        EXPECT_TRUE(Measures(loaded, c.size, c.alpha ? 32 : 24, !c.alpha));
        EXPECT_TRUE(Shows(DrawnOver(loaded, kBackground), c.expected, c.tolerance));
        EXPECT_TRUE(OpenedDrawsAsLoaded(kFixtures + c.file, kBackground));
    }
}

TEST(WebP, ExtensionInAnyLetterCaseMakesAWebP) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("PATTERN.WEBP").toStdString();
    std::filesystem::copy_file(kFixtures + "pattern.webp", path);
    const TPicture picture = Loaded(path);
    ASSERT_NE(dynamic_cast<TWebPImage*>(picture.Graphic()), nullptr);
    EXPECT_TRUE(Shows(DrawnOver(picture, kBackground), UprightPattern));
}

// Simple and extended files, upright or turned, stretched or shrunk on each axis, over the whole
// target as the wallpaper is drawn.
TEST(WebP, DrawsTheSameIntoBandsAsIntoAnImage) {
    const std::pair<QSize, QRect> placings[] = {{{31, 29}, {-3, -2, 45, 37}},
                                                {{5, 4}, {0, 0, 5, 4}}};
    for (const char* file :
         {"pattern.webp", "lossy.webp", "orientation3.webp", "orientation6.webp"}) {
        for (const auto& [size, rect] : placings) {
            SCOPED_TRACE(file);
            EXPECT_TRUE(BandsDrawAsImage(kFixtures + file, size, rect, 3));
        }
    }
}

// Not a WebP; a canvas past the picture limits.
const InvalidFile kFailures[] = {{"not_a_webp.webp", true}, {"huge.webp", true}};

using WebPFailures = InvalidFiles;

TEST_P(WebPFailures, AreInvalidGraphicsOfTheKind) {
    EXPECT_TRUE(IsInvalid(kFixtures, GetParam(), kInvalid, kBackground));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WebPFailures, testing::ValuesIn(kFailures));

// A damaged bitstream fails at the first drawing, after the rows decoded before the damage
// (libwebp decodes a lossless picture sixteen rows at a time); a file that ends early draws as
// far as it goes. The rows that never came stay black.
TEST(WebP, DamagedDataFailsAfterItsFirstRowsAndCutDataDrawsAsFarAsItGoes) {
    const auto firstRowsThenBlack = [](int x, int y) -> std::optional<QRgb> {
        if (y < 16)
            return Speckle(x, y);
        return y == 63 ? std::optional<QRgb>(kBlack) : std::nullopt;
    };
    for (const auto& [file, failure] :
         {std::pair<const char*, std::optional<std::string>>{"damaged.webp", kInvalid},
          {"truncated.webp", std::nullopt}}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(DrawsAsFarAsItGoes(kFixtures + file, {128, 64}, failure, firstRowsThenBlack));
    }
}

// --- Large pictures, handed on a row at a time ---------------------------------------------------

// Pictures of many pieces of bitstream, whose rows come as the pieces are decoded and whose memory
// is given back once handed on. Rows of 1,100 pixels are 4,400 bytes: a page of memory holds
// parts of two rows.
constexpr int kLargeWidth = 1100;
constexpr int kLargeHeight = 150;

// RGBA that compresses little; translucent across the picture when `alpha`, else opaque.
std::vector<std::uint8_t> Noise(bool alpha) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kLargeWidth) * kLargeHeight * 4);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        rgba[i] = static_cast<std::uint8_t>(state >> 24);
        if (i % 4 == 3)
            rgba[i] =
                alpha ? static_cast<std::uint8_t>(i / 4 % kLargeWidth * 255 / kLargeWidth) : 255;
    }
    return rgba;
}

struct WebPFree {
    void operator()(std::uint8_t* data) const { ::WebPFree(data); }
};
using WebPBytes = std::unique_ptr<std::uint8_t, WebPFree>;

enum class Coding { Lossy, LossyWithAlpha, LosslessWithAlpha };

// The noise encoded: a simple lossy file (VP8), an extended one (VP8X, ALPH, VP8) or a lossless
// one (VP8L).
std::vector<std::uint8_t> Encoded(Coding coding) {
    const std::vector<std::uint8_t> rgba = Noise(coding != Coding::Lossy);
    std::uint8_t* data = nullptr;
    const std::size_t size =
        coding == Coding::LosslessWithAlpha
            ? WebPEncodeLosslessRGBA(rgba.data(), kLargeWidth, kLargeHeight, kLargeWidth * 4, &data)
            : WebPEncodeRGBA(rgba.data(), kLargeWidth, kLargeHeight, kLargeWidth * 4, 90, &data);
    const WebPBytes owned(data);
    return {data, data + size};
}

// The rows of `bytes` as the decoder delivers them.
GatheredRows DecodedRows(const std::vector<std::uint8_t>& bytes) {
    const WebPDecoder decoder;
    const RasterInput input(bytes);
    const RasterHeader header = decoder.ReadHeader(input);
    GatheredRows rows(header.width, header.height);
    decoder.Decode(input, header, rows);
    return rows;
}

TEST(WebP, LargePicturesComeRowByRowAsLibwebpDecodesThemWhole) {
    for (const auto& [coding, name] :
         {std::pair{Coding::Lossy, "lossy"}, std::pair{Coding::LossyWithAlpha, "lossy, alpha"},
          std::pair{Coding::LosslessWithAlpha, "lossless, alpha"}}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = Encoded(coding);
        ASSERT_GT(bytes.size(), 16 * 4096u); // many pieces
        int width = 0;
        int height = 0;
        const WebPBytes whole(WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height));
        ASSERT_TRUE(whole && width == kLargeWidth && height == kLargeHeight);
        EXPECT_TRUE(SameRows(DecodedRows(bytes), whole.get(), width * 4, 4));
    }
}

// Makes the file's reads fail once the first row has come.
class ReadsFailAfterFirstRow final : public RasterRowSink {
public:
    ReadsFailAfterFirstRow(const PictureFile& file, GatheredRows& rows)
        : file_(file), rows_(rows) {}
    void Row(int y, const std::uint8_t* rgba) noexcept override {
        if (rows_.Delivered() == 0)
            madeFail_ = MakeReadsFail(file_);
        rows_.Row(y, rgba);
    }
    bool MadeFail() const { return madeFail_; }

private:
    const PictureFile& file_;
    GatheredRows& rows_;
    bool madeFail_ = false;
};

// The file becomes unreadable part-way through the picture: the rows decoded before stand, then
// the reading fails as a read error, not as an invalid picture.
TEST(WebP, ReadFailingPartWayIsAReadErrorAfterTheRowsBefore) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("noise.webp").toStdString();
    const std::vector<std::uint8_t> bytes = Encoded(Coding::Lossy);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const PictureFile file(path);
    const RasterInput input(file);
    const WebPDecoder decoder;
    const RasterHeader header = decoder.ReadHeader(input);
    GatheredRows rows(header.width, header.height);
    ReadsFailAfterFirstRow sink(file, rows);
    EXPECT_THROW(decoder.Decode(input, header, sink), EReadError);
    EXPECT_TRUE(sink.MadeFail());
    EXPECT_GT(rows.Delivered(), 0);
    EXPECT_LT(rows.Delivered(), header.height);
}

} // namespace
