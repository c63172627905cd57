#pragma once
// The orientation that a picture's EXIF data gives, read by libexif.

#include "graphics/Orientation.h"

#include <cstddef>
#include <cstdint>

namespace tessaly {

// The orientation tag of an EXIF block: the TIFF structure that holds the tags, with or without
// the "Exif\0\0" that precedes it in a JPEG's APP1 segment. Normal when there is none, or the
// block cannot be read.
Orientation ExifOrientation(const std::uint8_t* data, std::size_t size);

} // namespace tessaly
