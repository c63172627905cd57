#include "graphics/Placement.h"

#include "graphics/Graphic.h"

#include <algorithm>
#include <cstdint>

namespace tessaly {

namespace {

// The longest side a scaled picture is given: a picture of 1 × 65,535 filling a wide screen
// would otherwise reach past what a rectangle's coordinates hold. Only its middle is seen.
constexpr std::int64_t kMaxPlacedSide = std::int64_t{1} << 30;

// `length` × numerator / denominator, rounded to the nearest whole pixel (halves up), within
// 1 .. kMaxPlacedSide.
int ScaledLength(std::int64_t length, std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t scaled = (2 * length * numerator + denominator) / (2 * denominator);
    return static_cast<int>(std::clamp<std::int64_t>(scaled, 1, kMaxPlacedSide));
}

// The picture scaled by one factor so that it covers the area (`cover`) or fits inside it: one
// side takes the area's length exactly, the other follows.
QSize Scaled(QSize picture, QSize area, bool cover) {
    const std::int64_t pw = picture.width(), ph = picture.height();
    const std::int64_t aw = area.width(), ah = area.height();
    // The area is relatively wider than the picture: covering takes its width, fitting its
    // height.
    const bool areaWider = aw * ph >= ah * pw;
    if (areaWider == cover)
        return {area.width(), ScaledLength(ph, aw, pw)};
    return {ScaledLength(pw, ah, ph), area.height()};
}

// The offset that centres `inner` on `outer`, rounded down.
int Centred(int outer, int inner) {
    const std::int64_t difference = std::int64_t{outer} - inner;
    return static_cast<int>(difference >= 0 ? difference / 2 : -((1 - difference) / 2));
}

} // namespace

QRect PlacedRect(QSize picture, QSize area, Placement placement) {
    const QRect whole(QPoint(0, 0), area);
    if (placement == Placement::Stretch || picture.isEmpty() || area.isEmpty())
        return whole;
    const QSize size = placement == Placement::Centre
                           ? picture
                           : Scaled(picture, area, placement == Placement::Fill);
    return {QPoint(Centred(area.width(), size.width()), Centred(area.height(), size.height())),
            size};
}

QRect PictureRect(const TGraphic* picture, QSize area, Placement placement) {
    if (picture == nullptr || picture->KeepsItsSize())
        return QRect(QPoint(0, 0), area);
    return PlacedRect(QSize(picture->Width(), picture->Height()), area, placement);
}

} // namespace tessaly
