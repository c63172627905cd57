#include "graphics/RasterSampler.h"

#include "graphics/Stretch.h"

#include <algorithm>

namespace tessaly {

namespace {

// One channel of `pixel` with alpha `a` over the premultiplied channel `under`, rounded.
int Mix(int pixel, int a, int under) {
    const int value = pixel * a + under * (255 - a);
    return (value + 127) / 255;
}

QRgb Packed(const std::uint8_t* rgba) {
    return qRgba(rgba[0], rgba[1], rgba[2], rgba[3]);
}

} // namespace

QRgb ComposeOver(const std::uint8_t* pixel, QRgb under) {
    const int a = pixel[3];
    if (a == 255)
        return qRgb(pixel[0], pixel[1], pixel[2]);
    if (a == 0)
        return under;
    return qRgba(Mix(pixel[0], a, qRed(under)), Mix(pixel[1], a, qGreen(under)),
                 Mix(pixel[2], a, qBlue(under)), Mix(255, a, qAlpha(under)));
}

// The upright picture's pixel (ux, uy) is the stored picture's (sx, sy) as StoredPixel says;
// along each destination axis that gives either a stored column or a stored row, counted from
// one end or the other.
RasterRowSampler::RasterRowSampler(RowTarget& target, const QRect& rect,
                                   const StoredPicture& picture, QRgb undelivered)
    : target_(target), undelivered_(undelivered) {
    const int width = picture.width;
    const int height = picture.height;
    const Orientation orientation = picture.orientation;
    const QRect visible = rect.intersected(QRect(QPoint(0, 0), target.Size()));
    swapsAxes_ = SwapsAxes(orientation);
    const int uprightWidth = swapsAxes_ ? height : width;
    const int uprightHeight = swapsAxes_ ? width : height;
    if (visible.isEmpty() || width <= 0 || height <= 0)
        return;
    // Only the visible part is sampled, however far the rectangle reaches past the target.
    const auto xMap = [&](int d) {
        return SampleAt(d + left_ - rect.left(), uprightWidth, rect.width());
    };
    const auto yMap = [&](int d) {
        return SampleAt(d + top_ - rect.top(), uprightHeight, rect.height());
    };
    left_ = visible.left();
    top_ = visible.top();
    visibleWidth_ = visible.width();
    visibleHeight_ = visible.height();

    // The stored point of the upright pixel (ux, uy); one of the two coordinates depends on ux
    // alone and the other on uy alone.
    const auto stored = [&](int ux, int uy) {
        return StoredPixel(orientation, ux, uy, width, height);
    };
    const int rowAxisLength = swapsAxes_ ? visibleWidth_ : visibleHeight_;
    const int columnAxisLength = swapsAxes_ ? visibleHeight_ : visibleWidth_;
    for (int d = 0; d < rowAxisLength; ++d) {
        const int storedRow = swapsAxes_ ? stored(xMap(d), 0).y : stored(0, yMap(d)).y;
        rows_.push_back({storedRow, d});
    }
    for (int d = 0; d < columnAxisLength; ++d)
        columns_.push_back(swapsAxes_ ? stored(0, yMap(d)).x : stored(xMap(d), 0).x);
    direct_ = !swapsAxes_ &&
              std::is_sorted(rows_.begin(), rows_.end(), [](const Taker& a, const Taker& b) {
                  return a.storedRow < b.storedRow;
              });
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Taker& a, const Taker& b) { return a.storedRow < b.storedRow; });
    if (!direct_)
        gathered_.assign(static_cast<std::size_t>(visibleWidth_) *
                             static_cast<std::size_t>(visibleHeight_),
                         undelivered_);
}

void RasterRowSampler::Put(int y, const std::uint8_t* rgba) noexcept {
    if (Empty())
        return;
    for (; next_ < rows_.size() && rows_[next_].storedRow < y; ++next_) {
        if (direct_) // a row that never came; gathered pixels show `undelivered` already
            FillDirect(rows_[next_].destination);
    }
    if (direct_)
        PutDirect(y, rgba);
    else
        PutGathered(y, rgba);
}

void RasterRowSampler::PutDirect(int y, const std::uint8_t* rgba) noexcept {
    for (; next_ < rows_.size() && rows_[next_].storedRow == y; ++next_) {
        QRgb* out = DestinationRow(rows_[next_].destination);
        for (std::size_t i = 0; i < columns_.size(); ++i)
            out[i] = ComposeOver(rgba + 4 * static_cast<std::size_t>(columns_[i]), out[i]);
    }
}

void RasterRowSampler::FillDirect(int destinationRow) noexcept {
    QRgb* out = DestinationRow(destinationRow);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        out[i] = ComposeOver(undelivered_, out[i]);
}

void RasterRowSampler::PutGathered(int y, const std::uint8_t* rgba) noexcept {
    const std::size_t stride = static_cast<std::size_t>(visibleWidth_);
    for (; next_ < rows_.size() && rows_[next_].storedRow == y; ++next_) {
        const std::size_t d = static_cast<std::size_t>(rows_[next_].destination);
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const QRgb pixel = Packed(rgba + 4 * static_cast<std::size_t>(columns_[i]));
            // Across the destination's rows when stored rows are its columns.
            gathered_[swapsAxes_ ? i * stride + d : d * stride + i] = pixel;
        }
    }
}

void RasterRowSampler::Finish() noexcept {
    if (Empty())
        return;
    if (direct_) {
        for (; next_ < rows_.size(); ++next_)
            FillDirect(rows_[next_].destination);
        return;
    }
    const std::size_t stride = static_cast<std::size_t>(visibleWidth_);
    for (int y = 0; y < visibleHeight_; ++y) {
        QRgb* out = DestinationRow(y);
        const QRgb* row = gathered_.data() + static_cast<std::size_t>(y) * stride;
        for (std::size_t x = 0; x < stride; ++x)
            out[x] = ComposeOver(row[x], out[x]);
    }
    gathered_.clear();
    next_ = rows_.size();
}

} // namespace tessaly
