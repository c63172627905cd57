#pragma once
// Whole-pixel sampling of a picture that a decoder delivers a stored row at a time, turned to
// stand upright on the way. An upright picture (or one mirrored left to right) goes straight
// into the destination rows that take each stored row; any other orientation needs the stored
// rows in another order than the destination's, so the sampled pixels are gathered in a buffer
// of the visible destination and written out at the end. Either way nothing of the size of the
// stored picture is held.
//
// Pixels are composed over what the destination holds: an opaque one replaces it, a
// translucent one is mixed in by its alpha, a transparent one leaves it.

#include "graphics/Orientation.h"
#include "graphics/RowTarget.h"

#include <QRect>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace tessaly {

// A stored picture's size, and how it is turned to stand upright.
struct StoredPicture {
    int width = 0;
    int height = 0;
    Orientation orientation = Orientation::Normal;
};

class RasterRowSampler {
public:
    // Maps the stored picture, turned upright, onto `rect` of `target`, clipped to the target.
    // `undelivered` is what a destination pixel whose stored row never comes shows (it is
    // composed like any other pixel).
    RasterRowSampler(RowTarget& target, const QRect& rect, const StoredPicture& stored,
                     QRgb undelivered);

    // True when no destination pixel is visible.
    bool Empty() const { return visibleWidth_ == 0 || visibleHeight_ == 0; }

    // Stored row `y`, `width` pixels of red, green, blue and alpha. Rows must come in
    // increasing order; rows nobody takes are passed over.
    void Put(int y, const std::uint8_t* rgba) noexcept;

    // Writes what has not been written yet: the gathered pixels, or the `undelivered` colour
    // where rows never came.
    void Finish() noexcept;

private:
    // A visible destination row (or column, when the axes are exchanged) and the stored row it
    // takes.
    struct Taker {
        int storedRow;
        int destination;
    };

    void PutDirect(int y, const std::uint8_t* rgba) noexcept;
    void PutGathered(int y, const std::uint8_t* rgba) noexcept;
    void FillDirect(int destinationRow) noexcept;
    QRgb* DestinationRow(int y) const { return target_.Row(top_ + y) + left_; }

    RowTarget& target_;
    int left_ = 0;
    int top_ = 0;
    int visibleWidth_ = 0;
    int visibleHeight_ = 0;
    bool swapsAxes_ = false;
    bool direct_ = false; // stored rows arrive in the destination's row order
    QRgb undelivered_;
    std::vector<int> columns_;   // stored column of each destination pixel along the other axis
    std::vector<Taker> rows_;    // destinations along the row axis, ordered by stored row
    std::size_t next_ = 0;       // first entry of rows_ not yet given its stored row
    std::vector<QRgb> gathered_; // the visible destination, when not direct
};

// `pixel` (red, green, blue, alpha) composed over `under` (an opaque or premultiplied pixel).
QRgb ComposeOver(const std::uint8_t* pixel, QRgb under);
inline QRgb ComposeOver(QRgb pixel, QRgb under) {
    const std::uint8_t rgba[4] = {
        static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
        static_cast<std::uint8_t>(qBlue(pixel)), static_cast<std::uint8_t>(qAlpha(pixel))};
    return ComposeOver(rgba, under);
}

} // namespace tessaly
