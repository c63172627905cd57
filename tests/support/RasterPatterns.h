#pragma once
// What the tests of the picture kinds decoded into rows (AVIF, HEIF, JPEG XL) share: the source
// pictures their fixtures are encoded from (tests/fixtures/raster-sources.sh), pixel by pixel,
// the upright picture a fixture must draw, and drawing a picture into an image or into bands.

#include "graphics/Graphic.h"
#include "graphics/Orientation.h"

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>

#include <optional>
#include <string>

namespace tessaly::test {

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

// Empty when `drawn` (the picture drawn at its size over `background`) shows `picture` upright,
// each pixel composed over the background by its alpha; otherwise how many pixels differ and
// the first of them.
std::string Mismatch(const QImage& drawn, const StoredPicture& picture, QRgb background);

// Empty when `drawn` shows `reference` (a decode by another program, straight alpha) composed
// over `background`, each channel within `tolerance`; otherwise as above.
std::string Mismatch(const QImage& drawn, const QImage& reference, QRgb background,
                     int tolerance = 0);

// Empty when both images hold the same pixels, otherwise where they first differ.
std::string Difference(const QImage& actual, const QImage& expected);

// `graphic` drawn into `rect` of an RGB32 image of `size` filled with `background`.
QImage DrawnInto(TGraphic& graphic, QSize size, const QRect& rect, QRgb background);
// ... at the graphic's own size.
QImage DrawnOver(TGraphic& graphic, QRgb background);
// `graphic` drawn into `rect` of bands of `bandRows` rows (tessaly::BandedRows) of a target of
// `size`, the bands gathered into one image. Rows start black, as the first band's do.
QImage DrawnInBands(TGraphic& graphic, QSize size, const QRect& rect, int bandRows);

// A copy of the fixture `fixture` (a path) in `folder` under the name `name`; its path.
std::string CopyAs(const std::string& fixture, const std::string& folder, const std::string& name);

} // namespace tessaly::test
