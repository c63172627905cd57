#pragma once
// Writes a 32-bit image as an uncompressed Windows bitmap file (BMP) of a given depth:
// 14-byte file header, 40-byte info header (positive height, resolutions 0), a colour table
// of B, G, R, 0 entries at 8 bits per pixel or fewer (Halftone.h palettes, "colours used" =
// entries), then the rows bottom row first, each padded with zero bytes to 4 bytes.
//
// Pixels: 32 bits B, G, R, 0; 24 bits B, G, R; 16 bits 5-5-5 (top bit 0); 8, 4 and 1 bits
// palette indices, the first pixel in the highest bits of a byte.

#include <QImage>

#include <cstdint>
#include <string>

// Writes `image` (Format_RGB32) to `path` at `bitsPerPixel` (32, 24, 16, 8, 4 or 1). At 8 bits
// or fewer, `halftone` dithers the colours onto the palette; otherwise each takes the nearest
// entry. The file is replaced as a whole: the bitmap is written to an unnamed temporary file in
// the same folder and renamed over `path` (not waiting for the disk); a previous file at `path`
// is left as it was on any failure, and a process killed while writing leaves no temporary.
// Throws EFCreateError when the file cannot be created, EWriteError when writing stops
// part-way (for instance on a full disk).
void WriteBitmapFile(const std::string& path, const QImage& image, int bitsPerPixel, bool halftone);

// Size in bytes of one stored row of `width` pixels at `bitsPerPixel`, padding included.
std::size_t BitmapRowSize(int width, int bitsPerPixel);

// Converts one row of `width` pixels into its stored form (padding not included). `y` is the
// row's number in the image, for the dithering pattern.
void ConvertRow32(const QRgb* row, int width, std::uint8_t* out);
void ConvertRow24(const QRgb* row, int width, std::uint8_t* out);
void ConvertRow16(const QRgb* row, int width, std::uint8_t* out);
void ConvertRowIndexed(const QRgb* row, int width, int y, int bitsPerPixel, bool halftone,
                       std::uint8_t* out);
