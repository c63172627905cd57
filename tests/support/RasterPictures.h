#pragma once
// What the tests of the raster picture kinds (GIF, TIFF, WebP) share: the pattern their fixtures
// are made of (tests/fixtures/<kind>/make-fixtures.sh), pictures loaded and drawn as the program
// does, and the comparison of a drawing with the pixels it should have.

#include "graphics/Picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRgb>

#include <functional>
#include <optional>
#include <string>

namespace tessaly::test {

// The fixtures' pattern: red (x * 37 + 11) % 256, green (y * 53 + 7) % 256, blue
// ((x + y) * 17 + 3) % 256.
QRgb Pattern(int x, int y);

// `colour` with `alpha` composed over the opaque `background`, rounded to the nearest value.
QRgb Over(QRgb colour, int alpha, QRgb background);

// A picture loaded as the program loads it: LoadFromFile, or OpenFile when `open`.
TPicture Loaded(const std::string& path, bool open = false);

// The picture drawn into `rect` (its own size at the origin when empty) of an RGB32 image of
// `size` filled with `background`.
QImage DrawnOver(const TPicture& picture, QRgb background, QSize size = {}, QRect rect = {});

// The picture drawn into `rect` of BandedRows of `size` in bands of `bandRows` rows, the bands
// gathered into an image as they are passed on.
QImage DrawnInBands(TGraphic& graphic, QSize size, QRect rect, int bandRows);

// The colour each pixel should have; nullopt for one that may have any.
using Expected = std::function<std::optional<QRgb>(int x, int y)>;

// Success when every pixel of `image` is the expected one, each channel within `tolerance`;
// otherwise how many differ, and the first.
::testing::AssertionResult Shows(const QImage& image, const Expected& expected, int tolerance = 0);

// The pixels of `image`, to compare another drawing with; a drawing of another size differs.
::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected);

// The picture drawn upright at its size is the pattern.
inline std::optional<QRgb> UprightPattern(int x, int y) {
    return Pattern(x, y);
}

} // namespace tessaly::test
