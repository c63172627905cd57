#include "tests/support/RasterPictures.h"

#include "graphics/RowTarget.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace tessaly::test {

QRgb Pattern(int x, int y) {
    return qRgb((x * 37 + 11) % 256, (y * 53 + 7) % 256, ((x + y) * 17 + 3) % 256);
}

QRgb Over(QRgb colour, int alpha, QRgb background) {
    const auto mix = [alpha](int c, int b) { return (c * alpha + b * (255 - alpha) + 127) / 255; };
    return qRgb(mix(qRed(colour), qRed(background)), mix(qGreen(colour), qGreen(background)),
                mix(qBlue(colour), qBlue(background)));
}

TPicture Loaded(const std::string& path, bool open) {
    TPicture picture;
    if (open)
        picture.OpenFile(path);
    else
        picture.LoadFromFile(path);
    return picture;
}

QImage DrawnOver(const TPicture& picture, QRgb background, QSize size, QRect rect) {
    if (size.isEmpty())
        size = QSize(picture.Width(), picture.Height());
    if (rect.isEmpty())
        rect = QRect(QPoint(0, 0), QSize(picture.Width(), picture.Height()));
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(background));
    picture.Draw(image, rect, 32);
    return image;
}

QImage DrawnInBands(TGraphic& graphic, QSize size, QRect rect, int bandRows) {
    QImage gathered(size, QImage::Format_RGB32);
    gathered.fill(Qt::black);
    BandedRows bands(size, bandRows, [&gathered](int top, const QImage& band, int rows) {
        for (int y = 0; y < rows; ++y)
            std::copy_n(band.constScanLine(y), band.bytesPerLine(), gathered.scanLine(top + y));
    });
    EXPECT_TRUE(graphic.DrawRows(bands, rect, 32));
    bands.Finish();
    return gathered;
}

namespace {

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

::testing::AssertionResult Shows(const QImage& image, const Expected& expected, int tolerance) {
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const std::optional<QRgb> want = expected(x, y);
            const QRgb got = image.pixel(x, y);
            if (!want || Near(got, *want, tolerance) || wrong++ > 0)
                continue;
            first << std::hex << "first at (" << std::dec << x << ", " << y << "): " << std::hex
                  << (got & 0xffffffu) << " instead of " << (*want & 0xffffffu);
        }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ, " << first.str();
}

::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "the sizes differ";
    return Shows(actual,
                 [&expected](int x, int y) -> std::optional<QRgb> { return expected.pixel(x, y); });
}

} // namespace tessaly::test
