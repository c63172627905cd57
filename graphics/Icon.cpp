#include "graphics/Icon.h"

#include "errors/Exception.h"
#include "graphics/ByteReader.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace tessaly;

namespace {

[[noreturn]] void Invalid() {
    throw EInvalidGraphic("Icon image is not valid");
}

constexpr int kStandardSize = 32;

struct IconEntry {
    int width = 0;
    int height = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

bool IsPng(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= 8 && std::equal(signature, signature + 8, data);
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// A PNG image: its size is checked in the header before Qt decodes it.
bool DecodePng(const std::uint8_t* data, std::size_t size, TIcon::TImage& image) {
    if (size < 24)
        return false;
    const std::uint32_t width = BigEndian32(data + 16);
    const std::uint32_t height = BigEndian32(data + 20);
    if (width == 0 || height == 0 || width > kMaxIconSide || height > kMaxIconSide)
        return false;
    QImage decoded;
    if (!decoded.loadFromData(data, static_cast<int>(size), "PNG"))
        return false;
    image.colour = decoded.convertToFormat(QImage::Format_ARGB32);
    image.alpha = true;
    image.bitsPerPixel = 32;
    return true;
}

// The fields of a bitmap image's info header that decoding needs.
struct DibHeader {
    std::uint32_t size = 0;
    int width = 0;
    int height = 0; // of the colour image: half of what the header gives, which counts the mask
    int bits = 0;
    std::uint32_t colorsUsed = 0;
};

// The info header, with `in` left at its end. False for a header that is not decoded: of
// another size, a size of 0 or beyond kMaxIconSide, an odd height, more than one plane,
// compressed, or of a depth other than 1, 4, 8, 24 and 32 bits.
bool ReadDibHeader(ByteReader& in, DibHeader& h) {
    h.size = in.U32();
    if (h.size != 40 && h.size != 108 && h.size != 124)
        return false;
    const std::int32_t width = in.I32();
    const std::int32_t doubleHeight = in.I32();
    const std::uint16_t planes = in.U16();
    const std::uint16_t bits = in.U16();
    const std::uint32_t compression = in.U32();
    in.Skip(12); // image size, resolutions
    h.colorsUsed = in.U32();
    if (width <= 0 || doubleHeight <= 0 || doubleHeight % 2 != 0 || width > kMaxIconSide ||
        doubleHeight / 2 > kMaxIconSide || planes > 1 || compression != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    h.width = width;
    h.height = doubleHeight / 2;
    h.bits = bits;
    in.Seek(h.size);
    return true;
}

// The colour table of a depth of 8 bits or less, as 256 colours: black past the entries the
// table gives. False when it gives more than the depth can index.
bool ReadPalette(ByteReader& in, const DibHeader& h, std::vector<QRgb>& palette) {
    const std::uint32_t entries = h.colorsUsed != 0 ? h.colorsUsed : 1u << h.bits;
    if (entries > (1u << h.bits))
        return false;
    palette.assign(256, qRgb(0, 0, 0));
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t blue = in.U8();
        const std::uint8_t green = in.U8();
        const std::uint8_t red = in.U8();
        in.U8();
        palette[i] = qRgb(red, green, blue);
    }
    return true;
}

// The colour of pixel `x` of a colour row: a palette index of 1, 4 or 8 bits (the leftmost
// pixel in a byte's high bits), blue, green, red in 24 bits, and alpha after them in 32.
QRgb DibPixel(const std::uint8_t* row, int x, int bits, const std::vector<QRgb>& palette) {
    switch (bits) {
    case 1:
        return palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case 4:
        return palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
    case 8:
        return palette[row[x]];
    case 24:
        return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default:
        return qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
    }
}

// The colour rows, stored bottom-up `rowSize` bytes apart, into `colour`.
void DecodeColourRows(const std::uint8_t* rows, std::size_t rowSize, const DibHeader& h,
                      const std::vector<QRgb>& palette, QImage& colour) {
    for (int y = 0; y < h.height; ++y) {
        const std::uint8_t* row = rows + static_cast<std::size_t>(h.height - 1 - y) * rowSize;
        QRgb* out = reinterpret_cast<QRgb*>(colour.scanLine(y));
        for (int x = 0; x < h.width; ++x)
            out[x] = DibPixel(row, x, h.bits, palette);
    }
}

// The AND mask's rows of 1 bit a pixel, stored bottom-up `rowSize` bytes apart, as one byte a
// pixel.
void DecodeMaskRows(const std::uint8_t* rows, std::size_t rowSize, const DibHeader& h,
                    std::vector<std::uint8_t>& andMask) {
    for (int y = 0; y < h.height; ++y) {
        const std::uint8_t* mask = rows + static_cast<std::size_t>(h.height - 1 - y) * rowSize;
        for (int x = 0; x < h.width; ++x)
            andMask[static_cast<std::size_t>(y) * h.width + x] =
                (mask[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

// A 32-bit image is blended by its alpha, unless its alpha is all 0: then it is an opaque one
// with a mask.
void SettleAlpha(TIcon::TImage& image) {
    if (image.bitsPerPixel != 32)
        return;
    bool anyAlpha = false;
    for (int y = 0; y < image.colour.height() && !anyAlpha; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.colour.constScanLine(y));
        anyAlpha = std::any_of(row, row + image.colour.width(),
                               [](QRgb pixel) { return qAlpha(pixel) != 0; });
    }
    image.alpha = anyAlpha;
    if (!anyAlpha)
        image.colour = image.colour.convertToFormat(QImage::Format_RGB32);
}

// A bitmap image: info header, colour table, colour rows and AND-mask rows.
bool DecodeDib(const std::uint8_t* data, std::size_t size, TIcon::TImage& image) {
    ByteReader in(data, size);
    DibHeader h;
    std::vector<QRgb> palette;
    if (!ReadDibHeader(in, h) || (h.bits <= 8 && !ReadPalette(in, h, palette)))
        return false;

    const std::size_t rowSize = (static_cast<std::size_t>(h.width) * h.bits + 31) / 32 * 4;
    const std::size_t maskRowSize = (static_cast<std::size_t>(h.width) + 31) / 32 * 4;
    const std::size_t colourStart = in.Position();
    if (in.Remaining() < rowSize * static_cast<std::size_t>(h.height))
        return false;
    const std::size_t maskStart = colourStart + rowSize * static_cast<std::size_t>(h.height);
    // A missing mask leaves the image opaque.
    const bool hasMask = size >= maskStart && size - maskStart >= maskRowSize * h.height;

    image.bitsPerPixel = h.bits;
    image.colour =
        QImage(h.width, h.height, h.bits == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.colour.isNull())
        return false;
    image.andMask.assign(static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height), 0);
    DecodeColourRows(data + colourStart, rowSize, h, palette, image.colour);
    if (hasMask)
        DecodeMaskRows(data + maskStart, maskRowSize, h, image.andMask);
    SettleAlpha(image);
    return true;
}

constexpr std::size_t kEntrySize = 16;

// One entry of the directory: the image's size in pixels (0 for 256) and where its bytes
// lie, which must be inside the file. Colour count, planes and depth are passed over: the
// image's own header decides.
IconEntry ReadEntry(ByteReader& in, std::size_t fileSize) {
    IconEntry entry;
    const std::uint8_t width = in.U8();
    const std::uint8_t height = in.U8();
    in.Skip(6);
    entry.size = in.U32();
    entry.offset = in.U32();
    entry.width = width == 0 ? 256 : width;
    entry.height = height == 0 ? 256 : height;
    if (entry.offset > fileSize || entry.size > fileSize - entry.offset)
        Invalid();
    return entry;
}

// The directory: reserved 0, type 1 (icons), the number of images, and an entry for each.
std::vector<IconEntry> ReadDirectory(const std::vector<std::uint8_t>& bytes) {
    ByteReader in(bytes.data(), bytes.size());
    const std::uint16_t reserved = in.U16();
    const std::uint16_t type = in.U16();
    const std::uint16_t count = in.U16();
    if (reserved != 0 || type != 1 || count == 0)
        Invalid();
    // The count may name more entries than the file holds: room is made for those it can.
    std::vector<IconEntry> entries;
    entries.reserve(std::min<std::size_t>(count, in.Remaining() / kEntrySize));
    for (std::uint16_t i = 0; i < count; ++i)
        entries.push_back(ReadEntry(in, bytes.size()));
    return entries;
}

int Distance(QSize pixels) {
    return std::abs(pixels.width() - kStandardSize) + std::abs(pixels.height() - kStandardSize);
}

// An image of the file with the size and depth its own header gives, before it is decoded.
struct IconCandidate {
    const std::uint8_t* data;
    std::size_t size;
    QSize pixels;
    int bitsPerPixel;
    int distance; // from 32 × 32
};

// The candidate an entry's image makes: nullopt when its header is cut short, or a bitmap's
// gives a size that is not decoded. A PNG image's size is capped just past kMaxIconSide, which
// it fails to decode at.
std::optional<IconCandidate> Candidate(const std::vector<std::uint8_t>& bytes,
                                       const IconEntry& entry) {
    const std::uint8_t* data = bytes.data() + entry.offset;
    IconCandidate candidate{data, entry.size, {}, 32, 0};
    if (IsPng(data, entry.size)) {
        if (entry.size < 24)
            return std::nullopt;
        candidate.pixels = QSize(
            static_cast<int>(std::min<std::uint32_t>(BigEndian32(data + 16), kMaxIconSide + 1)),
            static_cast<int>(std::min<std::uint32_t>(BigEndian32(data + 20), kMaxIconSide + 1)));
    } else {
        if (entry.size < 16)
            return std::nullopt;
        ByteReader header(data, entry.size, 4);
        const std::int32_t width = header.I32();
        const std::int32_t height = header.I32() / 2;
        header.U16();
        candidate.bitsPerPixel = header.U16();
        if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide)
            return std::nullopt;
        candidate.pixels = QSize(width, height);
    }
    candidate.distance = Distance(candidate.pixels);
    return candidate;
}

// The candidates, the closest to 32 × 32 first and in the directory's order among equals.
std::vector<IconCandidate> Candidates(const std::vector<std::uint8_t>& bytes,
                                      const std::vector<IconEntry>& entries) {
    std::vector<IconCandidate> candidates;
    for (const IconEntry& entry : entries) {
        if (std::optional<IconCandidate> candidate = Candidate(bytes, entry))
            candidates.push_back(*candidate);
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const IconCandidate& a, const IconCandidate& b) { return a.distance < b.distance; });
    return candidates;
}

// A candidate decoded; false when it cannot be, or comes out of another size than its header
// gave.
bool Decode(const IconCandidate& candidate, TIcon::TImage& image) {
    bool decoded = false;
    try {
        decoded = IsPng(candidate.data, candidate.size)
                      ? DecodePng(candidate.data, candidate.size, image)
                      : DecodeDib(candidate.data, candidate.size, image);
    } catch (const EReadError&) {
        decoded = false;
    }
    return decoded && image.colour.size() == candidate.pixels;
}

// The closest candidates decoded: the first image of each depth of the first size that
// decodes. A file can name the same bytes any number of times: decoding stops after
// kMaxAttempts.
std::vector<TIcon::TImage> DecodeClosest(const std::vector<IconCandidate>& candidates) {
    constexpr int kMaxAttempts = 64;
    std::vector<TIcon::TImage> images;
    QSize chosen;
    int attempts = 0;
    for (const IconCandidate& candidate : candidates) {
        if (attempts == kMaxAttempts)
            break;
        if (chosen.isValid() && candidate.pixels != chosen) {
            if (candidate.distance > Distance(chosen))
                break;
            continue;
        }
        if (std::any_of(images.begin(), images.end(), [&](const TIcon::TImage& image) {
                return image.bitsPerPixel == candidate.bitsPerPixel;
            }))
            continue;
        ++attempts;
        TIcon::TImage image;
        if (!Decode(candidate, image))
            continue;
        chosen = candidate.pixels;
        images.push_back(std::move(image));
    }
    return images;
}

} // namespace

int TIcon::Width() const {
    return images_.empty() ? 0 : images_.front().colour.width();
}

int TIcon::Height() const {
    return images_.empty() ? 0 : images_.front().colour.height();
}

int TIcon::BitsPerPixel() const {
    const TImage* image = Pick(32);
    return image ? image->bitsPerPixel : 0;
}

void TIcon::LoadFromBytes(std::vector<std::uint8_t> bytes) {
    std::vector<TImage> images = DecodeClosest(Candidates(bytes, ReadDirectory(bytes)));
    if (images.empty())
        Invalid();
    images_ = std::move(images);
}

const TIcon::TImage* TIcon::Pick(int displayBitsPerPixel) const {
    const TImage* best = nullptr;
    for (const TImage& image : images_) {
        if (!best) {
            best = &image;
            continue;
        }
        const bool fits = image.bitsPerPixel <= displayBitsPerPixel;
        const bool bestFits = best->bitsPerPixel <= displayBitsPerPixel;
        if (fits && (!bestFits || image.bitsPerPixel > best->bitsPerPixel))
            best = &image;
        else if (!fits && !bestFits && image.bitsPerPixel < best->bitsPerPixel)
            best = &image;
    }
    return best;
}

void TIcon::Paint(QImage& target, const QRect& rect, int displayBitsPerPixel) {
    const TImage* image = Pick(displayBitsPerPixel);
    if (!image || rect.width() <= 0 || rect.height() <= 0)
        return;
    const QRect area = QRect(rect.topLeft(), image->colour.size()) & rect & target.rect();
    if (area.isEmpty())
        return;
    const int width = image->colour.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int sy = y - rect.top();
        const QRgb* in = reinterpret_cast<const QRgb*>(image->colour.constScanLine(sy));
        QRgb* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const int sx = x - rect.left();
            const QRgb c = in[sx];
            if (image->alpha) {
                const int a = qAlpha(c);
                const QRgb d = out[x];
                auto mix = [a](int s, int t) { return (s * a + t * (255 - a) + 127) / 255; };
                out[x] =
                    qRgb(mix(qRed(c), qRed(d)), mix(qGreen(c), qGreen(d)), mix(qBlue(c), qBlue(d)));
            } else if (image->andMask[static_cast<std::size_t>(sy) * width + sx]) {
                out[x] = 0xff000000u | ((out[x] ^ c) & 0xffffffu);
            } else {
                out[x] = 0xff000000u | (c & 0xffffffu);
            }
        }
    }
}
