#include "resources/Resources.h"
#include "graphics/Bitmap.h"
#include "tests/ui/support/WidgetTest.h"

#include <QBuffer>
#include <QImageReader>

namespace {

QImage FromBytes(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    return reader.read();
}

using ResourcesTest = WidgetTest;

TEST_F(ResourcesTest, ErrorPictureIsAn8BitBitmapWithAFullPalette) {
    const std::vector<std::uint8_t> bytes = ErrorPictureBytes();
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
    EXPECT_NE(preview.pixel(100, 75), qRgb(255, 255, 255));
}

TEST_F(ResourcesTest, IconAndGlyphHaveTheirSizes) {
    const QIcon icon = ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    const QImage glyph = OkButtonGlyph().toImage();
    EXPECT_EQ(glyph.size(), QSize(36, 18));
    EXPECT_EQ(QColor(glyph.pixel(0, 17)), QColor(128, 128, 0)); // olive: transparent
}

} // namespace
