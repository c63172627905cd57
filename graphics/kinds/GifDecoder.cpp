#include "graphics/kinds/GifDecoder.h"

#include "errors/Exception.h"
#include "graphics/kinds/CanvasRows.h"
#include "graphics/kinds/InputCursor.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace tessaly {

namespace {

// giflib's read callback: the cursor notes what a read came to (see InputCursor).
int ReadData(GifFileType* gif, GifByteType* out, int length) {
    if (length <= 0)
        return 0;
    auto* cursor = static_cast<InputCursor*>(gif->UserData);
    return static_cast<int>(cursor->Read(out, static_cast<std::size_t>(length)));
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The first frame, as the records before it describe it: where it lies on the logical screen,
// and its colours by index (red, green, blue, alpha), the transparent one with alpha 0 and
// those the colour table does not hold opaque black.
struct FirstFrame {
    CanvasFrame place;
    bool interlaced = false;
    bool transparency = false;
    std::array<std::uint8_t, 256 * 4> palette{};
};

void FillPalette(const ColorMapObject& map, int transparent, FirstFrame& frame) {
    for (std::size_t i = 0; i < 256; ++i)
        frame.palette[i * 4 + 3] = 0xff;
    const int count = std::min(map.ColorCount, 256);
    for (int i = 0; i < count && map.Colors != nullptr; ++i) {
        std::uint8_t* entry = frame.palette.data() + static_cast<std::size_t>(i) * 4;
        entry[0] = map.Colors[i].Red;
        entry[1] = map.Colors[i].Green;
        entry[2] = map.Colors[i].Blue;
    }
    frame.transparency = transparent >= 0;
    if (transparent >= 0 && transparent < 256)
        std::memset(frame.palette.data() + static_cast<std::size_t>(transparent) * 4, 0, 4);
}

// An open GIF, read up to its first frame's pixels.
class GifReader {
public:
    explicit GifReader(const RasterInput& input) : source_(input) {
        int error = 0;
        gif_.reset(DGifOpen(&source_, ReadData, &error));
    }

    // Reads the records up to the first frame's pixels into `frame`. False when the input is
    // no GIF, declares a screen or frame beyond the picture limits, or has no frame.
    bool ReadFirstFrame(FirstFrame& frame) {
        if (!gif_ || !RasterSizeAllowed(static_cast<std::uint64_t>(gif_->SWidth),
                                        static_cast<std::uint64_t>(gif_->SHeight)))
            return false;
        int transparent = NO_TRANSPARENT_COLOR;
        if (!ReadToImage(transparent))
            return false;
        const GifImageDesc& image = gif_->Image;
        if (!RasterSizeAllowed(static_cast<std::uint64_t>(image.Width),
                               static_cast<std::uint64_t>(image.Height)))
            return false;
        const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif_->SColorMap;
        if (map == nullptr)
            return false;
        frame.place.canvasWidth = gif_->SWidth;
        frame.place.canvasHeight = gif_->SHeight;
        frame.place.left = image.Left;
        frame.place.top = image.Top;
        frame.place.width = image.Width;
        frame.place.height = image.Height;
        frame.interlaced = image.Interlace;
        FillPalette(*map, transparent, frame);
        return true;
    }

    GifFileType* Gif() const { return gif_.get(); }
    const InputCursor& Source() const { return source_; }

private:
    // Passes over the extensions before the first image, keeping the transparent index of the
    // last graphic control block, and reads the image's descriptor.
    bool ReadToImage(int& transparent) {
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR)
                return false;
            if (type == IMAGE_DESC_RECORD_TYPE)
                return DGifGetImageDesc(gif_.get()) == GIF_OK;
            if (type != EXTENSION_RECORD_TYPE || !ReadExtension(transparent))
                return false; // the end of the file, or a record GIF does not have
        }
    }

    bool ReadExtension(int& transparent) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR)
            return false;
        GraphicsControlBlock control;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent = control.TransparentColor;
        while (block != nullptr)
            if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR)
                return false;
        return true;
    }

    InputCursor source_;
    std::unique_ptr<GifFileType, GifClose> gif_;
};

RasterHeader HeaderOf(const FirstFrame& frame) {
    RasterHeader header;
    header.width = frame.place.canvasWidth;
    header.height = frame.place.canvasHeight;
    header.alpha = frame.transparency || !frame.place.Covers();
    header.bitsPerPixel = 8;
    return header;
}

// The frame's pixels by index, turned into colours and placed on the screen.
class FrameColours {
public:
    FrameColours(const FirstFrame& frame, RasterRowSink& sink)
        : frame_(frame), canvas_(frame.place, sink),
          rgba_(static_cast<std::size_t>(frame.place.width) * 4) {}

    void Row(int y, const GifPixelType* indices) noexcept {
        for (std::size_t x = 0; x < rgba_.size() / 4; ++x)
            std::memcpy(rgba_.data() + x * 4, frame_.palette.data() + indices[x] * 4, 4);
        canvas_.FrameRow(y, rgba_.data());
    }
    void Finish() noexcept { canvas_.Finish(); }

private:
    const FirstFrame& frame_;
    CanvasRows canvas_;
    std::vector<std::uint8_t> rgba_;
};

// Reads the frame's rows in order, up to the last one the screen shows. False when giflib
// failed (the rows handed on so far stand).
bool ReadSequential(GifFileType* gif, const FirstFrame& frame, FrameColours& colours) {
    const CanvasFrame& place = frame.place;
    const int shown = std::clamp(place.canvasHeight - place.top, 0, place.height);
    std::vector<GifPixelType> line(static_cast<std::size_t>(place.width));
    for (int y = 0; y < shown; ++y) {
        if (DGifGetLine(gif, line.data(), place.width) == GIF_ERROR)
            return false;
        colours.Row(y, line.data());
    }
    colours.Finish();
    return true;
}

// An interlaced frame comes in four passes over its rows: every eighth row from the first,
// every eighth from the fifth, every fourth from the third, then every other from the second.
struct Pass {
    int first;
    int step;
};
constexpr Pass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

// Gathers the passes of an interlaced frame, then hands on its rows in order. False when giflib
// failed: the rows read before are handed on, the others left out.
bool ReadInterlaced(GifFileType* gif, const FirstFrame& frame, FrameColours& colours) {
    const CanvasFrame& place = frame.place;
    const std::size_t width = static_cast<std::size_t>(place.width);
    const auto lines = std::make_unique_for_overwrite<GifPixelType[]>(
        width * static_cast<std::size_t>(place.height));
    std::vector<bool> read(static_cast<std::size_t>(place.height), false);
    bool whole = true;
    for (const Pass& pass : kPasses) {
        for (int y = pass.first; whole && y < place.height; y += pass.step) {
            whole = DGifGetLine(gif, lines.get() + static_cast<std::size_t>(y) * width,
                                place.width) != GIF_ERROR;
            read[static_cast<std::size_t>(y)] = whole;
        }
    }
    for (int y = 0; y < place.height; ++y)
        if (read[static_cast<std::size_t>(y)])
            colours.Row(y, lines.get() + static_cast<std::size_t>(y) * width);
    if (whole)
        colours.Finish();
    return whole;
}

} // namespace

RasterHeader GifDecoder::ReadHeader(const RasterInput& input) const {
    GifReader reader(input);
    FirstFrame frame;
    const bool read = reader.ReadFirstFrame(frame);
    if (reader.Source().ReadFailed())
        throw EReadError();
    if (!read)
        InvalidImage();
    return HeaderOf(frame);
}

void GifDecoder::Decode(const RasterInput& input, const RasterHeader& header,
                        RasterRowSink& sink) const {
    GifReader reader(input);
    FirstFrame frame;
    const bool opened = reader.ReadFirstFrame(frame);
    if (reader.Source().ReadFailed())
        throw EReadError();
    // A file that changed since it was loaded is not drawn as another picture.
    if (!opened || frame.place.canvasWidth != header.width ||
        frame.place.canvasHeight != header.height)
        InvalidImage();
    FrameColours colours(frame, sink);
    const bool read = frame.interlaced ? ReadInterlaced(reader.Gif(), frame, colours)
                                       : ReadSequential(reader.Gif(), frame, colours);
    if (reader.Source().ReadFailed())
        throw EReadError();
    if (read || reader.Source().Ended())
        return; // data that ends early is drawn as far as it goes
    InvalidImage();
}

} // namespace tessaly
