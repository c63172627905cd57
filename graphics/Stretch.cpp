#include "graphics/Stretch.h"

#include <cstdint>
#include <cstring>

// Destination pixel d of D takes the source pixel under its centre: of the source length S
// laid over the destination, the centre of d lies at (d + 1/2) · S / D, so the pixel is
// floor((2d + 1) · S / (2D)). Sampling at centres treats both edges alike (a mirrored picture
// stretches to the mirrored result), repeats each pixel exactly k times when enlarging by a
// whole factor k, and takes the middle pixel of each group of k when reducing by k.
std::vector<int> SampleMap(int source, int destination) {
    std::vector<int> map;
    if (source <= 0 || destination <= 0)
        return map;
    map.resize(static_cast<std::size_t>(destination));
    const std::int64_t s = source;
    const std::int64_t twoD = std::int64_t{2} * destination;
    for (int d = 0; d < destination; ++d)
        map[static_cast<std::size_t>(d)] = static_cast<int>((2 * std::int64_t{d} + 1) * s / twoD);
    return map;
}

void StretchDraw(QImage& target, const QRect& rect, int sourceWidth, int sourceHeight,
                 const TRowSampler& sampleRow) {
    if (rect.width() <= 0 || rect.height() <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const QRect clipped = rect & target.rect();
    if (clipped.isEmpty())
        return;
    const std::vector<int> columns = SampleMap(sourceWidth, rect.width());
    const std::vector<int> rows = SampleMap(sourceHeight, rect.height());
    const int* firstColumn = columns.data() + (clipped.left() - rect.left());
    const int count = clipped.width();
    const std::size_t rowBytes = static_cast<std::size_t>(count) * sizeof(QRgb);

    const QRgb* previous = nullptr;
    int previousSource = -1;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(target.scanLine(y)) + clipped.left();
        const int source = rows[static_cast<std::size_t>(y - rect.top())];
        if (source == previousSource && previous) {
            std::memcpy(out, previous, rowBytes);
        } else {
            sampleRow(source, firstColumn, count, out);
            previous = out;
            previousSource = source;
        }
    }
}
