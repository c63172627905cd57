#pragma once
// The rows of a picture as libheif decodes it before making it interleaved RGB(A), turned into
// rows of 8-bit RGBA one at a time, so that the picture is held once, not twice.
//
// libheif 1.15 always turns a colour picture's YCbCr into planes of red, green and blue itself,
// before any other conversion, following the picture's colour profile (its nclx box, else the
// one in the coded stream) and turning and cropping it as its properties say; it keeps a
// monochrome picture as one grey plane. Asked for the image's own colour space, it hands those
// planes over as they are, 8 to 16 bits a sample, with an alpha plane where the picture has
// one. Its interleaved RGB(A) then takes the top 8 bits of a deeper sample (no rounding),
// copies grey into red, green and blue, and gives alpha 255 where there is none: so do these
// rows, which are therefore libheif's own RGB(A) rows.

#include <cstddef>
#include <cstdint>
#include <optional>

struct heif_image;

namespace tessaly {

class HeifRows {
public:
    // The planes of `image`, which must be `width` × `height` pixels of red, green and blue
    // planes or of one grey plane; its alpha plane when `alpha`. Nothing when the image is of
    // another layout or size, or of samples of fewer than 8 or more than 16 bits.
    static std::optional<HeifRows> Of(const heif_image& image, int width, int height, bool alpha);

    // Writes row `y` into `rgba`, `width` pixels of red, green, blue and alpha.
    void Row(int y, std::uint8_t* rgba) const noexcept;

private:
    // One plane's samples, as the 8 bits of one channel of the row.
    struct Plane {
        const std::uint8_t* data = nullptr;
        std::size_t stride = 0;
        int shift = 0;     // the bits below the top 8 of a sample
        bool wide = false; // two bytes a sample (more than 8 bits)

        void Put(int y, int width, std::uint8_t* channel) const noexcept;
    };

    static std::optional<Plane> PlaneOf(const heif_image& image, int channel, int width,
                                        int height);

    int width_ = 0;
    Plane red_;
    Plane green_;
    Plane blue_;
    std::optional<Plane> alpha_;
};

} // namespace tessaly
