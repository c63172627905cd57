/*
 * Checks the pictures the program carries: the error picture, the application icon and the button
 * glyphs. Stored bitmaps are tested by their header bytes and then by decoding them; the error
 * picture is read both by Qt and by TBitmap. The glyph tests walk one shared table and compare
 * colours pixel by pixel.
 */
#include "resources/Resources.h"
#include "graphics/Bitmap.h"
#include "tests/support/WidgetTest.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

using namespace tessaly;

namespace {

// A failed read gives a null image, whose size and format then fail the caller's checks. The
// buffer is not opened here because QImageReader opens a closed device itself.
QImage FromBytes(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    return reader.read();
}

using ResourcesTest = WidgetTest;

TEST_F(ResourcesTest, ErrorPictureIsAn8BitBitmapWithAFullPalette) {
    const std::vector<std::uint8_t> bytes = ErrorPictureBytes();
    // A BMP file header of 14 bytes and an info header of 40 make 54, so the assertion keeps the
    // byte reads below inside the data.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[28], 8); // bits per pixel
    const QImage picture = FromBytes(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<qsizetype>(bytes.size())),
                                     "bmp");
    EXPECT_EQ(picture.size(), QSize(354, 268));
    EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
    EXPECT_EQ(picture.colorCount(), 256);
}

TEST_F(ResourcesTest, ErrorPictureReadsAsOurOwnBitmap) {
    TBitmap bitmap;
    bitmap.LoadFromBytes(ErrorPictureBytes());
    EXPECT_EQ(bitmap.Width(), 354);
    EXPECT_EQ(bitmap.Height(), 268);
    EXPECT_EQ(bitmap.BitsPerPixel(), 8);
    QImage preview(200, 150, QImage::Format_RGB32);
    preview.fill(Qt::white);
    bitmap.Draw(preview, preview.rect(), 32);
    // The preview was filled with white, so another colour at its middle shows that Draw painted
    // there.
    EXPECT_NE(preview.pixel(100, 75), qRgb(255, 255, 255));
}

TEST_F(ResourcesTest, IconIs32By32) {
    const QIcon icon = ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
}

struct ButtonGlyph {
    const char* file;
    // A function and not a pixmap, because the table is built before the tests start and a QPixmap
    // needs the application object to exist first.
    QPixmap (*glyph)();
};

const ButtonGlyph kButtonGlyphs[] = {
    {"OkGlyph.bmp", OkButtonGlyph},
    {"IgnoreGlyph.bmp", IgnoreButtonGlyph},
};

const QRgb kOlive = qRgb(128, 128, 0); // the transparent colour
// qRgb sets full alpha, so a comparison with these colours also demands an opaque pixel.
const QRgb kGreen = qRgb(0, 128, 0);
const QRgb kGrey = qRgb(128, 128, 128);

TEST_F(ResourcesTest, ButtonGlyphsAre16ColourBitmapsOfTwoImagesOnOlive) {
    for (const ButtonGlyph& entry : kButtonGlyphs) {
        SCOPED_TRACE(entry.file);
        const QImage glyph = entry.glyph().toImage();
        // The enabled image takes columns 0 to 17 and the disabled one 18 to 35; a wrong size
        // stops the test before pixels outside the picture are read.
        ASSERT_EQ(glyph.size(), QSize(36, 18));
        // The bottom-left pixel gives the transparent colour, and each half starts on it.
        EXPECT_EQ(glyph.pixel(0, 17), kOlive);
        EXPECT_EQ(glyph.pixel(18, 17), kOlive);
        // The glyph loaded the resources; its file holds 4 bits a pixel.
        QFile file(QStringLiteral(":/") + QLatin1String(entry.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_GT(bytes.size(), 54);
        EXPECT_EQ(bytes.left(2), QByteArray("BM"));
        EXPECT_EQ(bytes[28], 4); // bits per pixel
        const QImage indexed = FromBytes(bytes, "bmp");
        // Qt widens 4-bit pixels to 8-bit indexes, so the decoded format cannot show the stored
        // depth; the header byte and the 16 colours do.
        EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
        EXPECT_EQ(indexed.colorCount(), 16);
    }
}

TEST_F(ResourcesTest, DisabledGlyphIsTheGreyOutlineOfTheGreenOne) {
    for (const ButtonGlyph& entry : kButtonGlyphs) {
        SCOPED_TRACE(entry.file);
        const QImage glyph = entry.glyph().toImage();
        ASSERT_EQ(glyph.size(), QSize(36, 18));
        // The bounds are tested first, so a neighbour of column 17 counts as not green instead of
        // being read from the disabled half.
        const auto enabledAt = [&](int x, int y) {
            return x >= 0 && x < 18 && y >= 0 && y < 18 && glyph.pixel(x, y) == kGreen;
        };
        int green = 0;
        int grey = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 18; ++x) {
                SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
                const QRgb enabled = glyph.pixel(x, y);
                const QRgb disabled = glyph.pixel(18 + x, y);
                EXPECT_TRUE(enabled == kGreen || enabled == kOlive);
                green += enabled == kGreen;
                grey += disabled == kGrey;
                bool touchesCorner = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        touchesCorner = touchesCorner || enabledAt(x + dx, y + dy);
                const bool touchesSide = enabledAt(x - 1, y) || enabledAt(x + 1, y) ||
                                         enabledAt(x, y - 1) || enabledAt(x, y + 1);
                // With a single green pixel at (5, 5), the disabled image must be olive there,
                // grey at (6, 5), either colour at (6, 6), which touches only by a corner, and
                // olive at (7, 5).
                if (enabled == kGreen || !touchesCorner) {
                    // The outline is hollow and keeps close to the figure.
                    EXPECT_EQ(disabled, kOlive);
                } else if (touchesSide) {
                    // The outline is closed: it runs along every side of the figure.
                    EXPECT_EQ(disabled, kGrey);
                } else {
                    EXPECT_TRUE(disabled == kGrey || disabled == kOlive);
                }
            }
        }
        // Each half shows a figure.
        EXPECT_GT(green, 20);
        // Without these two counts a glyph that is olive all over would pass every pixel check
        // above.
        EXPECT_GT(grey, 20);
    }
}

} // namespace
