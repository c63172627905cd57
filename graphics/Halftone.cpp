/*
 * Builds the fixed palettes and maps colours to indexes into them. A plain lookup searches once
 * for the nearest entry; dithering searches first for an exact match, then again with the channels
 * shifted by a threshold that depends on the pixel's position. At 8 bits the search computes its
 * few candidates from the palette's layout, so the order in which that palette is built and the
 * index arithmetic must change together.
 */
#include "graphics/Halftone.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessaly {

namespace {

constexpr int kCubeStep = 51;
constexpr int kGreyCount = 40;

std::vector<QRgb> MakePalette8() {
    std::vector<QRgb> palette;
    palette.reserve(256);
    // Blue varies fastest, which gives the index 36r + 6g + b that Nearest8 computes.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back(qRgb(r * kCubeStep, g * kCubeStep, b * kCubeStep));
    for (int i = 0; i < kGreyCount; ++i) {
        // Adding half the divisor rounds to nearest. The ramp runs from 6 to 249, leaving out
        // black and white, which the cube already holds.
        const int level = ((i + 1) * 255 * 2 + kGreyCount + 1) / (2 * (kGreyCount + 1));
        palette.push_back(qRgb(level, level, level));
    }
    return palette;
}

std::vector<QRgb> MakePalette4() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

int Distance(int r, int g, int b, QRgb entry) {
    const int dr = r - qRed(entry);
    const int dg = g - qGreen(entry);
    const int db = b - qBlue(entry);
    return dr * dr + dg * dg + db * db;
}

int Clamp(int v) {
    return std::clamp(v, 0, 255);
}

// Nearest entry of the 8-bit palette: the cube's nearest point is found channel by channel;
// the nearest grey is the grey nearest to the mean of the channels.
int Nearest8(int r, int g, int b) {
    const std::vector<QRgb>& palette = DisplayPalette(8);
    // Rounds to the nearest cube level: 25 gives 0, 26 gives 1 and 255 gives 5.
    auto level = [](int v) { return (v + kCubeStep / 2) / kCubeStep; };
    const int cube = 36 * level(r) + 6 * level(g) + level(b);
    int best = cube;
    int bestDistance = Distance(r, g, b, palette[static_cast<std::size_t>(cube)]);
    const int mean = (r + g + b + 1) / 3;
    // Greys of the ramp lie at round((i + 1) * 255 / 41); look at the two around the mean.
    const int around = mean * (kGreyCount + 1) / 255 - 1;
    // For grey 128 the cube offers 153 at distance 1875; around is 19, and of greys 18 to 20 the
    // last, level 131, wins at distance 27, giving index 236. Near black or white some of the
    // three fall off the ramp and are skipped.
    for (int i = around - 1; i <= around + 1; ++i) {
        if (i < 0 || i >= kGreyCount)
            continue;
        const int index = 216 + i;
        const int distance = Distance(r, g, b, palette[static_cast<std::size_t>(index)]);
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

int NearestOf(int r, int g, int b, int bitsPerPixel) {
    if (bitsPerPixel == 8)
        return Nearest8(r, g, b);
    const std::vector<QRgb>& palette = DisplayPalette(bitsPerPixel);
    int best = 0;
    int bestDistance = Distance(r, g, b, palette[0]);
    for (std::size_t i = 1; i < palette.size(); ++i) {
        const int distance = Distance(r, g, b, palette[i]);
        // The strict comparison keeps the lowest index on a tie.
        if (distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// Holds 0 to 63 once each, with neighbouring cells far apart so that a flat area mixes its entries
// finely.
constexpr std::array<std::array<int, 8>, 8> kBayer = {{{0, 32, 8, 40, 2, 34, 10, 42},
                                                       {48, 16, 56, 24, 50, 18, 58, 26},
                                                       {12, 44, 4, 36, 14, 46, 6, 38},
                                                       {60, 28, 52, 20, 62, 30, 54, 22},
                                                       {3, 35, 11, 43, 1, 33, 9, 41},
                                                       {51, 19, 59, 27, 49, 17, 57, 25},
                                                       {15, 47, 7, 39, 13, 45, 5, 37},
                                                       {63, 31, 55, 23, 61, 29, 53, 21}}};

} // namespace

// All three palettes are built on the first call, whatever the depth, and live until the program
// ends, so the reference stays valid. Depths between the named ones take the next smaller palette.
const std::vector<QRgb>& DisplayPalette(int bitsPerPixel) {
    static const std::vector<QRgb> palette8 = MakePalette8();
    static const std::vector<QRgb> palette4 = MakePalette4();
    static const std::vector<QRgb> palette1 = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    if (bitsPerPixel >= 8)
        return palette8;
    if (bitsPerPixel >= 4)
        return palette4;
    return palette1;
}

int NearestIndex(QRgb colour, int bitsPerPixel) {
    return NearestOf(qRed(colour), qGreen(colour), qBlue(colour), bitsPerPixel);
}

int DitherIndex(QRgb colour, int x, int y, int bitsPerPixel) {
    const int r = qRed(colour);
    const int g = qGreen(colour);
    const int b = qBlue(colour);
    const int nearest = NearestOf(r, g, b, bitsPerPixel);
    const QRgb entry = DisplayPalette(bitsPerPixel)[static_cast<std::size_t>(nearest)];
    // Without this exit a palette colour could be shifted to another entry: at 4 bits, silver
    // (192) plus 63 would become white.
    if (qRed(entry) == r && qGreen(entry) == g && qBlue(entry) == b)
        return nearest;
    const int spacing = bitsPerPixel >= 8 ? kCubeStep : bitsPerPixel >= 4 ? 128 : 255;
    // Threshold in (-1/2, 1/2) of the spacing, from the matrix cell of this pixel.
    const int cell = kBayer[static_cast<std::size_t>(y & 7)][static_cast<std::size_t>(x & 7)];
    // The offset runs from -25 to 25 at 8 bits, -63 to 63 at 4 bits and -126 to 126 at 1 bit. All
    // channels get the same one, so a grey stays grey before the search.
    const int offset = ((2 * cell + 1) * spacing) / 128 - spacing / 2;
    return NearestOf(Clamp(r + offset), Clamp(g + offset), Clamp(b + offset), bitsPerPixel);
}

} // namespace tessaly
