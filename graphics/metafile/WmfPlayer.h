#pragma once
// Windows metafiles: the header (with or without the placeable header before it) and playback
// of the records onto a canvas.

#include "graphics/metafile/MetafileCanvas.h"

#include <QRect>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tessaly {

struct WmfHeader {
    bool placeable = false;
    QRect frame;           // logical units: the placeable bounding box, or found by scanning
    int unitsPerInch = 96; // logical units per inch of the frame
    std::size_t recordsOffset = 0;
    std::size_t objectCount = 0;
};

// Reads the headers; nullopt when the bytes are not a Windows metafile. The frame of a
// metafile without placeable header is left empty here (see WmfFrameFromRecords).
std::optional<WmfHeader> ReadWmfHeader(const std::vector<std::uint8_t>& bytes);

// The frame of a metafile without placeable header: the window its first SetWindowOrg and
// SetWindowExt records set up, or else the box of everything it draws, one unit a pixel; text is
// measured with the toolkit's fonts, which `startGui` starts when it is not running yet.
QRect WmfFrameFromRecords(const std::vector<std::uint8_t>& bytes, const WmfHeader& header,
                          const std::function<void()>& startGui);

// Plays the records onto the canvas, whose mapping the caller has set up. Stops at the end
// record, at the end of the data, or at a record that does not fit.
void PlayWmf(const std::vector<std::uint8_t>& bytes, const WmfHeader& header,
             mf::MetafileCanvas& canvas);

} // namespace tessaly
