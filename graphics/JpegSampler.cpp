/*
 * Draws a picture arriving row by row into a rectangle of a target, stretching or shrinking it by
 * picking whole pixels. The constructor works out once which source column and row each visible
 * destination pixel takes. SetPixels then turns the columns into byte offsets for the decoded
 * layout, and must run before the first Put. Put advances one cursor through the sorted row list,
 * so a sampler serves a single top-to-bottom pass.
 */
#include "graphics/JpegSampler.h"

#include "graphics/Stretch.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

JpegRowSampler::JpegRowSampler(RowTarget& target, const QRect& rect, int sourceWidth,
                               int sourceHeight)
    : target_(target) {
    // An early return leaves both lists empty, which is what Empty reports.
    const QRect visible = rect.intersected(QRect(QPoint(0, 0), target.Size()));
    if (visible.isEmpty() || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    // Only the visible part is sampled, however far the rectangle reaches past the target.
    left_ = visible.left();
    columns_.reserve(static_cast<std::size_t>(visible.width()));
    for (int x = visible.left(); x <= visible.right(); ++x)
        columns_.push_back(SampleAt(x - rect.left(), sourceWidth, rect.width()));
    // Equal counts alone are not enough: a picture 100 wide stretched to 200 may show 100 columns
    // that are not source columns 0 to 99.
    wholeRows_ = static_cast<int>(columns_.size()) == sourceWidth;
    for (std::size_t i = 0; wholeRows_ && i < columns_.size(); ++i)
        wholeRows_ = columns_[i] == static_cast<int>(i);
    rows_.reserve(static_cast<std::size_t>(visible.height()));
    for (int y = visible.top(); y <= visible.bottom(); ++y)
        rows_.push_back({SampleAt(y - rect.top(), sourceHeight, rect.height()), y});
    // Put's cursor only moves forward, so entries must ascend by source row, with those sharing
    // one adjacent.
    std::stable_sort(rows_.begin(), rows_.end(), [](const SampledRow& a, const SampledRow& b) {
        return a.sourceRow < b.sourceRow;
    });
}

void JpegRowSampler::SetPixels(const JpegOutput& output) {
    output_ = output;
    offsets_.resize(columns_.size());
    // Source column 5 starts at byte 15 in Rgb and at byte 20 in Cmyk.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        offsets_[i] = columns_[i] * output.bytesPerPixel;
}

QRgb* JpegRowSampler::DestinationRow(int y) const {
    return target_.Row(y) + left_;
}

void JpegRowSampler::Put(int y, const std::uint8_t* row) noexcept {
    while (next_ < rows_.size() && rows_[next_].sourceRow < y)
        ++next_; // a row that never came: left as it was
    if (next_ == rows_.size() || rows_[next_].sourceRow != y)
        return;

    QRgb* out = DestinationRow(rows_[next_].destinationRow);
    const std::size_t count = offsets_.size();
    const int* offset = offsets_.data();
    switch (output_.pixels) {
    case JpegPixels::Indexed:
        for (std::size_t i = 0; i < count; ++i)
            out[i] = output_.palette[row[offset[i]]];
        break;
    case JpegPixels::Rgb:
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = row + offset[i];
            out[i] = qRgb(p[0], p[1], p[2]);
        }
        break;
    case JpegPixels::Argb32: // asked for only where the rows are taken whole
        std::memcpy(out, row, count * sizeof(QRgb));
        break;
    case JpegPixels::Cmyk:
    case JpegPixels::InvertedCmyk: {
        const bool inverted = output_.pixels == JpegPixels::InvertedCmyk;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = row + offset[i];
            out[i] = JpegCmykToRgb(p[0], p[1], p[2], p[3], inverted);
        }
        break;
    }
    }

    // Enlarging: the following destination rows that take the same source row are copies.
    const std::size_t bytes = count * sizeof(QRgb);
    // The finished pixels are reused instead of converted again, so the first row's pointer must
    // stay valid while later rows are fetched.
    for (++next_; next_ < rows_.size() && rows_[next_].sourceRow == y; ++next_)
        std::memcpy(DestinationRow(rows_[next_].destinationRow), out, bytes);
}

// Ignores the cursor and leaves it unmoved, so rows already written are overwritten if their
// source row is y or later.
void JpegRowSampler::FillFrom(int y, QRgb colour) noexcept {
    for (const SampledRow& target : rows_) {
        if (target.sourceRow >= y) {
            QRgb* out = DestinationRow(target.destinationRow);
            std::fill(out, out + columns_.size(), colour);
        }
    }
}

} // namespace tessaly
