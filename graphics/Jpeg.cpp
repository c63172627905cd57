/*
 * Loads a JPEG by reading just its header, and decodes the pixels when the picture is drawn.
 * DrawRows picks one of three ways: a picture that is not upright is streamed through a turning
 * sampler, one that may be kept is decoded once into memory and sampled from there, and another is
 * streamed straight to the sampler. In each way the decoder pushes rows into a sink, and Report
 * throws a decoding failure only after the rows that came have been drawn.
 */
#include "graphics/Jpeg.h"

#include "errors/Exception.h"
#include "graphics/JpegSampler.h"
#include "graphics/RasterSampler.h"

#include <cstring>

using namespace tessaly;

namespace {

constexpr QRgb kUndecoded = qRgb(0, 0, 0);

// A picture whose decoded pixels would take more than this is never kept, only streamed.
constexpr std::uint64_t kKeepLimit = std::uint64_t{1} << 30;

// Hands each decoded row to the sampler, counting the rows that came.
class SamplingSink final : public JpegRowSink {
public:
    explicit SamplingSink(JpegRowSampler& sampler) : sampler_(sampler) {}
    void Begin(const JpegOutput& output) noexcept override { sampler_.SetPixels(output); }
    void Row(int y, const std::uint8_t* row) noexcept override {
        sampler_.Put(y, row);
        // Rows come from the top down, so the last one's number plus 1 is the count, and also the
        // first row to fill when decoding stops early.
        rows_ = y + 1;
    }
    int Rows() const { return rows_; }

private:
    JpegRowSampler& sampler_;
    int rows_ = 0;
};

// Copies each decoded row into a buffer laid out as `expected` says; rows of another layout
// (which the header rules out) are not kept.
class KeepingSink final : public JpegRowSink {
public:
    KeepingSink(std::vector<std::uint8_t>& pixels, int bytesPerPixel, int width)
        : pixels_(pixels), bytesPerPixel_(bytesPerPixel),
          stride_(static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel)) {}
    void Begin(const JpegOutput& output) noexcept override {
        output_ = output;
        // Row copies stride_ bytes blindly, so both the pixel size and the row length must agree
        // with the buffer. On a mismatch rows_ stays 0 and DrawKept fills the whole picture with
        // kUndecoded.
        matches_ = output.bytesPerPixel == bytesPerPixel_ &&
                   static_cast<std::size_t>(output.width) * bytesPerPixel_ == stride_;
    }
    void Row(int y, const std::uint8_t* row) noexcept override {
        if (!matches_)
            return;
        std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * stride_, row, stride_);
        rows_ = y + 1;
    }
    const JpegOutput& Output() const { return output_; }
    int Rows() const { return rows_; }

private:
    std::vector<std::uint8_t>& pixels_;
    int bytesPerPixel_;
    std::size_t stride_;
    JpegOutput output_;
    bool matches_ = false;
    int rows_ = 0;
};

// Hands each decoded row on as red, green, blue and alpha, for a sampler that turns the picture
// upright.
class TurningSink final : public JpegRowSink {
public:
    TurningSink(RasterRowSampler& sampler, int width)
        : sampler_(sampler), rgba_(static_cast<std::size_t>(width) * 4) {}
    void Begin(const JpegOutput& output) noexcept override { output_ = output; }
    void Row(int y, const std::uint8_t* row) noexcept override {
        // Bounded by the buffer, which was sized from the header's width, in case the decoder
        // reports a wider row.
        const std::size_t width =
            std::min<std::size_t>(static_cast<std::size_t>(output_.width), rgba_.size() / 4);
        for (std::size_t x = 0; x < width; ++x)
            Put(x, Colour(row + x * static_cast<std::size_t>(output_.bytesPerPixel)));
        sampler_.Put(y, rgba_.data());
    }

private:
    QRgb Colour(const std::uint8_t* p) const {
        switch (output_.pixels) {
        case JpegPixels::Indexed:
            return output_.palette[*p];
        case JpegPixels::Rgb:
            return qRgb(p[0], p[1], p[2]);
        case JpegPixels::Cmyk:
        case JpegPixels::InvertedCmyk:
            return JpegCmykToRgb(p[0], p[1], p[2], p[3],
                                 output_.pixels == JpegPixels::InvertedCmyk);
        case JpegPixels::Argb32: // never asked for by a turned picture
            break;
        }
        return kUndecoded;
    }
    void Put(std::size_t x, QRgb colour) {
        std::uint8_t* out = rgba_.data() + 4 * x;
        out[0] = static_cast<std::uint8_t>(qRed(colour));
        out[1] = static_cast<std::uint8_t>(qGreen(colour));
        out[2] = static_cast<std::uint8_t>(qBlue(colour));
        out[3] = 255;
    }

    RasterRowSampler& sampler_;
    std::vector<std::uint8_t> rgba_;
    JpegOutput output_;
};

} // namespace

int TJPEGImage::Width() const {
    // The header gives the size as stored; an orientation that swaps the axes makes a stored 4000
    // × 3000 picture 3000 wide and 4000 high.
    return SwapsAxes(header_.orientation) ? header_.height : header_.width;
}

int TJPEGImage::Height() const {
    return SwapsAxes(header_.orientation) ? header_.width : header_.height;
}

int TJPEGImage::BitsPerPixel() const {
    if (!loaded_)
        return 0;
    return header_.grey ? 8 : 24;
}

void TJPEGImage::LoadFromBytes(std::vector<std::uint8_t> bytes) {
    // ReadHeader clears bytes_ and file_, so the source is stored only after it returns. When it
    // throws, the picture is left empty rather than holding the old one.
    ReadHeader(JpegInput{bytes.data(), -1, bytes.size()});
    bytes_ = std::move(bytes);
}

void TJPEGImage::OpenFrom(std::shared_ptr<const PictureFile> file) {
    ReadHeader(JpegInput{nullptr, file->Descriptor(), static_cast<std::size_t>(file->Size())});
    file_ = std::move(file);
}

// Forgets what was loaded and reads the new header; throws when it is not a sound one.
void TJPEGImage::ReadHeader(const JpegInput& input) {
    bytes_.clear();
    file_.reset();
    header_ = {};
    loaded_ = false;
    // A new picture may report its own failure once, whatever the last one did.
    failed_ = false;
    decoded_.reset();

    JpegHeader header;
    const JpegResult result = ReadJpegHeader(input, header);
    if (result.readFailed)
        throw EReadError();
    if (result.failed)
        throw EJPEG(result.code);
    header_ = header;
    loaded_ = true;
}

JpegInput TJPEGImage::Input() const {
    if (file_)
        return {nullptr, file_->Descriptor(), static_cast<std::size_t>(file_->Size())};
    return {bytes_.data(), -1, bytes_.size()};
}

void TJPEGImage::SetKeepDecoded(bool keep) {
    keepDecoded_ = keep;
    // The kept pixels are freed at once; the next draw streams from the source again.
    if (!keep)
        decoded_.reset();
}

bool TJPEGImage::DrawRows(RowTarget& target, const QRect& rect, int displayBitsPerPixel) {
    if (Empty() || rect.isEmpty())
        return true;
    // Quantised rows hold one palette index a pixel. Grey pictures take this way on any display,
    // others only at 8 bits per pixel or fewer.
    const bool quantise = header_.grey || displayBitsPerPixel <= 8;
    if (header_.orientation != Orientation::Normal) {
        StreamTurned(target, rect, quantise);
        return true;
    }
    JpegRowSampler sampler(target, rect, Width(), Height());
    if (sampler.Empty())
        return true;
    // Computed in 64 bits, since the product can pass 32. A picture of 20000 × 20000 takes
    // 1,200,000,000 bytes at 3 bytes a pixel, over the limit of 1,073,741,824, and is streamed;
    // quantised it takes 400,000,000 and may be kept.
    const std::uint64_t keptSize = static_cast<std::uint64_t>(Width()) *
                                   static_cast<std::uint64_t>(Height()) *
                                   static_cast<std::uint64_t>(KeptBytesPerPixel(quantise));
    if (keepDecoded_ && keptSize <= kKeepLimit)
        DrawKept(sampler, quantise);
    else
        Stream(sampler, quantise);
    return true;
}

void TJPEGImage::Stream(JpegRowSampler& sampler, bool quantise) {
    SamplingSink sink(sampler);
    // A picture drawn at its own width (a wallpaper of the screen's size) is decoded straight
    // into pixels, which its rows then are.
    const JpegResult result = DecodeJpeg(Input(), quantise, sink, sampler.TakesWholeRows());
    // The rows that never came are painted in kUndecoded before Report may throw, so the target
    // does not keep old pixels there.
    if (result.failed)
        sampler.FillFrom(sink.Rows(), kUndecoded);
    Report(result);
}

void TJPEGImage::StreamTurned(RowTarget& target, const QRect& rect, bool quantise) {
    // The sampler gets the stored size along with the orientation, not Width() and Height(),
    // because rows arrive as stored and it does the turning itself.
    RasterRowSampler sampler(target, rect, {header_.width, header_.height, header_.orientation},
                             kUndecoded);
    if (sampler.Empty())
        return;
    TurningSink sink(sampler, header_.width);
    const JpegResult result = DecodeJpeg(Input(), quantise, sink);
    // Called before Report, which may throw and would otherwise leave the sampler unfinished.
    sampler.Finish();
    Report(result);
}

void TJPEGImage::DrawKept(JpegRowSampler& sampler, bool quantise) {
    JpegResult result;
    // Kept pixels serve only draws of the same kind: indices cannot stand in for full colours, nor
    // the reverse. Going from a 24-bit display to an 8-bit one decodes a colour picture again.
    if (!decoded_ || decoded_->quantised != quantise) {
        // The old pixels go before the new buffer is allocated, so the two are not in memory
        // together.
        decoded_.reset();
        const int bytesPerPixel = KeptBytesPerPixel(quantise);
        KeptPicture decoded;
        decoded.quantised = quantise;
        decoded.pixels.resize(static_cast<std::size_t>(Width()) *
                              static_cast<std::size_t>(Height()) *
                              static_cast<std::size_t>(bytesPerPixel));
        KeepingSink sink(decoded.pixels, bytesPerPixel, Width());
        result = DecodeJpeg(Input(), quantise, sink);
        decoded.output = sink.Output();
        decoded.rows = sink.Rows();
        // A partly decoded picture is kept as well, with the number of rows that came, so later
        // draws show the same part without decoding again.
        decoded_ = std::move(decoded);
    }

    sampler.SetPixels(decoded_->output);
    const std::size_t stride = static_cast<std::size_t>(Width()) *
                               static_cast<std::size_t>(decoded_->output.bytesPerPixel);
    for (int y = 0; y < decoded_->rows; ++y)
        sampler.Put(y, decoded_->pixels.data() + static_cast<std::size_t>(y) * stride);
    // Starts at the first row that was not decoded: with 120 rows kept of 200, rows 120 to 199 are
    // filled.
    sampler.FillFrom(decoded_->rows, kUndecoded);
    Report(result);
}

int TJPEGImage::KeptBytesPerPixel(bool quantise) const {
    // One byte for a palette index, four for CMYK, three for RGB. DrawRows weighs the size with
    // this and DrawKept allocates by it, so it must match what the decoder delivers.
    return quantise ? 1 : header_.cmyk ? 4 : 3;
}

void TJPEGImage::Report(const JpegResult& result) {
    // Only the first failure after a load is thrown. Later draws of the same damaged picture show
    // what can be decoded and return normally.
    if ((!result.failed && !result.readFailed) || failed_)
        return;
    failed_ = true;
    if (result.readFailed)
        throw EReadError();
    throw EJPEG(result.code);
}
