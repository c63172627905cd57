#pragma once
// How a stored picture is turned to stand upright: the eight orientations of EXIF (1 to 8),
// each a mirror and a turn, and where a pixel of the stored picture ends up.

#include <cstdint>

namespace tessaly {

enum class Orientation : std::uint8_t {
    Normal = 1,
    MirrorHorizontal = 2,          // mirrored left to right
    Rotate180 = 3,                 //
    MirrorVertical = 4,            // mirrored top to bottom
    MirrorHorizontalRotate270 = 5, // transposed: stored rows become columns, left to right
    Rotate90 = 6,                  // turned clockwise by a quarter to stand upright
    MirrorHorizontalRotate90 = 7,  // transposed the other way
    Rotate270 = 8,                 // turned anticlockwise by a quarter to stand upright
};

// The orientation of an EXIF value; anything but 1 to 8 is Normal.
Orientation OrientationFromExif(int value);

// True when the upright picture is the stored one with rows and columns exchanged.
bool SwapsAxes(Orientation orientation);

// Where the upright picture's pixel (x, y) is in the stored picture of `width` × `height`
// (the stored size).
struct StoredPoint {
    int x;
    int y;
};
StoredPoint StoredPixel(Orientation orientation, int x, int y, int width, int height);

} // namespace tessaly
