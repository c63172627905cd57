#include "graphics/BmpReader.h"

#include "errors/Exception.h"
#include "graphics/ByteReader.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace tessaly {

namespace {

[[noreturn]] void Invalid() {
    throw EInvalidGraphic("Bitmap image is not valid");
}

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

constexpr std::size_t kFileHeaderSize = 14;

// A channel for `mask`; false when the mask's bits are not contiguous.
bool MakeChannel(std::uint32_t mask, BmpChannel& channel) {
    channel = {};
    if (mask == 0)
        return true;
    const int shift = std::countr_zero(mask);
    const std::uint32_t bits = mask >> shift;
    if ((bits & (bits + 1)) != 0)
        return false;
    channel.mask = mask;
    channel.shift = shift;
    channel.bits = std::popcount(bits);
    return true;
}

std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

// A channel of n bits scales its value v to round(v · 255 / (2^n - 1)), so its largest value
// becomes 255 whatever its width.
std::uint8_t BmpChannel::ScaleValue(std::uint64_t value) const {
    const std::uint64_t largest = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + largest / 2) / largest);
}

void BmpChannel::Prepare() {
    table.clear();
    if (bits == 0 || bits > 16)
        return;
    table.resize(std::size_t{1} << bits);
    for (std::size_t value = 0; value < table.size(); ++value)
        table[value] = ScaleValue(value);
}

BmpImage BmpImage::Read(std::vector<std::uint8_t> bytes) {
    const std::uint64_t fileSize = bytes.size();
    return Parse(std::move(bytes), fileSize);
}

BmpImage BmpImage::Open(std::shared_ptr<const PictureFile> file) {
    // The headers and the colour table lie at the start; a longer table than the start holds
    // is read with the whole file.
    constexpr std::size_t kStart = 64 * 1024;
    std::vector<std::uint8_t> start(
        static_cast<std::size_t>(std::min<std::uint64_t>(kStart, file->Size())));
    start.resize(file->ReadAt(0, start.data(), start.size()));
    const bool whole = start.size() == file->Size();
    try {
        BmpImage image = Parse(std::move(start), file->Size());
        if (whole || image.coding_ == Coding::Rle)
            return whole ? image : Read(file->ReadAll());
        image.file_ = std::move(file);
        return image;
    } catch (const EReadError&) {
        if (whole)
            throw;
        return Read(file->ReadAll());
    }
}

namespace {

// The fields of the info header that the rest of the file depends on.
struct InfoHeader {
    std::uint32_t size = 0;
    bool os2Core = false; // OS/2 1.x: 16-bit sizes, 3-byte colour table entries
    bool os2 = false;     // any OS/2 header, whose compression numbers mean other codings
    std::int64_t width = 0;
    std::int64_t height = 0; // below 0: rows stored top-down
    std::uint32_t planes = 0;
    int bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[3] = {0, 0, 0}; // red, green, blue
};

// The file header: the "BM" signature and where the pixel data starts.
std::uint32_t ReadFileHeader(ByteReader& in) {
    const std::uint8_t b = in.U8();
    const std::uint8_t m = in.U8();
    if (b != 'B' || m != 'M')
        Invalid();
    in.U32(); // file size: often wrong, never needed
    in.U16(); // reserved
    in.U16();
    return in.U32();
}

// The info header, of any size the format knows; `in` is left at its end.
InfoHeader ReadInfoHeader(ByteReader& in) {
    InfoHeader h;
    h.size = in.U32();
    h.os2Core = h.size == 12;
    h.os2 = h.os2Core || h.size == 16 || h.size == 64;
    if (!h.os2 && h.size != 40 && h.size != 52 && h.size != 56 && h.size != 108 && h.size != 124)
        Invalid();
    if (h.os2Core) {
        h.width = in.U16();
        h.height = in.U16();
        h.planes = in.U16();
        h.bitsPerPixel = in.U16();
    } else {
        h.width = in.I32();
        h.height = in.I32();
        h.planes = in.U16();
        h.bitsPerPixel = in.U16();
        if (h.size >= 40) {
            h.compression = in.U32();
            in.U32(); // image size: often 0 or wrong; the rows are counted from the width
            in.U32(); // resolutions
            in.U32();
            h.colorsUsed = in.U32();
            in.U32(); // important colours
        }
        if (!h.os2 && h.size >= 52) {
            for (auto& mask : h.masks)
                mask = in.U32();
        }
    }
    in.Seek(kFileHeaderSize);
    in.Skip(h.size);
    return h;
}

// One plane, and a size inside the limits.
void CheckPlanesAndSize(const InfoHeader& h) {
    if (h.planes != 1)
        Invalid();
    if (h.width <= 0 || h.height == 0)
        Invalid();
    const std::int64_t rows = std::llabs(h.height);
    if (h.width > kMaxBmpSide || rows > kMaxBmpSide || h.width * rows > kMaxBmpPixels)
        Invalid();
}

bool IsRle(std::uint32_t compression) {
    return compression == kRle8 || compression == kRle4;
}

// A compression that goes with the depth; RLE rows only bottom-up.
void CheckCompression(const InfoHeader& h) {
    const int bpp = h.bitsPerPixel;
    switch (h.compression) {
    case kRgb:
        if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
            Invalid();
        break;
    case kRle8:
        if (bpp != 8)
            Invalid();
        break;
    case kRle4:
        if (bpp != 4)
            Invalid();
        break;
    case kBitFields:
    case kAlphaBitFields:
        // In an OS/2 header these numbers mean Huffman and RLE24 coding, which are not read.
        if (h.os2 || (bpp != 16 && bpp != 32))
            Invalid();
        break;
    default:
        Invalid();
    }
    if (IsRle(h.compression) && h.height < 0)
        Invalid();
}

// The channel masks: after a 40-byte header (followed by an alpha mask, which is not drawn),
// held by the larger headers, or the 5-5-5 and 8-8-8 of uncompressed 16 and 32-bit pixels.
void ReadMasks(ByteReader& in, InfoHeader& h) {
    const bool bitFields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    if (bitFields && h.size == 40) {
        for (auto& mask : h.masks)
            mask = in.U32();
        if (h.compression == kAlphaBitFields)
            in.U32();
    }
    if (h.compression == kRgb && h.bitsPerPixel == 16) {
        h.masks[0] = 0x7c00;
        h.masks[1] = 0x03e0;
        h.masks[2] = 0x001f;
    } else if (h.compression == kRgb && h.bitsPerPixel == 32) {
        h.masks[0] = 0xff0000;
        h.masks[1] = 0x00ff00;
        h.masks[2] = 0x0000ff;
    }
}

// The red, green and blue channels of the masks, ready to scale; the masks must be contiguous.
void MakeChannels(const InfoHeader& h, BmpChannel& red, BmpChannel& green, BmpChannel& blue) {
    if (!MakeChannel(h.masks[0], red) || !MakeChannel(h.masks[1], green) ||
        !MakeChannel(h.masks[2], blue))
        Invalid();
    red.Prepare();
    green.Prepare();
    blue.Prepare();
}

// The colour table of a picture of 8 bits or less, from `in`'s position, into the 256 entries
// of `palette` (black past what the table gives). Returns where the table ends; a data offset
// inside it cuts it short there.
std::size_t ReadColorTable(ByteReader& in, const InfoHeader& h, std::uint32_t dataOffset,
                           std::uint64_t fileSize, std::vector<QRgb>& palette) {
    const std::size_t tableStart = in.Position();
    const std::size_t entrySize = h.os2Core ? 3 : 4;
    const std::uint32_t maxEntries = 1u << h.bitsPerPixel;
    // More colours than the depth can index, and more than the whole file holds.
    if (h.colorsUsed > maxEntries && std::uint64_t{h.colorsUsed} * entrySize > fileSize)
        Invalid();
    std::size_t entries = h.colorsUsed != 0 ? h.colorsUsed : maxEntries;
    if (dataOffset > tableStart && dataOffset < tableStart + entries * entrySize)
        entries = (dataOffset - tableStart) / entrySize;
    palette.assign(256, 0xff000000);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t blue = in.U8();
        const std::uint8_t green = in.U8();
        const std::uint8_t red = in.U8();
        if (entrySize == 4)
            in.U8();
        if (i < maxEntries)
            palette[i] = qRgb(red, green, blue);
    }
    return tableStart + entries * entrySize;
}

BmpImage::Coding CodingOf(std::uint32_t compression, int bitsPerPixel) {
    if (IsRle(compression))
        return BmpImage::Coding::Rle;
    if (bitsPerPixel <= 8)
        return BmpImage::Coding::Indexed;
    if (bitsPerPixel == 24)
        return BmpImage::Coding::Bgr24;
    return bitsPerPixel == 16 ? BmpImage::Coding::Masked16 : BmpImage::Coding::Masked32;
}

} // namespace

// `bytes` is the whole file, or its start when the file is read again for its rows; `fileSize`
// is the whole file's size.
BmpImage BmpImage::Parse(std::vector<std::uint8_t> bytes, std::uint64_t fileSize) {
    ByteReader in(bytes.data(), bytes.size());
    const std::uint32_t dataOffset = ReadFileHeader(in);
    InfoHeader header = ReadInfoHeader(in);
    CheckPlanesAndSize(header);
    CheckCompression(header);

    BmpImage image;
    image.width_ = static_cast<int>(header.width);
    image.height_ = static_cast<int>(std::llabs(header.height));
    image.topDown_ = header.height < 0;
    image.bitsPerPixel_ = header.bitsPerPixel;
    image.compression_ = header.compression;
    ReadMasks(in, header);
    MakeChannels(header, image.red_, image.green_, image.blue_);
    const std::size_t tableStart = in.Position();
    const std::size_t tableEnd =
        header.bitsPerPixel <= 8 ? ReadColorTable(in, header, dataOffset, fileSize, image.palette_)
                                 : tableStart;

    image.pixelOffset_ = dataOffset >= tableStart ? dataOffset : tableEnd;
    // Rows are padded to whole 32-bit words.
    const std::size_t rowBits =
        static_cast<std::size_t>(image.width_) * static_cast<std::size_t>(image.bitsPerPixel_);
    image.rowSize_ = (rowBits + 31) / 32 * 4;
    image.bytes_ = std::move(bytes);
    image.coding_ = CodingOf(image.compression_, image.bitsPerPixel_);
    if (image.coding_ == Coding::Rle)
        image.DecodeRle();
    else if (image.coding_ == Coding::Masked16 &&
             static_cast<std::int64_t>(image.width_) * image.height_ >= kLookup16Size)
        image.MakeLookup16();
    return image;
}

// The colour of every 16-bit pixel value.
void BmpImage::MakeLookup16() {
    lookup16_.resize(kLookup16Size);
    for (std::uint32_t pixel = 0; pixel < kLookup16Size; ++pixel)
        lookup16_[pixel] = qRgb(red_.Scale(pixel), green_.Scale(pixel), blue_.Scale(pixel));
}

// RLE8 and RLE4: pairs of (count, index) runs, and escapes after a count of 0: 0 ends the
// line, 1 ends the picture, 2 moves right and up by the next two bytes, 3..255 give that many
// indices stored as they are (padded to an even number of bytes). Rows are stored bottom-up.
// Runs that pass the end of a row are cut there; everything the data does not reach keeps
// index 0.
void BmpImage::DecodeRle() {
    const std::size_t width = static_cast<std::size_t>(width_);
    indices_.assign(width * static_cast<std::size_t>(height_), 0);
    const bool four = compression_ == kRle4;
    const std::uint8_t* data = bytes_.data();
    const std::size_t size = bytes_.size();
    std::size_t p = pixelOffset_;
    int x = 0;
    int row = 0; // counted from the bottom
    auto put = [&](std::uint8_t index) {
        if (x < width_) {
            indices_[static_cast<std::size_t>(height_ - 1 - row) * width +
                     static_cast<std::size_t>(x)] = index;
            ++x;
        }
    };
    while (row < height_ && p < size && size - p >= 2) {
        const std::uint8_t count = data[p];
        const std::uint8_t code = data[p + 1];
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < width_; ++i)
                put(four ? static_cast<std::uint8_t>((i & 1) ? (code & 15) : (code >> 4)) : code);
            continue;
        }
        if (code == 0) {
            x = 0;
            ++row;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (size - p < 2)
                break;
            x = std::min(width_, x + data[p]);
            row += data[p + 1];
            p += 2;
        } else {
            const std::size_t stored = four ? (code + 1u) / 2u : code;
            for (int i = 0; i < code; ++i) {
                const std::size_t at =
                    p + (four ? static_cast<std::size_t>(i / 2) : static_cast<std::size_t>(i));
                if (at >= size)
                    break;
                put(four ? static_cast<std::uint8_t>((i & 1) ? (data[at] & 15) : (data[at] >> 4))
                         : data[at]);
            }
            p += stored + (stored & 1);
        }
    }
}

const std::uint8_t* BmpImage::RowBytes(int y) const {
    const std::size_t fileRow = static_cast<std::size_t>(topDown_ ? y : height_ - 1 - y);
    const std::size_t start = pixelOffset_ + fileRow * rowSize_;
    if (file_) {
        partialRow_.resize(rowSize_);
        const std::size_t read = file_->ReadAt(start, partialRow_.data(), rowSize_);
        std::fill(partialRow_.begin() + static_cast<std::ptrdiff_t>(read), partialRow_.end(), 0);
        return partialRow_.data();
    }
    const std::size_t size = bytes_.size();
    if (start <= size && size - start >= rowSize_)
        return bytes_.data() + start;
    partialRow_.assign(rowSize_, 0);
    if (start < size)
        std::memcpy(partialRow_.data(), bytes_.data() + start, size - start);
    return partialRow_.data();
}

namespace {

// Palette colours of pixels of 1, 2, 4 or 8 bits, the leftmost pixel in a byte's high bits.
void SampleIndexed(const std::uint8_t* row, int bitsPerPixel, const std::vector<QRgb>& palette,
                   const int* columns, int count, QRgb* out) {
    switch (bitsPerPixel) {
    case 8:
        for (int i = 0; i < count; ++i)
            out[i] = palette[row[columns[i]]];
        break;
    case 4:
        for (int i = 0; i < count; ++i) {
            const int c = columns[i];
            out[i] = palette[(row[c >> 1] >> ((c & 1) ? 0 : 4)) & 15];
        }
        break;
    case 2:
        for (int i = 0; i < count; ++i) {
            const int c = columns[i];
            out[i] = palette[(row[c >> 2] >> (6 - 2 * (c & 3))) & 3];
        }
        break;
    default:
        for (int i = 0; i < count; ++i) {
            const int c = columns[i];
            out[i] = palette[(row[c >> 3] >> (7 - (c & 7))) & 1];
        }
        break;
    }
}

// Pixels of 24 bits, stored blue, green, red.
void SampleBgr24(const std::uint8_t* row, const int* columns, int count, QRgb* out) {
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = row + static_cast<std::size_t>(columns[i]) * 3;
        out[i] = qRgb(p[2], p[1], p[0]);
    }
}

// Pixels of 16 bits, through the colour of every pixel value when the picture made that table,
// else through the channels.
void SampleMasked16(const std::uint8_t* row, const std::vector<QRgb>& lookup, const BmpChannel& red,
                    const BmpChannel& green, const BmpChannel& blue, const int* columns, int count,
                    QRgb* out) {
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = row + static_cast<std::size_t>(columns[i]) * 2;
        const std::uint32_t pixel = static_cast<std::uint32_t>(p[0] | (p[1] << 8));
        out[i] = lookup.empty() ? qRgb(red.Scale(pixel), green.Scale(pixel), blue.Scale(pixel))
                                : lookup[pixel];
    }
}

// Pixels of 32 bits through the channels; the usual 8-8-8 masks are copied as they are.
void SampleMasked32(const std::uint8_t* row, const BmpChannel& red, const BmpChannel& green,
                    const BmpChannel& blue, const int* columns, int count, QRgb* out) {
    if (red.mask == 0xff0000 && green.mask == 0xff00 && blue.mask == 0xff) {
        for (int i = 0; i < count; ++i)
            out[i] = 0xff000000u |
                     (LittleEndian32(row + static_cast<std::size_t>(columns[i]) * 4) & 0xffffffu);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const std::uint32_t pixel = LittleEndian32(row + static_cast<std::size_t>(columns[i]) * 4);
        out[i] = qRgb(red.Scale(pixel), green.Scale(pixel), blue.Scale(pixel));
    }
}

} // namespace

void BmpImage::SampleRow(int y, const int* columns, int count, QRgb* out) const {
    if (coding_ == Coding::Rle) {
        // One palette index a byte, decoded at loading.
        const std::uint8_t* row = indices_.data() + static_cast<std::size_t>(y) * width_;
        SampleIndexed(row, 8, palette_, columns, count, out);
        return;
    }
    const std::uint8_t* row = RowBytes(y);
    switch (coding_) {
    case Coding::Indexed:
        SampleIndexed(row, bitsPerPixel_, palette_, columns, count, out);
        break;
    case Coding::Bgr24:
        SampleBgr24(row, columns, count, out);
        break;
    case Coding::Masked16:
        SampleMasked16(row, lookup16_, red_, green_, blue_, columns, count, out);
        break;
    case Coding::Masked32:
        SampleMasked32(row, red_, green_, blue_, columns, count, out);
        break;
    case Coding::Rle:
        break;
    }
}

} // namespace tessaly
