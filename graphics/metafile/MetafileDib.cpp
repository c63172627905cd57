/*
 * Turns a bitmap's header, masks, colour table and stored rows into a top-down QImage. One reader
 * walks the info block in storage order: ReadHeader leaves it just after the header, then
 * ReadMasks or ReadColorTable takes what follows, and the results gather in a PixelFormat. PixelAt
 * converts single pixels without checks of its own, so the sizes are tested before the first call.
 * TableEntries serves both the size calculation and the table reading, which keeps the two in
 * agreement.
 */
#include "graphics/metafile/MetafileDib.h"

#include "graphics/metafile/MetafileReader.h"

#include <algorithm>
#include <vector>

namespace tessaly {

namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::int64_t kMaxPixels = 1 << 25;

struct DibHeader {
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[3] = {0, 0, 0};
    bool core = false;
};

// Keeps the fields the decoder needs and passes over the rest. False means a header size other
// than 12 or 40 to 1024, or too few bytes; width and height are not judged here.
bool ReadHeader(MetafileReader& r, DibHeader& h) {
    h.headerSize = r.U32();
    if (h.headerSize == 12) {
        h.core = true;
        h.width = r.U16();
        h.height = r.I16();
        r.U16();
        h.bitCount = r.U16();
    } else if (h.headerSize >= 40 && h.headerSize <= 1024) {
        h.width = r.I32();
        h.height = r.I32();
        r.U16();
        h.bitCount = r.U16();
        h.compression = r.U32();
        r.Skip(12);
        h.colorsUsed = r.U32();
        r.U32();
        if (h.headerSize >= 52) {
            for (auto& m : h.masks)
                m = r.U32();
        }
        // A longer header has fields not read above; the masks or colour table start only after
        // its stated size.
        r.Seek(h.headerSize);
    } else {
        return false;
    }
    return r.Ok();
}

// Counts the entries stored, not those a pixel can address: a 4-bit bitmap stating 10 colours
// gives 10, one stating 0 or 20 gives the full 16.
int TableEntries(const DibHeader& h) {
    if (h.bitCount <= 8) {
        int full = 1 << h.bitCount;
        if (h.colorsUsed == 0 || h.colorsUsed > std::uint32_t(full))
            return full;
        return int(h.colorsUsed);
    }
    // Deeper bitmaps may carry a table for palette devices; it is skipped.
    return h.colorsUsed > 256 ? 0 : int(h.colorsUsed);
}

// Bytes between the header and the pixel rows. Masks count only for a 40-byte header, as longer
// ones hold them within their own size. Sixteen entries take 64 bytes, or 32 as palette indices.
std::size_t TableBytes(const DibHeader& h, bool paletteIndices) {
    std::size_t entrySize = paletteIndices ? 2 : (h.core ? 3 : 4);
    std::size_t masks = (!h.core && h.headerSize == 40 && h.compression == kBiBitfields) ? 12 : 0;
    return masks + std::size_t(TableEntries(h)) * entrySize;
}

int ShiftOf(std::uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A channel of n bits scales its value v to round(v · 255 / (2^n - 1)); for masks of up to 32
// bits, v · 255 needs 40.
int Expand(std::uint32_t value, std::uint32_t mask) {
    if (!mask)
        return 0;
    // With mask 0x7C00 and value 0x4000, v is 16 and max 31, giving (4080 + 15) / 31 = 132; adding
    // half of max rounds to nearest.
    const std::uint64_t v = (value & mask) >> ShiftOf(mask);
    const std::uint64_t max = mask >> ShiftOf(mask);
    return int((v * 255 + max / 2) / max);
}

// How the pixels of a bitmap are stored: depth, channel masks of 16 and 32-bit pixels, the
// colour table of 8 bits and less, and whether the fourth byte of 32-bit pixels is alpha.
struct PixelFormat {
    int bpp = 0;
    std::uint32_t masks[3] = {0, 0, 0};
    std::vector<QRgb> table;
    bool alpha = false;
};

// The channel masks: read after a BITMAPINFOHEADER, part of longer headers, or the defaults
// of 16-bit (5-5-5) and 32-bit pixels.
void ReadMasks(MetafileReader& r, const DibHeader& h, bool bitfields, PixelFormat& f) {
    if (bitfields) {
        if (h.headerSize == 40) {
            for (auto& m : f.masks)
                m = r.U32();
        } else {
            for (int i = 0; i < 3; ++i)
                f.masks[i] = h.masks[i];
        }
    } else if (f.bpp == 16) {
        f.masks[0] = 0x7C00;
        f.masks[1] = 0x03E0;
        f.masks[2] = 0x001F;
    } else {
        f.masks[0] = 0xFF0000;
        f.masks[1] = 0xFF00;
        f.masks[2] = 0xFF;
    }
}

// The colour table of a bitmap of 8 bits or less, filled up with black to its full size;
// with `paletteIndices` its entries are palette indices, drawn as grey levels.
std::vector<QRgb> ReadColorTable(MetafileReader& r, const DibHeader& h, bool paletteIndices) {
    std::vector<QRgb> table;
    int entries = TableEntries(h);
    for (int i = 0; i < entries; ++i) {
        if (paletteIndices) {
            int index = r.U16() & 0xFF;
            table.push_back(qRgb(index, index, index));
        } else {
            int b = r.U8(), g = r.U8(), rr = r.U8();
            if (!h.core)
                r.U8();
            table.push_back(qRgb(rr, g, b));
        }
    }
    // PixelAt indexes the table unchecked, so each value the pixel's bits can hold needs an entry:
    // index 12 finds black when only 10 colours were stored.
    table.resize(std::size_t(1) << h.bitCount, qRgb(0, 0, 0));
    return table;
}

// The leftmost pixel sits in the highest bits of a byte: at 1 bit, x = 10 is bit 5 of byte 1; at 4
// bits, x = 3 is the low half of byte 1. The row must hold the whole width.
QRgb PixelAt(const std::uint8_t* row, std::int64_t x, const PixelFormat& f) {
    switch (f.bpp) {
    case 1:
        return f.table[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case 4:
        return f.table[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
    case 8:
        return f.table[row[x]];
    case 16: {
        std::uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
        return qRgb(Expand(v, f.masks[0]), Expand(v, f.masks[1]), Expand(v, f.masks[2]));
    }
    case 24:
        return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: {
        const std::uint8_t* p = row + 4 * x;
        if (f.alpha) {
            // A premultiplied colour may not exceed its alpha, so each is capped: red 200 with
            // alpha 100 becomes 100.
            int a = p[3];
            return qRgba(std::min<int>(p[2], a), std::min<int>(p[1], a), std::min<int>(p[0], a), a);
        }
        std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
        return qRgb(Expand(v, f.masks[0]), Expand(v, f.masks[1]), Expand(v, f.masks[2]));
    }
    }
}

} // namespace

// In a packed bitmap the result is also the offset of the rows, such as 40 + 64 = 104 for 16
// colours after a 40-byte header. A table cut short gives 0 too.
std::size_t MetafileDibInfoSize(const std::uint8_t* info, std::size_t available,
                                bool paletteIndices) {
    MetafileReader r(info, available);
    DibHeader h;
    if (!ReadHeader(r, h))
        return 0;
    std::size_t size = h.headerSize + TableBytes(h, paletteIndices);
    return size <= available ? size : 0;
}

QImage DecodeMetafileDib(const std::uint8_t* info, std::size_t infoSize, const std::uint8_t* bits,
                         std::size_t bitsSize, bool paletteIndices, bool* bottomUp,
                         bool premultipliedAlpha) {
    MetafileReader r(info, infoSize);
    DibHeader h;
    if (!ReadHeader(r, h))
        return {};
    bool rowsBottomUp = h.height > 0;
    std::int64_t width = h.width;
    // Negated in 64 bits, since the lowest 32-bit height has no positive counterpart in 32.
    std::int64_t height = h.height < 0 ? -std::int64_t(h.height) : h.height;
    if (width <= 0 || height <= 0 || width * height > kMaxPixels)
        return {};
    PixelFormat f;
    f.bpp = h.bitCount;
    if (f.bpp != 1 && f.bpp != 4 && f.bpp != 8 && f.bpp != 16 && f.bpp != 24 && f.bpp != 32)
        return {};
    bool bitfields = h.compression == kBiBitfields && (f.bpp == 16 || f.bpp == 32);
    if (h.compression != kBiRgb && !bitfields)
        return {};
    // Only one of these two steps takes bytes from the reader: stored masks belong to 16 and 32
    // bits, the table to 8 and less. The Ok() test below covers both.
    ReadMasks(r, h, bitfields, f);
    if (f.bpp <= 8)
        f.table = ReadColorTable(r, h, paletteIndices);
    if (!r.Ok())
        return {};

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    std::size_t stride = std::size_t((width * f.bpp + 31) / 32) * 4;
    if (stride * std::size_t(height) > bitsSize)
        return {};
    f.alpha = premultipliedAlpha && f.bpp == 32 && !bitfields;
    QImage image(int(width), int(height),
                 f.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + std::size_t(y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(rowsBottomUp ? height - 1 - y : y)));
        for (std::int64_t x = 0; x < width; ++x)
            out[x] = PixelAt(row, x, f);
    }
    // Written only on success; after a null result the caller's value is unchanged.
    if (bottomUp)
        *bottomUp = rowsBottomUp;
    return image;
}

} // namespace tessaly
