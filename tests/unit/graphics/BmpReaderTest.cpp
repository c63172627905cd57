#include "TestBytes.h"
#include "errors/Exception.h"
#include "graphics/Bitmap.h"
#include "graphics/Picture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <algorithm>
#include <string>

using namespace tessaly;

namespace {

const std::string kBmp = std::string(TESSALY_FIXTURES) + "/bmp/";

QImage DrawWhole(TGraphic& graphic, QRgb background = qRgb(255, 0, 255)) {
    QImage image(graphic.Width(), graphic.Height(), QImage::Format_RGB32);
    image.fill(background);
    graphic.Draw(image, image.rect(), 32);
    return image;
}

// Pixels whose colour differs by more than `tolerance` in a channel; pixels that the reference
// leaves (partly) transparent count only by colour, as the bitmap's alpha is not drawn.
int DifferingPixels(const QImage& got, const QImage& reference, int tolerance) {
    const QImage want = reference.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb a = got.pixel(x, y);
            const QRgb b = want.pixel(x, y);
            if (qAlpha(b) != 255)
                continue;
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > tolerance)
                ++differing;
        }
    return differing;
}

struct ValidCase {
    const char* file;
    const char* reference;
    int bitsPerPixel;
    int tolerance = 0;
};

// Every file of valid/, with the picture it must show. Files that leave pixels undefined (RLE
// deltas and early ends) show them in palette colour 0, the "-0" references.
const ValidCase kValid[] = {
    {"pal1.bmp", "pal1.png", 1},
    {"pal1wb.bmp", "pal1.png", 1},
    {"pal1bg.bmp", "pal1bg.png", 1},
    {"pal1p1.bmp", "pal1p1.png", 1},
    {"pal2.bmp", "pal2.png", 2},
    {"pal2color.bmp", "pal2color.png", 2},
    {"pal4.bmp", "pal4.png", 4},
    {"pal4gs.bmp", "pal4gs.png", 4},
    {"pal4rle.bmp", "pal4.png", 4},
    {"pal4rletrns.bmp", "pal4rletrns-0.png", 4},
    {"pal4rlecut.bmp", "pal4rlecut-0.png", 4},
    {"pal8.bmp", "pal8.png", 8},
    {"pal8-0.bmp", "pal8.png", 8},
    {"pal8gs.bmp", "pal8gs.png", 8},
    {"pal8rle.bmp", "pal8.png", 8},
    {"pal8rletrns.bmp", "pal8rletrns-0.png", 8},
    {"pal8rlecut.bmp", "pal8rlecut-0.png", 8},
    {"pal8w126.bmp", "pal8w126.png", 8},
    {"pal8w125.bmp", "pal8w125.png", 8},
    {"pal8w124.bmp", "pal8w124.png", 8},
    {"pal8topdown.bmp", "pal8.png", 8},
    {"pal8offs.bmp", "pal8.png", 8},
    {"pal8oversizepal.bmp", "pal8.png", 8},
    {"pal8nonsquare.bmp", "pal8nonsquare-e.png", 8},
    {"pal8os2.bmp", "pal8.png", 8},
    {"pal8os2-sz.bmp", "pal8.png", 8},
    {"pal8os2-hs.bmp", "pal8.png", 8},
    {"pal8os2sp.bmp", "pal8.png", 8},
    {"pal8os2v2.bmp", "pal8.png", 8},
    {"pal8os2v2-16.bmp", "pal8.png", 8},
    {"pal8os2v2-sz.bmp", "pal8.png", 8},
    {"pal8os2v2-40sz.bmp", "pal8.png", 8},
    {"pal8v4.bmp", "pal8.png", 8},
    {"pal8v5.bmp", "pal8.png", 8},
    {"rgb16.bmp", "rgb16.png", 16},
    {"rgb16bfdef.bmp", "rgb16.png", 16},
    {"rgb16-565.bmp", "rgb16-565.png", 16},
    {"rgb16-565pal.bmp", "rgb16-565.png", 16},
    {"rgb16faketrns.bmp", "rgb16.png", 16},
    {"rgb16-231.bmp", "rgb16-231.png", 16},
    {"rgb16-3103.bmp", "rgb16-3103.png", 16},
    {"rgb16-880.bmp", "rgb16-880.png", 16},
    {"rgba16-4444.bmp", "rgba16-4444.png", 16},
    {"rgba16-5551.bmp", "rgba16-5551.png", 16},
    {"rgba16-1924.bmp", "rgba16-1924.png", 16},
    {"rgb24.bmp", "rgb24.png", 24},
    {"rgb24pal.bmp", "rgb24.png", 24},
    {"rgb24largepal.bmp", "rgb24.png", 24},
    {"rgb24prof.bmp", "rgb24.png", 24},
    {"rgb24lprof.bmp", "rgb24.png", 24},
    {"rgb32.bmp", "rgb24.png", 32},
    {"rgb32bfdef.bmp", "rgb24.png", 32},
    {"rgb32bf.bmp", "rgb24.png", 32},
    {"rgb32h52.bmp", "rgb24.png", 32},
    {"rgb32-xbgr.bmp", "rgb24.png", 32},
    {"rgb32fakealpha.bmp", "rgb24.png", 32},
    {"rgb32-7187.bmp", "rgb32-7187.png", 32},
    // 11-bit channels scaled to 8 bits by rounding differ by one from the 8-bit original.
    {"rgb32-111110.bmp", "rgb24.png", 32, 1},
    {"rgba32-1.bmp", "rgba32.png", 32},
    {"rgba32-2.bmp", "rgba32.png", 32},
    {"rgba32-1010102.bmp", "rgba32-1010102.png", 32},
    {"rgba32-81284.bmp", "rgba32-81284.png", 32},
    {"rgba32-61754.bmp", "rgba32-61754.png", 32},
    {"rgba32abf.bmp", "rgba32.png", 32},
    {"rgba32h56.bmp", "rgba32.png", 32},
};

TEST(BmpReader, ValidFilesShowTheirReferencePictures) {
    // Every file in the folder has a row in the table.
    const QStringList files = QDir(QString::fromStdString(kBmp + "valid")).entryList({"*.bmp"});
    EXPECT_EQ(static_cast<std::size_t>(files.size()), std::size(kValid));

    for (const ValidCase& c : kValid) {
        SCOPED_TRACE(c.file);
        TBitmap bitmap;
        bitmap.LoadFromBytes(ReadWholeFile(kBmp + "valid/" + c.file));
        const QImage reference(QString::fromStdString(kBmp + "ref/" + c.reference));
        ASSERT_FALSE(reference.isNull());
        EXPECT_EQ(bitmap.Width(), reference.width());
        EXPECT_EQ(bitmap.Height(), reference.height());
        EXPECT_EQ(bitmap.BitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(DifferingPixels(DrawWhole(bitmap), reference, c.tolerance), 0);
    }
}

TEST(BmpReader, InvalidFilesAreRefused) {
    // Unknown header size, planes, bit count, compressions not read (OS/2 Huffman and RLE24,
    // embedded JPEG and PNG, 64 bits), negative width, absurd size or colour count, top-down
    // RLE, an OS/2 bitmap array.
    const QStringList files = QDir(QString::fromStdString(kBmp + "invalid")).entryList({"*.bmp"});
    ASSERT_GE(files.size(), 10);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        TBitmap bitmap;
        try {
            bitmap.LoadFromBytes(ReadWholeFile(kBmp + "invalid/" + file.toStdString()));
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Bitmap image is not valid");
        }
    }
}

TEST(BmpReader, DamagedFilesAreDrawnAsFarAsTheyGo) {
    // RLE data that runs past its rows, indices past the colour table, absurd image and file
    // sizes and densities, pixel data cut short: all load, and drawing stays inside the picture.
    const QStringList files = QDir(QString::fromStdString(kBmp + "damaged")).entryList({"*.bmp"});
    ASSERT_GE(files.size(), 10);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        TBitmap bitmap;
        bitmap.LoadFromBytes(ReadWholeFile(kBmp + "damaged/" + file.toStdString()));
        EXPECT_EQ(bitmap.Width(), 127);
        EXPECT_EQ(bitmap.Height(), 64);
        QImage target(300, 200, QImage::Format_RGB32);
        target.fill(Qt::magenta);
        bitmap.Draw(target, QRect(10, 10, 127, 64), 32);
        EXPECT_EQ(target.pixel(9, 9), qRgb(255, 0, 255));
        EXPECT_EQ(target.pixel(137, 74), qRgb(255, 0, 255));
    }
}

TEST(BmpReader, EmptyFileIsAnEmptyPicture) {
    TBitmap bitmap;
    bitmap.LoadFromBytes({});
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.BitsPerPixel(), 0);
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Qt::cyan);
    bitmap.Draw(target, target.rect(), 32);
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 255, 255));
}

// pal8.bmp: 14-byte file header, 40-byte info header, 252 colours (1,008 bytes), then 64 rows
// of 128 bytes stored bottom-up.
TEST(BmpReader, FileCutShortInsideHeadersIsAReadErrorAndInsidePixelsIsDrawn) {
    const Bytes whole = ReadWholeFile(kBmp + "valid/pal8.bmp");
    ASSERT_EQ(whole.size(), 14u + 40u + 1008u + 64u * 128u);
    for (std::size_t length : {1u, 2u, 13u, 14u, 17u, 53u, 54u, 1061u}) {
        SCOPED_TRACE(length);
        TBitmap bitmap;
        EXPECT_THROW(bitmap.LoadFromBytes(Bytes(whole.begin(), whole.begin() + length)),
                     EReadError);
    }

    // 10 whole rows and part of the 11th: the bottom 10 rows are drawn, the rest takes colour 0.
    const std::size_t pixels = 14 + 40 + 1008;
    TBitmap cut;
    cut.LoadFromBytes(Bytes(whole.begin(), whole.begin() + pixels + 10 * 128 + 50));
    TBitmap full;
    full.LoadFromBytes(whole);
    const QImage got = DrawWhole(cut);
    const QImage want = DrawWhole(full);
    const QRgb colour0 = qRgb(whole[54 + 2], whole[54 + 1], whole[54]);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 127; ++x) {
            const bool stored = y >= 54 || (y == 53 && x < 50);
            ASSERT_EQ(got.pixel(x, y), stored ? want.pixel(x, y) : colour0) << x << "," << y;
        }
}

TEST(BmpReader, HeaderFieldsThatCannotGoTogetherAreRefused) {
    const BmpFields plain;
    struct Case {
        const char* what;
        BmpFields fields;
    };
    auto with = [&](auto change) {
        BmpFields f = plain;
        f.pixels.assign(16, 0);
        change(f);
        return f;
    };
    const Case cases[] = {
        {"planes 2", with([](BmpFields& f) { f.planes = 2; })},
        {"width 0", with([](BmpFields& f) { f.width = 0; })},
        {"height 0", with([](BmpFields& f) { f.height = 0; })},
        {"negative width", with([](BmpFields& f) { f.width = -2; })},
        {"width 65,536", with([](BmpFields& f) { f.width = 65536; })},
        {"height -65,536", with([](BmpFields& f) { f.height = -65536; })},
        {"most negative height", with([](BmpFields& f) { f.height = INT32_MIN; })},
        {"over 2^28 pixels", with([](BmpFields& f) { f.width = f.height = 16385; })},
        {"0 bits", with([](BmpFields& f) { f.bitCount = 0; })},
        {"3 bits", with([](BmpFields& f) { f.bitCount = 3; })},
        {"48 bits", with([](BmpFields& f) { f.bitCount = 48; })},
        {"RLE8 at 4 bits", with([](BmpFields& f) { f.bitCount = 4, f.compression = 1; })},
        {"RLE4 at 8 bits", with([](BmpFields& f) { f.bitCount = 8, f.compression = 2; })},
        {"top-down RLE",
         with([](BmpFields& f) { f.bitCount = 8, f.compression = 1, f.height = -2; })},
        {"bit fields at 24 bits", with([](BmpFields& f) {
             f.compression = 3, f.extra = {0xff0000, 0xff00, 0xff};
         })},
        {"bit fields at 8 bits", with([](BmpFields& f) {
             f.bitCount = 8, f.compression = 3, f.extra = {4, 2, 1};
         })},
        {"mask with a gap", with([](BmpFields& f) {
             f.bitCount = 16, f.compression = 3, f.extra = {0x7c00, 0x03e0, 0x15};
         })},
        {"JPEG contents", with([](BmpFields& f) { f.compression = 4; })},
        {"PNG contents", with([](BmpFields& f) { f.compression = 5; })},
        {"colour count beyond the file",
         with([](BmpFields& f) { f.bitCount = 8, f.colorsUsed = 100000; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap bitmap;
        EXPECT_THROW(bitmap.LoadFromBytes(MakeBmp(c.fields)), EInvalidGraphic);
    }

    Bytes signature = MakeBmp(with([](BmpFields&) {}));
    signature[1] = 'A';
    TBitmap bitmap;
    EXPECT_THROW(bitmap.LoadFromBytes(signature), EInvalidGraphic);
}

TEST(BmpReader, LargestPictureLoadsWithoutDecodedCopy) {
    // 16,384 × 16,384 = 2^28 pixels is the most accepted; its 768 MiB of pixel data are absent
    // and read as black.
    BmpFields f;
    f.width = f.height = 16384;
    TBitmap bitmap;
    bitmap.LoadFromBytes(MakeBmp(f));
    EXPECT_EQ(bitmap.Width(), 16384);
    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(Qt::white);
    bitmap.Draw(target, target.rect(), 32);
    EXPECT_EQ(target.pixel(7, 7), qRgb(0, 0, 0));
}

// A picture with 65,536 pixels or more scales its 16-bit pixels through a table made once, a
// smaller one pixel by pixel: both give every pixel value the colour of the channels' scaling.
TEST(BmpReader, SixteenBitPixelsScaleAlikeWithAndWithoutTheirTable) {
    const struct {
        const char* what;
        int height;
    } cases[] = {{"fewer pixels than pixel values", 255}, {"a pixel for every value", 256}};
    auto scaled = [](std::uint32_t value, int bits) {
        const std::uint32_t largest = (1u << bits) - 1;
        return static_cast<int>((value * 255 + largest / 2) / largest);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BmpFields f;
        f.width = 256;
        f.height = -c.height; // top-down: row y holds the values y * 256 ...
        f.bitCount = 16;
        f.compression = 3;
        f.extra = {0xf800, 0x07e0, 0x001f};
        for (std::uint32_t value = 0; value < 256u * static_cast<std::uint32_t>(c.height);
             ++value) {
            f.pixels.push_back(static_cast<std::uint8_t>(value & 0xff));
            f.pixels.push_back(static_cast<std::uint8_t>(value >> 8));
        }
        TBitmap bitmap;
        bitmap.LoadFromBytes(MakeBmp(f));
        const QImage image = DrawWhole(bitmap);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < 256; ++x) {
                const auto value = static_cast<std::uint32_t>(y * 256 + x);
                ASSERT_EQ(image.pixel(x, y),
                          qRgb(scaled(value >> 11, 5), scaled((value >> 5) & 0x3f, 6),
                               scaled(value & 0x1f, 5)))
                    << value;
            }
    }
}

TEST(BmpReader, PixelFormatsBuiltByHand) {
    struct Case {
        const char* what;
        BmpFields fields;
        std::vector<std::string> rows;
    };
    const std::vector<QRgb> two = {qRgb(1, 2, 3), qRgb(250, 251, 252)};
    const Case cases[] = {
        // Bottom-up: the first stored row is the bottom one.
        {"24 bits",
         {2, 2, 1, 24, 0, 0, {}, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
         {"090807 0c0b0a", "030201 060504"}},
        {"32 bits top-down",
         {2, -1, 1, 32, 0, 0, {}, {}, {1, 2, 3, 99, 4, 5, 6, 99}},
         {"030201 060504"}},
        {"16 bits 5-5-5, top bit ignored",
         {2, 1, 1, 16, 0, 0, {}, {}, {0xff, 0xff, 0x1f, 0}},
         {"ffffff 0000ff"}},
        {"16 bits 5-6-5",
         {1, 1, 1, 16, 3, 0, {}, {0xf800, 0x07e0, 0x001f}, {0xe0, 0x07, 0, 0}},
         {"00ff00"}},
        {"1 bit, short table",
         {3, 1, 1, 1, 0, 1, {qRgb(9, 9, 9)}, {}, {0x40, 0, 0, 0}},
         {"090909 000000 090909"}},
        {"4 bits", {3, 1, 1, 4, 0, 2, two, {}, {0x01, 0x70, 0, 0}}, {"010203 fafbfc 000000"}},
        // RLE8: run of 2, end of line, delta (1, 0), 1 absolute index... then end of bitmap.
        {"RLE8",
         {3, 2, 1, 8, 1, 2, two, {}, {2, 1, 0, 0, 0, 2, 1, 0, 1, 1, 0, 1}},
         {"010203 fafbfc 010203", "fafbfc fafbfc 010203"}},
        // Absolute run of an odd count is padded to a whole 16-bit word before the next code.
        {"RLE8 odd absolute run",
         {3, 2, 1, 8, 1, 2, two, {}, {0, 3, 1, 0, 1, 7, 0, 0, 2, 1, 0, 1}},
         {"fafbfc fafbfc 010203", "fafbfc 010203 fafbfc"}},
        // A run longer than the row is cut at its end; it does not go on into the next row.
        {"RLE8 run past the row",
         {2, 2, 1, 8, 1, 2, two, {}, {5, 1, 0, 1}},
         {"010203 010203", "fafbfc fafbfc"}},
        // RLE4: run of 3 alternating 1 and 0; absolute 3 indices 1 0 1 in the second row.
        {"RLE4",
         {3, 2, 1, 4, 2, 2, two, {}, {3, 0x10, 0, 0, 0, 3, 0x10, 0x10, 0, 1}},
         {"fafbfc 010203 fafbfc", "fafbfc 010203 fafbfc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap bitmap;
        bitmap.LoadFromBytes(MakeBmp(c.fields));
        std::vector<std::string> want = c.rows;
        for (auto& row : want)
            row.erase(std::remove(row.begin(), row.end(), ' '), row.end());
        std::vector<std::string> got = PixelRows(DrawWhole(bitmap));
        for (auto& row : got)
            row.erase(std::remove(row.begin(), row.end(), ' '), row.end());
        EXPECT_EQ(got, want);
    }
}

} // namespace
