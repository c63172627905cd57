#include "graphics/kinds/PngDecoder.h"

#include "errors/Exception.h"
#include "graphics/ExifOrientation.h"
#include "graphics/kinds/InputCursor.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace tessaly {

namespace {

// libpng's read callback: the cursor notes what a read came to (see InputCursor); a read that
// fails or comes short leaves by libpng's error, a longjmp, which must jump over nothing that
// owns anything.
void ReadData(png_structp png, png_bytep out, png_size_t length) {
    auto* cursor = static_cast<InputCursor*>(png_get_io_ptr(png));
    const std::size_t got = cursor->Read(out, length);
    if (cursor->ReadFailed())
        png_error(png, "read failed");
    if (got < length)
        png_error(png, "data ends early");
}

// Errors leave without a word: the picture's failure says what happened.
[[noreturn]] void Failed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void Warned(png_structp, png_const_charp) {}

// A read struct and its info, set up to read `input` within the picture limits.
class PngReader {
public:
    explicit PngReader(const RasterInput& input) : source_(input) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Failed, Warned);
        if (png_ != nullptr)
            info_ = png_create_info_struct(png_);
        if (info_ == nullptr)
            return;
        png_set_read_fn(png_, &source_, ReadData);
        png_set_user_limits(png_, kMaxRasterSide, kMaxRasterSide);
        // Ancillary chunks cost no more than a few MiB, however many a file declares.
        png_set_chunk_cache_max(png_, 128);
        png_set_chunk_malloc_max(png_, 8u << 20);
    }
    ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool Made() const { return info_ != nullptr; }
    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }
    const InputCursor& Source() const { return source_; }

private:
    InputCursor source_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Reads the chunks up to the image data. False when libpng failed.
bool ReadInfo(PngReader& reader) {
    if (setjmp(png_jmpbuf(reader.Png())))
        return false;
    png_read_info(reader.Png(), reader.Info());
    return true;
}

RasterHeader HeaderOf(const PngReader& reader) {
    png_structp png = reader.Png();
    png_infop info = reader.Info();
    RasterHeader header;
    header.width = static_cast<int>(png_get_image_width(png, info));
    header.height = static_cast<int>(png_get_image_height(png, info));
    const int type = png_get_color_type(png, info);
    header.alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    const bool colour = (type & PNG_COLOR_MASK_COLOR) != 0 && type != PNG_COLOR_TYPE_PALETTE;
    header.bitsPerPixel = colour ? (header.alpha ? 32 : 24) : 8;
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &exifSize, &exif) != 0)
        header.orientation = ExifOrientation(exif, exifSize);
    return header;
}

// Every picture is read as 8-bit red, green, blue and alpha; the number of passes its rows are
// read in.
int ReadAsRgba(png_structp png, png_infop info) {
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return passes;
}

// Where the rows are read to: one row, or the whole picture when it is interlaced.
struct PngRows {
    int height = 0;
    std::size_t stride = 0;
    std::uint8_t* row = nullptr;
    std::uint8_t* image = nullptr; // null unless interlaced
};

// Reads the rows one after the other; an interlaced picture is gathered in `rows.image` and
// handed on after its last pass. False when libpng failed (the rows handed on so far stand).
bool ReadRows(PngReader& reader, const PngRows& rows, RasterRowSink& sink) {
    const int height = rows.height;
    const std::size_t stride = rows.stride;
    std::uint8_t* const row = rows.row;
    std::uint8_t* const image = rows.image;
    if (setjmp(png_jmpbuf(reader.Png())))
        return false;
    const int passes = ReadAsRgba(reader.Png(), reader.Info());
    if (image == nullptr) {
        for (int y = 0; y < height; ++y) {
            png_read_row(reader.Png(), row, nullptr);
            sink.Row(y, row);
        }
        return true;
    }
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y)
            png_read_row(reader.Png(), image + static_cast<std::size_t>(y) * stride, nullptr);
    for (int y = 0; y < height; ++y)
        sink.Row(y, image + static_cast<std::size_t>(y) * stride);
    return true;
}

} // namespace

RasterHeader PngDecoder::ReadHeader(const RasterInput& input) const {
    PngReader reader(input);
    if (!reader.Made())
        throw std::bad_alloc();
    const bool read = ReadInfo(reader);
    if (reader.Source().ReadFailed())
        throw EReadError();
    if (!read)
        InvalidImage();
    const RasterHeader header = HeaderOf(reader);
    if (!RasterSizeAllowed(static_cast<std::uint64_t>(header.width),
                           static_cast<std::uint64_t>(header.height)))
        InvalidImage();
    return header;
}

void PngDecoder::Decode(const RasterInput& input, const RasterHeader& header,
                        RasterRowSink& sink) const {
    PngReader reader(input);
    if (!reader.Made())
        throw std::bad_alloc();
    if (!ReadInfo(reader)) {
        if (reader.Source().ReadFailed())
            throw EReadError();
        InvalidImage();
    }
    // A file rewritten since its header was read is not what the rows were sized for.
    const RasterHeader now = HeaderOf(reader);
    if (now.width != header.width || now.height != header.height)
        InvalidImage();
    const std::size_t stride = static_cast<std::size_t>(header.width) * 4;
    std::vector<std::uint8_t> row(stride);
    std::vector<std::uint8_t> image;
    if (png_get_interlace_type(reader.Png(), reader.Info()) != PNG_INTERLACE_NONE)
        image.resize(stride * static_cast<std::size_t>(header.height));
    const PngRows rows{header.height, stride, row.data(), image.empty() ? nullptr : image.data()};
    const bool read = ReadRows(reader, rows, sink);
    if (read || reader.Source().Ended())
        return; // data that ends early is drawn as far as it goes
    if (reader.Source().ReadFailed())
        throw EReadError();
    InvalidImage();
}

} // namespace tessaly
