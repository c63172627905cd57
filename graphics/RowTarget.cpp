#include "graphics/RowTarget.h"

#include <algorithm>
#include <stdexcept>

namespace tessaly {

BandedRows::BandedRows(QSize size, int bandRows, Full full)
    : size_(size), bandRows_(std::clamp(bandRows, 2, std::max(2, size.height()))),
      band_(static_cast<std::size_t>(std::max(size.width(), 1)) *
                static_cast<std::size_t>(bandRows_),
            qRgb(0, 0, 0)),
      full_(std::move(full)) {}

QRgb* BandedRows::Row(int y) noexcept {
    const std::size_t width = static_cast<std::size_t>(std::max(size_.width(), 1));
    if (y < top_ || y >= size_.height()) {
        if (!failure_)
            failure_ = std::make_exception_ptr(
                std::logic_error("a row before the band or outside the target"));
        return band_.data();
    }
    while (y >= top_ + bandRows_)
        PassOn(bandRows_);
    return band_.data() + static_cast<std::size_t>(y - top_) * width;
}

void BandedRows::Finish() {
    while (top_ < size_.height())
        PassOn(std::min(bandRows_, size_.height() - top_));
    if (failure_)
        std::rethrow_exception(failure_);
}

// The memory is not cleared: the drawing may still read the row it was handed last, which is
// the previous band's last row, while it writes the new band's first.
void BandedRows::PassOn(int rows) noexcept {
    if (!failure_) {
        try {
            full_(top_, {band_.data(), static_cast<std::size_t>(std::max(size_.width(), 1)),
                         size_.width(), rows});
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
