#include "graphics/Stretch.h"

#include <cstdint>
#include <cstring>

namespace tessaly {

// Destination pixel d of D takes the source pixel under its centre: of the source length S
// laid over the destination, the centre of d lies at (d + 1/2) · S / D, so the pixel is
// floor((2d + 1) · S / (2D)). Sampling at centres treats both edges alike (a mirrored picture
// stretches to the mirrored result), repeats each pixel exactly k times when enlarging by a
// whole factor k, and takes the middle pixel of each group of k when reducing by k.
int SampleAt(int d, int source, int destination) {
    return static_cast<int>((2 * std::int64_t{d} + 1) * source / (std::int64_t{2} * destination));
}

std::vector<int> SampleMap(int source, int destination) {
    std::vector<int> map;
    if (source <= 0 || destination <= 0)
        return map;
    map.resize(static_cast<std::size_t>(destination));
    for (int d = 0; d < destination; ++d)
        map[static_cast<std::size_t>(d)] = SampleAt(d, source, destination);
    return map;
}

void StretchDraw(RowTarget& target, const QRect& rect, int sourceWidth, int sourceHeight,
                 const RowSampler& sampleRow) {
    if (rect.width() <= 0 || rect.height() <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const QRect clipped = rect & QRect(QPoint(0, 0), target.Size());
    if (clipped.isEmpty())
        return;
    // Only the columns inside the target are mapped, however wide the rectangle.
    const int count = clipped.width();
    std::vector<int> columns(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        columns[static_cast<std::size_t>(i)] =
            SampleAt(clipped.left() - rect.left() + i, sourceWidth, rect.width());
    const std::size_t rowBytes = static_cast<std::size_t>(count) * sizeof(QRgb);

    const QRgb* previous = nullptr;
    int previousSource = -1;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        QRgb* out = target.Row(y) + clipped.left();
        const int source = SampleAt(y - rect.top(), sourceHeight, rect.height());
        if (source == previousSource && previous) {
            std::memcpy(out, previous, rowBytes);
        } else {
            sampleRow(source, columns.data(), count, out);
            previous = out;
            previousSource = source;
        }
    }
}

} // namespace tessaly
