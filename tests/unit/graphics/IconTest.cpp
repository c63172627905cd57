/*
 * Checks TIcon, and TPicture holding an icon, by drawing onto a plain grey image and reading
 * pixels back. Most icons are built in memory: MakeDib makes one bitmap image, Square wraps it for
 * a single colour, and MakeIco puts a directory in front of the images. Canvas supplies the grey
 * target, so a pixel the icon left alone is recognisable. Two files from the fixtures folder cover
 * icons written by another program. The last tests feed damaged or extreme directories and images
 * and check the exception or the image chosen.
 */
#include "graphics/Icon.h"
#include "TestBytes.h"
#include "errors/Exception.h"
#include "graphics/Picture.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace tessaly;

namespace {

const std::string kIco = std::string(TESSALY_FIXTURES) + "/ico/";

// One bitmap image of an icon: `colours` (top row first, palette indices below 24 bits) and
// `mask` bits (1 = transparent), stored bottom-up after a 40-byte header and the table.
Bytes MakeDib(int width, int height, int bits, const std::vector<QRgb>& palette,
              const std::vector<std::uint32_t>& pixels, const std::vector<int>& mask) {
    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    // The header counts the colour rows and the mask rows together, so a 32-row image says 64.
    Put32(out, static_cast<std::uint32_t>(2 * height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bits));
    // These 24 zero bytes complete the 40-byte header. The first four are the compression field,
    // where 0 means uncompressed.
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    // The table has all 2^bits entries even when `palette` is shorter, because the colour rows
    // must start right after a full table: 1,024 bytes at 8 bits.
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i) {
            const QRgb c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
            out.insert(out.end(),
                       {static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                        static_cast<std::uint8_t>(qRed(c)), 0});
        }
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes, and (72 + 31) /
    // 32 * 4 gives 12.
    const std::size_t rowSize = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    const std::size_t maskRowSize = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(rowSize, 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            switch (bits) {
            case 32:
            case 24: {
                const std::size_t at = static_cast<std::size_t>(x) * (bits / 8);
                row[at] = static_cast<std::uint8_t>(p);
                row[at + 1] = static_cast<std::uint8_t>(p >> 8);
                row[at + 2] = static_cast<std::uint8_t>(p >> 16);
                if (bits == 32)
                    row[at + 3] = static_cast<std::uint8_t>(p >> 24);
                break;
            }
            case 8:
                row[x] = static_cast<std::uint8_t>(p);
                break;
            case 4:
                // The left pixel of each pair goes into the high half of the byte: indices 1, 2
                // become 0x12.
                row[x / 2] |= static_cast<std::uint8_t>(p << ((x & 1) ? 0 : 4));
                break;
            default:
                // One bit per pixel, leftmost in the highest bit: 1, 0, 1, 0 becomes 0xA0. Any
                // index above 1 would spill into a neighbour's bit.
                row[x / 8] |= static_cast<std::uint8_t>(p << (7 - x % 8));
                break;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    // The mask follows the colour rows at every depth, 32-bit included. An empty `mask` still
    // writes all its rows, as zeros, which makes the image opaque.
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(maskRowSize, 0);
        for (int x = 0; x < width; ++x)
            if (!mask.empty() && mask[static_cast<std::size_t>(y * width + x)])
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Builds a whole icon file: a 6-byte header, one 16-byte entry per image, then the image data in
// the same order as the entries. The sizes written are those given, not read from the data, so a
// test can make the two disagree.
Bytes MakeIco(const std::vector<std::pair<QSize, Bytes>>& images) {
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(images.size()));
    // The first image starts right after the directory: with two images at 6 + 32 = 38.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const auto& [size, data] : images) {
        // A side has one byte, so 256 is stored as 0, which the format reads as 256.
        out.push_back(static_cast<std::uint8_t>(size.width() & 0xff));
        out.push_back(static_cast<std::uint8_t>(size.height() & 0xff));
        // Colour count 0, reserved 0, planes 1 and bit count 0. With no depth in the directory, a
        // reader can learn it only from the image itself.
        out.insert(out.end(), {0, 0, 1, 0, 0, 0});
        Put32(out, static_cast<std::uint32_t>(data.size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(data.size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.second.begin(), image.second.end());
    return out;
}

// A single-colour square of `side` at `bits` per pixel, colour index 1 (or the colour itself).
Bytes Square(int side, int bits, QRgb colour) {
    // The mask strips the alpha of 255 that qRgb sets, so a 32-bit square is stored with alpha 0
    // throughout.
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side * side),
                                            bits <= 8 ? 1u : colour & 0xffffffu);
    return MakeDib(side, side, bits, {qRgb(0, 0, 0), colour}, pixels, {});
}

QImage Canvas(int w = 40, int h = 40) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(100, 100, 100));
    return image;
}

TEST(Icon, PicksTheSizeClosestTo32ThenTheDeepestTheDisplayShows) {
    // Each 32 × 32 image is painted with its own depth as grey level, so the drawn colour tells
    // which one was chosen. The 16 and 48 images are deeper but the wrong size.
    const Bytes file = MakeIco({{{16, 16}, Square(16, 32, qRgb(1, 1, 1))},
                                {{32, 32}, Square(32, 4, qRgb(4, 4, 4))},
                                {{32, 32}, Square(32, 24, qRgb(24, 24, 24))},
                                {{32, 32}, Square(32, 8, qRgb(8, 8, 8))},
                                {{48, 48}, Square(48, 32, qRgb(2, 2, 2))}});
    TIcon icon;
    icon.LoadFromBytes(file);
    EXPECT_EQ(icon.Width(), 32);
    EXPECT_EQ(icon.Height(), 32);
    struct Case {
        int display;
        QRgb drawn;
    };
    // At 16 bits the 24-bit image is too deep, leaving 8. At 1 bit none fits and the shallowest,
    // 4, is expected.
    for (const Case& c : {Case{32, qRgb(24, 24, 24)},
                          {24, qRgb(24, 24, 24)},
                          {16, qRgb(8, 8, 8)},
                          {8, qRgb(8, 8, 8)},
                          {4, qRgb(4, 4, 4)},
                          {1, qRgb(4, 4, 4)}}) {
        QImage target = Canvas();
        icon.Draw(target, target.rect(), c.display);
        EXPECT_EQ(target.pixel(31, 31), c.drawn) << c.display;
        EXPECT_EQ(target.pixel(32, 32), qRgb(100, 100, 100)) << c.display;
    }
}

TEST(Icon, MaskKeepsOrInvertsTheTarget) {
    // Left to right: opaque white, transparent (mask 1, colour 0), inverted (mask 1, white),
    // opaque black.
    const Bytes dib =
        MakeDib(4, 1, 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, {1, 0, 1, 0}, {0, 1, 1, 0});
    TIcon icon;
    icon.LoadFromBytes(MakeIco({{{4, 1}, dib}}));
    QImage target = Canvas(6, 2);
    // White inverts this pixel: 255 - 10, 255 - 20 and 255 - 30 give f5ebe1 below.
    target.setPixel(2, 0, qRgb(10, 20, 30));
    icon.Draw(target, target.rect(), 32);
    EXPECT_EQ(PixelRows(target)[0], "ffffff 646464 f5ebe1 000000 646464 646464");
    EXPECT_EQ(PixelRows(target)[1], "646464 646464 646464 646464 646464 646464");
}

TEST(Icon, AlphaIsBlended) {
    const Bytes dib = MakeDib(3, 1, 32, {}, {0xffff0000u, 0x80ffffffu, 0x000000ffu}, {});
    TIcon icon;
    icon.LoadFromBytes(MakeIco({{{3, 1}, dib}}));
    QImage target = Canvas(3, 1);
    icon.Draw(target, target.rect(), 32);
    // Alpha 0x80 gives (255 · 128 + 100 · 127) / 255 = 177.8, rounded to b2. The third pixel's
    // blue must vanish with its alpha of 0, so colours are not premultiplied.
    EXPECT_EQ(PixelRows(target)[0], "ff0000 b2b2b2 646464");
}

TEST(Icon, DrawnUnscaledAtTheTopLeftCornerAndClipped) {
    TIcon icon;
    icon.LoadFromBytes(MakeIco({{{32, 32}, Square(32, 24, qRgb(0, 0, 255))}}));
    QImage target = Canvas(40, 40);
    // The icon would reach column 51 and row 61; the target ends at 39.
    icon.Draw(target, QRect(20, 30, 100, 100), 32);
    EXPECT_EQ(target.pixel(20, 30), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(39, 39), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(19, 30), qRgb(100, 100, 100));
    EXPECT_EQ(target.pixel(20, 29), qRgb(100, 100, 100));

    QImage untouched = Canvas(40, 40);
    for (QRect rect : {QRect(0, 0, 0, 10), QRect(5, 5, -3, -3), QRect(-40, -40, 30, 30)}) {
        QImage again = Canvas(40, 40);
        icon.Draw(again, rect, 32);
        EXPECT_EQ(again, untouched);
    }
    // A rectangle smaller than the icon clips it.
    QImage small = Canvas(40, 40);
    icon.Draw(small, QRect(0, 0, 10, 5), 32);
    EXPECT_EQ(small.pixel(9, 4), qRgb(0, 0, 255));
    EXPECT_EQ(small.pixel(10, 4), qRgb(100, 100, 100));
    EXPECT_EQ(small.pixel(9, 5), qRgb(100, 100, 100));
}

TEST(Icon, FilesWrittenByImageMagick) {
    // three-sizes.ico: 16 × 16 green, 32 × 32 with alpha (red top-left quarter, blue bottom-
    // right quarter, the rest transparent), 48 × 48 yellow.
    TPicture picture;
    picture.LoadFromFile(kIco + "three-sizes.ico");
    EXPECT_EQ(picture.Width(), 32);
    QImage target = Canvas();
    picture.Draw(target, target.rect(), 32);
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(20, 5), qRgb(100, 100, 100));
    EXPECT_EQ(target.pixel(31, 31), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(35, 35), qRgb(100, 100, 100));

    // png256.ico: one 256 × 256 PNG image of the same picture.
    picture.LoadFromFile(kIco + "png256.ico");
    // The only image is used however far its size is from 32.
    EXPECT_EQ(picture.Width(), 256);
    QImage big = Canvas(300, 300);
    picture.Draw(big, big.rect(), 32);
    EXPECT_EQ(big.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(big.pixel(250, 250), qRgb(0, 0, 255));
    EXPECT_EQ(big.pixel(250, 10), qRgb(100, 100, 100));
}

TEST(Icon, EveryDepthReads) {
    for (int bits : {1, 4, 8, 24, 32}) {
        TIcon icon;
        icon.LoadFromBytes(MakeIco({{{32, 32}, Square(32, bits, qRgb(10, 200, 30))}}));
        EXPECT_EQ(icon.BitsPerPixel(), bits);
        QImage target = Canvas();
        icon.Draw(target, target.rect(), 32);
        // A 32-bit image whose alpha is all 0 counts as opaque with its mask.
        EXPECT_EQ(target.pixel(5, 5), qRgb(10, 200, 30)) << bits;
    }
}

TEST(Icon, BrokenFilesAreRefused) {
    // Offsets used below: the entry starts at byte 6, its data offset at 18, and the bitmap header
    // at 22. Cutting 200 bytes removes the 128 mask bytes and 72 bytes of colour rows.
    const Bytes good = MakeIco({{{32, 32}, Square(32, 8, qRgb(1, 2, 3))}});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    const Case invalid[] = {
        {"reserved not 0", changed(0, 1)},
        {"cursor type", changed(2, 2)},
        {"no images", changed(4, 0)},
        {"image past the end", changed(18, 0x7f)},
        {"header size 12", changed(22, 12)},
        {"compressed bitmap", changed(22 + 16, 1)},
        {"bit count 7", changed(22 + 14, 7)},
        {"colour rows cut short", Bytes(good.begin(), good.end() - 200)},
        {"PNG that does not decode",
         MakeIco(
             {{{32, 32}, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0,  0, 0, 13, 'I', 'H', 'D',
                          'R',  0,   0,   0,   32,   0,    0,    0,    32, 8, 6, 0,  0,   0}}})},
        {"wider than 1,024",
         MakeIco({{{0, 0}, MakeDib(2000, 1, 24, {}, std::vector<std::uint32_t>(2000, 0), {})}})},
    };
    for (const Case& c : invalid) {
        SCOPED_TRACE(c.what);
        TIcon icon;
        try {
            icon.LoadFromBytes(c.bytes);
            // ADD_FAILURE lets the remaining cases run.
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Icon image is not valid");
        }
    }
    // Ends inside the directory.
    for (std::size_t length : {0u, 5u, 21u}) {
        TIcon icon;
        // The header and single entry take 22 bytes, so 21 is one short. Running out here is a
        // read error, unlike the invalid contents above.
        EXPECT_THROW(icon.LoadFromBytes(Bytes(good.begin(), good.begin() + length)), EReadError)
            << length;
    }
}

TEST(Icon, BrokenImageIsSkippedWhenAnotherCanBeDrawn) {
    Bytes broken = Square(32, 8, qRgb(1, 2, 3));
    // Counted from the start of the bitmap, as there is no directory yet.
    broken[14] = 7; // bit count
    TIcon icon;
    icon.LoadFromBytes(MakeIco({{{32, 32}, broken}, {{16, 16}, Square(16, 24, qRgb(9, 9, 9))}}));
    EXPECT_EQ(icon.Width(), 16);
}

TEST(Icon, ManyEntriesNamingTheSameImageDecodeOnce) {
    const Bytes image = Square(32, 32, qRgb(5, 6, 7));
    Bytes file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, 65535);
    // All entries point to the one image after the directory. MakeIco would store a copy for each,
    // about 279 MB at 4,264 bytes apiece.
    const std::uint32_t offset = 6 + 16 * 65535;
    for (int i = 0; i < 65535; ++i) {
        file.insert(file.end(), {32, 32, 0, 0, 1, 0, 32, 0});
        Put32(file, static_cast<std::uint32_t>(image.size()));
        Put32(file, offset);
    }
    file.insert(file.end(), image.begin(), image.end());
    TIcon icon;
    icon.LoadFromBytes(file);
    EXPECT_EQ(icon.Width(), 32);
}

} // namespace
