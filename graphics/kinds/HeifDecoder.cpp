#include "graphics/kinds/HeifDecoder.h"

#include "errors/Exception.h"
#include "graphics/kinds/HeifRows.h"
#include "graphics/kinds/InputCursor.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace tessaly {

namespace {

// libheif's codecs, registered while one of these lives (the calls are counted by libheif:
// registering them takes a millisecond or so, the later calls nothing).
class HeifLibrary {
public:
    HeifLibrary() { heif_init(nullptr); }
    ~HeifLibrary() { heif_deinit(); }
    HeifLibrary(const HeifLibrary&) = delete;
    HeifLibrary& operator=(const HeifLibrary&) = delete;
};

// What libheif reads the picture through: the input at a position that libheif moves, read
// through a cursor that keeps a failure to read until libheif has returned (see InputCursor).
class HeifSource {
public:
    explicit HeifSource(const RasterInput& input) : cursor_(input) {}
    HeifSource(const HeifSource&) = delete;
    HeifSource& operator=(const HeifSource&) = delete;

    static const heif_reader& Reader() {
        static constexpr heif_reader kReader = {1, Position, Read, Seek, WaitForSize};
        return kReader;
    }
    bool ReadFailed() const { return cursor_.ReadFailed(); }

private:
    static HeifSource& Of(void* userdata) { return *static_cast<HeifSource*>(userdata); }

    static std::int64_t Position(void* userdata) noexcept {
        return static_cast<std::int64_t>(Of(userdata).cursor_.Position());
    }

    // 0 when all `size` bytes were read. libheif asks for none at all for an empty extent,
    // with no buffer to put them in.
    static int Read(void* data, std::size_t size, void* userdata) noexcept {
        return Of(userdata).cursor_.Read(static_cast<std::uint8_t*>(data), size) == size ? 0 : 1;
    }

    static int Seek(std::int64_t position, void* userdata) noexcept {
        HeifSource& source = Of(userdata);
        if (position < 0 || static_cast<std::uint64_t>(position) > source.cursor_.Size())
            return 1;
        source.cursor_.MoveTo(static_cast<std::uint64_t>(position));
        return 0;
    }

    static heif_reader_grow_status WaitForSize(std::int64_t size, void* userdata) noexcept {
        return size >= 0 && static_cast<std::uint64_t>(size) <= Of(userdata).cursor_.Size()
                   ? heif_reader_grow_status_size_reached
                   : heif_reader_grow_status_size_beyond_eof;
    }

    InputCursor cursor_;
};

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(const heif_image* image) const { heif_image_release(image); }
};
using HeifImage = std::unique_ptr<const heif_image, ImageRelease>;

// A HEIF file read through libheif up to its primary image's handle, within the picture
// limits. The source outlives the context that reads from it.
class HeifFile {
public:
    explicit HeifFile(const RasterInput& input) : source_(input) {}

    // Reads the file with libheif's limit on every image's width and height (the images the
    // file holds, and those libheif makes as it decodes: a grid's or an overlay's canvas). False
    // when libheif finds no sound primary image; throws EReadError when reading failed.
    bool Open(int sideLimit) {
        context_.reset(heif_context_alloc());
        if (!context_)
            throw std::bad_alloc();
        heif_context_set_maximum_image_size_limit(context_.get(), sideLimit);
        heif_context_set_max_decoding_threads(context_.get(), 0);
        if (!Succeeded(heif_context_read_from_reader(context_.get(), &HeifSource::Reader(),
                                                     &source_, nullptr)))
            return false;
        heif_image_handle* handle = nullptr;
        const bool found =
            Succeeded(heif_context_get_primary_image_handle(context_.get(), &handle));
        handle_.reset(handle);
        return found && handle_;
    }

    const heif_image_handle* Handle() const { return handle_.get(); }

    // The primary image decoded whole in the colour space libheif decodes it to (planes of red,
    // green and blue, or of grey: see HeifRows.h), turned and mirrored, or nothing when libheif
    // fails; throws EReadError when reading failed. Asked for RGB(A) instead, libheif would make
    // an interleaved copy of those planes, as large again.
    HeifImage Decode() {
        heif_image* image = nullptr;
        const bool decoded = Succeeded(heif_decode_image(
            handle_.get(), &image, heif_colorspace_undefined, heif_chroma_undefined, nullptr));
        HeifImage owned(image);
        return decoded ? std::move(owned) : nullptr;
    }

private:
    bool Succeeded(const heif_error& error) const {
        if (error.code != heif_error_Ok && source_.ReadFailed())
            throw EReadError();
        return error.code == heif_error_Ok;
    }

    HeifLibrary library_;
    HeifSource source_;
    std::unique_ptr<heif_context, ContextFree> context_;
    std::unique_ptr<const heif_image_handle, HandleRelease> handle_;
};

// Hands the decoded image's rows on as 8-bit RGBA, made a row at a time. False when the image
// is not of the header's size or of a layout HeifRows reads.
bool DeliverRows(const heif_image& image, const RasterHeader& header, RasterRowSink& sink) {
    const std::optional<HeifRows> rows =
        HeifRows::Of(image, header.width, header.height, header.alpha);
    if (!rows)
        return false;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(header.width) * 4);
    for (int y = 0; y < header.height; ++y) {
        rows->Row(y, row.data());
        sink.Row(y, row.data());
    }
    return true;
}

// The tiles of a grid may be larger than the picture they make up (heif-enc codes a picture of
// 7 × 5 as one tile of 64 × 64, cropped by its grid); no sound file has tiles as large as this.
constexpr int kTileSide = 4096;

// The longest side of a HEIF picture. libheif 1.15 limits every image it makes (a grid's
// canvas, a tile) by one length for both sides, so a picture of 65,000 × 5 would let a canvas of
// 65,000 × 65,000 through; at 2^14 no canvas can hold more pixels than the picture limit.
constexpr int kMaxHeifSide = 1 << 14;

// The longer side of the primary image as it is coded (before its clean aperture and turns),
// or 0 when that size is beyond the limits.
int CodedSide(const heif_image_handle* handle) {
    const int width = heif_image_handle_get_ispe_width(handle);
    const int height = heif_image_handle_get_ispe_height(handle);
    if (width <= 0 || height <= 0 || std::max(width, height) > kMaxHeifSide ||
        !RasterSizeAllowed(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
        return 0;
    return std::max(width, height);
}

} // namespace

RasterHeader HeifDecoder::ReadHeader(const RasterInput& input) const {
    HeifFile file(input);
    if (!file.Open(kMaxRasterSide))
        InvalidImage();
    const heif_image_handle* handle = file.Handle();
    const int width = heif_image_handle_get_width(handle);
    const int height = heif_image_handle_get_height(handle);
    if (width <= 0 || height <= 0 || CodedSide(handle) == 0 ||
        !RasterSizeAllowed(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
        InvalidImage();
    RasterHeader header;
    header.width = width; // libheif turns the picture: its size is the upright one
    header.height = height;
    header.alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    header.bitsPerPixel = header.alpha ? 32 : 24;
    return header;
}

void HeifDecoder::Decode(const RasterInput& input, const RasterHeader& header,
                         RasterRowSink& sink) const {
    // libheif makes a grid's or an overlay's canvas as large as the grid or overlay says, which
    // need not be the size declared for the image: the file is read again with the limit on
    // every side set to the primary image's longer one (or kTileSide, whichever is more), so
    // that no canvas outgrows it by much.
    const HeifLibrary library; // registered once for both readings
    int side = 0;
    {
        HeifFile file(input);
        if (!file.Open(kMaxRasterSide) || (side = CodedSide(file.Handle())) == 0)
            InvalidImage();
    }
    HeifFile file(input);
    if (!file.Open(std::max(side, kTileSide)))
        InvalidImage();
    const HeifImage image = file.Decode();
    if (!image || !DeliverRows(*image, header, sink))
        InvalidImage();
}

} // namespace tessaly
