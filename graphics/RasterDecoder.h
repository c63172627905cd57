#pragma once
// The picture kinds that a library decodes into rows of pixels (PNG, GIF, WebP, TIFF, AVIF,
// HEIF, JPEG XL): what each kind's decoder does, behind one interface, so that the picture
// (TRasterImage) samples, turns and composes every kind the same way.

#include "graphics/Orientation.h"
#include "graphics/PictureFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// The largest picture a raster kind accepts, as for bitmaps: at most 65,535 pixels wide or
// high and 2^28 pixels in all (1 GiB at 4 bytes a pixel).
inline constexpr int kMaxRasterSide = 65535;
inline constexpr std::uint64_t kMaxRasterPixels = std::uint64_t{1} << 28;

// True when a declared size is within those limits (and not empty).
bool RasterSizeAllowed(std::uint64_t width, std::uint64_t height);

// Where a decoder reads a picture from: the bytes of the whole file, or the open file, read a
// piece at a time so that its bytes are never all held.
class RasterInput {
public:
    explicit RasterInput(const std::vector<std::uint8_t>& bytes) : bytes_(&bytes) {}
    explicit RasterInput(const PictureFile& file) : file_(&file) {}

    std::uint64_t Size() const;
    // Reads up to `size` bytes at `offset` into `out`: fewer where the input ends. Throws
    // EReadError when reading the file fails.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) const;
    // The whole input: the bytes themselves, or the file read whole into `storage`. Throws as
    // PictureFile::ReadAll does.
    const std::vector<std::uint8_t>& All(std::vector<std::uint8_t>& storage) const;

private:
    const std::vector<std::uint8_t>* bytes_ = nullptr;
    const PictureFile* file_ = nullptr;
};

// What a decoder finds in a picture's header.
struct RasterHeader {
    int width = 0; // as the pixels are stored, before the orientation turns them
    int height = 0;
    bool alpha = false;   // some pixels may be transparent or translucent
    int bitsPerPixel = 0; // the colour depth of the stored pixels, at most 32 (8 for grey or a
                          // palette, 24 for colour, 32 for colour with alpha)
    Orientation orientation = Orientation::Normal; // how the stored picture must be turned to
                                                   // stand upright
};

// Receives the decoded rows of the stored picture, top to bottom, each `width` pixels of four
// bytes: red, green, blue and alpha (not premultiplied), 8 bits each. Called from inside a
// library's decoding loop: it must not throw.
class RasterRowSink {
public:
    virtual void Row(int y, const std::uint8_t* rgba) noexcept = 0;

protected:
    ~RasterRowSink() = default;
};

class RasterDecoder {
public:
    virtual ~RasterDecoder() = default;

    // The kind's name in its failure message ("PNG" in "PNG image is not valid").
    virtual const char* Kind() const = 0;

    // Reads the header. Throws EInvalidGraphic (InvalidImage) when the input is not a sound
    // picture of the kind, or declares a size beyond the limits; EReadError when reading fails.
    // Reads only what the header needs: a huge declared size costs no time.
    virtual RasterHeader ReadHeader(const RasterInput& input) const = 0;

    // Decodes the picture whose header is `header`, delivering each row of it at most once, in
    // increasing order (an interlaced picture after its last pass); a row never delivered shows
    // as undelivered. Sets the library's own limits before decoding, and fails when the input
    // no longer has the size of `header` (a file rewritten since). Rows delivered before a
    // failure stand; then throws EInvalidGraphic for damaged data, EReadError when reading
    // fails. Data that merely ends early may end the rows there without a failure, where the
    // library allows it.
    virtual void Decode(const RasterInput& input, const RasterHeader& header,
                        RasterRowSink& sink) const = 0;

protected:
    // The failure of this kind: EInvalidGraphic "<Kind> image is not valid".
    [[noreturn]] void InvalidImage() const;
};

} // namespace tessaly
