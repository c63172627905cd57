#pragma once
// Writes a 32-bit image as an uncompressed Windows bitmap file (BMP) of a given depth:
// 14-byte file header, 40-byte info header (positive height, resolutions 0), a colour table
// of B, G, R, 0 entries at 8 bits per pixel or fewer (Halftone.h palettes, "colours used" =
// entries), then the rows bottom row first, each padded with zero bytes to 4 bytes.
//
// Pixels: 32 bits B, G, R, 0; 24 bits B, G, R; 16 bits 5-5-5 (top bit 0); 8, 4 and 1 bits
// palette indices, the first pixel in the highest bits of a byte.

#include "graphics/RowTarget.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// Writes `image` (Format_RGB32) to `path` at `bitsPerPixel` (32, 24, 16, 8, 4 or 1). At 8 bits
// or fewer, `halftone` dithers the colours onto the palette; otherwise each takes the nearest
// entry. The file is replaced as a whole: the bitmap is written to an unnamed temporary file in
// the same folder and renamed over `path` (not waiting for the disk; files/ReplacementFile.h);
// a previous file at `path` is left as it was on any failure, a process killed while writing
// leaves no temporary, and one killed while renaming leaves a temporary that the next write
// removes. `path` is bytes, any the file system allows.
// Throws EFCreateError when the file cannot be created, EWriteError when writing stops
// part-way (for instance on a full disk). Inline, as QImage's users are: the change at login,
// which writes rows (BitmapFileWriter), links nothing of Qt's GUI library.
inline void WriteBitmapFile(const std::string& path, const QImage& image, int bitsPerPixel,
                            bool halftone);

// A bitmap file of `width` × `height` pixels at `bitsPerPixel` (32, 24, 16, 8, 4 or 1) written
// a band of rows at a time, in any order, then put in place of `path` as a whole as
// WriteBitmapFile does; a writer dropped before Finish leaves nothing behind. The headers are
// written at once: the constructor throws EFCreateError when the file cannot be made.
class BitmapFileWriter {
public:
    BitmapFileWriter(const std::string& path, int width, int height, int bitsPerPixel,
                     bool halftone);
    ~BitmapFileWriter();
    BitmapFileWriter(const BitmapFileWriter&) = delete;
    BitmapFileWriter& operator=(const BitmapFileWriter&) = delete;

    // Converts the rows of `band` (at least the bitmap's width), rows `top` .. `top +
    // band.rows - 1` of the picture, and writes them where the file keeps them. Throws
    // EWriteError when writing stops part-way.
    void WriteRows(int top, const PixelBand& band);
    // Renames the file over `path`; every row must have been written.
    void Finish();

private:
    struct WriterFile;
    void ConvertRow(const QRgb* row, int y, std::uint8_t* out) const;

    int width_;
    int height_;
    int bitsPerPixel_;
    bool halftone_;
    std::size_t rowSize_;
    std::size_t dataOffset_ = 0;
    std::size_t rowsPerWrite_ = 1;
    std::vector<std::uint8_t> buffer_;
    std::unique_ptr<WriterFile> file_;
};

// Size in bytes of one stored row of `width` pixels at `bitsPerPixel`, padding included.
std::size_t BitmapRowSize(int width, int bitsPerPixel);

// Converts one row of `width` pixels into its stored form (padding not included). `y` is the
// row's number in the image, for the dithering pattern.
void ConvertRow32(const QRgb* row, int width, std::uint8_t* out);
void ConvertRow24(const QRgb* row, int width, std::uint8_t* out);
void ConvertRow16(const QRgb* row, int width, std::uint8_t* out);
void ConvertRowIndexed(const QRgb* row, int width, int y, int bitsPerPixel, bool halftone,
                       std::uint8_t* out);

inline void WriteBitmapFile(const std::string& path, const QImage& image, int bitsPerPixel,
                            bool halftone) {
    QImage converted;
    const QImage* source = &image;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied) {
        converted = image.convertToFormat(QImage::Format_RGB32);
        source = &converted;
    }
    BitmapFileWriter writer(path, source->width(), source->height(), bitsPerPixel, halftone);
    writer.WriteRows(0, {reinterpret_cast<const QRgb*>(source->constBits()),
                         static_cast<std::size_t>(source->bytesPerLine()) / sizeof(QRgb),
                         source->width(), source->height()});
    writer.Finish();
}

} // namespace tessaly
