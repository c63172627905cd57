#include "graphics/RowTarget.h"

#include "graphics/JobThread.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace tessaly {

BandedRows::BandedRows(QSize size, int bandRows, Full full, Passing passing)
    : size_(size), bandRows_(std::clamp(bandRows, 2, std::max(2, size.height()))),
      full_(std::move(full)) {
    const std::size_t pixels =
        static_cast<std::size_t>(std::max(size.width(), 1)) * static_cast<std::size_t>(bandRows_);
    bands_[0].assign(pixels, qRgb(0, 0, 0));
    if (passing == Passing::InBackground) {
        try {
            passer_ = std::make_unique<JobThread>();
            bands_[1].assign(pixels, qRgb(0, 0, 0));
        } catch (const std::system_error&) {
            passer_.reset(); // no thread to be had (a limit of processes): passed on inline
        }
    }
}

// A band still being passed on is waited for (JobThread's end): it uses this object's memory.
BandedRows::~BandedRows() = default;

QRgb* BandedRows::Row(int y) noexcept {
    const std::size_t width = static_cast<std::size_t>(std::max(size_.width(), 1));
    if (y < top_ || y >= size_.height()) {
        if (!failure_)
            failure_ = std::make_exception_ptr(
                std::logic_error("a row before the band or outside the target"));
        return Band();
    }
    while (y >= top_ + bandRows_)
        PassOn(bandRows_);
    return Band() + static_cast<std::size_t>(y - top_) * width;
}

void BandedRows::Finish() {
    while (top_ < size_.height())
        PassOn(std::min(bandRows_, size_.height() - top_));
    if (passer_ && !failure_)
        failure_ = passer_->Wait();
    if (failure_)
        std::rethrow_exception(failure_);
}

// The memory is not cleared: the drawing may still read the row it was handed last, which is
// the previous band's last row, while it writes the new band's first.
void BandedRows::PassOn(int rows) noexcept {
    const PixelBand band{Band(), static_cast<std::size_t>(std::max(size_.width(), 1)),
                         size_.width(), rows};
    if (passer_ && !failure_) {
        // The band before this one has been passed on once the thread takes this one; its
        // memory is drawn into next.
        failure_ = passer_->Wait();
        try {
            if (!failure_)
                passer_->Start([this, top = top_, band] { full_(top, band); });
        } catch (...) {
            failure_ = std::current_exception();
        }
        current_ = 1 - current_;
    } else if (!failure_) {
        try {
            full_(top_, band);
        } catch (...) {
            failure_ = std::current_exception();
        }
    }
    top_ += rows;
}

QRgb* FilledRows::Row(int y) noexcept {
    const int width = target_.Size().width();
    for (; filled_ <= y; ++filled_) {
        QRgb* row = target_.Row(filled_);
        std::fill(row, row + width, colour_);
    }
    return target_.Row(y);
}

void FilledRows::FillRest() noexcept {
    const int height = target_.Size().height();
    if (height > 0)
        Row(height - 1);
}

} // namespace tessaly
