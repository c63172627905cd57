#include "tests/support/RasterPatterns.h"

#include "graphics/RowTarget.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace tessaly::test {

namespace {

int Rounded16To8(int value) {
    return (value * 255 + 32767) / 65535;
}

std::optional<QRgb> QuadrantPixel(int x, int y) {
    // Two pixels from every edge of a quarter: what lossy coding blurs across the edges is left
    // out.
    const int inQuarterX = x % 8;
    const int inQuarterY = y % 8;
    if (inQuarterX < 2 || inQuarterX > 5 || inQuarterY < 2 || inQuarterY > 5)
        return std::nullopt;
    if (x < 8)
        return y < 8 ? qRgb(200, 40, 40) : qRgb(40, 40, 200);
    return y < 8 ? qRgb(40, 200, 40) : qRgb(128, 128, 128);
}

// `pixel` (straight alpha) composed over the opaque `background`.
QRgb Over(QRgb pixel, QRgb background) {
    const int alpha = qAlpha(pixel);
    const auto mix = [alpha](int top, int below) {
        return (top * alpha + below * (255 - alpha) + 127) / 255;
    };
    return qRgb(mix(qRed(pixel), qRed(background)), mix(qGreen(pixel), qGreen(background)),
                mix(qBlue(pixel), qBlue(background)));
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string Hex(QRgb pixel) {
    std::ostringstream text;
    text << std::hex << (pixel & 0xFFFFFFu);
    return text.str();
}

} // namespace

std::optional<QRgb> SourcePixel(Source source, int x, int y) {
    switch (source) {
    case Source::Plain:
        return qRgb(36 * x, 50 * y, 128 + 8 * (x + y));
    case Source::Alpha:
        return qRgba(36 * x, 50 * y, 128 + 8 * (x + y), x == 0 ? 0 : (x == 6 ? 255 : 40 * x));
    case Source::Deep:
        return qRgb(Rounded16To8(9000 * x), Rounded16To8(12000 * y + 500),
                    Rounded16To8(30000 + 3000 * (x + y)));
    case Source::Grey: {
        const int grey = 10 + 18 * x + 30 * y;
        return qRgb(grey, grey, grey);
    }
    case Source::Quadrants:
        return QuadrantPixel(x, y);
    case Source::Large:
        return qRgb(x % 256, y % 256, 16 * ((x / 32 + y / 32) % 16));
    }
    return std::nullopt;
}

QSize UprightSize(const StoredPicture& picture) {
    return SwapsAxes(picture.orientation) ? picture.stored.transposed() : picture.stored;
}

std::string Mismatch(const QImage& drawn, const StoredPicture& picture, QRgb background) {
    const QSize upright = UprightSize(picture);
    if (drawn.size() != upright)
        return "drawn at the wrong size";
    int count = 0;
    std::ostringstream first;
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x) {
            const StoredPoint at = StoredPixel(picture.orientation, x, y, picture.stored.width(),
                                               picture.stored.height());
            const std::optional<QRgb> source =
                SourcePixel(picture.source, at.x + picture.offset.x(), at.y + picture.offset.y());
            if (!source)
                continue;
            const QRgb expected = Over(*source, background);
            if (!Near(drawn.pixel(x, y), expected, picture.tolerance) && count++ == 0)
                first << "first at (" << x << ", " << y << "): " << Hex(drawn.pixel(x, y))
                      << " instead of " << Hex(expected);
        }
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels differ, " + first.str();
}

std::string Mismatch(const QImage& drawn, const QImage& reference, QRgb background, int tolerance) {
    if (reference.isNull())
        return "no reference";
    if (drawn.size() != reference.size())
        return "drawn at the wrong size";
    int count = 0;
    std::ostringstream first;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb expected = Over(reference.pixel(x, y), background);
            if (!Near(drawn.pixel(x, y), expected, tolerance) && count++ == 0)
                first << "first at (" << x << ", " << y << "): " << Hex(drawn.pixel(x, y))
                      << " instead of " << Hex(expected);
        }
    if (count == 0)
        return {};
    return std::to_string(count) + " pixels differ, " + first.str();
}

std::string Difference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return "sizes differ";
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if ((actual.pixel(x, y) & 0xFFFFFFu) != (expected.pixel(x, y) & 0xFFFFFFu))
                return "first at (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + Hex(actual.pixel(x, y)) + " instead of " + Hex(expected.pixel(x, y));
    return {};
}

QImage DrawnInto(TGraphic& graphic, QSize size, const QRect& rect, QRgb background) {
    QImage target(size, QImage::Format_RGB32);
    target.fill(background);
    graphic.Draw(target, rect, 32);
    return target;
}

QImage DrawnOver(TGraphic& graphic, QRgb background) {
    const QSize size(graphic.Width(), graphic.Height());
    return DrawnInto(graphic, size, QRect(QPoint(0, 0), size), background);
}

QImage DrawnInBands(TGraphic& graphic, QSize size, const QRect& rect, int bandRows) {
    QImage gathered(size, QImage::Format_RGB32);
    gathered.fill(0);
    BandedRows bands(size, bandRows, [&gathered](int top, const QImage& band, int rows) {
        for (int y = 0; y < rows; ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(band.constScanLine(y)), band.width(),
                        reinterpret_cast<QRgb*>(gathered.scanLine(top + y)));
    });
    graphic.DrawRows(bands, rect, 32);
    bands.Finish();
    return gathered;
}

std::string CopyAs(const std::string& fixture, const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    QFile::remove(QString::fromStdString(path));
    if (!QFile::copy(QString::fromStdString(fixture), QString::fromStdString(path)))
        throw std::runtime_error("cannot copy " + fixture + " to " + path);
    return path;
}

} // namespace tessaly::test
