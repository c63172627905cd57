#pragma once
// Little helpers for tests that build picture files byte by byte.

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

inline std::uint32_t Get32(const Bytes& in, std::size_t at) {
    return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (std::uint32_t{in[at + 3]} << 24);
}

// A bitmap file with a 40-byte info header; `colours` become the colour table (B, G, R, 0),
// `extra` follows the header (masks), `pixels` are the rows as stored.
struct BmpFields {
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<QRgb> colours;
    std::vector<std::uint32_t> extra;
    Bytes pixels;
};

inline Bytes MakeBmp(const BmpFields& f) {
    const std::uint32_t offset =
        54 + static_cast<std::uint32_t>(4 * (f.colours.size() + f.extra.size()));
    Bytes out = {'B', 'M'};
    Put32(out, offset + static_cast<std::uint32_t>(f.pixels.size()));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(f.width));
    Put32(out, static_cast<std::uint32_t>(f.height));
    Put16(out, f.planes);
    Put16(out, f.bitCount);
    Put32(out, f.compression);
    Put32(out, static_cast<std::uint32_t>(f.pixels.size()));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, f.colorsUsed);
    Put32(out, 0);
    for (std::uint32_t v : f.extra)
        Put32(out, v);
    for (QRgb c : f.colours) {
        out.push_back(static_cast<std::uint8_t>(qBlue(c)));
        out.push_back(static_cast<std::uint8_t>(qGreen(c)));
        out.push_back(static_cast<std::uint8_t>(qRed(c)));
        out.push_back(0);
    }
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
    return out;
}

// The pixels of `image` (RGB only) as rows of text "rrggbb rrggbb ...", for readable failures.
inline std::vector<std::string> PixelRows(const QImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            char cell[8];
            std::snprintf(cell, sizeof cell, "%06x", image.pixel(x, y) & 0xffffffu);
            row += (x ? " " : "") + std::string(cell);
        }
        rows.push_back(row);
    }
    return rows;
}
