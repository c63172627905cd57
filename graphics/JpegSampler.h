#pragma once
// Whole-pixel sampling of a picture that arrives one row at a time: each decoded row is
// written, already sampled, into the destination rows that take it, so nothing larger than one
// row of the picture is ever held.

#include "graphics/JpegDecoder.h"
#include "graphics/RowTarget.h"

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

namespace tessaly {

class JpegRowSampler {
public:
    // Maps a picture of sourceWidth × sourceHeight onto `rect` of `target`, clipped to the
    // target.
    JpegRowSampler(RowTarget& target, const QRect& rect, int sourceWidth, int sourceHeight);

    // True when no destination pixel is visible.
    bool Empty() const { return rows_.empty() || columns_.empty(); }

    // True when each destination row is a whole source row, pixel for pixel (the rectangle as
    // wide as the picture, and all of its width visible): rows decoded as Argb32 are copied as
    // they are.
    bool TakesWholeRows() const { return wholeRows_; }

    // The layout of the rows that Put receives.
    void SetPixels(const JpegOutput& output);

    // Writes source row `y` into every destination row that takes it. Rows must come in
    // increasing order; rows nobody takes are passed over.
    void Put(int y, const std::uint8_t* row) noexcept;

    // Fills every destination row taking source row `y` or a later one with `colour`.
    void FillFrom(int y, QRgb colour) noexcept;

private:
    struct SampledRow {
        int sourceRow;
        int destinationRow;
    };

    QRgb* DestinationRow(int y) const;

    RowTarget& target_;
    int left_ = 0;
    std::vector<int> columns_;     // source column of each visible destination column
    std::vector<int> offsets_;     // the same as byte offsets into a source row
    std::vector<SampledRow> rows_; // visible destination rows ordered by source row
    std::size_t next_ = 0;         // first entry of rows_ not yet written
    bool wholeRows_ = false;
    JpegOutput output_;
};

} // namespace tessaly
