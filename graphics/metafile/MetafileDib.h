#pragma once
// Device-independent bitmaps as metafile records carry them: an info header (core or
// BITMAPINFOHEADER and its longer versions), an optional colour table, then the pixel rows.

#include <QImage>
#include <cstddef>
#include <cstdint>

namespace tessaly {

// Decodes uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel (BI_RGB, and BI_BITFIELDS for 16
// and 32). `info` holds the header and colour table, `bits` the rows; with `paletteIndices`
// the colour table holds 16-bit palette indices, which are drawn as grey levels. Returns a
// null image for anything it cannot read, the rows turned top-down. `bottomUp` tells how the
// rows were stored (source rectangles count from the bottom row then). With
// `premultipliedAlpha` a 32-bit bitmap keeps its fourth byte as premultiplied alpha.
QImage DecodeMetafileDib(const std::uint8_t* info, std::size_t infoSize, const std::uint8_t* bits,
                         std::size_t bitsSize, bool paletteIndices, bool* bottomUp = nullptr,
                         bool premultipliedAlpha = false);

// The size of a packed DIB's header and colour table, or 0 when the header is not readable.
std::size_t MetafileDibInfoSize(const std::uint8_t* info, std::size_t available,
                                bool paletteIndices);

} // namespace tessaly
