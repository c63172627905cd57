// TJPEGImage against reference decodes made by djpeg from the same files (see
// tests/fixtures/jpeg/make-fixtures.sh). libjpeg with the same options gives the same pixels, so
// full-size decodes must match exactly: the tolerance is zero.

#include "graphics/Jpeg.h"
#include "errors/Exception.h"
#include "graphics/Stretch.h"
#include "tests/support/Files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include <jpeglib.h>

#include <jerror.h>

using namespace tessaly;

namespace {

const std::string kFixtures = std::string(TESSALY_FIXTURES) + "/jpeg/";
constexpr QRgb kMagenta = 0xFFFF00FFu;
constexpr QRgb kBlack = 0xFF000000u;

std::vector<std::uint8_t> ReadFixture(const std::string& name) {
    const std::string bytes = ReadFileBytes(kFixtures + name); // throws for a missing fixture
    return {bytes.begin(), bytes.end()};
}

QImage ReadReference(const std::string& name) {
    QImage image(QString::fromStdString(kFixtures + name));
    EXPECT_FALSE(image.isNull()) << "missing reference " << name;
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Filled(int width, int height, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    image.fill(QColor::fromRgba(colour));
    return image;
}

// Empty when both images hold the same opaque colours, otherwise where and how they differ.
std::string Difference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return "size differs";
    int count = 0;
    std::ostringstream first;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y) | 0xFF000000u;
            const QRgb e = expected.pixel(x, y) | 0xFF000000u;
            if (a != e && count++ == 0)
                first << std::hex << "first at (" << std::dec << x << ", " << y << "): " << std::hex
                      << a << " instead of " << e;
        }
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels differ, " + first.str();
}

int Colours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// What whole-pixel sampling of `source` into a width × height rectangle gives.
QImage Sampled(const QImage& source, int width, int height) {
    const std::vector<int> xs = SampleMap(source.width(), width);
    const std::vector<int> ys = SampleMap(source.height(), height);
    QImage result(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result.setPixel(x, y, source.pixel(xs[x], ys[y]));
    return result;
}

// Matches a call that fails as the decoder fails: it throws an EInvalidGraphic that is an EJPEG
// with libjpeg's message code `code` and the message "JPEG error #<code>". With ASSERT_THAT, a
// call that does not fail so ends the test.
auto FailsWithJpegError(int code) {
    return testing::Throws<EInvalidGraphic>(testing::WhenDynamicCastTo<const EJPEG&>(testing::AllOf(
        testing::Property("Code", &EJPEG::Code, code),
        testing::Property("Message", &EJPEG::Message, "JPEG error #" + std::to_string(code)))));
}

TJPEGImage Loaded(const std::string& name, bool keepDecoded = false) {
    TJPEGImage picture;
    picture.SetKeepDecoded(keepDecoded);
    picture.LoadFromBytes(ReadFixture(name));
    return picture;
}

// --- Files that decode -------------------------------------------------------------------------

struct DecodeCase {
    const char* file;
    int width;
    int height;
    int bitsPerPixel;
    const char* reference;          // full colour decode (for grey: the 236-level one)
    const char* quantisedReference; // 236-colour decode, or nullptr when djpeg cannot make one
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.file;
}

class JpegDecodes : public testing::TestWithParam<DecodeCase> {};

TEST_P(JpegDecodes, MatchesTheReferenceDecodeStreamedAndKept) {
    const DecodeCase& c = GetParam();
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "streamed");
        TJPEGImage picture = Loaded(c.file, keep);
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        EXPECT_EQ(picture.BitsPerPixel(), c.bitsPerPixel);

        QImage target = Filled(c.width, c.height, kMagenta);
        picture.Draw(target, target.rect(), 32);
        EXPECT_EQ(Difference(target, ReadReference(c.reference)), "");

        if (c.quantisedReference) {
            // Any display of 8 bits per pixel or fewer gets the quantised picture.
            for (int display : {8, 4, 1}) {
                SCOPED_TRACE(display);
                QImage low = Filled(c.width, c.height, kMagenta);
                picture.Draw(low, low.rect(), display);
                EXPECT_EQ(Difference(low, ReadReference(c.quantisedReference)), "");
                EXPECT_LE(Colours(low), 236);
            }
        }
        // Back to full colour after a quantised draw.
        QImage again = Filled(c.width, c.height, kMagenta);
        picture.Draw(again, again.rect(), 24);
        EXPECT_EQ(Difference(again, ReadReference(c.reference)), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, JpegDecodes,
    testing::Values(
        DecodeCase{"baseline_420.jpg", 64, 48, 24, "baseline_420.ppm",
                   "baseline_420.quantised.ppm"},
        DecodeCase{"baseline_422.jpg", 64, 48, 24, "baseline_422.ppm",
                   "baseline_422.quantised.ppm"},
        DecodeCase{"baseline_444.jpg", 64, 48, 24, "baseline_444.ppm",
                   "baseline_444.quantised.ppm"},
        DecodeCase{"progressive.jpg", 64, 48, 24, "progressive.ppm", "progressive.quantised.ppm"},
        DecodeCase{"restart_markers.jpg", 64, 48, 24, "restart_markers.ppm",
                   "restart_markers.quantised.ppm"},
        DecodeCase{"arithmetic.jpg", 64, 48, 24, "arithmetic.ppm", "arithmetic.quantised.ppm"},
        DecodeCase{"progressive_arithmetic.jpg", 64, 48, 24, "progressive_arithmetic.ppm",
                   "progressive_arithmetic.quantised.ppm"},
        DecodeCase{"odd_size_37x23.jpg", 37, 23, 24, "odd_size_37x23.ppm",
                   "odd_size_37x23.quantised.ppm"},
        DecodeCase{"one_pixel.jpg", 1, 1, 24, "one_pixel.ppm", "one_pixel.quantised.ppm"},
        // Read in several portions, with skipped markers longer than a portion.
        DecodeCase{"long_markers.jpg", 128, 96, 24, "long_markers.ppm",
                   "long_markers.quantised.ppm"},
        DecodeCase{"cmyk_adobe.jpg", 64, 48, 24, "cmyk_adobe.ppm", nullptr},
        DecodeCase{"grey.jpg", 64, 48, 8, "grey.quantised.pgm", "grey.quantised.pgm"},
        // Sequential, one scan for each component: read whole before the first row.
        DecodeCase{"separate_scans.jpg", 64, 48, 24, "separate_scans.ppm",
                   "separate_scans.quantised.ppm"},
        // Data that ends early: a warning only, drawn as far as it goes, mid-grey below. In full
        // colour the first row two MCU rows below the end is decoded and repeated: the tall
        // files check that with upsampling that looks at the rows above (4:2:0, 4:4:0),
        // restart markers, four components, and data ending in the first MCU row.
        DecodeCase{"truncated_data.jpg", 64, 48, 24, "truncated_data.ppm",
                   "truncated_data.quantised.ppm"},
        DecodeCase{"truncated_tall_420.jpg", 40, 160, 24, "truncated_tall_420.ppm",
                   "truncated_tall_420.quantised.ppm"},
        DecodeCase{"truncated_tall_440.jpg", 40, 160, 24, "truncated_tall_440.ppm", nullptr},
        DecodeCase{"truncated_tall_restart.jpg", 40, 160, 24, "truncated_tall_restart.ppm",
                   nullptr},
        DecodeCase{"truncated_tall_cmyk.jpg", 40, 160, 24, "truncated_tall_cmyk.ppm", nullptr},
        DecodeCase{"truncated_first_row.jpg", 40, 160, 24, "truncated_first_row.ppm",
                   "truncated_first_row.quantised.ppm"},
        // A progressive file cut in a late scan keeps what the earlier scans gave every row.
        DecodeCase{"truncated_tall_progressive.jpg", 40, 160, 24, "truncated_tall_progressive.ppm",
                   nullptr},
        // A restart interval whose data ends early is mid-grey to its end, not the picture.
        DecodeCase{"short_interval.jpg", 40, 160, 24, "short_interval.ppm", nullptr}),
    [](const testing::TestParamInfo<DecodeCase>& row) {
        std::string name = row.param.file;
        return name.substr(0, name.find('.'));
    });

TEST(JpegQuantised, CmykPictureUsesAtMost236ColoursCloseToTheFullDecode) {
    // djpeg cannot write a quantised CMYK picture; the dithered result must still average out
    // to the full-colour one.
    TJPEGImage picture = Loaded("cmyk_adobe.jpg");
    QImage low = Filled(64, 48, kMagenta);
    picture.Draw(low, low.rect(), 8);
    EXPECT_LE(Colours(low), 236);
    EXPECT_GT(Colours(low), 8);
    const QImage full = ReadReference("cmyk_adobe.ppm");
    for (int channel : {16, 8, 0}) {
        double sumLow = 0;
        double sumFull = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                sumLow += (low.pixel(x, y) >> channel) & 0xFF;
                sumFull += (full.pixel(x, y) >> channel) & 0xFF;
            }
        EXPECT_NEAR(sumLow / (64 * 48), sumFull / (64 * 48), 4.0) << "channel shift " << channel;
    }
}

TEST(JpegCmyk, InksMultiplyTheLightTheyLetThrough) {
    struct Row {
        int c, m, y, k;
        bool inverted;
        QRgb rgb;
    };
    const Row rows[] = {
        {0, 0, 0, 0, false, qRgb(255, 255, 255)},        // no ink
        {255, 255, 255, 255, true, qRgb(255, 255, 255)}, // no ink, inverted
        {0, 0, 0, 255, false, qRgb(0, 0, 0)},            // full black
        {255, 0, 0, 0, false, qRgb(0, 255, 255)},        // full cyan
        {0, 255, 255, 255, true, qRgb(0, 255, 255)},     // full cyan, inverted
        {128, 0, 64, 0, false, qRgb(127, 255, 191)},
        {200, 100, 50, 128, true, qRgb(100, 50, 25)}, // 200 * 128 / 255 = 100.4
    };
    for (const Row& r : rows)
        EXPECT_EQ(JpegCmykToRgb(r.c, r.m, r.y, r.k, r.inverted), r.rgb)
            << r.c << " " << r.m << " " << r.y << " " << r.k << " " << r.inverted;
}

// --- Files that do not load --------------------------------------------------------------------

struct LoadFailure {
    const char* file;
    int code;
};

void PrintTo(const LoadFailure& c, std::ostream* out) {
    *out << c.file;
}

class JpegLoadFailures : public testing::TestWithParam<LoadFailure> {};

TEST_P(JpegLoadFailures, ThrowAnInvalidGraphicWithTheDecoderCode) {
    TJPEGImage picture = Loaded("baseline_420.jpg");
    ASSERT_THAT([&] { picture.LoadFromBytes(ReadFixture(GetParam().file)); },
                FailsWithJpegError(GetParam().code));
    // What the picture held before is gone: it draws nothing.
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.BitsPerPixel(), 0);
    QImage target = Filled(8, 8, kMagenta);
    picture.Draw(target, target.rect(), 32);
    EXPECT_EQ(Difference(target, Filled(8, 8, kMagenta)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, JpegLoadFailures,
    testing::Values(LoadFailure{"empty.jpg", JERR_NO_SOI},
                    LoadFailure{"not_a_jpeg.jpg", JERR_NO_SOI},
                    LoadFailure{"truncated_header.jpg", JERR_NO_IMAGE},
                    // Fewer bytes than one for every 8 blocks, in a file read whole before its
                    // first row or a grey-scale one (dithered, every row decoded).
                    LoadFailure{"huge_progressive.jpg", JERR_INPUT_EOF},
                    LoadFailure{"sparse_progressive.jpg", JERR_INPUT_EOF},
                    LoadFailure{"sparse_separate_scans.jpg", JERR_INPUT_EOF},
                    LoadFailure{"huge_grey.jpg", JERR_INPUT_EOF},
                    LoadFailure{"grey_over_limit.jpg", JERR_INPUT_EOF}),
    [](const testing::TestParamInfo<LoadFailure>& row) {
        std::string name = row.param.file;
        return name.substr(0, name.find('.'));
    });

// --- Files whose image data fails --------------------------------------------------------------

struct DrawFailure {
    const char* file;
    int code;
    const char* shows; // reference of what was decoded before the failure; nullptr: all black
};

void PrintTo(const DrawFailure& c, std::ostream* out) {
    *out << c.file;
}

class JpegDrawFailures : public testing::TestWithParam<std::tuple<DrawFailure, bool>> {};

TEST_P(JpegDrawFailures, FirstDrawThrowsLaterDrawsShowTheDecodedPart) {
    const auto& [c, keep] = GetParam();
    TJPEGImage picture = Loaded(c.file, keep); // the header is sound
    ASSERT_EQ(picture.Width(), 64);
    ASSERT_EQ(picture.Height(), 48);
    const QImage expected = c.shows ? ReadReference(c.shows) : Filled(64, 48, kBlack);

    QImage first = Filled(64, 48, kMagenta);
    ASSERT_THAT([&] { picture.Draw(first, first.rect(), 32); }, FailsWithJpegError(c.code));
    EXPECT_EQ(Difference(first, expected), "");

    for (int display : {32, 32, 8}) {
        QImage later = Filled(64, 48, kMagenta);
        EXPECT_NO_THROW(picture.Draw(later, later.rect(), display));
        if (display == 32) {
            EXPECT_EQ(Difference(later, expected), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, JpegDrawFailures,
    testing::Combine(testing::Values(
                         // Fails as decoding starts: nothing decoded.
                         DrawFailure{"undefined_huffman_table.jpg", JERR_NO_HUFF_TABLE, nullptr},
                         // A progressive file is read whole before any row comes out.
                         DrawFailure{"bad_progression.jpg", JERR_BAD_PROGRESSION, nullptr},
                         // Fails after the last row: the whole picture was decoded.
                         DrawFailure{"frame_after_image.jpg", JERR_SOF_DUPLICATE,
                                     "baseline_420.ppm"}),
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<DrawFailure, bool>>& row) {
        std::string name = std::get<0>(row.param).file;
        return name.substr(0, name.find('.')) + (std::get<1>(row.param) ? "_kept" : "_streamed");
    });

TEST(JpegMemory, AHugeProgressivePictureIsRefusedInsteadOfExhaustingMemory) {
    // All scans of a progressive picture are held before any row comes out; 65,000 × 65,000
    // pixels would need gigabytes. Arithmetic-coded, its 1,117 bytes could hold them: it loads.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "streamed");
        TJPEGImage picture = Loaded("huge_progressive_arithmetic.jpg", keep);
        EXPECT_EQ(picture.Width(), 65000);
        EXPECT_EQ(picture.Height(), 65000);
        QImage target = Filled(40, 30, kMagenta);
        ASSERT_THAT([&] { picture.Draw(target, target.rect(), 32); },
                    FailsWithJpegError(JERR_NO_BACKING_STORE));
        EXPECT_EQ(Difference(target, Filled(40, 30, kBlack)), "");
    }
}

TEST(JpegDataEnd, AHugePictureWhoseDataEndsAtOnceIsDrawnMidGreyBelow) {
    // 1,403 bytes claiming 65,500 × 65,500 pixels: the data ends in the first row of blocks.
    TJPEGImage picture = Loaded("huge_truncated.jpg");
    ASSERT_EQ(picture.Width(), 65500);
    ASSERT_EQ(picture.Height(), 65500);
    QImage target = Filled(40, 30, kMagenta);
    EXPECT_NO_THROW(picture.Draw(target, target.rect(), 32));
    // Target row 0 shows source row 0, decoded from the data; every later one is far below.
    EXPECT_EQ(Difference(target.copy(0, 1, 40, 29), Filled(40, 29, qRgb(128, 128, 128))), "");
}

// --- Declared size against file size ----------------------------------------------------------

TEST(JpegSizeLimit, RealPicturesWithTheLeastDataTheyCanHaveLoadAndDraw) {
    // Flat 1024 × 1024 pictures, progressive, each block's DC coded once: one bit a block with
    // Huffman coding (3,417 bytes for 24,576 blocks), far less with arithmetic coding (263).
    for (const char* file : {"flat_progressive.jpg", "flat_progressive_arithmetic.jpg"}) {
        SCOPED_TRACE(file);
        TJPEGImage picture;
        ASSERT_NO_THROW(picture.LoadFromBytes(ReadFixture(file)));
        QImage target = Filled(32, 32, kMagenta);
        EXPECT_NO_THROW(picture.Draw(target, target.rect(), 32));
        const QRgb flat = target.pixel(0, 0);
        EXPECT_EQ(Difference(target, Filled(32, 32, flat)), "");
        EXPECT_NEAR(qRed(flat), 0x40, 2);
        EXPECT_NEAR(qGreen(flat), 0x80, 2);
        EXPECT_NEAR(qBlue(flat), 0xC0, 2);
    }
    // A grey-scale file of 300 bytes claiming 2,400 blocks, one byte for every 8: the most it
    // may claim (one block more is refused, see JpegLoadFailures).
    TJPEGImage picture;
    ASSERT_NO_THROW(picture.LoadFromBytes(ReadFixture("grey_at_limit.jpg")));
    EXPECT_EQ(picture.Width(), 64 * 300);
    QImage target = Filled(64, 8, kMagenta);
    EXPECT_NO_THROW(picture.Draw(target, target.rect(), 32));
}

TEST(JpegSizeLimit, AColourPictureTooSmallForItsSizeIsDrawnButNotDithered) {
    // 1,403 bytes claiming 11,520 blocks: drawn in full colour, refused for a display of 256
    // colours, where every declared row would be decoded.
    TJPEGImage picture = Loaded("sparse_baseline.jpg");
    QImage target = Filled(40, 30, kMagenta);
    EXPECT_NO_THROW(picture.Draw(target, target.rect(), 32));
    // Its data ends in the first row of blocks: the lower half is mid-grey.
    EXPECT_EQ(Difference(target.copy(0, 15, 40, 15), Filled(40, 15, qRgb(128, 128, 128))), "");
    QImage low = Filled(40, 30, kMagenta);
    ASSERT_THAT([&] { picture.Draw(low, low.rect(), 8); }, FailsWithJpegError(JERR_INPUT_EOF));
    EXPECT_EQ(Difference(low, Filled(40, 30, kBlack)), "");
}

// --- Stretching and clipping -------------------------------------------------------------------

struct StretchCase {
    const char* name;
    QSize target;
    QRect rect;
    int display;
};

void PrintTo(const StretchCase& c, std::ostream* out) {
    *out << c.name;
}

class JpegStretches : public testing::TestWithParam<std::tuple<StretchCase, bool>> {};

TEST_P(JpegStretches, EqualsSamplingTheFullDecodeInsideTheRectOnly) {
    const auto& [c, keep] = GetParam();
    TJPEGImage picture = Loaded("baseline_420.jpg", keep);
    const QImage full =
        ReadReference(c.display <= 8 ? "baseline_420.quantised.ppm" : "baseline_420.ppm");
    const QImage sampled = Sampled(full, c.rect.width(), c.rect.height());

    QImage expected = Filled(c.target.width(), c.target.height(), kMagenta);
    for (int y = 0; y < c.rect.height(); ++y)
        for (int x = 0; x < c.rect.width(); ++x)
            if (expected.rect().contains(c.rect.left() + x, c.rect.top() + y))
                expected.setPixel(c.rect.left() + x, c.rect.top() + y, sampled.pixel(x, y));

    for (int round = 0; round < 2; ++round) {
        QImage target = Filled(c.target.width(), c.target.height(), kMagenta);
        picture.Draw(target, c.rect, c.display);
        EXPECT_EQ(Difference(target, expected), "") << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rects, JpegStretches,
    testing::Combine(
        testing::Values(StretchCase{"larger", {150, 100}, {0, 0, 150, 100}, 32},
                        StretchCase{"smaller", {20, 13}, {0, 0, 20, 13}, 32},
                        StretchCase{"wider_and_flatter", {200, 20}, {0, 0, 200, 20}, 32},
                        StretchCase{"inside_a_larger_target", {90, 70}, {7, 5, 70, 33}, 32},
                        StretchCase{"reaching_out_on_all_sides", {50, 40}, {-30, -20, 110, 90}, 32},
                        StretchCase{"partly_left_and_above", {50, 40}, {-3, -60, 40, 80}, 32},
                        StretchCase{"quantised_larger", {100, 90}, {0, 0, 100, 90}, 8},
                        StretchCase{"quantised_smaller", {30, 20}, {0, 0, 30, 20}, 8}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<StretchCase, bool>>& row) {
        return std::string(std::get<0>(row.param).name) +
               (std::get<1>(row.param) ? "_kept" : "_streamed");
    });

TEST(JpegDraw, NothingIsDrawnIntoAnEmptyOrInvisibleRect) {
    const QRect rects[] = {
        {0, 0, 0, 10}, {0, 0, 10, 0}, {5, 5, -3, 4}, {40, 0, 10, 10}, {-20, -20, 20, 20}};
    for (const QRect& rect : rects) {
        // A picture whose data fails shows that nothing was even decoded: no failure either.
        TJPEGImage picture = Loaded("undefined_huffman_table.jpg");
        QImage target = Filled(32, 24, kMagenta);
        EXPECT_NO_THROW(picture.Draw(target, rect, 32));
        EXPECT_EQ(Difference(target, Filled(32, 24, kMagenta)), "");
    }
}

TEST(JpegDraw, OtherTargetFormatsGetTheSamePixels) {
    const QImage reference = ReadReference("baseline_444.ppm");
    for (QImage::Format format :
         {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32, QImage::Format_RGB888}) {
        SCOPED_TRACE(format);
        TJPEGImage picture = Loaded("baseline_444.jpg");
        QImage target = Filled(80, 60, kMagenta, format);
        picture.Draw(target, QRect(8, 6, 64, 48), 32);
        EXPECT_EQ(target.pixel(7, 6), kMagenta);
        EXPECT_EQ(target.pixel(72, 30), kMagenta);
        EXPECT_EQ(Difference(target.copy(8, 6, 64, 48), reference), "");
        EXPECT_EQ(qAlpha(target.pixel(40, 30)), 255);
    }
}

TEST(JpegDraw, AnUnloadedPictureIsEmptyAndDrawsNothing) {
    TJPEGImage picture;
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.BitsPerPixel(), 0);
    QImage target = Filled(8, 8, kMagenta);
    picture.Draw(target, target.rect(), 32);
    EXPECT_EQ(Difference(target, Filled(8, 8, kMagenta)), "");
}

} // namespace
