#include "graphics/RasterImage.h"

#include "errors/Exception.h"
#include "graphics/RasterSampler.h"

using namespace tessaly;

namespace {

// What a destination pixel shows where the picture's rows never came: black for an opaque
// picture (as for a JPEG), nothing at all for one with transparency.
QRgb Undelivered(const RasterHeader& header) {
    return header.alpha ? qRgba(0, 0, 0, 0) : qRgb(0, 0, 0);
}

class SamplingSink final : public RasterRowSink {
public:
    explicit SamplingSink(RasterRowSampler& sampler) : sampler_(sampler) {}
    void Row(int y, const std::uint8_t* rgba) noexcept override { sampler_.Put(y, rgba); }

private:
    RasterRowSampler& sampler_;
};

} // namespace

TRasterImage::TRasterImage(std::unique_ptr<const RasterDecoder> decoder)
    : decoder_(std::move(decoder)) {}

int TRasterImage::Width() const {
    return SwapsAxes(header_.orientation) ? header_.height : header_.width;
}

int TRasterImage::Height() const {
    return SwapsAxes(header_.orientation) ? header_.width : header_.height;
}

void TRasterImage::Forget() {
    bytes_.clear();
    file_.reset();
    header_ = {};
    loaded_ = false;
    failed_ = false;
}

void TRasterImage::LoadFromBytes(std::vector<std::uint8_t> bytes) {
    Forget();
    const RasterHeader header = decoder_->ReadHeader(RasterInput(bytes));
    bytes_ = std::move(bytes);
    header_ = header;
    loaded_ = true;
}

void TRasterImage::OpenFrom(std::shared_ptr<const PictureFile> file) {
    Forget();
    header_ = decoder_->ReadHeader(RasterInput(*file));
    file_ = std::move(file);
    loaded_ = true;
}

RasterInput TRasterImage::Input() const {
    return file_ ? RasterInput(*file_) : RasterInput(bytes_);
}

bool TRasterImage::DrawRows(RowTarget& target, const QRect& rect, int) {
    if (Empty() || rect.isEmpty())
        return true;
    RasterRowSampler sampler(target, rect, {header_.width, header_.height, header_.orientation},
                             Undelivered(header_));
    if (sampler.Empty())
        return true;
    SamplingSink sink(sampler);
    try {
        decoder_->Decode(Input(), header_, sink);
    } catch (const Exception&) {
        sampler.Finish();
        if (failed_)
            return true;
        failed_ = true;
        throw;
    }
    sampler.Finish();
    return true;
}
