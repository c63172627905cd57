#pragma once
// What the fuzz targets of the picture kinds read by their own libraries (PNG, GIF, TIFF, WebP,
// ...) do with their input: load it as the kind and draw what loaded each way the program does, so
// that every path from the decoder's rows to the target runs. The orientation is the file's own:
// inputs with a transposing one (5 to 8, from the fixtures the corpus was seeded with) take the
// sampler's gathering path.

#include "errors/Exception.h"
#include "graphics/Graphic.h"
#include "graphics/RowTarget.h"

#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly::fuzz {

// Decoding time grows with the pixel count, and the fuzzer learns nothing from long runs of
// rows: pictures of more pixels are loaded but not drawn.
inline constexpr std::int64_t kMaxDrawnPixels = std::int64_t{1} << 20;

template <typename Draw> void Guarded(Draw draw) {
    try {
        draw();
    } catch (const Exception&) {
        // damaged data fails at its first drawing; the rest draw what came before
    }
}

inline void DrawEachWay(TGraphic& picture) {
    if (static_cast<std::int64_t>(picture.Width()) * picture.Height() > kMaxDrawnPixels)
        return;
    QImage target(37, 23, QImage::Format_RGB32);
    target.fill(0);
    Guarded([&] { picture.Draw(target, QRect(-3, 2, 45, 19), 32); }); // clipped, stretched
    Guarded([&] { picture.Draw(target, QRect(5, 5, 3, 200), 32); });  // shrunk across
    QImage translucent(11, 7, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(0x80402010u);
    Guarded([&] { picture.Draw(translucent, translucent.rect(), 32); });
    QImage deep16(9, 9, QImage::Format_RGB16); // drawn through a 32-bit copy
    deep16.fill(0);
    Guarded([&] { picture.Draw(deep16, QRect(1, 1, 7, 7), 16); });
    // Rows out of order or outside the target make Finish throw std::logic_error, which is
    // no Exception: the fuzzer reports it.
    BandedRows bands(QSize(19, 13), 4, [](int, const PixelBand&) {});
    Guarded([&] { picture.DrawRows(bands, QRect(-2, -1, 23, 15), 32); });
    bands.Finish();
}

// Loads `data` as `picture`'s kind and draws what loads: the body of every such fuzz target.
inline int LoadAndDraw(TGraphic& picture, const std::uint8_t* data, std::size_t size) {
    try {
        picture.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    } catch (const Exception&) {
        return 0;
    }
    DrawEachWay(picture);
    return 0;
}

} // namespace tessaly::fuzz
