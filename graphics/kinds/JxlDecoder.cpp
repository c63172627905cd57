#include "graphics/kinds/JxlDecoder.h"

#include "errors/Exception.h"
#include "graphics/kinds/RowAssembler.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>
#include <jxl/thread_parallel_runner_cxx.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

// libjxl's decoder is ::JxlDecoder; tessaly::JxlDecoder is this kind's.

namespace tessaly {

namespace {

// How much of the input libjxl is given at a time.
constexpr std::size_t kPieceSize = std::size_t{256} << 10;

// Gives libjxl the input a piece at a time, each after the bytes it has not processed yet.
class JxlFeed {
public:
    explicit JxlFeed(const RasterInput& input) : input_(input), size_(input.Size()) {}

    // Hands `decoder` what it left unprocessed and the next piece of the input. False when the
    // input has no more bytes. Throws EReadError when reading fails.
    bool More(::JxlDecoder* decoder) {
        const std::size_t unprocessed = JxlDecoderReleaseInput(decoder);
        buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(unprocessed));
        if (offset_ >= size_)
            return false;
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, size_ - offset_));
        buffer_.resize(unprocessed + wanted);
        const std::size_t got = input_.ReadAt(offset_, buffer_.data() + unprocessed, wanted);
        buffer_.resize(unprocessed + got);
        offset_ += got;
        if (got == 0)
            return false;
        return JxlDecoderSetInput(decoder, buffer_.data(), buffer_.size()) == JXL_DEC_SUCCESS;
    }

private:
    const RasterInput& input_;
    std::uint64_t size_;
    std::uint64_t offset_ = 0;
    std::vector<std::uint8_t> buffer_; // what libjxl was last given
};

// The rows being assembled, for libjxl's pixel callback, which its worker threads may call at
// the same time.
struct SharedRows {
    RowAssembler rows;
    std::mutex lock;
};

void PutPixels(void* shared, std::size_t x, std::size_t y, std::size_t count,
               const void* pixels) noexcept {
    auto* to = static_cast<SharedRows*>(shared);
    const std::lock_guard<std::mutex> held(to->lock);
    to->rows.Put(x, y, count, static_cast<const std::uint8_t*>(pixels));
}

// How a reader runs libjxl: on the calling thread alone (reading the header), or with worker
// threads, one a processor (decoding, which libjxl spreads over them).
enum class Threads { One, Workers };

// A libjxl decoder reporting `events`, turning the picture as it says and reading `input` a
// piece at a time.
class JxlReader {
public:
    JxlReader(const RasterInput& input, int events, Threads threads = Threads::One)
        : feed_(input), decoder_(JxlDecoderMake(nullptr)) {
        if (!decoder_)
            throw std::bad_alloc();
        if (threads == Threads::Workers) {
            runner_ = JxlThreadParallelRunnerMake(nullptr,
                                                  JxlThreadParallelRunnerDefaultNumWorkerThreads());
            if (!runner_ || JxlDecoderSetParallelRunner(decoder_.get(), JxlThreadParallelRunner,
                                                        runner_.get()) != JXL_DEC_SUCCESS)
                throw std::bad_alloc();
        }
        if (JxlDecoderSubscribeEvents(decoder_.get(), events) != JXL_DEC_SUCCESS ||
            JxlDecoderSetKeepOrientation(decoder_.get(), JXL_FALSE) != JXL_DEC_SUCCESS ||
            JxlDecoderSetUnpremultiplyAlpha(decoder_.get(), JXL_TRUE) != JXL_DEC_SUCCESS)
            throw std::logic_error("libjxl refused the JPEG XL decoder's settings");
    }

    ::JxlDecoder* Decoder() const { return decoder_.get(); }

    // The next event, feeding input as libjxl asks for it: JXL_DEC_NEED_MORE_INPUT when the
    // input has ended. Throws EReadError when reading fails.
    JxlDecoderStatus Next() {
        for (;;) {
            const JxlDecoderStatus status = JxlDecoderProcessInput(decoder_.get());
            if (status != JXL_DEC_NEED_MORE_INPUT || !feed_.More(decoder_.get()))
                return status;
        }
    }

    bool BasicInfo(JxlBasicInfo& info) const {
        return JxlDecoderGetBasicInfo(decoder_.get(), &info) == JXL_DEC_SUCCESS;
    }

private:
    JxlFeed feed_;
    JxlThreadParallelRunnerPtr runner_; // outlives the decoder that uses it
    JxlDecoderPtr decoder_;
};

RasterHeader HeaderOf(const JxlBasicInfo& info) {
    RasterHeader header;
    header.width = static_cast<int>(info.xsize); // the upright size: libjxl turns the picture
    header.height = static_cast<int>(info.ysize);
    header.alpha = info.alpha_bits > 0;
    header.bitsPerPixel = info.num_color_channels == 1 ? 8 : (header.alpha ? 32 : 24);
    return header;
}

// Pictures in libjxl's own colour space are asked for in sRGB; others come as they are stored.
bool PreferSrgb(::JxlDecoder* decoder, const JxlBasicInfo& info) {
    if (info.uses_original_profile)
        return true;
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, info.num_color_channels == 1 ? JXL_TRUE : JXL_FALSE);
    return JxlDecoderSetPreferredColorProfile(decoder, &srgb) == JXL_DEC_SUCCESS;
}

// True when the input starts as a codestream or a container does. Checked before libjxl is
// given a file of another kind, which libjxl would report on stderr where it was built to.
bool HasSignature(const RasterInput& input) {
    std::uint8_t start[12] = {};
    const std::size_t got = input.ReadAt(0, start, sizeof start);
    const JxlSignature signature = JxlSignatureCheck(start, got);
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

} // namespace

RasterHeader JxlDecoder::ReadHeader(const RasterInput& input) const {
    if (!HasSignature(input))
        InvalidImage();
    JxlReader reader(input, JXL_DEC_BASIC_INFO);
    JxlBasicInfo info{};
    if (reader.Next() != JXL_DEC_BASIC_INFO || !reader.BasicInfo(info) ||
        !RasterSizeAllowed(info.xsize, info.ysize))
        InvalidImage();
    return HeaderOf(info);
}

void JxlDecoder::Decode(const RasterInput& input, const RasterHeader& header,
                        RasterRowSink& sink) const {
    JxlReader reader(input, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE,
                     Threads::Workers);
    SharedRows shared{RowAssembler(header.width, header.height, sink), {}};
    RowAssembler& rows = shared.rows;
    const JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlBasicInfo info{};
    for (;;) {
        const JxlDecoderStatus status = reader.Next();
        if (rows.OutOfMemory())
            throw std::bad_alloc();
        switch (status) {
        case JXL_DEC_BASIC_INFO:
            if (!reader.BasicInfo(info) || info.xsize != static_cast<std::uint32_t>(header.width) ||
                info.ysize != static_cast<std::uint32_t>(header.height))
                InvalidImage();
            break;
        case JXL_DEC_COLOR_ENCODING:
            if (!PreferSrgb(reader.Decoder(), info))
                InvalidImage();
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            if (JxlDecoderSetImageOutCallback(reader.Decoder(), &format, PutPixels, &shared) !=
                JXL_DEC_SUCCESS)
                InvalidImage();
            break;
        case JXL_DEC_FULL_IMAGE: // the first frame is the picture
        case JXL_DEC_SUCCESS:
            return;
        case JXL_DEC_NEED_MORE_INPUT:
            // Data that ends early is drawn as far as it goes; libjxl 0.7 hands on no pixels
            // before the frame is whole, and a picture of which nothing can be drawn is not
            // valid.
            if (rows.Delivered() > 0)
                return;
            InvalidImage();
        default:
            InvalidImage();
        }
    }
}

} // namespace tessaly
