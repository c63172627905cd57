#pragma once
// Enhanced metafiles: the header record and playback of the records onto a canvas.

#include "graphics/metafile/MetafileCanvas.h"

#include <QRect>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessaly {

struct EmfHeader {
    QRect frame;       // the picture frame in 0.01 mm, inclusive corners as stored
    QSize device;      // the recording device in pixels
    QSize millimeters; // the recording device in millimetres
    std::size_t handles = 0;
};

// Reads the header record; nullopt when the bytes are not an enhanced metafile.
std::optional<EmfHeader> ReadEmfHeader(const std::vector<std::uint8_t>& bytes);

// Plays the records onto the canvas (set up for the recording device). Stops at the end
// record, at the end of the data, or at a record that does not fit.
void PlayEmf(const std::vector<std::uint8_t>& bytes, const EmfHeader& header,
             mf::MetafileCanvas& canvas);

} // namespace tessaly
