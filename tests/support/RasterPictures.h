#pragma once
// What the tests of the picture kinds read by their own libraries (GIF, TIFF, WebP, AVIF, HEIF,
// JPEG XL) share: the pixels their fixtures were made of, pictures loaded and drawn as the
// program does, drawings compared with the pixels they should have, and the checks every kind
// makes: files refused as invalid, opened files drawn as loaded ones, bands drawn as images.

#include "graphics/Orientation.h"
#include "graphics/Picture.h"
#include "graphics/PictureFile.h"
#include "graphics/RasterDecoder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessaly::test {

constexpr QRgb kBlack = 0xff000000u;

// --- The pixels of the fixtures -----------------------------------------------------------------

// The pattern of the GIF, TIFF and WebP fixtures (tests/fixtures/<kind>/make-fixtures.sh): red
// (x * 37 + 11) % 256, green (y * 53 + 7) % 256, blue ((x + y) * 17 + 3) % 256.
QRgb Pattern(int x, int y);

// `colour` with `alpha` composed over the opaque `background`, rounded to the nearest value.
QRgb Over(QRgb colour, int alpha, QRgb background);

// The source pictures the AVIF, HEIF and JPEG XL fixtures are encoded from
// (tests/fixtures/raster-sources.sh).
enum class Source {
    Plain,     // 7 × 5 RGB
    Alpha,     // the plain picture with alpha by column
    Deep,      // 7 × 5 RGB at 16 bits, here reduced to 8
    Grey,      // 7 × 5 grey
    Quadrants, // 16 × 16 in four flat quarters, for lossy coding: only the quarters' middles
    Large,     // any size, for pictures of many groups or tiles
};

// The source's pixel (x, y), 8 bits a channel with straight alpha; nothing where a lossy coding
// leaves no known value.
std::optional<QRgb> SourcePixel(Source source, int x, int y);

// What a fixture holds: a source picture (its part of `stored` size at `offset`, when cropped),
// stored as it is turned by `orientation`; its channels within `tolerance` of the source's.
struct StoredPicture {
    Source source = Source::Plain;
    QSize stored{7, 5};
    Orientation orientation = Orientation::Normal;
    int tolerance = 0;
    QPoint offset{};
};

// The upright picture's size.
QSize UprightSize(const StoredPicture& picture);

// --- Loading and drawing ------------------------------------------------------------------------

// A picture loaded as the program loads it: LoadFromFile, or OpenFile when `open`.
TPicture Loaded(const std::string& path, bool open = false);

// The picture drawn into `rect` (its own size at the origin when empty) of an RGB32 image of
// `size` (the picture's when empty) filled with `background`.
QImage DrawnOver(const TPicture& picture, QRgb background, QSize size = {}, QRect rect = {});

// The graphic drawn into `rect` of BandedRows of `size` in bands of `bandRows` rows, the bands
// gathered into an image as they are passed on. Rows start black, as the first band's do.
QImage DrawnInBands(TGraphic& graphic, QSize size, QRect rect, int bandRows);

// A copy of the fixture `fixture` (a path) in `folder` under the name `name`; its path.
std::string CopyAs(const std::string& fixture, const std::string& folder, const std::string& name);

// --- Comparing drawings -------------------------------------------------------------------------

// The colour each pixel should have; nullopt for one that may have any.
using Expected = std::function<std::optional<QRgb>(int x, int y)>;

// Success when every pixel of `image` is the expected one, each channel within `tolerance`;
// otherwise how many differ, and the first.
::testing::AssertionResult Shows(const QImage& image, const Expected& expected, int tolerance = 0);

// The pixels of `image`, to compare another drawing with; a drawing of another size differs.
::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected);

// `drawn` (the picture drawn at its size over `background`) shows `picture` upright, each pixel
// composed over the background by its alpha.
::testing::AssertionResult ShowsStored(const QImage& drawn, const StoredPicture& picture,
                                       QRgb background);

// `drawn` shows `reference` (a decode by another program, straight alpha) composed over
// `background`, each channel within `tolerance`.
::testing::AssertionResult ShowsReference(const QImage& drawn, const QImage& reference,
                                          QRgb background, int tolerance = 0);

// The picture drawn upright at its size is the pattern.
inline std::optional<QRgb> UprightPattern(int x, int y) {
    return Pattern(x, y);
}

// --- The checks every kind makes ----------------------------------------------------------------

// The picture has the upright `size`, the depth `bitsPerPixel`, and covers what it is drawn into
// when `opaque`.
::testing::AssertionResult Measures(const TPicture& picture, QSize size, int bitsPerPixel,
                                    bool opaque);

// Loading the file fails as an invalid picture with `message`.
::testing::AssertionResult InvalidAtLoading(const std::string& path, const std::string& message);

// The picture drawn into the whole of `target` fails as an invalid picture with `message`, or,
// when `message` is nullopt, draws without failing.
::testing::AssertionResult DrawsInto(const TPicture& picture, QImage& target,
                                     const std::optional<std::string>& message);

// The file loads at `size`, and drawn over white into an image of that size it fails as an
// invalid picture with `message` (or, when nullopt, draws without failing), the pixels drawn
// before being `expected`.
::testing::AssertionResult DrawsAsFarAsItGoes(const std::string& path, QSize size,
                                              const std::optional<std::string>& message,
                                              const Expected& expected);

// The file loads, but its first drawing fails as an invalid picture with `message` having decoded
// nothing (the picture is black where it would be), and a second drawing does the same without
// failing.
::testing::AssertionResult InvalidAtDrawing(const std::string& path, const std::string& message,
                                            QRgb background);

// A fixture that is no sound picture of its kind: refused when it is loaded, or, when not
// `failsToLoad`, loaded and refused at its first drawing (InvalidAtDrawing).
struct InvalidFile {
    const char* file;
    bool failsToLoad;
};

void PrintTo(const InvalidFile& invalid, std::ostream* out);

// `invalid`, in `folder` (a path ending in /), is refused as said with `message`.
::testing::AssertionResult IsInvalid(const std::string& folder, const InvalidFile& invalid,
                                     const std::string& message, QRgb background);

// For the tables of InvalidFile: one test of each.
class InvalidFiles : public ::testing::TestWithParam<InvalidFile> {};

// The file opened (OpenFile) has the size of the file loaded (LoadFromFile) and draws the same
// pixels over `background`.
::testing::AssertionResult OpenedDrawsAsLoaded(const std::string& path, QRgb background);

// The file drawn into `rect` of BandedRows of `size` in bands of `bandRows` rows gives the pixels
// of its drawing into `rect` of a black image of `size`.
::testing::AssertionResult BandsDrawAsImage(const std::string& path, QSize size, QRect rect,
                                            int bandRows);

// --- A decoder's own rows -----------------------------------------------------------------------

// The rows a decoder delivers, gathered into one picture of 8-bit RGBA; rows never delivered stay
// zero.
class GatheredRows final : public RasterRowSink {
public:
    GatheredRows(int width, int height);
    void Row(int y, const std::uint8_t* rgba) noexcept override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // How many rows came; a row delivered twice counts twice.
    int Delivered() const { return delivered_; }
    const std::uint8_t* RowAt(int y) const;

private:
    int width_;
    int height_;
    int delivered_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Every row came once and is the row of `reference`, `width` × `height` pixels of 3 bytes (RGB:
// then the alpha must be 255) or 4 (RGBA), rows `stride` bytes apart; each channel within
// `tolerance`. Says where the first difference is and how large the largest one is.
::testing::AssertionResult SameRows(const GatheredRows& rows, const std::uint8_t* reference,
                                    int stride, int bytesPerPixel, int tolerance = 0);

// Makes every later read of the open `file` fail as a failing disk would: its descriptor is made
// to refer to the file's folder, and reading a folder fails (EISDIR). False when it could not be
// done. Safe inside a row sink.
bool MakeReadsFail(const PictureFile& file) noexcept;

} // namespace tessaly::test
