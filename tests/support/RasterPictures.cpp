#include "tests/support/RasterPictures.h"

#include "errors/Exception.h"
#include "graphics/RowTarget.h"

#include <QColor>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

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
QRgb Composed(QRgb pixel, QRgb background) {
    return Over(pixel, qAlpha(pixel), background);
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

::testing::AssertionResult SameSize(const QImage& drawn, QSize size) {
    if (drawn.size() != size)
        return ::testing::AssertionFailure() << "drawn at the wrong size";
    return ::testing::AssertionSuccess();
}

} // namespace

QRgb Pattern(int x, int y) {
    return qRgb((x * 37 + 11) % 256, (y * 53 + 7) % 256, ((x + y) * 17 + 3) % 256);
}

QRgb Over(QRgb colour, int alpha, QRgb background) {
    const auto mix = [alpha](int c, int b) { return (c * alpha + b * (255 - alpha) + 127) / 255; };
    return qRgb(mix(qRed(colour), qRed(background)), mix(qGreen(colour), qGreen(background)),
                mix(qBlue(colour), qBlue(background)));
}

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
    BandedRows bands(size, bandRows, [&gathered](int top, const PixelBand& band) {
        for (int y = 0; y < band.rows; ++y)
            std::copy_n(band.Row(y), band.width,
                        reinterpret_cast<QRgb*>(gathered.scanLine(top + y)));
    });
    EXPECT_TRUE(graphic.DrawRows(bands, rect, 32));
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

::testing::AssertionResult ShowsStored(const QImage& drawn, const StoredPicture& picture,
                                       QRgb background) {
    if (auto sized = SameSize(drawn, UprightSize(picture)); !sized)
        return sized;
    return Shows(
        drawn,
        [&picture, background](int x, int y) -> std::optional<QRgb> {
            const StoredPoint at = StoredPixel(picture.orientation, x, y, picture.stored.width(),
                                               picture.stored.height());
            const std::optional<QRgb> source =
                SourcePixel(picture.source, at.x + picture.offset.x(), at.y + picture.offset.y());
            if (!source)
                return std::nullopt;
            return Composed(*source, background);
        },
        picture.tolerance);
}

::testing::AssertionResult ShowsReference(const QImage& drawn, const QImage& reference,
                                          QRgb background, int tolerance) {
    if (reference.isNull())
        return ::testing::AssertionFailure() << "no reference";
    if (auto sized = SameSize(drawn, reference.size()); !sized)
        return sized;
    return Shows(
        drawn,
        [&reference, background](int x, int y) -> std::optional<QRgb> {
            return Composed(reference.pixel(x, y), background);
        },
        tolerance);
}

::testing::AssertionResult Measures(const TPicture& picture, QSize size, int bitsPerPixel,
                                    bool opaque) {
    const QSize actual(picture.Width(), picture.Height());
    if (actual != size)
        return ::testing::AssertionFailure()
               << "of " << actual.width() << " × " << actual.height() << " instead of "
               << size.width() << " × " << size.height();
    const TGraphic* graphic = picture.Graphic();
    if (graphic->BitsPerPixel() != bitsPerPixel)
        return ::testing::AssertionFailure()
               << "of " << graphic->BitsPerPixel() << " bits a pixel instead of " << bitsPerPixel;
    if (graphic->CoversRect() != opaque)
        return ::testing::AssertionFailure() << (opaque ? "not opaque" : "opaque");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InvalidAtLoading(const std::string& path, const std::string& message) {
    TPicture picture;
    try {
        picture.LoadFromFile(path);
    } catch (const EInvalidGraphic& e) {
        if (e.Message() == message)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "refused with \"" << e.Message() << "\"";
    }
    return ::testing::AssertionFailure() << "loaded";
}

::testing::AssertionResult DrawsInto(const TPicture& picture, QImage& target,
                                     const std::optional<std::string>& message) {
    try {
        picture.Draw(target, target.rect(), 32);
    } catch (const EInvalidGraphic& e) {
        if (message && e.Message() == *message)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "failed with \"" << e.Message() << "\"";
    }
    if (message)
        return ::testing::AssertionFailure() << "drew without failing";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult DrawsAsFarAsItGoes(const std::string& path, QSize size,
                                              const std::optional<std::string>& message,
                                              const Expected& expected) {
    const TPicture picture = Loaded(path);
    if (QSize(picture.Width(), picture.Height()) != size)
        return ::testing::AssertionFailure() << "loaded at another size";
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    if (auto drew = DrawsInto(picture, drawn, message); !drew)
        return drew;
    return Shows(drawn, expected);
}

::testing::AssertionResult InvalidAtDrawing(const std::string& path, const std::string& message,
                                            QRgb background) {
    const TPicture picture = Loaded(path);
    QImage target(37, 23, QImage::Format_RGB32);
    target.fill(background);
    if (auto failed = DrawsInto(picture, target, message); !failed)
        return failed;
    if (target.pixel(5, 5) != kBlack)
        return ::testing::AssertionFailure() << "drew something before failing";
    target.fill(background);
    if (auto again = DrawsInto(picture, target, std::nullopt); !again)
        return again << " when drawn again";
    if (target.pixel(36, 22) != kBlack)
        return ::testing::AssertionFailure() << "drew something when drawn again";
    return ::testing::AssertionSuccess();
}

void PrintTo(const InvalidFile& invalid, std::ostream* out) {
    *out << invalid.file;
}

::testing::AssertionResult IsInvalid(const std::string& folder, const InvalidFile& invalid,
                                     const std::string& message, QRgb background) {
    const std::string path = folder + invalid.file;
    if (invalid.failsToLoad)
        return InvalidAtLoading(path, message);
    return InvalidAtDrawing(path, message, background);
}

::testing::AssertionResult OpenedDrawsAsLoaded(const std::string& path, QRgb background) {
    const TPicture loaded = Loaded(path);
    const TPicture opened = Loaded(path, true);
    if (opened.Width() != loaded.Width() || opened.Height() != loaded.Height())
        return ::testing::AssertionFailure() << "opened at another size";
    return SameImage(DrawnOver(opened, background), DrawnOver(loaded, background));
}

::testing::AssertionResult BandsDrawAsImage(const std::string& path, QSize size, QRect rect,
                                            int bandRows) {
    const TPicture picture = Loaded(path);
    return SameImage(DrawnInBands(*picture.Graphic(), size, rect, bandRows),
                     DrawnOver(picture, kBlack, size, rect));
}

GatheredRows::GatheredRows(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {}

void GatheredRows::Row(int y, const std::uint8_t* rgba) noexcept {
    ++delivered_;
    if (y >= 0 && y < height_)
        std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * width_ * 4, rgba,
                    static_cast<std::size_t>(width_) * 4);
}

const std::uint8_t* GatheredRows::RowAt(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * width_ * 4;
}

::testing::AssertionResult SameRows(const GatheredRows& rows, const std::uint8_t* reference,
                                    int stride, int bytesPerPixel, int tolerance) {
    if (rows.Delivered() != rows.Height())
        return ::testing::AssertionFailure()
               << rows.Delivered() << " rows delivered of " << rows.Height();
    int largest = 0;
    std::ostringstream first;
    for (int y = 0; y < rows.Height(); ++y) {
        const std::uint8_t* want = reference + static_cast<std::ptrdiff_t>(y) * stride;
        const std::uint8_t* got = rows.RowAt(y);
        for (int x = 0; x < rows.Width(); ++x)
            for (int c = 0; c < 4; ++c) {
                const int expected = c < bytesPerPixel ? want[x * bytesPerPixel + c] : 255;
                const int difference = std::abs(got[x * 4 + c] - expected);
                if (difference > tolerance && first.tellp() == 0)
                    first << "first at (" << x << ", " << y << ") channel " << c << ": "
                          << int{got[x * 4 + c]} << " instead of " << expected << "; ";
                largest = std::max(largest, difference);
            }
    }
    if (largest <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << first.str() << "the largest difference is " << largest;
}

bool MakeReadsFail(const PictureFile& file) noexcept {
    const std::string folder = std::filesystem::path(file.Path()).parent_path().string();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool replaced = ::dup2(fd, file.Descriptor()) >= 0;
    ::close(fd);
    return replaced;
}

} // namespace tessaly::test
