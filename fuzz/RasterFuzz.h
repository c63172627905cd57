#pragma once
// What the fuzz targets of the kinds decoded into rows share: load any bytes as the kind, and
// draw what loads into small targets through a few rectangles (clipped, enlarged, reduced) and
// once into bands of rows, as the wallpaper is drawn into its file.

#include "errors/Exception.h"
#include "graphics/RowTarget.h"

#include <QImage>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly {

template <typename Kind> int FuzzRasterKind(const std::uint8_t* data, std::size_t size) {
    Kind picture;
    try {
        picture.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    } catch (const Exception&) {
        return 0;
    }
    // Headers may declare up to 2^28 pixels, which the libraries then decode (libavif scales a
    // small coded picture up to its declared size): draw only pictures of up to 2^18 pixels,
    // which decode in milliseconds, so that the fuzzer spends its time on the data.
    if (static_cast<std::int64_t>(picture.Width()) * picture.Height() > (1 << 18))
        return 0;
    QImage target(37, 23, QImage::Format_RGB32);
    target.fill(0xFF336699u);
    for (const QRect& rect : {QRect(-3, 2, 45, 17), QRect(5, 5, 3, 200), QRect(1, 1, 2, 2)}) {
        try {
            picture.Draw(target, rect, 32);
        } catch (const Exception&) {
        }
    }
    QImage translucent(11, 7, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(0x80402010u);
    try {
        picture.Draw(translucent, translucent.rect(), 32);
        BandedRows bands(QSize(29, 19), 4, [](int, const QImage&, int) {});
        picture.DrawRows(bands, QRect(0, 0, 29, 19), 32);
        bands.Finish();
    } catch (const Exception&) {
    }
    return 0;
}

} // namespace tessaly
