#include "graphics/BmpReader.h"

#include "errors/Exception.h"
#include "graphics/ByteReader.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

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
bool MakeChannel(std::uint32_t mask, TBmpChannel& channel) {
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
std::uint8_t TBmpChannel::ScaleValue(std::uint64_t value) const {
    const std::uint64_t largest = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + largest / 2) / largest);
}

void TBmpChannel::Prepare() {
    table.clear();
    if (bits == 0 || bits > 16)
        return;
    table.resize(std::size_t{1} << bits);
    for (std::size_t value = 0; value < table.size(); ++value)
        table[value] = ScaleValue(value);
}

TBmpImage TBmpImage::Read(std::vector<std::uint8_t> bytes) {
    const std::uint64_t fileSize = bytes.size();
    return Parse(std::move(bytes), fileSize);
}

TBmpImage TBmpImage::Open(std::shared_ptr<const TPictureFile> file) {
    // The headers and the colour table lie at the start; a longer table than the start holds
    // is read with the whole file.
    constexpr std::size_t kStart = 64 * 1024;
    std::vector<std::uint8_t> start(
        static_cast<std::size_t>(std::min<std::uint64_t>(kStart, file->Size())));
    start.resize(file->ReadAt(0, start.data(), start.size()));
    const bool whole = start.size() == file->Size();
    try {
        TBmpImage image = Parse(std::move(start), file->Size());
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

// `bytes` is the whole file, or its start when the file is read again for its rows; `fileSize`
// is the whole file's size.
TBmpImage TBmpImage::Parse(std::vector<std::uint8_t> bytes, std::uint64_t fileSize) {
    TBmpImage image;
    TByteReader in(bytes.data(), bytes.size());

    // File header.
    const std::uint8_t b = in.U8();
    const std::uint8_t m = in.U8();
    if (b != 'B' || m != 'M')
        Invalid();
    in.U32(); // file size: often wrong, never needed
    in.U16(); // reserved
    in.U16();
    const std::uint32_t dataOffset = in.U32();

    // Info header.
    const std::uint32_t headerSize = in.U32();
    const bool os2Core = headerSize == 12;
    const bool os2 = os2Core || headerSize == 16 || headerSize == 64;
    if (!os2 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        Invalid();

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[3] = {0, 0, 0};
    if (os2Core) {
        width = in.U16();
        height = in.U16();
        planes = in.U16();
        image.bitsPerPixel_ = in.U16();
    } else {
        width = in.I32();
        height = in.I32();
        planes = in.U16();
        image.bitsPerPixel_ = in.U16();
        if (headerSize >= 40) {
            compression = in.U32();
            in.U32(); // image size: often 0 or wrong; the rows are counted from the width
            in.U32(); // resolutions
            in.U32();
            colorsUsed = in.U32();
            in.U32(); // important colours
        }
        if (!os2 && headerSize >= 52) {
            for (auto& mask : masks)
                mask = in.U32();
        }
    }
    in.Seek(kFileHeaderSize);
    in.Skip(headerSize);

    // What the fields say must go together.
    if (planes != 1)
        Invalid();
    if (width <= 0 || height == 0)
        Invalid();
    image.topDown_ = height < 0;
    height = std::llabs(height);
    if (width > kMaxBmpSide || height > kMaxBmpSide || width * height > kMaxBmpPixels)
        Invalid();
    image.width_ = static_cast<int>(width);
    image.height_ = static_cast<int>(height);

    const int bpp = image.bitsPerPixel_;
    switch (compression) {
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
        if (os2 || (bpp != 16 && bpp != 32))
            Invalid();
        break;
    default:
        Invalid();
    }
    const bool rle = compression == kRle8 || compression == kRle4;
    if (rle && image.topDown_)
        Invalid();
    image.compression_ = compression;

    // Masks follow a 40-byte header; larger headers hold them.
    if ((compression == kBitFields || compression == kAlphaBitFields) && headerSize == 40) {
        for (auto& mask : masks)
            mask = in.U32();
        if (compression == kAlphaBitFields)
            in.U32(); // alpha: not drawn
    }
    if (compression == kRgb && bpp == 16) {
        masks[0] = 0x7c00;
        masks[1] = 0x03e0;
        masks[2] = 0x001f;
    } else if (compression == kRgb && bpp == 32) {
        masks[0] = 0xff0000;
        masks[1] = 0x00ff00;
        masks[2] = 0x0000ff;
    }
    if (!MakeChannel(masks[0], image.red_) || !MakeChannel(masks[1], image.green_) ||
        !MakeChannel(masks[2], image.blue_))
        Invalid();
    image.red_.Prepare();
    image.green_.Prepare();
    image.blue_.Prepare();

    // Colour table.
    const std::size_t tableStart = in.Position();
    std::size_t tableEnd = tableStart;
    if (bpp <= 8) {
        const std::size_t entrySize = os2Core ? 3 : 4;
        const std::uint32_t maxEntries = 1u << bpp;
        // More colours than the depth can index, and more than the whole file holds.
        if (colorsUsed > maxEntries && std::uint64_t{colorsUsed} * entrySize > fileSize)
            Invalid();
        std::size_t entries = colorsUsed != 0 ? colorsUsed : maxEntries;
        // A data offset inside the table cuts the table short there.
        if (dataOffset > tableStart && dataOffset < tableStart + entries * entrySize)
            entries = (dataOffset - tableStart) / entrySize;
        tableEnd = tableStart + entries * entrySize;
        image.palette_.assign(256, 0xff000000);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t blue = in.U8();
            const std::uint8_t green = in.U8();
            const std::uint8_t red = in.U8();
            if (entrySize == 4)
                in.U8();
            if (i < maxEntries)
                image.palette_[i] = qRgb(red, green, blue);
        }
    }

    image.pixelOffset_ = dataOffset >= tableStart ? dataOffset : tableEnd;
    image.rowSize_ =
        (static_cast<std::size_t>(image.width_) * static_cast<std::size_t>(bpp) + 31) / 32 * 4;
    image.bytes_ = std::move(bytes);

    if (rle) {
        image.coding_ = Coding::Rle;
        image.DecodeRle();
    } else if (bpp <= 8) {
        image.coding_ = Coding::Indexed;
    } else if (bpp == 24) {
        image.coding_ = Coding::Bgr24;
    } else if (bpp == 16) {
        image.coding_ = Coding::Masked16;
        image.lookup16_.resize(65536);
        for (std::uint32_t pixel = 0; pixel < 65536; ++pixel)
            image.lookup16_[pixel] =
                qRgb(image.red_.Scale(pixel), image.green_.Scale(pixel), image.blue_.Scale(pixel));
    } else {
        image.coding_ = Coding::Masked32;
    }
    return image;
}

// RLE8 and RLE4: pairs of (count, index) runs, and escapes after a count of 0: 0 ends the
// line, 1 ends the picture, 2 moves right and up by the next two bytes, 3..255 give that many
// indices stored as they are (padded to an even number of bytes). Rows are stored bottom-up.
// Runs that pass the end of a row are cut there; everything the data does not reach keeps
// index 0.
void TBmpImage::DecodeRle() {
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

const std::uint8_t* TBmpImage::RowBytes(int y) const {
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

void TBmpImage::SampleRow(int y, const int* columns, int count, QRgb* out) const {
    if (coding_ == Coding::Rle) {
        const std::uint8_t* row = indices_.data() + static_cast<std::size_t>(y) * width_;
        for (int i = 0; i < count; ++i)
            out[i] = palette_[row[columns[i]]];
        return;
    }
    const std::uint8_t* row = RowBytes(y);
    switch (coding_) {
    case Coding::Indexed:
        switch (bitsPerPixel_) {
        case 8:
            for (int i = 0; i < count; ++i)
                out[i] = palette_[row[columns[i]]];
            break;
        case 4:
            for (int i = 0; i < count; ++i) {
                const int c = columns[i];
                out[i] = palette_[(row[c >> 1] >> ((c & 1) ? 0 : 4)) & 15];
            }
            break;
        case 2:
            for (int i = 0; i < count; ++i) {
                const int c = columns[i];
                out[i] = palette_[(row[c >> 2] >> (6 - 2 * (c & 3))) & 3];
            }
            break;
        default:
            for (int i = 0; i < count; ++i) {
                const int c = columns[i];
                out[i] = palette_[(row[c >> 3] >> (7 - (c & 7))) & 1];
            }
            break;
        }
        break;
    case Coding::Bgr24:
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = row + static_cast<std::size_t>(columns[i]) * 3;
            out[i] = qRgb(p[2], p[1], p[0]);
        }
        break;
    case Coding::Masked16:
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* p = row + static_cast<std::size_t>(columns[i]) * 2;
            out[i] = lookup16_[static_cast<std::size_t>(p[0] | (p[1] << 8))];
        }
        break;
    case Coding::Masked32:
        if (red_.mask == 0xff0000 && green_.mask == 0xff00 && blue_.mask == 0xff) {
            for (int i = 0; i < count; ++i)
                out[i] =
                    0xff000000u |
                    (LittleEndian32(row + static_cast<std::size_t>(columns[i]) * 4) & 0xffffffu);
        } else {
            for (int i = 0; i < count; ++i) {
                const std::uint32_t pixel =
                    LittleEndian32(row + static_cast<std::size_t>(columns[i]) * 4);
                out[i] = qRgb(red_.Scale(pixel), green_.Scale(pixel), blue_.Scale(pixel));
            }
        }
        break;
    case Coding::Rle:
        break;
    }
}
