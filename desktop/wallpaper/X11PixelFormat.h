#pragma once
// A picture's pixels in the X server's pixel format, for the root window's wallpaper: whether a
// 32-bit bitmap's rows already are the server's pixels, and the conversion of a picture's rows
// to pixels of the screen's default visual at 24, 16 or 8 bits.

#include <QImage>
#include <QList>

#include <X11/Xlib.h>

#include <vector>

namespace tessaly {

// True when the server's pixels are those of a 32-bit bitmap row (blue, green, red, unused):
// a true-colour visual with 8 bits per channel in 32-bit little-endian pixels.
bool ServerTakesBitmapPixels(Display* display, int screen);

// Turns the picture's pixels into pixel values of the screen's default visual: through
// per-channel tables on true-colour visuals, through colours allocated in the default colormap
// otherwise.
class PixelConverter {
public:
    // Converts `image` to what the converter reads (32-bit RGB on a true-colour visual, 8-bit
    // indexed otherwise) and, on a visual with a colour table, allocates its colours.
    PixelConverter(Display* display, int screen, QImage& image);

    bool TrueColour() const { return trueColour_; }
    // True when some colour of the picture found no free cell and stands in for the nearest.
    bool Short() const { return !missing_.empty(); }
    // Tries again to allocate the colours that found no free cell; false when none more was
    // allocated.
    bool AllocateMissing();
    // Writes row `row` of `out` from the picture's row `source`: the pixel of `column[x]` at
    // each x, in `out`'s format.
    void ConvertRow(const uchar* source, const std::vector<int>& column, XImage* out,
                    int row) const;

private:
    unsigned long Pixel(const uchar* source, int x) const;
    void AllocatePalette(int entries, const QList<QRgb>& colours);

    Display* display_;
    Colormap colormap_;
    bool trueColour_ = true;
    unsigned long red_[256] = {}, green_[256] = {}, blue_[256] = {};
    unsigned long palette_[256] = {};
    QList<QRgb> colours_;      // the picture's colour table
    std::vector<int> missing_; // its entries that got the nearest cell instead of their own
};

} // namespace tessaly
