#include "graphics/kinds/HeifRows.h"

#include <libheif/heif.h>

namespace tessaly {

std::optional<HeifRows::Plane> HeifRows::PlaneOf(const heif_image& image, int channel, int width,
                                                 int height) {
    const auto which = static_cast<heif_channel>(channel);
    const int bits = heif_image_get_bits_per_pixel_range(&image, which);
    int stride = 0;
    const std::uint8_t* data = heif_image_get_plane_readonly(&image, which, &stride);
    if (data == nullptr || bits < 8 || bits > 16 || heif_image_get_width(&image, which) != width ||
        heif_image_get_height(&image, which) != height)
        return std::nullopt;
    Plane plane;
    plane.data = data;
    plane.stride = static_cast<std::size_t>(stride);
    plane.shift = bits - 8;
    plane.wide = bits > 8;
    if (plane.stride < static_cast<std::size_t>(width) * (plane.wide ? 2 : 1))
        return std::nullopt;
    return plane;
}

std::optional<HeifRows> HeifRows::Of(const heif_image& image, int width, int height, bool alpha) {
    HeifRows rows;
    rows.width_ = width;
    const heif_colorspace space = heif_image_get_colorspace(&image);
    if (space == heif_colorspace_RGB && heif_image_get_chroma_format(&image) == heif_chroma_444) {
        const auto red = PlaneOf(image, heif_channel_R, width, height);
        const auto green = PlaneOf(image, heif_channel_G, width, height);
        const auto blue = PlaneOf(image, heif_channel_B, width, height);
        if (!red || !green || !blue)
            return std::nullopt;
        rows.red_ = *red;
        rows.green_ = *green;
        rows.blue_ = *blue;
    } else if (space == heif_colorspace_monochrome) {
        const auto grey = PlaneOf(image, heif_channel_Y, width, height);
        if (!grey)
            return std::nullopt;
        rows.red_ = rows.green_ = rows.blue_ = *grey;
    } else {
        return std::nullopt;
    }
    if (alpha && heif_image_has_channel(&image, heif_channel_Alpha)) {
        rows.alpha_ = PlaneOf(image, heif_channel_Alpha, width, height);
        if (!rows.alpha_)
            return std::nullopt;
    }
    return rows;
}

void HeifRows::Plane::Put(int y, int width, std::uint8_t* channel) const noexcept {
    const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
    if (!wide) {
        for (int x = 0; x < width; ++x)
            channel[x * 4] = row[x];
        return;
    }
    // libheif wrote the samples as 16-bit values.
    const auto* samples = reinterpret_cast<const std::uint16_t*>(row);
    for (int x = 0; x < width; ++x)
        channel[x * 4] = static_cast<std::uint8_t>(samples[x] >> shift);
}

void HeifRows::Row(int y, std::uint8_t* rgba) const noexcept {
    red_.Put(y, width_, rgba);
    green_.Put(y, width_, rgba + 1);
    blue_.Put(y, width_, rgba + 2);
    if (alpha_) {
        alpha_->Put(y, width_, rgba + 3);
        return;
    }
    for (int x = 0; x < width_; ++x)
        rgba[x * 4 + 3] = 0xff;
}

} // namespace tessaly
