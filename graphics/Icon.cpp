#include "graphics/Icon.h"

#include "errors/Exception.h"
#include "graphics/ByteReader.h"

#include <algorithm>
#include <cstdlib>

namespace {

[[noreturn]] void Invalid() {
    throw EInvalidGraphic("Icon image is not valid");
}

constexpr int kStandardSize = 32;

struct TEntry {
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

// A bitmap image: info header, colour table, colour rows and AND-mask rows, both bottom-up.
// The header's height counts both halves.
bool DecodeDib(const std::uint8_t* data, std::size_t size, TIcon::TImage& image) {
    TByteReader in(data, size);
    const std::uint32_t headerSize = in.U32();
    if (headerSize != 40 && headerSize != 108 && headerSize != 124)
        return false;
    const std::int32_t width = in.I32();
    const std::int32_t doubleHeight = in.I32();
    const std::uint16_t planes = in.U16();
    const std::uint16_t bits = in.U16();
    const std::uint32_t compression = in.U32();
    in.Skip(12); // image size, resolutions
    const std::uint32_t colorsUsed = in.U32();
    if (width <= 0 || doubleHeight <= 0 || doubleHeight % 2 != 0 || width > kMaxIconSide ||
        doubleHeight / 2 > kMaxIconSide || planes > 1 || compression != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    const int height = doubleHeight / 2;
    in.Seek(headerSize);

    std::vector<QRgb> palette;
    if (bits <= 8) {
        const std::uint32_t entries = colorsUsed != 0 ? colorsUsed : 1u << bits;
        if (entries > (1u << bits))
            return false;
        palette.assign(256, qRgb(0, 0, 0));
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint8_t blue = in.U8();
            const std::uint8_t green = in.U8();
            const std::uint8_t red = in.U8();
            in.U8();
            palette[i] = qRgb(red, green, blue);
        }
    }

    const std::size_t rowSize = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    const std::size_t maskRowSize = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    const std::size_t colourStart = in.Position();
    if (in.Remaining() < rowSize * static_cast<std::size_t>(height))
        return false;
    const std::size_t maskStart = colourStart + rowSize * static_cast<std::size_t>(height);
    // A missing mask leaves the image opaque.
    const bool hasMask = size >= maskStart && size - maskStart >= maskRowSize * height;

    image.bitsPerPixel = bits;
    image.colour = QImage(width, height, bits == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.colour.isNull())
        return false;
    image.andMask.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row =
            data + colourStart + static_cast<std::size_t>(height - 1 - y) * rowSize;
        const std::uint8_t* mask =
            hasMask ? data + maskStart + static_cast<std::size_t>(height - 1 - y) * maskRowSize
                    : nullptr;
        QRgb* out = reinterpret_cast<QRgb*>(image.colour.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                break;
            case 8:
                out[x] = palette[row[x]];
                break;
            case 24:
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            default:
                out[x] = qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
                anyAlpha = anyAlpha || row[4 * x + 3] != 0;
                break;
            }
            if (mask)
                image.andMask[static_cast<std::size_t>(y) * width + x] =
                    (mask[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    if (bits == 32) {
        image.alpha = anyAlpha;
        // A 32-bit image whose alpha is all 0 is an opaque one with a mask.
        if (!anyAlpha)
            image.colour = image.colour.convertToFormat(QImage::Format_RGB32);
    }
    return true;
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
    TByteReader in(bytes.data(), bytes.size());
    const std::uint16_t reserved = in.U16();
    const std::uint16_t type = in.U16();
    const std::uint16_t count = in.U16();
    if (reserved != 0 || type != 1 || count == 0)
        Invalid();
    std::vector<TEntry> entries(count);
    for (TEntry& entry : entries) {
        const std::uint8_t width = in.U8();
        const std::uint8_t height = in.U8();
        in.Skip(6); // colour count, reserved, planes, bit count: the image's header decides
        entry.size = in.U32();
        entry.offset = in.U32();
        entry.width = width == 0 ? 256 : width;
        entry.height = height == 0 ? 256 : height;
        if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset)
            Invalid();
    }

    // The size and depth each image's own header gives, without decoding it.
    struct TCandidate {
        const std::uint8_t* data;
        std::size_t size;
        QSize pixels;
        int bitsPerPixel;
        int distance;
    };
    std::vector<TCandidate> candidates;
    for (const TEntry& entry : entries) {
        const std::uint8_t* data = bytes.data() + entry.offset;
        TCandidate candidate{data, entry.size, {}, 32, 0};
        if (IsPng(data, entry.size)) {
            if (entry.size < 24)
                continue;
            candidate.pixels = QSize(
                static_cast<int>(std::min<std::uint32_t>(BigEndian32(data + 16), kMaxIconSide + 1)),
                static_cast<int>(
                    std::min<std::uint32_t>(BigEndian32(data + 20), kMaxIconSide + 1)));
        } else {
            if (entry.size < 16)
                continue;
            TByteReader header(data, entry.size, 4);
            const std::int32_t width = header.I32();
            const std::int32_t height = header.I32() / 2;
            header.U16();
            candidate.bitsPerPixel = header.U16();
            if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide)
                continue;
            candidate.pixels = QSize(width, height);
        }
        candidate.distance = std::abs(candidate.pixels.width() - kStandardSize) +
                             std::abs(candidate.pixels.height() - kStandardSize);
        candidates.push_back(candidate);
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const TCandidate& a, const TCandidate& b) { return a.distance < b.distance; });

    // Decode the closest ones: the first image of each depth of the first size that decodes.
    // A file can name the same bytes any number of times: decoding stops after kMaxAttempts.
    constexpr int kMaxAttempts = 64;
    std::vector<TImage> images;
    QSize chosen;
    int attempts = 0;
    for (const TCandidate& candidate : candidates) {
        if (attempts == kMaxAttempts)
            break;
        if (chosen.isValid() && candidate.pixels != chosen) {
            if (candidate.distance > std::abs(chosen.width() - kStandardSize) +
                                         std::abs(chosen.height() - kStandardSize))
                break;
            continue;
        }
        if (std::any_of(images.begin(), images.end(), [&](const TImage& image) {
                return image.bitsPerPixel == candidate.bitsPerPixel;
            }))
            continue;
        ++attempts;
        TImage image;
        bool decoded = false;
        try {
            decoded = IsPng(candidate.data, candidate.size)
                          ? DecodePng(candidate.data, candidate.size, image)
                          : DecodeDib(candidate.data, candidate.size, image);
        } catch (const EReadError&) {
            decoded = false;
        }
        if (!decoded || image.colour.size() != candidate.pixels)
            continue;
        chosen = candidate.pixels;
        images.push_back(std::move(image));
    }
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

void TIcon::Draw(QImage& target, const QRect& rect, int displayBitsPerPixel) {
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
