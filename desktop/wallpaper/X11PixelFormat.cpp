#include "desktop/wallpaper/X11PixelFormat.h"

#include "graphics/BmpReader.h"
#include "graphics/Halftone.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <utility>

#include <X11/Xutil.h>

namespace tessaly {

namespace {

bool HostIsLsbFirst() {
    return std::endian::native == std::endian::little;
}

int PixmapBitsPerPixel(Display* display, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; formats && i < count; ++i)
        if (formats[i].depth == depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return bits;
}

// The table that puts an 8-bit channel value into the bits of `mask`.
void Table(unsigned long mask, unsigned long (&table)[256]) {
    const int shift = mask ? std::countr_zero(mask) : 0;
    const int bits = std::popcount(mask);
    for (unsigned value = 0; value < 256; ++value) {
        const unsigned long scaled =
            bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
        table[value] = (scaled << shift) & mask;
    }
}

XColor Colour(QRgb rgb) {
    XColor colour{};
    colour.red = static_cast<unsigned short>(qRed(rgb) * 257);
    colour.green = static_cast<unsigned short>(qGreen(rgb) * 257);
    colour.blue = static_cast<unsigned short>(qBlue(rgb) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    return colour;
}

unsigned long Nearest(const std::vector<XColor>& cells, QRgb rgb) {
    unsigned long best = 0;
    long long bestDistance = -1;
    for (const XColor& cell : cells) {
        const long long dr = (cell.red >> 8) - qRed(rgb), dg = (cell.green >> 8) - qGreen(rgb),
                        db = (cell.blue >> 8) - qBlue(rgb);
        const long long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = cell.pixel;
        }
    }
    return best;
}

// Stores the row's pixels as values of type T, `pixel(column[x])` at each x.
template <typename T, typename PixelOf>
void StoreRow(char* line, const std::vector<int>& column, const PixelOf& pixel) {
    auto* out = reinterpret_cast<T*>(line);
    const int width = static_cast<int>(column.size());
    for (int x = 0; x < width; ++x)
        out[x] = static_cast<T>(pixel(column[x]));
}

// A picture's colours as indices: into a table of its own colours when it has 256 or fewer (a
// bitmap drawn for a screen of 8 bits or fewer), else into the display's palette of 8 bits,
// dithered.
void ToIndices(DecodedBitmap& picture) {
    std::unordered_map<QRgb, std::uint8_t> index;
    for (const QRgb rgb : picture.rgb) {
        if (index.size() > 256)
            break;
        index.emplace(rgb, static_cast<std::uint8_t>(index.size()));
    }
    picture.indices.resize(picture.rgb.size());
    if (index.size() <= 256) {
        picture.colours.resize(index.size());
        for (const auto& [rgb, i] : index)
            picture.colours[i] = rgb;
        for (std::size_t i = 0; i < picture.rgb.size(); ++i)
            picture.indices[i] = index[picture.rgb[i]];
    } else {
        picture.colours = DisplayPalette(8);
        const auto width = static_cast<std::size_t>(picture.width);
        for (std::size_t i = 0; i < picture.rgb.size(); ++i)
            picture.indices[i] = static_cast<std::uint8_t>(DitherIndex(
                picture.rgb[i], static_cast<int>(i % width), static_cast<int>(i / width), 8));
    }
    picture.rgb = {};
}

} // namespace

const unsigned char* DecodedBitmap::Row(int y) const {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    return Indexed() ? indices.data() + at
                     : reinterpret_cast<const unsigned char*>(rgb.data() + at);
}

DecodedBitmap DecodeBitmap(std::vector<std::uint8_t> bytes) {
    DecodedBitmap picture;
    try {
        if (bytes.empty())
            return picture;
        const BmpImage image = BmpImage::Read(std::move(bytes));
        const auto width = static_cast<std::size_t>(image.Width());
        std::vector<int> columns(width);
        std::iota(columns.begin(), columns.end(), 0);
        picture.rgb.resize(width * static_cast<std::size_t>(image.Height()));
        for (int y = 0; y < image.Height(); ++y)
            image.SampleRow(y, columns.data(), image.Width(),
                            picture.rgb.data() + width * static_cast<std::size_t>(y));
        picture.width = image.Width();
        picture.height = image.Height();
    } catch (const std::exception&) {
        return {};
    }
    return picture;
}

bool ServerTakesBitmapPixels(Display* display, int screen) {
    const Visual* visual = DefaultVisual(display, screen);
    return visual->c_class == TrueColor && visual->red_mask == 0xff0000 &&
           visual->green_mask == 0xff00 && visual->blue_mask == 0xff &&
           PixmapBitsPerPixel(display, DefaultDepth(display, screen)) == 32 &&
           ImageByteOrder(display) == LSBFirst && HostIsLsbFirst();
}

PixelConverter::PixelConverter(Display* display, int screen, DecodedBitmap& picture)
    : display_(display), colormap_(DefaultColormap(display, screen)) {
    Visual* visual = DefaultVisual(display, screen);
    trueColour_ = visual->c_class == TrueColor || visual->c_class == DirectColor;
    if (trueColour_) {
        Table(visual->red_mask, red_);
        Table(visual->green_mask, green_);
        Table(visual->blue_mask, blue_);
        return;
    }
    if (!picture.Indexed())
        ToIndices(picture);
    AllocatePalette(visual->map_entries, picture.colours);
}

bool PixelConverter::AllocateMissing() {
    bool more = false;
    std::vector<int> still;
    for (const int i : missing_) {
        XColor colour = Colour(colours_[i]);
        if (XAllocColor(display_, colormap_, &colour)) {
            palette_[i] = colour.pixel;
            more = true;
        } else {
            still.push_back(i);
        }
    }
    missing_ = std::move(still);
    return more;
}

void PixelConverter::ConvertRow(const unsigned char* source, const std::vector<int>& column,
                                XImage* out, int row) const {
    const bool native =
        (out->byte_order == LSBFirst) == HostIsLsbFirst() || out->bits_per_pixel <= 8;
    char* line = out->data + static_cast<std::size_t>(row) * out->bytes_per_line;
    const auto pixel = [&](int x) { return Pixel(source, x); };
    if (native && out->bits_per_pixel == 32) {
        StoreRow<std::uint32_t>(line, column, pixel);
    } else if (native && out->bits_per_pixel == 16) {
        StoreRow<std::uint16_t>(line, column, pixel);
    } else if (out->bits_per_pixel == 8) {
        StoreRow<std::uint8_t>(line, column, pixel);
    } else {
        const int width = static_cast<int>(column.size());
        for (int x = 0; x < width; ++x)
            XPutPixel(out, x, row, Pixel(source, column[x]));
    }
}

unsigned long PixelConverter::Pixel(const unsigned char* source, int x) const {
    if (trueColour_) {
        const QRgb rgb = reinterpret_cast<const QRgb*>(source)[x];
        return red_[qRed(rgb)] | green_[qGreen(rgb)] | blue_[qBlue(rgb)];
    }
    return palette_[source[x]];
}

void PixelConverter::AllocatePalette(int entries, const std::vector<QRgb>& colours) {
    colours_.assign(colours.begin(),
                    colours.begin() + std::min<std::ptrdiff_t>(std::ssize(colours), 256));
    std::vector<XColor> cells; // the colormap's contents, read when an allocation fails
    for (int i = 0; i < std::ssize(colours_); ++i) {
        XColor colour = Colour(colours_[i]);
        if (XAllocColor(display_, colormap_, &colour)) {
            palette_[i] = colour.pixel;
            continue;
        }
        if (cells.empty() && entries > 0) {
            cells.resize(static_cast<size_t>(entries));
            for (int p = 0; p < entries; ++p)
                cells[p].pixel = static_cast<unsigned long>(p);
            XQueryColors(display_, colormap_, cells.data(), entries);
        }
        palette_[i] = Nearest(cells, colours_[i]);
        missing_.push_back(i);
    }
}

} // namespace tessaly
