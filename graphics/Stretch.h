#pragma once
// Whole-pixel sampling: every destination pixel takes the colour of exactly one source pixel,
// rows and columns repeated when enlarging and dropped when reducing, no smoothing.

#include "graphics/RowTarget.h"

#include <QImage>
#include <QRect>
#include <QRgb>

#include <functional>
#include <vector>

namespace tessaly {

// For each of `destination` pixels along one axis, the index of the source pixel it takes
// (0 .. source - 1). Empty when either length is not positive.
std::vector<int> SampleMap(int source, int destination);
// The source pixel that destination pixel `d` of `destination` takes (both lengths positive).
int SampleAt(int d, int source, int destination);

// Fills `out[0..count)` with the colours of source row `y` at the source columns `columns`.
using RowSampler = std::function<void(int y, const int* columns, int count, QRgb* out)>;

// Draws a picture of `sourceWidth` × `sourceHeight` pixels over `rect` of `target` by
// whole-pixel sampling, each axis scaled on its own, rows in increasing order. Only the part of
// `rect` inside the target is drawn; an empty rect draws nothing.
void StretchDraw(RowTarget& target, const QRect& rect, int sourceWidth, int sourceHeight,
                 const RowSampler& sampleRow);
// The same into an image of 32-bit pixels (Format_RGB32 or Format_ARGB32_Premultiplied).
inline void StretchDraw(QImage& target, const QRect& rect, int sourceWidth, int sourceHeight,
                        const RowSampler& sampleRow) {
    ImageRows rows(target);
    StretchDraw(rows, rect, sourceWidth, sourceHeight, sampleRow);
}

} // namespace tessaly
