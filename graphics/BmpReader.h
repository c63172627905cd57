#pragma once
// Reads Windows and OS/2 bitmap files (BMP) and hands out their pixels row by row.
//
// Uncompressed pixel data is not decoded ahead: the file's bytes are kept, or the file itself,
// and each row is read straight from them when it is drawn, so a large picture drawn once into
// a smaller rectangle costs no decoded copy. RLE data is decoded at loading into one palette index
// per pixel.
//
// What is read:
// - headers: OS/2 1.x (12 bytes), OS/2 2.x (16 or 64 bytes), Windows 40, 52, 56, 108 and
//   124 bytes, read field by field;
// - 1, 2, 4 and 8 bits per pixel with a colour table, uncompressed or (8 and 4 bits) RLE;
//   16 and 32 bits with bit-field masks (default 5-5-5 and 8-8-8), 24 bits;
// - rows stored bottom-up (positive height) or top-down (negative height, uncompressed only);
// - the pixel data starts where the file header's data offset says.
//
// What is refused, as "Bitmap image is not valid" (EInvalidGraphic): a signature other than
// "BM", an unknown header size, planes other than 1, a bit count or compression that does not
// go together, JPEG or PNG contents, non-contiguous masks, a width or height of 0, a width
// below 0, a width or height above kMaxBmpSide, more than kMaxBmpPixels pixels, a colour
// count beyond what the depth can index and larger than the whole file, top-down RLE.
//
// A file that ends inside the file header, the info header, the masks or the colour table
// fails with "Stream read error" (EReadError). Pixel data that ends early is not an error:
// the bytes that are missing read as 0 (palette index 0, or black), and RLE pixels that the
// data leaves undefined (early end of line or bitmap, skipped by a delta) take palette index 0.
// Palette indices beyond the colour table give black.

#include "graphics/PictureFile.h"

#include <QRgb>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessaly {

inline constexpr int kMaxBmpSide = 65535;
inline constexpr std::int64_t kMaxBmpPixels = std::int64_t{1} << 28; // 268,435,456

// One colour channel of a pixel read through a bit mask, scaled to 8 bits.
struct BmpChannel {
    std::uint32_t mask = 0;
    int shift = 0;                   // position of the mask's lowest bit
    int bits = 0;                    // width of the mask
    std::vector<std::uint8_t> table; // scaled value of every channel value, up to 16 bits
    void Prepare();
    std::uint8_t Scale(std::uint32_t pixel) const {
        if (bits == 0)
            return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        return table.empty() ? ScaleValue(value) : table[value];
    }
    std::uint8_t ScaleValue(std::uint64_t value) const;
};

class BmpImage {
public:
    enum class Coding { Indexed, Rle, Bgr24, Masked16, Masked32 };

    // Parses `bytes` (a whole, non-empty file) and keeps them. Throws as described above.
    static BmpImage Read(std::vector<std::uint8_t> bytes);
    // Parses a non-empty open file as Read does, reading its start only: the rows of an
    // uncompressed picture are read from the file as they are sampled (missing bytes read as
    // 0, a failure to read throws EReadError). An RLE picture is read whole.
    static BmpImage Open(std::shared_ptr<const PictureFile> file);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    Coding GetCoding() const { return coding_; }

    // The colours of row `y` (0 is the top row) at the source columns `columns[0..count)`,
    // written to `out` as opaque 0xffRRGGBB.
    void SampleRow(int y, const int* columns, int count, QRgb* out) const;

private:
    static BmpImage Parse(std::vector<std::uint8_t> bytes, std::uint64_t fileSize);
    void DecodeRle();
    void MakeLookup16();
    const std::uint8_t* RowBytes(int y) const;

    std::vector<std::uint8_t> bytes_;
    int width_ = 0;
    int height_ = 0;
    bool topDown_ = false;
    int bitsPerPixel_ = 0;
    Coding coding_ = Coding::Indexed;
    std::uint32_t compression_ = 0;
    std::vector<QRgb> palette_; // 256 entries for indexed pictures, black past the table
    std::size_t pixelOffset_ = 0;
    std::size_t rowSize_ = 0;
    BmpChannel red_, green_, blue_;
    // 16-bit pictures of at least as many pixels as there are pixel values: the colour of
    // every value, made once so that each pixel is one look-up.
    static constexpr std::uint32_t kLookup16Size = 65536;
    std::vector<QRgb> lookup16_;
    std::vector<std::uint8_t> indices_;       // RLE pictures: one index per pixel, top row first
    std::shared_ptr<const PictureFile> file_; // the file the rows are read from, if any
    mutable std::vector<std::uint8_t> partialRow_; // a row read from the file or cut short
};

} // namespace tessaly
