#include "graphics/Orientation.h"

namespace tessaly {

Orientation OrientationFromExif(int value) {
    return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::Normal;
}

bool SwapsAxes(Orientation orientation) {
    return static_cast<int>(orientation) >= 5;
}

StoredPoint StoredPixel(Orientation orientation, int x, int y, int width, int height) {
    switch (orientation) {
    case Orientation::Normal:
        return {x, y};
    case Orientation::MirrorHorizontal:
        return {width - 1 - x, y};
    case Orientation::Rotate180:
        return {width - 1 - x, height - 1 - y};
    case Orientation::MirrorVertical:
        return {x, height - 1 - y};
    case Orientation::MirrorHorizontalRotate270:
        return {y, x};
    case Orientation::Rotate90:
        return {y, height - 1 - x};
    case Orientation::MirrorHorizontalRotate90:
        return {width - 1 - y, height - 1 - x};
    case Orientation::Rotate270:
        return {width - 1 - y, x};
    }
    return {x, y};
}

} // namespace tessaly
