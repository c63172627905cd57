#pragma once
// The fixed palettes of displays with 8 bits per pixel or fewer, and the mapping of colours
// onto them: to the nearest entry, or by ordered dithering.
//
// - 8 bits: 256 entries: a 6 × 6 × 6 colour cube (entry 36r + 6g + b has the levels r, g, b
//   times 51) followed by 40 greys between the cube's greys (entry 216 + i has the level
//   round((i + 1) · 255 / 41)).
// - 4 bits: the 16 standard VGA colours, in their usual order (black, maroon, green, olive,
//   navy, purple, teal, silver, grey, red, lime, yellow, blue, fuchsia, aqua, white).
// - 1 bit: black and white.
//
// Nearest means the least sum of squared differences of red, green and blue (the first entry
// on a tie). Dithering adds an offset from an 8 × 8 ordered (Bayer) matrix, scaled to the
// palette's spacing (51 levels at 8 bits, 128 at 4 bits, 255 at 1 bit), to each channel and
// takes the nearest entry to the result; a colour already in the palette stays as it is.

#include <QRgb>

#include <cstdint>
#include <vector>

namespace tessaly {

// The palette for 1, 4 or 8 bits per pixel (opaque colours).
const std::vector<QRgb>& DisplayPalette(int bitsPerPixel);

// Index of the nearest palette entry to `colour`.
int NearestIndex(QRgb colour, int bitsPerPixel);

// Index chosen for `colour` at pixel (x, y) by ordered dithering.
int DitherIndex(QRgb colour, int x, int y, int bitsPerPixel);

} // namespace tessaly
