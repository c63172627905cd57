#include "graphics/kinds/WebPDecoder.h"

#include "errors/Exception.h"
#include "graphics/ExifOrientation.h"
#include "graphics/kinds/CanvasRows.h"
#include "graphics/kinds/HandedOnRows.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

// libwebp has no limits to set: a frame is at most 16,383 pixels wide and high by its format,
// within the picture limits; a canvas may be larger and is checked against them.

namespace tessaly {

namespace {

// The bitstream is handed to the decoder in pieces of this size, and the rows decoded from
// each are handed on before the next: a failure keeps only the rows of the pieces before.
constexpr std::size_t kPieceSize = 4096;

// The RIFF header of every WebP file, and the chunk that only an extended file has.
constexpr std::size_t kRiffHeaderSize = 12;
constexpr std::size_t kPrefixSize = 64; // enough for the features of a simple file

bool IsWebP(std::span<const std::uint8_t> prefix) {
    return prefix.size() >= kRiffHeaderSize && std::memcmp(prefix.data(), "RIFF", 4) == 0 &&
           std::memcmp(prefix.data() + 8, "WEBP", 4) == 0;
}

bool IsExtended(std::span<const std::uint8_t> prefix) {
    return prefix.size() >= kRiffHeaderSize + 4 &&
           std::memcmp(prefix.data() + kRiffHeaderSize, "VP8X", 4) == 0;
}

std::vector<std::uint8_t> Prefix(const RasterInput& input) {
    std::vector<std::uint8_t> prefix(kPrefixSize);
    prefix.resize(input.ReadAt(0, prefix.data(), prefix.size()));
    return prefix;
}

struct DemuxDelete {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// An extended file (VP8X) taken apart by libwebpdemux: its canvas, its first frame and its EXIF
// data. A file that ends early is taken as far as it goes.
class ExtendedFile {
public:
    explicit ExtendedFile(const RasterInput& input) : bytes_(&input.All(storage_)) {
        const WebPData data{bytes_->data(), bytes_->size()};
        WebPDemuxState state = WEBP_DEMUX_PARSING_HEADER;
        demux_.reset(WebPDemuxPartial(&data, &state));
        if (!demux_ || state < WEBP_DEMUX_PARSED_HEADER)
            return;
        WebPIterator frame;
        if (WebPDemuxGetFrame(demux_.get(), 1, &frame) == 0)
            return;
        frame_ = frame;
        WebPDemuxReleaseIterator(&frame);
        found_ = true;
    }

    // False when the file is no WebP or has no frame.
    bool Found() const { return found_; }
    CanvasFrame Place() const {
        return {static_cast<int>(WebPDemuxGetI(demux_.get(), WEBP_FF_CANVAS_WIDTH)),
                static_cast<int>(WebPDemuxGetI(demux_.get(), WEBP_FF_CANVAS_HEIGHT)),
                frame_.x_offset,
                frame_.y_offset,
                frame_.width,
                frame_.height};
    }
    bool Alpha() const {
        return (WebPDemuxGetI(demux_.get(), WEBP_FF_FORMAT_FLAGS) & ALPHA_FLAG) != 0 ||
               frame_.has_alpha != 0 || !Place().Covers();
    }
    Orientation ExifOrientation() const {
        WebPChunkIterator chunk;
        if (WebPDemuxGetChunk(demux_.get(), "EXIF", 1, &chunk) == 0)
            return Orientation::Normal;
        const Orientation orientation =
            tessaly::ExifOrientation(chunk.chunk.bytes, chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
        return orientation;
    }
    // The frame's bitstream (its ALPH and VP8 chunks, or its VP8L chunk), within the bytes.
    std::span<const std::uint8_t> Bitstream() const {
        return {frame_.fragment.bytes, frame_.fragment.size};
    }

private:
    std::vector<std::uint8_t> storage_;
    const std::vector<std::uint8_t>* bytes_;
    std::unique_ptr<WebPDemuxer, DemuxDelete> demux_;
    WebPIterator frame_{};
    bool found_ = false;
};

bool SizeAllowed(const CanvasFrame& place) {
    return RasterSizeAllowed(static_cast<std::uint64_t>(std::max(place.canvasWidth, 0)),
                             static_cast<std::uint64_t>(std::max(place.canvasHeight, 0))) &&
           place.width > 0 && place.height > 0;
}

// Where a frame's bitstream comes from, a piece at a time: the input itself (a simple file), or
// bytes in memory (a frame the demuxer found).
class Pieces {
public:
    explicit Pieces(const RasterInput& input) : input_(&input) {}
    explicit Pieces(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The next piece; empty at the end. Throws EReadError when reading the file fails.
    std::span<const std::uint8_t> Next() {
        if (input_ == nullptr) {
            const std::size_t size = std::min(kPieceSize, bytes_.size() - offset_);
            const std::span<const std::uint8_t> piece = bytes_.subspan(offset_, size);
            offset_ += size;
            return piece;
        }
        storage_.resize(kPieceSize);
        const std::size_t got = input_->ReadAt(offset_, storage_.data(), storage_.size());
        offset_ += got;
        return {storage_.data(), got};
    }

private:
    const RasterInput* input_ = nullptr;
    std::span<const std::uint8_t> bytes_;
    std::vector<std::uint8_t> storage_;
    std::size_t offset_ = 0;
};

struct DecoderDelete {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

enum class Outcome { Whole, Ended, Damaged };

// Hands on the rows decoded since the last call, then gives their memory back; false when the
// decoder's picture is not the frame's size.
bool HandOn(const WebPIDecoder* decoder, const CanvasFrame& place, int& handedOn,
            CanvasRows& canvas, HandedOnRows& output) {
    int decoded = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    const std::uint8_t* rgba = WebPIDecGetRGB(decoder, &decoded, &width, &height, &stride);
    // Before it has a row, the decoder may not yet have set the picture's size on our memory.
    if (rgba == nullptr || decoded == 0)
        return true; // nothing decoded yet
    if (width != place.width || height != place.height || decoded > height ||
        static_cast<std::size_t>(stride) != output.RowBytes())
        return false;
    for (; handedOn < decoded; ++handedOn)
        canvas.FrameRow(handedOn, rgba + static_cast<std::size_t>(handedOn) *
                                             static_cast<std::size_t>(stride));
    output.HandedOn(static_cast<std::size_t>(handedOn));
    return true;
}

// Decodes a frame with the incremental decoder, handing on its rows onto the canvas as they
// are decoded. The decoder writes into memory of ours whose rows cost nothing once handed on:
// in MODE_RGBA (straight alpha) libwebp writes each output row once, in order, and never reads
// it back, so a frame of any size holds only the rows not yet handed on. libwebp's documentation
// does not promise it; the tests decode lossy, lossless, translucent and animated pictures
// against libwebp's decoding of them whole.
Outcome DecodeFrame(Pieces& pieces, const CanvasFrame& place, RasterRowSink& sink) {
    HandedOnRows output(static_cast<std::size_t>(place.width) * 4,
                        static_cast<std::size_t>(place.height));
    const std::unique_ptr<WebPIDecoder, DecoderDelete> decoder(
        WebPINewRGB(MODE_RGBA, output.Data(), output.Size(), static_cast<int>(output.RowBytes())));
    if (!decoder)
        throw std::bad_alloc();
    CanvasRows canvas(place, sink);
    int handedOn = 0;
    for (std::span<const std::uint8_t> piece = pieces.Next(); !piece.empty();
         piece = pieces.Next()) {
        const VP8StatusCode status = WebPIAppend(decoder.get(), piece.data(), piece.size());
        if (status == VP8_STATUS_OUT_OF_MEMORY)
            throw std::bad_alloc();
        if (!HandOn(decoder.get(), place, handedOn, canvas, output))
            return Outcome::Damaged;
        if (status == VP8_STATUS_OK && handedOn == place.height) {
            canvas.Finish();
            return Outcome::Whole;
        }
        if (status != VP8_STATUS_SUSPENDED)
            return Outcome::Damaged;
    }
    return Outcome::Ended;
}

RasterHeader HeaderOf(const CanvasFrame& place, bool alpha, Orientation orientation) {
    RasterHeader header;
    header.width = place.canvasWidth;
    header.height = place.canvasHeight;
    header.alpha = alpha;
    header.bitsPerPixel = alpha ? 32 : 24;
    header.orientation = orientation;
    return header;
}

} // namespace

RasterHeader WebPDecoder::ReadHeader(const RasterInput& input) const {
    const std::vector<std::uint8_t> prefix = Prefix(input);
    if (!IsWebP(prefix))
        InvalidImage();
    if (IsExtended(prefix)) {
        const ExtendedFile file(input);
        if (!file.Found() || !SizeAllowed(file.Place()))
            InvalidImage();
        return HeaderOf(file.Place(), file.Alpha(), file.ExifOrientation());
    }
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(prefix.data(), prefix.size(), &features) != VP8_STATUS_OK ||
        features.has_animation != 0)
        InvalidImage();
    const CanvasFrame place{features.width, features.height, 0, 0, features.width, features.height};
    if (!SizeAllowed(place))
        InvalidImage();
    return HeaderOf(place, features.has_alpha != 0, Orientation::Normal);
}

// A simple file is decoded as it is read; an extended one is read whole, for the demuxer to
// find its first frame, which is placed on the canvas as it is decoded. The canvas around the
// frame is transparent: the background colour an animation names is only a hint.
void WebPDecoder::Decode(const RasterInput& input, const RasterHeader& header,
                         RasterRowSink& sink) const {
    const std::vector<std::uint8_t> prefix = Prefix(input);
    if (!IsWebP(prefix))
        InvalidImage();
    Outcome outcome = Outcome::Damaged;
    if (IsExtended(prefix)) {
        const ExtendedFile file(input);
        const CanvasFrame place = file.Place();
        if (!file.Found() || place.canvasWidth != header.width ||
            place.canvasHeight != header.height || !SizeAllowed(place))
            InvalidImage();
        Pieces pieces(file.Bitstream());
        outcome = DecodeFrame(pieces, place, sink);
    } else {
        Pieces pieces(input);
        outcome = DecodeFrame(
            pieces, {header.width, header.height, 0, 0, header.width, header.height}, sink);
    }
    if (outcome == Outcome::Damaged)
        InvalidImage();
    // data that ends early is drawn as far as it goes
}

} // namespace tessaly
