#include "graphics/kinds/TiffDecoder.h"

#include "errors/Exception.h"
#include "graphics/kinds/InputCursor.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace tessaly {

namespace {

// libtiff allocates at most this much at once: room for a strip of the largest picture
// accepted at four bytes a pixel, the size of the buffer its pixels are turned into.
constexpr tmsize_t kMaxTiffAllocation = static_cast<tmsize_t>(kMaxRasterPixels * 4);

// What libtiff's callbacks need: the cursor, which notes what a read came to (see InputCursor)
// and knows the input's size, for seeks from the end.
InputCursor& CursorOf(thandle_t handle) {
    return *static_cast<InputCursor*>(handle);
}

tmsize_t ReadData(thandle_t handle, void* out, tmsize_t size) {
    if (size <= 0)
        return 0;
    InputCursor& cursor = CursorOf(handle);
    const std::size_t got =
        cursor.Read(static_cast<std::uint8_t*>(out), static_cast<std::size_t>(size));
    return cursor.ReadFailed() ? -1 : static_cast<tmsize_t>(got);
}

tmsize_t WriteData(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    InputCursor& cursor = CursorOf(handle);
    if (whence == SEEK_CUR)
        cursor.MoveTo(cursor.Position() + offset);
    else if (whence == SEEK_END)
        cursor.MoveTo(cursor.Size() + offset);
    else
        cursor.MoveTo(offset);
    return cursor.Position();
}

int Close(thandle_t) {
    return 0;
}

toff_t SizeOf(thandle_t handle) {
    return CursorOf(handle).Size();
}

// The input is never mapped into memory: it may be a file read a piece at a time.
int Map(thandle_t, void**, toff_t*) {
    return 0;
}

void Unmap(thandle_t, void*, toff_t) {}

// Errors and warnings leave without a word: the picture's failure says what happened.
int Silent(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// An open TIFF, its first page read, with libtiff's messages silenced and its allocations held
// to the picture limits.
class TiffFile {
public:
    explicit TiffFile(const RasterInput& input) : source_(input) {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (options == nullptr)
            throw std::bad_alloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
        // "m": no memory mapping.
        tiff_ = TIFFClientOpenExt("TIFF", "rm", &source_, ReadData, WriteData, Seek, Close, SizeOf,
                                  Map, Unmap, options);
        TIFFOpenOptionsFree(options);
    }
    ~TiffFile() {
        if (tiff_ != nullptr)
            TIFFClose(tiff_);
    }
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    TIFF* Tiff() const { return tiff_; }
    InputCursor& Source() { return source_; }

private:
    InputCursor source_;
    TIFF* tiff_ = nullptr;
};

// libtiff's reader of 8-bit red, green, blue and alpha for the open page: any depth, colour
// space, layout and compression that it knows.
class RgbaReader {
public:
    explicit RgbaReader(TIFF* tiff) {
        char message[1024] = "";
        began_ = tiff != nullptr && TIFFRGBAImageOK(tiff, message) != 0 &&
                 TIFFRGBAImageBegin(&image_, tiff, 1, message) != 0;
    }
    ~RgbaReader() {
        if (began_)
            TIFFRGBAImageEnd(&image_);
    }
    RgbaReader(const RgbaReader&) = delete;
    RgbaReader& operator=(const RgbaReader&) = delete;

    bool Began() const { return began_; }
    TIFFRGBAImage& Image() { return image_; }

private:
    TIFFRGBAImage image_{};
    bool began_ = false;
};

bool IsGreyOrPalette(std::uint16_t photometric) {
    return photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
           photometric == PHOTOMETRIC_PALETTE;
}

// The rows read at once: a strip's, or a row of tiles'.
std::uint32_t RowsAtOnce(TIFF* tiff, std::uint32_t height) {
    std::uint32_t rows = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    return rows == 0 ? height : std::min(rows, height);
}

// libtiff hands on colours premultiplied by alpha; the rows go on with colours as they are.
void Unpack(const std::uint32_t* abgr, std::size_t width, bool alpha, std::uint8_t* rgba) {
    for (std::size_t x = 0; x < width; ++x, rgba += 4) {
        const std::uint32_t pixel = abgr[x];
        const unsigned a = TIFFGetA(pixel);
        const unsigned colour[3] = {TIFFGetR(pixel), TIFFGetG(pixel), TIFFGetB(pixel)};
        for (int c = 0; c < 3; ++c) {
            unsigned value = colour[c];
            if (alpha && a < 255)
                value = a == 0 ? 0 : std::min(255u, (value * 255 + a / 2) / a);
            rgba[c] = static_cast<std::uint8_t>(value);
        }
        rgba[3] = static_cast<std::uint8_t>(a);
    }
}

} // namespace

RasterHeader TiffDecoder::ReadHeader(const RasterInput& input) const {
    TiffFile file(input);
    if (file.Source().ReadFailed())
        throw EReadError();
    if (file.Tiff() == nullptr)
        InvalidImage();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (TIFFGetField(file.Tiff(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(file.Tiff(), TIFFTAG_IMAGELENGTH, &height) != 1 ||
        !RasterSizeAllowed(width, height))
        InvalidImage();
    RgbaReader reader(file.Tiff());
    if (file.Source().ReadFailed())
        throw EReadError();
    if (!reader.Began())
        InvalidImage();
    RasterHeader header;
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    header.alpha = reader.Image().alpha != 0;
    header.bitsPerPixel =
        IsGreyOrPalette(reader.Image().photometric) ? 8 : (header.alpha ? 32 : 24);
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(file.Tiff(), TIFFTAG_ORIENTATION, &orientation);
    header.orientation = OrientationFromExif(orientation);
    return header;
}

// The pixels are read a strip (or a row of tiles) at a time, as they are stored: libtiff's
// reader would turn them upside down (and mirror them) to its own liking unless asked for the
// orientation they have; the picture turns them as their orientation says.
void TiffDecoder::Decode(const RasterInput& input, const RasterHeader& header,
                         RasterRowSink& sink) const {
    TiffFile file(input);
    RgbaReader reader(file.Tiff());
    if (file.Source().ReadFailed())
        throw EReadError();
    TIFFRGBAImage& image = reader.Image();
    // A file that changed since it was loaded is not drawn as another picture.
    if (!reader.Began() || image.width != static_cast<std::uint32_t>(header.width) ||
        image.height != static_cast<std::uint32_t>(header.height))
        InvalidImage();
    image.req_orientation = image.orientation;
    const std::size_t width = image.width;
    const std::uint32_t band = RowsAtOnce(file.Tiff(), image.height);
    const auto raster = std::make_unique_for_overwrite<std::uint32_t[]>(width * band);
    std::vector<std::uint8_t> row(width * 4);
    for (std::uint32_t top = 0; top < image.height; top += band) {
        const std::uint32_t rows = std::min(band, image.height - top);
        image.row_offset = static_cast<int>(top);
        image.col_offset = 0;
        file.Source().ForgetEnd();
        if (TIFFRGBAImageGet(&image, raster.get(), image.width, rows) == 0) {
            if (file.Source().ReadFailed())
                throw EReadError();
            if (file.Source().Ended())
                return; // data that ends early is drawn as far as it goes, a strip at a time
            InvalidImage();
        }
        for (std::uint32_t y = 0; y < rows; ++y) {
            Unpack(raster.get() + y * width, width, image.alpha != 0, row.data());
            sink.Row(static_cast<int>(top + y), row.data());
        }
    }
}

} // namespace tessaly
