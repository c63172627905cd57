#pragma once
// What every fuzzer of a picture kind decoded into rows does with its input: load any bytes as
// the kind and draw what loads, into images of a few sizes (a picture turned by its orientation
// included) and into bands, as the wallpaper is drawn.

#include "errors/Exception.h"
#include "graphics/RasterImage.h"
#include "graphics/RowTarget.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline int FuzzRasterPicture(TRasterImage& picture, const std::uint8_t* data, std::size_t size) {
    try {
        picture.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    } catch (const Exception&) {
        return 0;
    }
    QImage target(37, 23, QImage::Format_RGB32);
    target.fill(0);
    const QRect rects[] = {QRect(-3, 2, 45, 19), QRect(5, 5, 3, 200), target.rect()};
    for (const QRect& rect : rects) {
        try {
            picture.Draw(target, rect, 32);
        } catch (const Exception&) {
        }
    }
    tessaly::BandedRows bands(QSize(29, 31), 4, [](int, const QImage&, int) {});
    try {
        picture.DrawRows(bands, QRect(0, 0, 29, 31), 32);
        bands.Finish();
    } catch (const Exception&) {
    }
    return 0;
}
