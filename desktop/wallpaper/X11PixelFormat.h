#pragma once
// A picture's pixels in the X server's pixel format, for the root window's wallpaper: whether a
// 32-bit bitmap's rows already are the server's pixels, and the conversion of a picture's rows
// to pixels of the screen's default visual at 24, 16 or 8 bits.

#include <QRgb>

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace tessaly {

// A bitmap file decoded whole, for drawing it at another size or depth than its own: 32-bit
// rows of 0xffRRGGBB, or, once a converter for a visual with a colour table has taken it, one
// index into `colours` a pixel.
struct DecodedBitmap {
    int width = 0;
    int height = 0;
    std::vector<QRgb> rgb;             // width × height, when not indexed
    std::vector<std::uint8_t> indices; // width × height, when indexed
    std::vector<QRgb> colours;         // the table the indices point into (at most 256)

    bool Null() const { return width == 0 || height == 0; }
    bool Indexed() const { return !indices.empty(); }
    // Row `y`, top row first, as PixelConverter::ConvertRow reads it.
    const unsigned char* Row(int y) const;
};

// The bitmap file's contents decoded as 32-bit rows; null when they are not a bitmap that can
// be read.
DecodedBitmap DecodeBitmap(std::vector<std::uint8_t> bytes);

// True when the server's pixels are those of a 32-bit bitmap row (blue, green, red, unused):
// a true-colour visual with 8 bits per channel in 32-bit little-endian pixels.
bool ServerTakesBitmapPixels(Display* display, int screen);

// Turns the picture's pixels into pixel values of the screen's default visual: through
// per-channel tables on true-colour visuals, through colours allocated in the default colormap
// otherwise.
class PixelConverter {
public:
    // Converts `picture` to what the converter reads (32-bit RGB on a true-colour visual,
    // indexed otherwise) and, on a visual with a colour table, allocates its colours.
    PixelConverter(Display* display, int screen, DecodedBitmap& picture);

    bool TrueColour() const { return trueColour_; }
    // True when some colour of the picture found no free cell and stands in for the nearest.
    bool Short() const { return !missing_.empty(); }
    // Tries again to allocate the colours that found no free cell; false when none more was
    // allocated.
    bool AllocateMissing();
    // Writes row `row` of `out` from the picture's row `source`: the pixel of `column[x]` at
    // each x, in `out`'s format.
    void ConvertRow(const unsigned char* source, const std::vector<int>& column, XImage* out,
                    int row) const;

private:
    unsigned long Pixel(const unsigned char* source, int x) const;
    void AllocatePalette(int entries, const std::vector<QRgb>& colours);

    Display* display_;
    Colormap colormap_;
    bool trueColour_ = true;
    unsigned long red_[256] = {}, green_[256] = {}, blue_[256] = {};
    unsigned long palette_[256] = {};
    std::vector<QRgb> colours_; // the picture's colour table
    std::vector<int> missing_;  // its entries that got the nearest cell instead of their own
};

} // namespace tessaly
