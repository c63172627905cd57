#include "graphics/kinds/AvifDecoder.h"

#include "errors/Exception.h"

#include <avif/avif.h>

#include <algorithm>
#include <new>
#include <vector>

namespace tessaly {

namespace {

// What libavif reads the picture through: the input a piece at a time, each piece held until
// the next read. Reading never lets an exception into libavif; a failure is kept and reported
// once libavif has returned.
class AvifSource {
public:
    explicit AvifSource(const RasterInput& input) : input_(input), size_(input.Size()) {
        io_.read = Read;
        io_.sizeHint = size_;
        io_.persistent = AVIF_FALSE;
        io_.data = this;
    }
    AvifSource(const AvifSource&) = delete;
    AvifSource& operator=(const AvifSource&) = delete;

    avifIO* Io() { return &io_; }
    bool ReadFailed() const { return readFailed_; }

private:
    static avifResult Read(avifIO* io, std::uint32_t readFlags, std::uint64_t offset,
                           std::size_t size, avifROData* out) noexcept {
        return static_cast<AvifSource*>(io->data)->ReadAt(readFlags, offset, size, out);
    }

    avifResult ReadAt(std::uint32_t readFlags, std::uint64_t offset, std::size_t size,
                      avifROData* out) noexcept {
        if (readFlags != 0 || offset > size_)
            return AVIF_RESULT_IO_ERROR;
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
        if (size == 0) { // at the end, or asked for nothing: no buffer to read into
            out->data = nullptr;
            out->size = 0;
            return AVIF_RESULT_OK;
        }
        try {
            piece_.resize(size);
            out->size = input_.ReadAt(offset, piece_.data(), size);
            out->data = piece_.data();
        } catch (const std::bad_alloc&) {
            return AVIF_RESULT_OUT_OF_MEMORY;
        } catch (...) {
            readFailed_ = true;
            return AVIF_RESULT_IO_ERROR;
        }
        return AVIF_RESULT_OK;
    }

    avifIO io_{};
    const RasterInput& input_;
    std::uint64_t size_;
    std::vector<std::uint8_t> piece_;
    bool readFailed_ = false;
};

// A libavif decoder reading `input`, set up within the picture limits. The source outlives the
// decoder, which does not own it (its io has no destroy function).
class AvifReader {
public:
    explicit AvifReader(const RasterInput& input) : source_(input), decoder_(avifDecoderCreate()) {
        if (decoder_ == nullptr)
            throw std::bad_alloc();
        decoder_->imageSizeLimit = static_cast<std::uint32_t>(kMaxRasterPixels);
        decoder_->imageDimensionLimit = kMaxRasterSide;
        // Alpha without its own size and a missing pixi property, as older encoders wrote them,
        // are taken as they come, and a clean aperture that makes no sense is not applied.
        decoder_->strictFlags = AVIF_STRICT_DISABLED;
        decoder_->ignoreExif = AVIF_TRUE;
        decoder_->ignoreXMP = AVIF_TRUE;
        decoder_->maxThreads = 1;
        avifDecoderSetIO(decoder_, source_.Io());
    }
    ~AvifReader() { avifDecoderDestroy(decoder_); }
    AvifReader(const AvifReader&) = delete;
    AvifReader& operator=(const AvifReader&) = delete;

    avifDecoder* Decoder() const { return decoder_; }
    const avifImage& Image() const { return *decoder_->image; }

    // True when libavif succeeded; throws EReadError when it failed because reading the input
    // failed.
    bool Succeeded(avifResult result) const {
        if (result != AVIF_RESULT_OK && source_.ReadFailed())
            throw EReadError();
        return result == AVIF_RESULT_OK;
    }

private:
    AvifSource source_;
    avifDecoder* decoder_;
};

// The part of the decoded image that is shown: its clean aperture when it has a sound one.
avifCropRect ShownRect(const avifImage& image) {
    avifCropRect rect{0, 0, image.width, image.height};
    if ((image.transformFlags & AVIF_TRANSFORM_CLAP) == 0)
        return rect;
    avifCropRect clean{};
    avifDiagnostics diagnostics{};
    if (avifCropRectConvertCleanApertureBox(&clean, &image.clap, image.width, image.height,
                                            image.yuvFormat, &diagnostics) &&
        clean.width > 0 && clean.height > 0)
        rect = clean;
    return rect;
}

// The image's rotation and mirroring as an orientation. The picture is turned anticlockwise by
// irot's quarter turns, then mirrored as imir says (mode 0 exchanges top and bottom, mode 1
// left and right).
Orientation OrientationOf(const avifImage& image) {
    // By mirror (none, mode 0, mode 1), then by quarter turns.
    constexpr Orientation kTurned[3][4] = {
        {Orientation::Normal, Orientation::Rotate270, Orientation::Rotate180,
         Orientation::Rotate90},
        {Orientation::MirrorVertical, Orientation::MirrorHorizontalRotate270,
         Orientation::MirrorHorizontal, Orientation::MirrorHorizontalRotate90},
        {Orientation::MirrorHorizontal, Orientation::MirrorHorizontalRotate90,
         Orientation::MirrorVertical, Orientation::MirrorHorizontalRotate270},
    };
    const int quarters =
        (image.transformFlags & AVIF_TRANSFORM_IROT) != 0 ? image.irot.angle % 4 : 0;
    const int mirror =
        (image.transformFlags & AVIF_TRANSFORM_IMIR) != 0 ? 1 + (image.imir.mode & 1) : 0;
    return kTurned[mirror][quarters];
}

RasterHeader HeaderOf(const avifDecoder& decoder) {
    const avifImage& image = *decoder.image;
    const avifCropRect shown = ShownRect(image);
    RasterHeader header;
    header.width = static_cast<int>(shown.width);
    header.height = static_cast<int>(shown.height);
    header.alpha = decoder.alphaPresent != AVIF_FALSE;
    const bool grey = image.yuvFormat == AVIF_PIXEL_FORMAT_YUV400;
    header.bitsPerPixel = grey ? 8 : (header.alpha ? 32 : 24);
    header.orientation = OrientationOf(image);
    return header;
}

// The decoded image converted to 8-bit red, green, blue and alpha a band of rows at a time, so
// that no more than a band is held besides the decoded planes. Each band is converted through a
// view of the planes (the image's fields with its plane pointers moved down to the band) that
// takes two rows more above and below: chroma upsampling then sees the rows it would see in the
// whole image, and every pixel comes out as it would from a conversion of the whole.
class AvifRgbaBands {
public:
    static constexpr std::uint32_t kRows = 64;

    explicit AvifRgbaBands(const avifImage& image) : image_(image) {}

    // Converts rows `top` to `top + count - 1`; false when libavif cannot.
    bool Convert(std::uint32_t top, std::uint32_t count) {
        constexpr std::uint32_t kMargin = 2;
        from_ = top < kMargin ? 0 : (top - kMargin) & ~1u; // at a chroma row of 4:2:0
        const std::uint32_t to = std::min(image_.height, top + count + kMargin);
        avifImage view = image_; // the same planes, still the decoder's
        view.height = to - from_;
        view.imageOwnsYUVPlanes = AVIF_FALSE;
        view.imageOwnsAlphaPlane = AVIF_FALSE;
        const std::uint32_t chromaShift = image_.yuvFormat == AVIF_PIXEL_FORMAT_YUV420 ? 1 : 0;
        for (int plane = AVIF_CHAN_Y; plane < AVIF_PLANE_COUNT_YUV; ++plane) {
            const std::uint32_t rows = plane == AVIF_CHAN_Y ? from_ : from_ >> chromaShift;
            if (view.yuvPlanes[plane] != nullptr)
                view.yuvPlanes[plane] += std::size_t{rows} * view.yuvRowBytes[plane];
        }
        if (view.alphaPlane != nullptr)
            view.alphaPlane += std::size_t{from_} * view.alphaRowBytes;
        avifRGBImage rgb;
        avifRGBImageSetDefaults(&rgb, &view);
        rgb.depth = 8;
        rgb.format = AVIF_RGB_FORMAT_RGBA;
        rgb.alphaPremultiplied = AVIF_FALSE;
        rgb.rowBytes = view.width * 4;
        pixels_.resize(std::size_t{rgb.rowBytes} * view.height);
        rgb.pixels = pixels_.data();
        return avifImageYUVToRGB(&view, &rgb) == AVIF_RESULT_OK;
    }

    // Row `y` of the image, one of the rows converted last.
    const std::uint8_t* Row(std::uint32_t y) const {
        return pixels_.data() + std::size_t{y - from_} * image_.width * 4;
    }

private:
    const avifImage& image_;
    std::vector<std::uint8_t> pixels_;
    std::uint32_t from_ = 0; // the first row converted last
};

} // namespace

RasterHeader AvifDecoder::ReadHeader(const RasterInput& input) const {
    AvifReader reader(input);
    if (!reader.Succeeded(avifDecoderParse(reader.Decoder())))
        InvalidImage();
    const avifImage& image = reader.Image();
    if (!RasterSizeAllowed(image.width, image.height))
        InvalidImage();
    return HeaderOf(*reader.Decoder());
}

void AvifDecoder::Decode(const RasterInput& input, const RasterHeader& header,
                         RasterRowSink& sink) const {
    AvifReader reader(input);
    if (!reader.Succeeded(avifDecoderParse(reader.Decoder())) ||
        !reader.Succeeded(avifDecoderNextImage(reader.Decoder())))
        InvalidImage();
    // The coded picture may disagree with what its container declared.
    const avifImage& image = reader.Image();
    const avifCropRect shown = ShownRect(image);
    if (!RasterSizeAllowed(image.width, image.height) ||
        shown.width != static_cast<std::uint32_t>(header.width) ||
        shown.height != static_cast<std::uint32_t>(header.height))
        InvalidImage();
    AvifRgbaBands bands(image);
    const std::uint32_t end = shown.y + shown.height;
    for (std::uint32_t top = shown.y; top < end; top += AvifRgbaBands::kRows) {
        const std::uint32_t count = std::min(AvifRgbaBands::kRows, end - top);
        if (!bands.Convert(top, count))
            InvalidImage();
        for (std::uint32_t y = top; y < top + count; ++y)
            sink.Row(static_cast<int>(y - shown.y), bands.Row(y) + std::size_t{shown.x} * 4);
    }
}

} // namespace tessaly
